// Guards laser annotation: strokes read within bounds from any peer, fade on the receiver's clock, and
// the canvas and toolbar turn pointer input into the right strokes, modes and colours.

#include "features/call/domain/laser_stroke.h"
#include "features/call/presentation/widgets/floating_annotation_toolbar.h"
#include "features/call/presentation/widgets/laser_canvas_overlay.h"
#include "features/call/presentation/widgets/laser_stroke_picture.h"
#include "support/screen_artifacts.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_laser_colors.h"
#include "tulvane/tulvane_theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>

using namespace vesk;

namespace {

// Pixels of a saved picture in a colour's hue (within 12 degrees), vivid enough to be a stroke or a
// swatch rather than the ground under it.
int pixelsOfHue(const QString &path, const QColor &colour)
{
    // An unreadable path gives a null image with no pixels, and so a count of 0.
    const QImage picture(path);
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // Hue distance is taken around the colour circle. Hues 355 and 5 are 350 apart one way
            // and 10 the other, and 10 ≤ 12 counts. Grey pixels report hue −1, but the saturation
            // test below already excludes them.
            const int apart = std::abs(pixel.hsvHue() - colour.hsvHue());
            count
                += pixel.hsvSaturation() >= 110 && pixel.value() >= 90 && std::min(apart, 360 - apart) <= 12;
        }
    }
    return count;
}

QJsonObject json(const char *text)
{
    // Text that does not parse gives an empty object.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

LaserStroke strokeWith(QList<LaserPoint> points, qint64 createdAt, const QString &name, quint32 colour)
{
    LaserStroke stroke;
    // The id is "s-", then the name, then the number of points. The user id is the name in lower
    // case: the name "Ab" with 2 points gives "s-Ab2" and "ab". The fade is left at LaserStroke's
    // default.
    stroke.id = QStringLiteral("s-") + name + QString::number(points.size());
    stroke.userId = name.toLower();
    stroke.userName = name;
    stroke.color = colour;
    stroke.points = std::move(points);
    stroke.createdAtMs = createdAt;
    return stroke;
}

QList<LaserPoint> wave(double top, int count)
{
    QList<LaserPoint> points;
    for (int i = 0; i < count; ++i)
        points.append({0.08 + 0.8 * i / (count - 1), top + 0.08 * std::sin(i / 2.0)});
    return points;
}

// A stand-in for the shared picture under the canvas: it records the presses that reach it.
class PressRecorder : public QWidget
{
public:
    using QWidget::QWidget;
    // Counts the presses that reached the widget under the canvas.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    // A gradient with a caption gives the screenshots a ground that the hue counts leave out.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient ground(0, 0, width(), height());
        ground.setColorAt(0, tulvane::colors::panel);
        ground.setColorAt(1, tulvane::colors::rail);
        painter.fillRect(rect(), ground);
        painter.setPen(tulvane::colors::mutedText);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Tela compartilhada de Bruno"));
    }
};

// A picture under the canvas that notes the region it painted since `painted` was cleared.
class PaintRecorder : public QWidget
{
public:
    using QWidget::QWidget;
    // Grows with each paint. A test clears it by assigning an empty QRegion, then waits for it to
    // grow again.
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Notes only the region Qt asked to repaint, which is how the tests see what the canvas
        // made the widget below repaint.
        painted += event->region();
        QPainter painter(this);
        QLinearGradient ground(0, 0, width(), height());
        ground.setColorAt(0, tulvane::colors::panel);
        ground.setColorAt(1, tulvane::colors::rail);
        painter.fillRect(rect(), ground);
    }
};

} // namespace

class TestLaser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Installed once, for every test in the class.
    void initTestCase() { tulvane::TulvaneTheme::install(); }
    void readsStrokeJson_data();
    void readsStrokeJson();
    void boundsPeerStrokes_data();
    void boundsPeerStrokes();
    void writesAndReadsBack();
    void fades_data();
    void fades();
    void letterboxesTheImage_data();
    void letterboxesTheImage();
    void clickMakesOnePointStroke();
    void dragOutsideImageClampsToItsEdges();
    void localStrokeStopsAtTheCap();
    void navigationModePassesPointerThrough();
    void tickerRunsOnlyWhileSomethingIsVisible();
    void repaintsOnlyWhereStrokesAreAndWere();
    void picturesMatchLiveDrawing_data();
    void picturesMatchLiveDrawing();
    void toolbarModesAndColours();
    void toolbarBackInAStateKeepsItsIcons();
    void screenshots();
};

