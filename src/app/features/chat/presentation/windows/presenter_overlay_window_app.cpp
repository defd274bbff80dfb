/*
 * Turns an engine window into a passive overlay: a laser canvas with drawing off covers the whole
 * view and shows the strokes received through the window's method handler. handleCall appends or
 * clears strokes and hands the list to the canvas, or announces the display again; a timer drops
 * expired strokes by the same clock the canvas uses. The window's kind and display are announced
 * on the sizing channel when it is built.
 */
#include "presenter_overlay_window_app.h"

#include "features/call/presentation/widgets/laser_canvas_overlay.h"
#include "runtime/engine.h"
#include "runtime/method_channel.h"
#include "runtime/multi_window.h"

#include <QDateTime>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cmath>

namespace vesk {

namespace {

const QString kSizingChannel = QStringLiteral("corvanek_zorp/sub_window_sizing");

std::optional<qint64> integralValue(const QVariant &value)
{
    const auto type = value.typeId();
    // Only integer and double variants are accepted; a string such as "2" gives no value.
    if (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::Double)
        return std::nullopt;
    const double number = value.toDouble();
    // A double must be finite, whole and within 9.0e15: 2.0 gives 2, while 2.5 gives no value.
    if (!std::isfinite(number) || number != std::floor(number) || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

QVariant nullable(std::optional<qint64> value)
{
    // No value becomes an invalid variant, sent as null.
    return value ? QVariant(*value) : QVariant();
}

} // namespace

PresenterOverlayWindowApp::PresenterOverlayWindowApp(Engine &engine, Launch launch)
    : QObject(&engine)
    , _engine(engine)
    , _clock([] { return QDateTime::currentMSecsSinceEpoch(); })
    , _canvas(new LaserCanvasOverlay(engine.view()))
    , _prune(new QTimer(this))
{
    // An ordinary titled window: nothing here paints a background of its own.
    QWidget *view = engine.view();
    view->setAutoFillBackground(false);
    _canvas->setDrawingEnabled(false);
    _canvas->setColor(0);
    _canvas->setUser(QString(), QString());
    _canvas->setImageAspectRatio(std::nullopt);
    // Sized now, and again on each resize through the event filter.
    _canvas->setGeometry(view->rect());
    view->installEventFilter(this);

    announce(launch.displayId, launch.displayIndex);
    // The handler may outlive this object; it then answers success without handling the call.
    QPointer<PresenterOverlayWindowApp> self(this);
    MultiWindowPlugin::instance().setMethodHandler(
        engine.windowId(), [self](qint64, const MethodCall &call, MethodChannel::ResultCallback reply) {
            reply(self ? self->handleCall(call) : MethodResult::success());
        });
    _prune->setInterval(kPruneMs);
    connect(_prune, &QTimer::timeout, this, &PresenterOverlayWindowApp::prune);
    _prune->start();
}

PresenterOverlayWindowApp::~PresenterOverlayWindowApp()
{
    // Cleared only while the plug-in still maps this window id to this engine, so a later engine
    // with the same id keeps its handler.
    if (MultiWindowPlugin::instance().engine(_engine.windowId()) == &_engine)
        MultiWindowPlugin::instance().setMethodHandler(_engine.windowId(), {});
}

PresenterOverlayWindowApp::Launch PresenterOverlayWindowApp::readLaunch(const QJsonObject &argument)
{
    // A missing or non-whole value leaves the field empty.
    return {integralValue(argument.value(QStringLiteral("displayId")).toVariant()),
            integralValue(argument.value(QStringLiteral("displayIndex")).toVariant())};
}

void PresenterOverlayWindowApp::setClock(Clock clock)
{
    _clock = clock;
    // The canvas gets the same clock, so its expiry agrees with prune's.
    _canvas->setClock(std::move(clock));
}

void PresenterOverlayWindowApp::announce(std::optional<qint64> displayId, std::optional<qint64> displayIndex)
{
    // Not awaited: a failed announcement leaves the host's defaults.
    MethodChannel(kSizingChannel, _engine.appMessenger())
        .invokeMethod(QStringLiteral("announceKind"),
                      QVariantMap {{QStringLiteral("kind"), QStringLiteral("presenter_overlay")},
                                   {QStringLiteral("displayId"), nullable(displayId)},
                                   {QStringLiteral("displayIndex"), nullable(displayIndex)}});
}

MethodResult PresenterOverlayWindowApp::handleCall(const MethodCall &call)
{
    const QString &method = call.method;
    if (method == QLatin1String("remoteStroke")) {
        // Only this method checks its argument type; the others never fail.
        if (call.arguments.typeId() != QMetaType::QVariantMap)
            return MethodResult::error(QStringLiteral("bad-arguments"),
                                       QStringLiteral("remoteStroke: not a map"));
        // Each stroke is stamped with the clock's time of arrival.
        _strokes.append(LaserStroke::fromVariantMap(call.arguments.toMap(), _clock()));
        redraw();
    } else if (method == QLatin1String("clearStrokes")) {
        _strokes.clear();
        redraw();
    } else if (method == QLatin1String("updateDisplay")) {
        // A non-map argument gives an empty map, so both values are announced as null.
        const QVariantMap display = call.arguments.toMap();
        announce(integralValue(display.value(QStringLiteral("displayId"))),
                 integralValue(display.value(QStringLiteral("displayIndex"))));
    }
    // Unknown methods are answered with success as well.
    return MethodResult::success();
}

void PresenterOverlayWindowApp::prune()
{
    ++_ticks;
    // Ticks are counted even with no strokes, but the clock is not read then.
    if (_strokes.isEmpty())
        return;
    const qint64 now = _clock();
    const qsizetype before = _strokes.size();
    _strokes.removeIf([now](const LaserStroke &stroke) { return stroke.isExpired(now); });
    // The canvas gets a new list only when something expired.
    if (_strokes.size() != before)
        redraw();
}

void PresenterOverlayWindowApp::redraw()
{
    ++_redraws;
    _canvas->setStrokes(_strokes);
}

bool PresenterOverlayWindowApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        _canvas->setGeometry(static_cast<QWidget *>(watched)->rect());
    return QObject::eventFilter(watched, event);
}

} // namespace vesk
