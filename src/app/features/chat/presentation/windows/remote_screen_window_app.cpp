/*
 * Runs the remote-screen viewer inside an engine's view, showing letterboxed frames from a local
 * socket port with a laser canvas and an annotation toolbar stacked above them. readLaunch turns
 * the JSON launch argument into a Launch, and the constructor builds the widgets, connects the
 * socket and, when a main window id is known, installs a method handler for calls from that
 * window. The stroke list, laser flag and colour are the only state; every change goes through
 * render(), which pushes all of it into the canvas and toolbar. A stroke finished here is stored
 * and sent to the main window as "drawStroke", while "remoteStroke" calls add other people's
 * strokes. Resizes of the view reach place() through the event filter.
 */
#include "remote_screen_window_app.h"

#include "core/log.h"
#include "engine/remote_screen_socket.h"
#include "features/call/presentation/widgets/floating_annotation_toolbar.h"
#include "features/call/presentation/widgets/laser_canvas_overlay.h"
#include "frame_stream_view.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"
#include "tulvane/tulvane_call_colors.h"
#include "tulvane/tulvane_theme.h"

#include <QDateTime>
#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <cmath>

namespace vesk {

namespace {

constexpr int kToolbarGap = 24;

std::optional<QString> optionalText(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

// Parented to the engine, so the viewer is deleted with it. The default clock is wall time in
// milliseconds and stamps incoming remote strokes.
RemoteScreenWindowApp::RemoteScreenWindowApp(Engine &engine, Launch launch)
    : QObject(&engine)
    , _engine(engine)
    , _launch(std::move(launch))
    , _clock([] { return QDateTime::currentMSecsSinceEpoch(); })
    , _socket(new RemoteScreenSocket(this))
{
    QWidget *view = engine.view();
    QPalette palette = tulvane::TulvaneTheme::buildDark().palette();
    palette.setColor(QPalette::Window, tulvane::call::viewerGround);
    view->setPalette(palette);
    view->setAutoFillBackground(true);
    _frames = new FrameStreamView(FrameStreamView::Fit::letterbox, 36, view);
    _canvas = new LaserCanvasOverlay(view);
    _toolbar = new FloatingAnnotationToolbar(view);
    // Set before any frame has arrived, so the canvas has an aspect ratio to map strokes against
    // from the start.
    _canvas->setImageAspectRatio(16.0 / 9.0);
    _canvas->setUser(_launch.currentUserId.value_or(QStringLiteral("local")),
                     _launch.currentUserName.value_or(QStringLiteral("Você")));
    _frames->setSocket(_socket);
    // The toolbar stays whole however small the window is made.
    const QSize bar = _toolbar->sizeHint();
    // For example, a toolbar hint of 300x48 gives a minimum of 348x96, leaving the 24-pixel gap on
    // every side.
    view->setMinimumSize(bar.width() + 2 * kToolbarGap, bar.height() + 2 * kToolbarGap);
    // The top-level window may be absent; then only the view carries the minimum.
    if (QWidget *window = engine.topLevelWindow())
        window->setMinimumSize(view->minimumSize());
    // Lets eventFilter see the view's Resize events and re-run place().
    view->installEventFilter(this);
    // Esc leaves drawing for navigation, wherever the focus is in the window.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), view);
    // Window context makes Esc fire even when a child widget such as the toolbar has focus.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { setLaserEnabled(false); });

    connect(_canvas, &LaserCanvasOverlay::strokeCompleted, this, &RemoteScreenWindowApp::onStrokeCompleted);
    connect(_toolbar, &FloatingAnnotationToolbar::modeChanged, this, &RemoteScreenWindowApp::setLaserEnabled);
    connect(_toolbar, &FloatingAnnotationToolbar::colorSelected, this,
            [this](const QColor &colour) { setLaserColor(colour.rgba()); });
    connect(_toolbar, &FloatingAnnotationToolbar::clearRequested, this, &RemoteScreenWindowApp::clearStrokes);
    // Render and place once now so the widgets hold the initial state and geometry before the
    // first resize arrives.
    render();
    place();

    // Not awaited: a failed connection leaves the spinner, and the socket logs why.
    _socket->connectToPort(_launch.port);
    if (_launch.mainWindowId) {
        // The handler can outlive this object; once it is gone, calls are answered with plain
        // success and nothing is done.
        QPointer<RemoteScreenWindowApp> self(this);
        MultiWindowPlugin::instance().setMethodHandler(
            engine.windowId(), [self](qint64, const MethodCall &call, MethodChannel::ResultCallback reply) {
                reply(self ? self->handleCall(call) : MethodResult::success());
            });
    }
}

RemoteScreenWindowApp::~RemoteScreenWindowApp()
{
    // Cleared only while the plugin still maps this window id to this engine, so a handler
    // installed for another engine is left alone.
    if (_launch.mainWindowId && MultiWindowPlugin::instance().engine(_engine.windowId()) == &_engine)
        MultiWindowPlugin::instance().setMethodHandler(_engine.windowId(), {});
}

std::optional<RemoteScreenWindowApp::Launch> RemoteScreenWindowApp::readLaunch(const QJsonObject &argument)
{
    const QJsonValue port = argument.value(QStringLiteral("port"));
    const double number = port.toDouble(-1);
    // The port must be a JSON number, whole, and within 1..65535: 8080 passes, while 8080.5, 0 and
    // the string "8080" fail.
    if (!port.isDouble() || number != std::floor(number) || number < 1 || number > 65535) {
        logLine("RemoteScreenWindowApp", QStringLiteral("launch argument without a whole-number port"));
        return std::nullopt;
    }
    Launch launch;
    launch.port = quint16(number);
    bool numeric = false;
    const qint64 mainWindowId
        = argument.value(QStringLiteral("mainWindowId")).toString().toLongLong(&numeric);
    if (numeric)
        launch.mainWindowId = mainWindowId;
    launch.currentUserName = optionalText(argument.value(QStringLiteral("currentUserName")));
    launch.currentUserId = optionalText(argument.value(QStringLiteral("currentUserId")));
    return launch;
}

// The copy kept here stamps remote strokes; the canvas gets its own copy for the strokes drawn
// locally.
void RemoteScreenWindowApp::setClock(Clock clock)
{
    _clock = clock;
    _canvas->setClock(std::move(clock));
}

MethodResult RemoteScreenWindowApp::handleCall(const MethodCall &call)
{
    // Methods other than "remoteStroke" are answered with success and ignored.
    if (call.method != QLatin1String("remoteStroke"))
        return MethodResult::success();
    if (call.arguments.typeId() != QMetaType::QVariantMap)
        return MethodResult::error(QStringLiteral("bad-arguments"),
                                   QStringLiteral("remoteStroke: not a map"));
    // Remote strokes are stamped with this window's clock at arrival, not with any time sent by
    // the main window.
    _strokes.append(LaserStroke::fromVariantMap(call.arguments.toMap(), _clock()));
    render();
    return MethodResult::success();
}

void RemoteScreenWindowApp::onStrokeCompleted(const LaserStroke &stroke)
{
    _strokes.append(stroke);
    render();
    // Without a main window the stroke stays local only.
    if (_launch.mainWindowId)
        MultiWindowPlugin::instance().invokeMethod(_engine.windowId(), *_launch.mainWindowId,
                                                   QStringLiteral("drawStroke"), stroke.toVariantMap());
}

void RemoteScreenWindowApp::setLaserEnabled(bool enabled)
{
    _laserEnabled = enabled;
    render();
}

void RemoteScreenWindowApp::setLaserColor(quint32 argb)
{
    _laserColor = argb;
    render();
}

void RemoteScreenWindowApp::clearStrokes()
{
    // Only this window forgets them: nobody else is told.
    _strokes.clear();
    render();
}

// Pushes the full state on every change rather than the field that changed, so canvas and toolbar
// cannot drift apart.
void RemoteScreenWindowApp::render()
{
    _canvas->setStrokes(_strokes);
    _canvas->setDrawingEnabled(_laserEnabled);
    _canvas->setColor(_laserColor);
    _toolbar->setDrawingEnabled(_laserEnabled);
    _toolbar->setColor(QColor::fromRgba(_laserColor));
}

void RemoteScreenWindowApp::place()
{
    const QRect area = _engine.view()->rect();
    _frames->setGeometry(area);
    _canvas->setGeometry(area);
    const QSize bar = _toolbar->sizeHint();
    // Centred at the bottom: in an 800x600 view with a 300x48 bar, x = 250 and y = 600 - 24 - 48 =
    // 528.
    _toolbar->setGeometry((area.width() - bar.width()) / 2, area.height() - kToolbarGap - bar.height(),
                          bar.width(), bar.height());
    // The stacking order is frames, then canvas, then toolbar on top, so the toolbar stays
    // clickable above the drawing area.
    _canvas->raise();
    _toolbar->raise();
}

bool RemoteScreenWindowApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        place();
    // Passes the event on, so the view still handles its own resize.
    return QObject::eventFilter(watched, event);
}

} // namespace vesk