void TestLaser::readsStrokeJson_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<QList<LaserPoint>>("points");
    QTest::addColumn<qint64>("fade");

    // With no fields, the user id is empty and the name, colour, points and a fade of 2500 ms all
    // take their defaults.
    QTest::newRow("empty object: defaults") << QByteArray("{}") << QString() << QStringLiteral("Anônimo")
                                            << quint32(0xFF00E5FF) << QList<LaserPoint>() << qint64(2500);
    // 4294922834 is above INT_MAX and must be read as unsigned. It is 2^32 − 44462, so it has the
    // same 32 bits as the signed row below, and both give the same colour.
    QTest::newRow("ARGB above INT_MAX")
        << QByteArray(R"({"color":4294922834,"user_id":"b","user_name":"Bia"})") << QStringLiteral("b")
        << QStringLiteral("Bia") << quint32(0xFFFF5252) << QList<LaserPoint>() << qint64(2500);
    QTest::newRow("signed ARGB") << QByteArray(R"({"color":-44462})") << QString()
                                 << QStringLiteral("Anônimo") << quint32(0xFFFF5252) << QList<LaserPoint>()
                                 << qint64(2500);
    // A colour given as text is ignored and the default is used.
    QTest::newRow("colour as text: default")
        << QByteArray(R"({"color":"red"})") << QString() << QStringLiteral("Anônimo") << quint32(0xFF00E5FF)
        << QList<LaserPoint>() << qint64(2500);
    // Entries that are not objects are dropped. A missing coordinate reads as 0.
    QTest::newRow("non-object points skipped, missing x/y as 0")
        << QByteArray(R"({"points":[{"x":0.25},3,"p",{"y":0.75},{"x":1,"y":0}]})") << QString()
        << QStringLiteral("Anônimo") << quint32(0xFF00E5FF)
        << QList<LaserPoint> {{0.25, 0}, {0, 0.75}, {1, 0}} << qint64(2500);
    // 3000.0 is a whole number, so it is read as a fade of 3000 ms.
    QTest::newRow("whole numbers cross as integers")
        << QByteArray(R"({"points":[{"x":1,"y":0}],"fade_ms":3000.0})") << QString()
        << QStringLiteral("Anônimo") << quint32(0xFF00E5FF) << QList<LaserPoint> {{1, 0}} << qint64(3000);
    // Out-of-range values are clamped into 0..1: −0.5 gives 0 and 7 gives 1. A string or null
    // reads as 0.
    QTest::newRow("coordinates clamped to the image")
        << QByteArray(R"({"points":[{"x":-0.5,"y":7},{"x":"a","y":null}]})") << QString()
        << QStringLiteral("Anônimo") << quint32(0xFF00E5FF) << QList<LaserPoint> {{0, 1}, {0, 0}}
        << qint64(2500);
}

void TestLaser::readsStrokeJson()
{
    QFETCH(QByteArray, text);
    // The second argument, 5000, is the time the stroke is received. It becomes createdAtMs
    // whatever the JSON says, and an id is made even when the JSON has none.
    const LaserStroke stroke = LaserStroke::fromJson(QJsonDocument::fromJson(text).object(), 5000);
    QTEST(stroke.userId, "userId");
    QTEST(stroke.userName, "userName");
    QTEST(stroke.color, "colour");
    QTEST(stroke.points, "points");
    QTEST(stroke.fadeMs, "fade");
    QVERIFY(!stroke.id.isEmpty());
    QCOMPARE(stroke.createdAtMs, qint64(5000));
}

