/*
 * Sets up each secondary window after the multi-window plug-in creates it: plug-ins are registered
 * on its engine, a method channel is attached, and the window is titled and sized by its kind.
 * Per-window kind, announced size, centring flag and channel live in hashes keyed by the window
 * pointer; every entry is dropped when that window is destroyed. The layout is applied once at
 * attach time with defaults and again after each "announceKind" call.
 */
#include "sub_window_sizing.h"

#include "plugin_registration.h"
#include "runtime/engine.h"
#include "runtime/method_channel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace vesk::host {

namespace {

// Only a finite double counts as an announced dimension; integers and anything else change nothing.
std::optional<int> announcedDimension(const QVariant &value)
{
    // An integer-typed value is rejected even if it holds a usable number.
    if (value.typeId() != QMetaType::Double)
        return std::nullopt;
    const double d = value.toDouble();
    // Values beyond a million in either direction are dropped.
    if (!std::isfinite(d) || std::abs(d) > 1e6)
        return std::nullopt;
    // Truncates toward zero: 420.9 gives 420 and -3.7 gives -3.
    return int(std::trunc(d));
}

} // namespace

SubWindowSizing &SubWindowSizing::instance()
{
    // One shared instance, built on first use.
    static SubWindowSizing sizing;
    return sizing;
}

SubWindowSizing::~SubWindowSizing() = default;

void SubWindowSizing::onSubWindowCreated(Engine &engine)
{
    registerAllPlugins(engine);
    attachSizingChannel(engine);
}

void SubWindowSizing::attachSizingChannel(Engine &engine)
{
    QWidget *window = engine.topLevelWindow();
    // An engine without a top-level window gets no channel and no sizing.
    if (!window)
        return;
    // Applies the default layout before the app code has announced anything.
    applyWindowKind(window);
    auto channel = std::make_shared<MethodChannel>(kChannelName, engine.platformMessenger());
    channel->setMethodCallHandler(
        [this, window](const MethodCall &call, MethodChannel::ResultCallback reply) {
            reply(handleSizingCall(window, call));
        });
    // Connects the cleanup only the first time a window is seen, so attaching again does not add a
    // second connection.
    if (!_channels.contains(window))
        connect(window, &QObject::destroyed, this, &SubWindowSizing::forget);
    // Replacing the entry drops the previous channel; the hash keeps the channel alive as long as
    // its window.
    _channels.insert(window, std::move(channel));
}

MethodResult SubWindowSizing::handleSizingCall(QWidget *window, const MethodCall &call)
{
    // Only "announceKind" is served; other methods report not implemented.
    if (call.method != QLatin1String("announceKind"))
        return MethodResult::notImplemented();
    if (call.arguments.typeId() == QMetaType::QVariantMap) {
        const QVariantMap args = call.arguments.toMap();
        // A kind is stored only when it is a string; otherwise the earlier kind stays.
        if (args.value(QStringLiteral("kind")).typeId() == QMetaType::QString)
            _kinds.insert(window, args.value(QStringLiteral("kind")).toString());
        const auto width = announcedDimension(args.value(QStringLiteral("width")));
        const auto height = announcedDimension(args.value(QStringLiteral("height")));
        // The size is stored only when both dimensions are valid, so a lone width changes nothing.
        if (width && height)
            _announcedSizes.insert(window, QSize(*width, *height));
    }
    // Each announceKind call re-applies the layout, even when its arguments changed nothing.
    applyWindowKind(window);
    return MethodResult::success();
}

void SubWindowSizing::applyWindowKind(QWidget *window)
{
    // A window that never announced a kind is treated as "remote_screen".
    const QString kind = _kinds.value(window, QStringLiteral("remote_screen"));
    const bool callControl = kind == QLatin1String("call_control");
    window->setWindowTitle(callControl ? QString() : kDefaultTitle);
    // An announced size is used only for "call_control"; every other kind gets 960×600 whatever it
    // announced.
    const QSize client = callControl ? _announcedSizes.value(window, kCallControlSize) : kDefaultSize;

    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QSize outer = client.grownBy(frame);
    QPoint topLeft = window->frameGeometry().topLeft();
    // Centring happens only on the first application; later calls keep the window where its frame
    // is now. Example: a 1920×1080 primary screen at the origin, a 960×600 client and no frame
    // margins give a top-left of (480, 240).
    if (!_centred.contains(window)) {
        const QRect screen
            = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
        topLeft = screen.topLeft()
            + QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
        _centred.insert(window);
    }
    window->move(topLeft);
    window->resize(client);
}

void SubWindowSizing::forget(QObject *window)
{
    // The widget is already being destroyed here; the pointer only serves as a hash key and is
    // never dereferenced.
    auto *widget = static_cast<QWidget *>(window);
    _kinds.remove(widget);
    _announcedSizes.remove(widget);
    _centred.remove(widget);
    _channels.remove(widget);
}

} // namespace vesk::host
