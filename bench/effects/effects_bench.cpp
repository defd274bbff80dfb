// Effect frame cost: each effect stepped through its whole run at 60 frames per second and painted
// into a 1280 × 720 image over a busy screen, in turns with painting that busy screen itself from scratch
// (its panels and sixty lines of text: what the window repaints under a translucent overlay each frame);
// then an idle effects overlay watched for 1 s. Every frame must paint the effect, and the overlay must
// have been painted once before it is watched, or the bench fails. The verdict is a ratio, so a slower
// or busier machine slows both sides alike.
//
//   bench_effects      (goals: every effect's p95 per frame at most that of the busy screen; 0
//                       animations and 0 paint events while idle)

#include "../bench_chat_stack.h"
#include "../bench_percentile.h"
#include "../bench_verdict.h"
#include "features/chat/presentation/widgets/fx/bite_fx_widget.h"
#include "features/chat/presentation/widgets/fx/bugs_fx_widget.h"
#include "features/chat/presentation/widgets/fx/fire_fx_widget.h"
#include "features/chat/presentation/widgets/fx/manual_fx_time.h"
#include "features/chat/presentation/widgets/fx/melt_fx_widget.h"
#include "features/chat/presentation/widgets/fx/wolf_pack_fx_widget.h"
#include "features/chat/presentation/widgets/fx/zorp_fx_overlay.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vesk;

namespace {

constexpr QSize kFrame(1280, 720);
// An effect may cost each frame what the screen under it costs, no more: the frame then stays within
// twice the window's own repaint.
constexpr double kBudgetRatio = 1.0;
constexpr quint32 kSeed = 424242;

using Stack = BenchChatStack;

// A busy screen: panels and lines of text.
void paintBusyScreen(QImage &image)
{
    image.fill(tulvane::colors::page);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 72, kFrame.height()), tulvane::colors::rail);
    p.fillRect(QRect(72, 0, 260, kFrame.height()), tulvane::colors::panel);
    p.setFont(tulvane::TulvaneFonts::font(14));
    for (int row = 0; row < 30; ++row) {
        p.setPen(row % 3 ? tulvane::colors::nearWhite : tulvane::colors::mutedText);
        p.drawText(360, 30 + row * 23,
                   QStringLiteral("Mensagem %1 do canal geral: revisão do PR, deploy às 17h 🚀").arg(row));
        p.drawText(90, 30 + row * 23, QStringLiteral("# canal-%1").arg(row));
    }
}

QImage busyBackground()
{
    QImage image(kFrame, QImage::Format_ARGB32_Premultiplied);
    paintBusyScreen(image);
    return image;
}

// Counts the paint events of the widgets it is installed on.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

struct Figures
{
    double mean;
    double p95;
    double max;
    double screenP95;
};

// Nothing when a frame did not paint the effect.
std::optional<Figures> measure(const std::function<FxView *(QWidget *)> &make, int durationMs,
                               const QImage &background)
{
    QWidget host;
    host.resize(kFrame);
    FxView *view = make(&host);
    view->setGeometry(host.rect());
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.show();
    PaintCounter counter;
    view->installEventFilter(&counter);
    QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
    QImage screen(kFrame, QImage::Format_ARGB32_Premultiplied);
    const int frames = int(durationMs / ManualFxTime::kFrameMs + 0.5);
    QList<double> costs;
    QList<double> screenCosts;
    costs.reserve(frames);
    screenCosts.reserve(frames);
    for (int i = 1; i <= frames; ++i) {
        QElapsedTimer screenTimer;
        screenTimer.start();
        paintBusyScreen(screen);
        screenCosts.append(double(screenTimer.nsecsElapsed()) / 1e6);
        {
            QPainter painter(&frame);
            painter.drawImage(0, 0, background);
        }
        const int paintedBefore = counter.paints;
        QElapsedTimer timer;
        timer.start();
        view->advanceTo(qMin(1.0, i / double(frames)));
        QPainter painter(&frame);
        host.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        costs.append(double(timer.nsecsElapsed()) / 1e6);
        if (counter.paints == paintedBefore)
            return std::nullopt;
    }
    double sum = 0;
    for (double c : costs)
        sum += c;
    return Figures {sum / double(costs.size()), percentile(costs, 0.95), percentile(costs, 1.0),
                    percentile(screenCosts, 0.95)};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tulvane::TulvaneFonts::load();
    Stack stack;
    const FxEnvironment environment {{}, kSeed};
    const QImage background = busyBackground();

    struct Effect
    {
        const char *name;
        int durationMs;
        std::function<FxView *(QWidget *)> make;
    };
    const std::vector<Effect> effects {
        {"bite", 5000, [&](QWidget *host) { return new BiteFxWidget(stack.cubit, environment, host); }},
        {"bug swarm", 5000, [&](QWidget *host) { return new BugsFxWidget(stack.cubit, environment, host); }},
        {"fire", 12000, [&](QWidget *host) { return new FireFxWidget(stack.cubit, environment, host); }},
        {"melt", 8000, [&](QWidget *host) { return new MeltFxWidget(stack.cubit, environment, host); }},
        {"wolf pack", 6000,
         [&](QWidget *host) {
             return new WolfPackFxWidget(stack.cubit, environment, QStringLiteral("chan-geral"),
                                         QStringLiteral("geral"), host);
         }},
    };
    double worst = 0;
    for (const Effect &effect : effects) {
        const std::optional<Figures> measured = measure(effect.make, effect.durationMs, background);
        if (!measured)
            return notMeasured("bench_effects",
                               (std::string(effect.name) + ": a frame did not paint the effect").c_str());
        const Figures &f = *measured;
        const double ratio = f.p95 / f.screenP95;
        worst = std::max(worst, ratio);
        std::printf("%-10s mean %.2f ms, p95 %.2f ms, max %.2f ms per frame; the busy screen p95 %.2f ms; "
                    "ratio %.2f (goal <= %.1f)%s\n",
                    effect.name, f.mean, f.p95, f.max, f.screenP95, ratio, kBudgetRatio,
                    verdict(ratio <= kBudgetRatio));
    }

    // Idle: the overlay around a page, no effect, watched for one second.
    QWidget window;
    window.resize(kFrame);
    auto *page = new QLabel(QStringLiteral("Conversa"));
    auto *overlay = new ZorpFxOverlay(page, stack.cubit, {}, &window);
    overlay->setGeometry(window.rect());
    // The window must have been on screen, painted once, for a quiet second to mean anything.
    PaintCounter shown;
    overlay->installEventFilter(&shown);
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    overlay->removeEventFilter(&shown);
    if (shown.paints == 0)
        return notMeasured("bench_effects", "the idle overlay was never painted");
    PaintCounter counter;
    for (QWidget *widget : window.findChildren<QWidget *>())
        widget->installEventFilter(&counter);
    window.installEventFilter(&counter);
    int running = 0;
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        int now = 0;
        for (QAbstractAnimation *animation : window.findChildren<QAbstractAnimation *>())
            now += animation->state() == QAbstractAnimation::Running ? 1 : 0;
        for (QTimer *timer : window.findChildren<QTimer *>())
            now += timer->isActive() ? 1 : 0;
        running = std::max(running, now);
    }
    std::printf("idle overlay for 1 s: %d animations or timers running%s, %d paint events%s (goal 0)\n",
                running, verdict(running == 0), counter.paints, verdict(counter.paints == 0));
    std::printf("worst ratio of an effect's p95 to the busy screen's: %.2f (goal <= %.1f)\n", worst,
                kBudgetRatio);
    return benchStatus();
}