void TestLaser::boundsPeerStrokes_data()
{
    QTest::addColumn<QJsonObject>("input");
    QTest::addColumn<int>("points");
    QTest::addColumn<qint64>("fade");
    QTest::addColumn<int>("nameLength");

    // 2500 identical points are cut down to 2000.
    QJsonArray many;
    for (int i = 0; i < 2500; ++i)
        many.append(QJsonObject {{QStringLiteral("x"), 0.5}, {QStringLiteral("y"), 0.5}});
    QTest::newRow("2500 points cut to 2000")
        << QJsonObject {{QStringLiteral("points"), many}} << 2000 << qint64(2500) << 7;
    // A fade of one day is capped at 10000 ms and a negative one is raised to 0. The default name
    // has 7 characters, which is why the other rows expect a name length of 7.
    QTest::newRow("fade above 10 s") << json(R"({"fade_ms":86400000})") << 0 << qint64(10000) << 7;
    QTest::newRow("negative fade") << json(R"({"fade_ms":-40})") << 0 << qint64(0) << 7;
    QTest::newRow("long name cut to 64")
        << QJsonObject {{QStringLiteral("user_name"), QString(500, QLatin1Char('n'))}} << 0 << qint64(2500)
        << 64;
}

void TestLaser::boundsPeerStrokes()
{
    QFETCH(QJsonObject, input);
    // Received at time 0. Only the size limits are checked here.
    const LaserStroke stroke = LaserStroke::fromJson(input, 0);
    QTEST(int(stroke.points.size()), "points");
    QTEST(stroke.fadeMs, "fade");
    QTEST(int(stroke.userName.size()), "nameLength");
}

void TestLaser::writesAndReadsBack()
{
    LaserStroke stroke = strokeWith({{0.1, 0.2}, {0.3, 0.4}}, 123, QStringLiteral("Ana"), 0xFFA78BFA);
    stroke.fadeMs = 4000;
    const QJsonObject written = stroke.toJson();
    // Seven keys are written. The colour goes out as a positive integer and the time as the
    // sender's own 123.
    QCOMPARE(written.keys().size(), 7);
    QCOMPARE(written.value(QStringLiteral("color")).toInteger(), qint64(0xFFA78BFA));
    QCOMPARE(written.value(QStringLiteral("created_at_ms")).toInteger(), qint64(123));
    // The receiver's clock starts the fade, not the sender's.
    const LaserStroke read = LaserStroke::fromVariantMap(stroke.toVariantMap(), 9000);
    QCOMPARE(read.createdAtMs, qint64(9000));
    // copyWith puts the sender's 123 back, so the comparison covers every other field after the
    // round trip through a variant map.
    QCOMPARE(read.copyWith(read.points, 123), stroke);
}

void TestLaser::fades_data()
{
    QTest::addColumn<qint64>("fade");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("expired");

    // With a 2500 ms fade, a stroke stays at full opacity for the first 1000 ms, then fades
    // linearly to 0. At 1750 ms it is at (2500 − 1750) / (2500 − 1000) = 0.5. A time before
    // creation counts as fully visible.
    QTest::newRow("before creation") << qint64(2500) << qint64(-50) << 1.0 << false;
    QTest::newRow("fully visible for 40 %") << qint64(2500) << qint64(999) << 1.0 << false;
    QTest::newRow("fading starts") << qint64(2500) << qint64(1000) << 1.0 << false;
    QTest::newRow("half-way through the fade") << qint64(2500) << qint64(1750) << 0.5 << false;
    QTest::newRow("gone at the fade time") << qint64(2500) << qint64(2500) << 0.0 << true;
    // A fade of 0 is already gone 1 ms after creation.
    QTest::newRow("zero fade") << qint64(0) << qint64(1) << 0.0 << true;
}

void TestLaser::fades()
{
    QFETCH(qint64, fade);
    QFETCH(qint64, elapsed);
    LaserStroke stroke = strokeWith({{0.5, 0.5}}, 10000, QStringLiteral("Ana"), LaserStroke::kDefaultColor);
    stroke.fadeMs = fade;
    QFETCH(double, opacity);
    QCOMPARE(stroke.opacityAt(10000 + elapsed), opacity);
    QTEST(stroke.isExpired(10000 + elapsed), "expired");
}

void TestLaser::letterboxesTheImage_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRectF>("image");

    // On 1000 × 360, a 16:9 image is 640 × 360 and centred at x = (1000 − 640) / 2 = 180. On 640 ×
    // 600 it is 640 × 360 at y = (600 − 360) / 2 = 120.
    QTest::newRow("wide canvas: pillarbox") << QSize(1000, 360) << 16.0 / 9 << QRectF(180, 0, 640, 360);
    QTest::newRow("tall canvas: letterbox") << QSize(640, 600) << 16.0 / 9 << QRectF(0, 120, 640, 360);
    QTest::newRow("no ratio: whole canvas") << QSize(300, 200) << 0.0 << QRectF(0, 0, 300, 200);
}

