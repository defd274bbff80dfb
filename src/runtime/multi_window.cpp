/*
 * Keeps one process-wide table of engines by window id, with one call handler per id, and builds
 * secondary windows around new engines. createWindow picks an unused id and wraps the engine's
 * view in a parentless widget. It lets the created callback and the table see the engine, runs the
 * app entry, and schedules a frame only when the entry returns 0. An engine's destruction drops
 * its entry and handler and emits windowClosed. invokeMethod crosses the event loop twice, once
 * with the call and once with the answer, converting values through JSON text each time.
 */
#include "multi_window.h"

#include "engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace vesk {

MultiWindowPlugin &MultiWindowPlugin::instance()
{
    // Built on first use; the private constructor leaves this the only instance.
    static MultiWindowPlugin plugin;
    return plugin;
}

void MultiWindowPlugin::registerWith(const PluginRegistrar &registrar)
{
    instance().addEngine(registrar.engine());
}

void MultiWindowPlugin::addEngine(Engine &engine)
{
    const qint64 id = engine.windowId();
    _engines.insert(id, &engine);
    // The lambda captures the id, not the engine, because the engine is being torn down when it
    // runs; with the plug-in as context object, the connection goes if the plug-in goes first.
    connect(&engine, &QObject::destroyed, this, [this, id] {
        _engines.remove(id);
        _handlers.remove(id);
        Q_EMIT windowClosed(id);
    });
}

void MultiWindowPlugin::setAppEntry(AppEntryFunction entry, std::vector<std::string> arguments)
{
    _entry = entry;
    _arguments = std::move(arguments);
}

int MultiWindowPlugin::runEntry(Engine &engine) const
{
    if (!_entry)
        return -1;
    // argv points into the strings in _arguments and has no trailing null entry; two arguments
    // give argc 2 and two pointers.
    std::vector<const char *> argv;
    argv.reserve(_arguments.size());
    for (const auto &argument : _arguments)
        argv.push_back(argument.c_str());
    return _entry(&engine, int(argv.size()), argv.data());
}

qint64 MultiWindowPlugin::createWindow(const QString &launchArgument)
{
    // Ids of engines made elsewhere (a main window's) are never handed out again.
    while (_engines.contains(_nextId))
        ++_nextId;
    const qint64 id = _nextId++;
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *engine = new Engine(id, launchArgument, window);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(engine->view());

    if (_windowCreated)
        _windowCreated(*engine);
    // The created callback may already have joined the engine; a second addEngine would add a
    // second destroyed connection and emit windowClosed twice.
    if (!_engines.contains(id))
        addEngine(*engine);
    if (runEntry(*engine) != 0) {
        delete window;
        return -1;
    }
    engine->scheduleFrame();
    return id;
}

Engine *MultiWindowPlugin::engine(qint64 windowId) const
{
    return _engines.value(windowId);
}

bool MultiWindowPlugin::show(qint64 windowId)
{
    QWidget *window = _engines.contains(windowId) ? _engines.value(windowId)->topLevelWindow() : nullptr;
    if (!window)
        return false;
    window->show();
    return true;
}

bool MultiWindowPlugin::hide(qint64 windowId)
{
    QWidget *window = _engines.contains(windowId) ? _engines.value(windowId)->topLevelWindow() : nullptr;
    if (!window)
        return false;
    window->hide();
    return true;
}

bool MultiWindowPlugin::close(qint64 windowId)
{
    QWidget *window = _engines.contains(windowId) ? _engines.value(windowId)->topLevelWindow() : nullptr;
    if (!window)
        return false;
    window->close();
    return true;
}

void MultiWindowPlugin::setMethodHandler(qint64 windowId, CallHandler handler)
{
    if (handler)
        _handlers.insert(windowId, std::move(handler));
    else
        _handlers.remove(windowId);
}

QVariant MultiWindowPlugin::jsonRoundTrip(const QVariant &value)
{
    // A JSON document's top level must be an array or object, so the value is wrapped in a
    // one-element array and unwrapped again; 5 travels as [5].
    const QByteArray text
        = QJsonDocument(QJsonArray {QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    return QJsonDocument::fromJson(text).array().at(0).toVariant();
}

void MultiWindowPlugin::invokeMethod(qint64 fromWindowId, qint64 toWindowId, const QString &method,
                                     const QVariant &arguments, MethodChannel::ResultCallback onResult)
{
    // Converted before the deferral, so the queued call carries only the JSON copy.
    const QVariant crossed = jsonRoundTrip(arguments);
    QTimer::singleShot(0, this, [this, fromWindowId, toWindowId, method, crossed, onResult] {
        auto answer = [onResult](const MethodResult &result) {
            if (!onResult)
                return;
            MethodResult copy = result;
            copy.value = jsonRoundTrip(result.value);
            copy.errorDetails = jsonRoundTrip(result.errorDetails);
            // Posted again, so onResult never runs inside the handler's reply call, even when the
            // handler replies at once.
            QTimer::singleShot(0, [onResult, copy] { onResult(copy); });
        };
        // value() yields null both for an unknown id and for an engine already destroyed.
        if (!_engines.value(toWindowId)) {
            answer(MethodResult::error(QStringLiteral("unknown-window"),
                                       QStringLiteral("no window with id %1").arg(toWindowId)));
            return;
        }
        const auto handler = _handlers.value(toWindowId);
        if (!handler) {
            answer(MethodResult::error(QStringLiteral("channel-unavailable"),
                                       QStringLiteral("window %1 handles no calls").arg(toWindowId)));
            return;
        }
        handler(fromWindowId, MethodCall {method, crossed}, answer);
    });
}

std::optional<WindowController> WindowController::create(const QString &launchArgument)
{
    const qint64 id = MultiWindowPlugin::instance().createWindow(launchArgument);
    if (id < 0)
        return std::nullopt;
    return WindowController(id);
}

} // namespace vesk
