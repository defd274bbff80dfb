// Laser painting cost: 1000 points in 10 strokes painted by LaserCanvasOverlay on a 960 × 600 canvas,
// p95 of one full paint (fully visible, and half-way through the fade), against a plain polyline of
// the same points painted the same way (antialiased, one pen), the two taken in turns in the same run.
// Goal: the canvas's p95 at most half the polyline's (the canvas blits strokes it drew once; redrawing
// them each paint is what it saves). A canvas that draws nothing fails the bench. The stroke's trip between
// two clients is laser_trip_bench.cpp's.

#include "../bench_percentile.h"
#include "../bench_verdict.h"
#include "features/call/domain/laser_stroke.h"
#include "features/call/presentation/widgets/laser_canvas_overlay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace vesk;

namespace {

constexpr int kRounds = 400;
// The canvas's p95 against the plain polyline's.
constexpr double kGoal = 0.5;

QList<LaserStroke> strokes(qint64 now)
{
    QList<LaserStroke> list;
    for (int s = 0; s < 10; ++s) {
        LaserStroke stroke;
        stroke.id = QString::number(s);
        stroke.userName = QStringLiteral("Participante %1").arg(s);
        stroke.createdAtMs = now;
        for (int i = 0; i < 100; ++i)
            stroke.points.append({0.05 + 0.9 * i / 99.0, 0.08 + 0.085 * s + 0.03 * std::sin(i / 5.0)});
        list.append(stroke);
    }
    return list;
}

// Whether anything was drawn into the transparent image.
bool drewSomething(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 now = 1'000'000;
    const QList<LaserStroke> list = strokes(now);

    qint64 clock = now;
    LaserCanvasOverlay canvas;
    canvas.resize(960, 600);
    canvas.setClock([&clock] { return clock; });
    canvas.setStrokes(list);
    QImage target(960, 600, QImage::Format_ARGB32_Premultiplied);

    QList<QPolygonF> polylines;
    for (const LaserStroke &stroke : list) {
        QPolygonF line;
        for (const LaserPoint &p : stroke.points)
            line.append(QPointF(p.x * 960, p.y * 600));
        polylines.append(line);
    }
    const auto timed = [&target](const auto &paint) {
        target.fill(Qt::transparent);
        QElapsedTimer timer;
        timer.start();
        paint();
        return timer.nsecsElapsed() / 1e6;
    };
    const auto paintPlain = [&] {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 229, 255), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const QPolygonF &line : polylines)
            painter.drawPolyline(line);
    };
    // The canvas and the plain polyline in turns; the canvas's picture is checked after its last paint.
    struct Rounds
    {
        QList<double> canvas;
        QList<double> plain;
        bool drew = false;
    };
    const auto paintRounds = [&] {
        Rounds rounds;
        for (int i = 0; i < kRounds; ++i) {
            rounds.plain.append(timed(paintPlain));
            rounds.canvas.append(timed([&] { canvas.render(&target); }));
        }
        rounds.drew = drewSomething(target);
        return rounds;
    };
    const Rounds visible = paintRounds();
    if (!visible.drew)
        return notMeasured("bench_laser", "the canvas drew none of the strokes");
    clock = now + LaserStroke::kDefaultFadeMs * 7 / 10;
    const Rounds fading = paintRounds();
    if (!fading.drew)
        return notMeasured("bench_laser", "the canvas drew none of the fading strokes");

    const auto report = [](const char *what, const Rounds &rounds) {
        const double canvasP95 = percentile(rounds.canvas, 0.95);
        const double plainP95 = percentile(rounds.plain, 0.95);
        const double ratio = canvasP95 / plainP95;
        std::printf("%s p95 %.2f ms, plain polyline in turns p95 %.2f ms: ratio %.2f (goal <= %.1f)%s\n",
                    what, canvasP95, plainP95, ratio, kGoal, verdict(ratio <= kGoal));
    };
    report("laser paint, 1000 points in 10 strokes on 960x600:", visible);
    report("the same strokes half-way faded:                  ", fading);
    return benchStatus();
}