void TestLaser::letterboxesTheImage()
{
    QFETCH(QSize, canvas);
    QFETCH(double, ratio);
    LaserCanvasOverlay overlay;
    overlay.resize(canvas);
    // Only a positive ratio is set. The last row leaves the overlay without one, and the image
    // then fills the canvas.
    if (ratio > 0)
        overlay.setImageAspectRatio(ratio);
    QTEST(overlay.imageRect(), "image");
}

void TestLaser::clickMakesOnePointStroke()
{
    LaserCanvasOverlay overlay;
    overlay.resize(640, 360);
    overlay.setImageAspectRatio(16.0 / 9);
    overlay.setDrawingEnabled(true);
    overlay.setUser(QStringLiteral("ana@vesk.test"), QStringLiteral("Ana"));
    overlay.setColor(0xFFFFD600);
    // A fixed clock makes the stroke id predictable: the time, then "_", then the user id.
    overlay.setClock([] { return qint64(777); });
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    QSignalSpy completed(&overlay, &LaserCanvasOverlay::strokeCompleted);
    // A 640 × 360 canvas at 16:9 is filled by the image, so (160, 90) maps to (0.25, 0.25).
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(160, 90));
    QCOMPARE(completed.size(), 1);
    const auto stroke = completed.first().first().value<LaserStroke>();
    QCOMPARE(stroke.points, (QList<LaserPoint> {{0.25, 0.25}}));
    QCOMPARE(stroke.id, QStringLiteral("777_ana@vesk.test"));
    QCOMPARE(stroke.userName, QStringLiteral("Ana"));
    QCOMPARE(stroke.color, quint32(0xFFFFD600));
    QCOMPARE(stroke.fadeMs, qint64(2500));
    // After release the finished stroke is only emitted; no local stroke stays in progress.
    QVERIFY(!overlay.localStroke());
    // One point is painted as a small ring.
    QCOMPARE(LaserCanvasOverlay::strokePath(stroke, overlay.imageRect()).boundingRect(),
             QRectF(156, 86, 8, 8));
}

void TestLaser::dragOutsideImageClampsToItsEdges()
{
    LaserCanvasOverlay overlay;
    overlay.resize(1000, 360); // image 640 × 360 from x = 180
    overlay.setImageAspectRatio(16.0 / 9);
    overlay.setDrawingEnabled(true);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    QSignalSpy completed(&overlay, &LaserCanvasOverlay::strokeCompleted);
    // (20, 10) is left of the image, which spans x 180 to 820, so x clamps to 0 and y becomes 10 /
    // 360. (500, 180) maps to ((500 − 180) / 640, 180 / 360) = (0.5, 0.5). (990, 350) lies right
    // of the image and clamps to x = 1.
    QTest::mousePress(&overlay, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(&overlay, QPoint(500, 180));
    QTest::mouseMove(&overlay, QPoint(990, 350));
    QTest::mouseRelease(&overlay, Qt::LeftButton, {}, QPoint(990, 350));
    QCOMPARE(completed.size(), 1);
    const auto points = completed.first().first().value<LaserStroke>().points;
    QCOMPARE(points, (QList<LaserPoint> {{0, 10.0 / 360}, {0.5, 0.5}, {1, 350.0 / 360}}));
}

void TestLaser::localStrokeStopsAtTheCap()
{
    LaserCanvasOverlay overlay;
    overlay.resize(400, 300);
    overlay.setDrawingEnabled(true);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    QTest::mousePress(&overlay, Qt::LeftButton, {}, QPoint(1, 1));
    // 50 moves more than the cap. x runs through 1..390 and then y steps down, so the points stay
    // inside the 400 × 300 canvas.
    for (int i = 0; i < LaserStroke::kMaxPoints + 50; ++i)
        QTest::mouseMove(&overlay, QPoint(1 + i % 390, 1 + (i / 390) % 290));
    // The stroke still in progress holds exactly kMaxPoints points; the extra moves are dropped.
    QCOMPARE(overlay.localStroke()->points.size(), qsizetype(LaserStroke::kMaxPoints));
}

void TestLaser::navigationModePassesPointerThrough()
{
    QWidget host;
    host.resize(400, 300);
    auto *below = new PressRecorder(&host);
    below->setGeometry(host.rect());
    auto *overlay = new LaserCanvasOverlay(&host);
    overlay->setGeometry(host.rect());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QSignalSpy completed(overlay, &LaserCanvasOverlay::strokeCompleted);
    const QPoint inside(200, 150);
    // Qt delivers to the top-most widget that takes mouse events: the canvas only while drawing.
    QCOMPARE(host.childAt(inside), below);
    overlay->setDrawingEnabled(true);
    QCOMPARE(host.childAt(inside), overlay);
    overlay->setDrawingEnabled(false);
    QCOMPARE(host.childAt(inside), below);
    // The click is sent to whatever is under the point, which is the recorder once drawing is off.
    // It gets the press, no stroke is made, and the canvas keeps the normal cursor.
    QTest::mouseClick(host.childAt(inside), Qt::LeftButton, {}, inside);
    QCOMPARE(below->presses, 1);
    QCOMPARE(completed.size(), 0);
    QCOMPARE(overlay->cursor().shape(), Qt::ArrowCursor);
}

void TestLaser::tickerRunsOnlyWhileSomethingIsVisible()
{
    qint64 now = 1000;
    LaserCanvasOverlay overlay;
    overlay.setClock([&now] { return now; });
    overlay.resize(200, 100);
    // No strokes, so no timer runs.
    QVERIFY(!overlay.isTicking());
    overlay.setStrokes({strokeWith({{0.5, 0.5}}, 1000, QStringLiteral("Ana"), LaserStroke::kDefaultColor)});
    QVERIFY(overlay.isTicking());
    // 2600 ms after the stroke was made. The next tick has to find it faded out and stop the
    // timer, which QTRY waits for.
    now = 3600;
    QTRY_VERIFY(!overlay.isTicking());
}

// Ticks, new strokes and a clear repaint only where strokes were and will be: what lies below the rest
// of the canvas is left alone, and a stroke that faded out or was cleared leaves nothing behind.
void TestLaser::repaintsOnlyWhereStrokesAreAndWere()
{
    qint64 now = 1000;
    QWidget host;
    host.resize(400, 300);
    auto *ground = new PaintRecorder(&host);
    ground->setGeometry(host.rect());
    auto *overlay = new LaserCanvasOverlay(&host);
    overlay->setGeometry(host.rect());
    overlay->setClock([&now] { return now; });
    // Fades out after 300 ms. The lasting stroke keeps the default fade.
    LaserStroke brief
        = strokeWith({{0.1, 0.1}, {0.3, 0.15}}, 1000, QStringLiteral("Ana"), LaserStroke::kDefaultColor);
    brief.fadeMs = 300;
    const LaserStroke lasting = strokeWith({{0.6, 0.7}, {0.8, 0.75}}, 1000, QStringLiteral("Bruno"),
                                           tulvane::laser::palette.at(1).rgba());
    overlay->setStrokes({brief, lasting});
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Waits for the first paint of the ground before the checks clear its record.
    QTRY_VERIFY(!ground->painted.isEmpty());
    const auto windowMatchesAFreshPaint = [&host] {
        // To a rounding step: the fresh picture is blended in another format.
        const QImage shown
            = host.screen()->grabWindow(host.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (shown.size() != fresh.size())
            return false;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = fresh.pixel(x, y);
                if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))})
                    > 2)
                    return false;
            }
        }
        return true;
    };
    // Two corners far from any stroke must never be repainted.
    const auto leftAlone = [&ground] {
        return !ground->painted.contains(QPoint(380, 20)) && !ground->painted.contains(QPoint(20, 280));
    };

    // The brief stroke is gone at the next tick; the lasting one still fades.
    now = 2200;
    ground->painted = QRegion();
    QTRY_VERIFY(!ground->painted.isEmpty());
    QVERIFY(overlay->isTicking());
    // With no ratio set, the image is the whole 400 × 300 canvas. The brief stroke spans x 0.1 to
    // 0.3 and y 0.1 to 0.15, which is 40 to 120 by 30 to 45: QRect(40, 30, 80, 15).
    QVERIFY(ground->painted.boundingRect().contains(QRect(40, 30, 80, 15)));
    QVERIFY(leftAlone());
    QVERIFY(windowMatchesAFreshPaint());

    // A new stroke repaints its own place.
    ground->painted = QRegion();
    overlay->setStrokes(
        {lasting,
         strokeWith({{0.1, 0.5}, {0.25, 0.55}}, 2200, QStringLiteral("Caio"), LaserStroke::kDefaultColor)});
    // The new stroke spans x 0.1 to 0.25 and y 0.5 to 0.55, which is 40 to 100 by 150 to 165.
    QTRY_VERIFY(ground->painted.boundingRect().contains(QRect(40, 150, 60, 15)));
    QVERIFY(leftAlone());
    QVERIFY(windowMatchesAFreshPaint());

    // Cleared: every stroke's place is repainted empty.
    ground->painted = QRegion();
    overlay->setStrokes({});
    // Covers both places: the new stroke's, from (40, 150), and the lasting stroke's, reaching to
    // x 0.8 = 320 and y 0.75 = 225. Together they make QRect(40, 150, 280, 75).
    QTRY_VERIFY(ground->painted.boundingRect().contains(QRect(40, 150, 280, 75)));
    QVERIFY(leftAlone());
    QVERIFY(windowMatchesAFreshPaint());
}

void TestLaser::picturesMatchLiveDrawing_data()
{
    QTest::addColumn<qint64>("age");
    QTest::addColumn<QString>("change");
    // Age into a 2500 ms fade: 0 is fully visible, 1750 half-way, 2200 at 0.2.
    QTest::newRow("fully visible") << qint64(0) << QString();
    QTest::newRow("half-way faded: every layer at its own alpha") << qint64(1750) << QString();
    QTest::newRow("nearly gone") << qint64(2200) << QString();
    QTest::newRow("canvas resized") << qint64(0) << QStringLiteral("resize");
    QTest::newRow("image ratio set") << qint64(1750) << QStringLiteral("ratio");
    QTest::newRow("same stroke grown") << qint64(0) << QStringLiteral("grow");
    QTest::newRow("same id and point count, other points") << qint64(0) << QStringLiteral("move");
    QTest::newRow("same stroke recoloured") << qint64(1750) << QStringLiteral("recolour");
}

// A stroke is rasterised once into a picture and blitted afterwards: what shows must be what drawing
// it straight would show, also after whatever the picture was drawn for has changed.
void TestLaser::picturesMatchLiveDrawing()
{
    QFETCH(qint64, age);
    QFETCH(QString, change);
    // A fixed clock; the stroke is made `age` ms before it.
    const qint64 now = 50000;
    LaserCanvasOverlay overlay;
    overlay.resize(320, 200);
    overlay.setClock([now] { return now; });
    LaserStroke stroke = strokeWith(wave(0.4, 24), now - age, QString(), 0xFFFF5252);
    overlay.setStrokes({stroke});
    const auto rendered = [&overlay] {
        QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        overlay.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    // The first render builds the stroke's picture for the first state. The change comes after it,
    // so the second render shows whether that picture is drawn again or reused when it no longer
    // fits.
    rendered();
    if (change == QLatin1String("resize")) {
        overlay.resize(400, 260);
    } else if (change == QLatin1String("ratio")) {
        overlay.setImageAspectRatio(16.0 / 9);
    } else if (change == QLatin1String("grow")) {
        // Adds six points from a lower wave, keeping the stroke's creation time, and so its age.
        stroke = stroke.copyWith(stroke.points + wave(0.7, 6), stroke.createdAtMs);
        overlay.setStrokes({stroke});
    } else if (change == QLatin1String("move")) {
        stroke = stroke.copyWith(wave(0.6, 24), stroke.createdAtMs);
        overlay.setStrokes({stroke});
    } else if (change == QLatin1String("recolour")) {
        stroke.color = 0xFF00E676;
        overlay.setStrokes({stroke});
    }
    const QImage shown = rendered();

    // The reference is the same stroke painted directly, with the overlay's current image rect and
    // the stroke's opacity now.
    QImage expected(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        LaserStrokePicture::paintLive(painter, LaserCanvasOverlay::strokePath(stroke, overlay.imageRect()),
                                      stroke.color, stroke.opacityAt(now));
    }
    int worst = 0;
    QPoint where;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            // Alpha is compared as well as colour, so a picture drawn at the wrong opacity also
            // fails. The worst pixel's place goes into the failure message.
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            if (d > worst) {
                worst = d;
                where = QPoint(x, y);
            }
        }
    }
    // Eight-bit rounding of alpha times opacity differs by a step or two, never more.
    QVERIFY2(worst <= 3,
             qPrintable(QStringLiteral("off by %1 at (%2, %3)").arg(worst).arg(where.x()).arg(where.y())));
}

void TestLaser::toolbarModesAndColours()
{
    FloatingAnnotationToolbar toolbar;
    toolbar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
    QSignalSpy modes(&toolbar, &FloatingAnnotationToolbar::modeChanged);
    QSignalSpy colours(&toolbar, &FloatingAnnotationToolbar::colorSelected);
    QSignalSpy clears(&toolbar, &FloatingAnnotationToolbar::clearRequested);
    QCOMPARE(toolbar.navigationButton()->toolTip(), QStringLiteral("Modo Navegação (Cursor normal)"));
    QCOMPARE(toolbar.laserButton()->toolTip(), QStringLiteral("Pincel Laser (Desenho temporário)"));
    QCOMPARE(toolbar.clearButton()->toolTip(), QStringLiteral("Limpar todos os desenhos"));
    // The first swatch is chosen before any input.
    QCOMPARE(toolbar.selectedSwatch(), 0);

    // A colour picked in navigation mode also switches to laser mode.
    QTest::mouseClick(toolbar.swatches()[2], Qt::LeftButton);
    QCOMPARE(colours.size(), 1);
    // The clicked third swatch reports its colour, and one mode change reports laser mode (true).
    QCOMPARE(colours.first().first().value<QColor>().rgba(), 0xFFFF5252u);
    QCOMPARE(modes.size(), 1);
    QCOMPARE(modes.first().first().toBool(), true);

    // In laser mode only the colour changes; the laser button reports laser mode again.
    toolbar.setDrawingEnabled(true);
    toolbar.setColor(tulvane::laser::red);
    QTest::mouseClick(toolbar.swatches()[3], Qt::LeftButton);
    QCOMPARE(colours.size(), 2);
    // Neither setDrawingEnabled, setColor nor the swatch click changed the mode count, so setting
    // the state from outside emits no modeChanged.
    QCOMPARE(modes.size(), 1);
    QTest::mouseClick(toolbar.laserButton(), Qt::LeftButton);
    QCOMPARE(modes.size(), 2);
    QCOMPARE(modes.last().first().toBool(), true);
    // Keyboard: the buttons take focus and Space presses them.
    toolbar.navigationButton()->setFocus();
    QTest::keyClick(toolbar.navigationButton(), Qt::Key_Space);
    // Space on the focused navigation button reports navigation mode (false).
    QCOMPARE(modes.last().first().toBool(), false);
    QTest::mouseClick(toolbar.clearButton(), Qt::LeftButton);
    QCOMPARE(clears.size(), 1);

    toolbar.setColor(QColor(0x12, 0x34, 0x56));
    // A colour outside the palette leaves no swatch chosen: −1.
    QCOMPARE(toolbar.selectedSwatch(), -1);
}

// The toolbar sets its icons again on every change, and Qt's pixmap cache keeps a copy of each new picture
// shown at another size: a state seen before must show the icons drawn before, not new ones.
void TestLaser::toolbarBackInAStateKeepsItsIcons()
{
    FloatingAnnotationToolbar toolbar;
    // Icons are compared by their cache keys, which are equal only for the same icon data.
    const qint64 swatch = toolbar.swatches()[0]->icon().cacheKey();
    const qint64 laser = toolbar.laserButton()->icon().cacheKey();
    toolbar.setDrawingEnabled(true);
    toolbar.setColor(tulvane::laser::palette[1]);
    // A different state must draw a different icon for the first swatch.
    QVERIFY(toolbar.swatches()[0]->icon().cacheKey() != swatch);
    toolbar.setDrawingEnabled(false);
    toolbar.setColor(tulvane::laser::palette[0]);
    QCOMPARE(toolbar.swatches()[0]->icon().cacheKey(), swatch);
    QCOMPARE(toolbar.laserButton()->icon().cacheKey(), laser);
}

void TestLaser::screenshots()
{
    const qint64 now = 100000;
    QWidget stage;
    stage.resize(960, 600);
    auto *below = new PressRecorder(&stage);
    below->setGeometry(stage.rect());
    auto *overlay = new LaserCanvasOverlay(&stage);
    overlay->setGeometry(stage.rect());
    overlay->setImageAspectRatio(16.0 / 9);
    overlay->setClock([now] { return now; });
    auto *toolbar = new FloatingAnnotationToolbar(&stage);
    toolbar->adjustSize();
    // The toolbar is centred horizontally, 16 px above the stage's bottom edge.
    toolbar->move((stage.width() - toolbar->width()) / 2, stage.height() - toolbar->height() - 16);
    stage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stage));

    overlay->setStrokes({strokeWith(wave(0.25, 30), now, QStringLiteral("Ana Souza"), 0xFF00E5FF),
                         strokeWith(wave(0.5, 24), now - 500, QStringLiteral("Bruno"), 0xFFFFD600)});
    toolbar->setDrawingEnabled(true);
    toolbar->setColor(tulvane::laser::cyan);
    // The path of the saved picture; empty if it could not be saved.
    const QString full
        = testsupport::ScreenArtifacts::saveScreenshot(&stage, QStringLiteral("laser_canvas_full"));
    QVERIFY(!full.isEmpty());
    // Both strokes in their colours.
    QVERIFY(pixelsOfHue(full, tulvane::laser::cyan) > 1000);
    QVERIFY(pixelsOfHue(full, tulvane::laser::yellow) > 1000);

    // Half-way through its fade (still named) and nearly gone (no badge).
    overlay->setStrokes({strokeWith(wave(0.3, 30), now - 1750, QStringLiteral("Ana Souza"), 0xFFFF5252),
                         strokeWith(wave(0.6, 30), now - 2300, QStringLiteral("Bruno"), 0xFF00E676)});
    toolbar->setDrawingEnabled(false);
    const QString fading
        = testsupport::ScreenArtifacts::saveScreenshot(&stage, QStringLiteral("laser_canvas_fading"));
    QVERIFY(!fading.isEmpty());
    // The red stroke still shows; the green one has nearly faded away.
    const int red = pixelsOfHue(fading, tulvane::laser::red);
    QVERIFY(red > 1000);
    // The green stroke has to show under a quarter of the red one's pixels.
    QVERIFY(pixelsOfHue(fading, tulvane::laser::green) * 4 < red);

    // Strokes with no name; a one-point stroke is drawn as a small ring.
    overlay->setStrokes({strokeWith(wave(0.45, 40), now, QString(), 0xFFA78BFA),
                         strokeWith({{0.7, 0.2}}, now, QString(), 0xFF00E5FF)});
    const QString badgeless
        = testsupport::ScreenArtifacts::saveScreenshot(&stage, QStringLiteral("laser_canvas_badgeless"));
    QVERIFY(!badgeless.isEmpty());
    // The violet stroke and the cyan dot.
    QVERIFY(pixelsOfHue(badgeless, tulvane::laser::violet) > 1000);
    QVERIFY(pixelsOfHue(badgeless, tulvane::laser::cyan) > 100);

    toolbar->setDrawingEnabled(false);
    const QString navigation = testsupport::ScreenArtifacts::saveScreenshot(
        toolbar, QStringLiteral("laser_canvas_toolbar_navigation"));
    QVERIFY(!navigation.isEmpty());
    toolbar->setDrawingEnabled(true);
    toolbar->setColor(tulvane::laser::violet);
    const QString laser
        = testsupport::ScreenArtifacts::saveScreenshot(toolbar, QStringLiteral("laser_canvas_toolbar_laser"));
    QVERIFY(!laser.isEmpty());
    // Drawing with violet: its swatch is the chosen one, ringed in the picture.
    QCOMPARE(toolbar->selectedSwatch(), int(tulvane::laser::palette.indexOf(tulvane::laser::violet)));
    // The chosen swatch is ringed in its colour, so violet covers more pixels than in the
    // navigation picture.
    QVERIFY(pixelsOfHue(laser, tulvane::laser::violet) > pixelsOfHue(navigation, tulvane::laser::violet));
}

QTEST_MAIN(TestLaser)
#include "tst_laser.moc"
