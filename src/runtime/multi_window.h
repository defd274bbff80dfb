#pragma once

#include "engine.h"
#include "method_channel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

namespace vesk {

class Engine;
class PluginRegistrar;

// The multi-window plug-in: creates secondary windows that run the app module with a JSON launch
// argument, shows, hides and closes them, and carries method calls between windows. Windows share no
// objects: every inter-window call is delivered on a later turn of the event loop and its arguments
// and result cross as JSON text, exactly as they would between processes.
class MultiWindowPlugin : public QObject
{
    Q_OBJECT

public:
    using WindowCreatedCallback = std::function<void(Engine &engine)>;
    using CallHandler = std::function<void(qint64 fromWindowId, const MethodCall &call,
                                           MethodChannel::ResultCallback reply)>;

    static MultiWindowPlugin &instance();

    // Joins an engine to the window table; the host calls it for every engine it prepares.
    static void registerWith(const PluginRegistrar &registrar);

    void setWindowCreatedCallback(WindowCreatedCallback callback) { _windowCreated = std::move(callback); }
    void setAppEntry(AppEntryFunction entry, std::vector<std::string> arguments);

    // Creates a hidden top-level window running the app module; returns its id, or -1 when the app
    // module could not build it.
    qint64 createWindow(const QString &launchArgument);
    Engine *engine(qint64 windowId) const;
    QList<qint64> windowIds() const { return _engines.keys(); }

    bool show(qint64 windowId);
    bool hide(qint64 windowId);
    bool close(qint64 windowId);

    void setMethodHandler(qint64 windowId, CallHandler handler);
    void invokeMethod(qint64 fromWindowId, qint64 toWindowId, const QString &method,
                      const QVariant &arguments, MethodChannel::ResultCallback onResult = {});

    // What crosses between windows: the value after a JSON text round-trip.
    static QVariant jsonRoundTrip(const QVariant &value);

Q_SIGNALS:
    void windowClosed(qint64 windowId);

private:
    MultiWindowPlugin() = default;
    void addEngine(Engine &engine);
    int runEntry(Engine &engine) const;

    QHash<qint64, QPointer<Engine>> _engines;
    QHash<qint64, CallHandler> _handlers;
    WindowCreatedCallback _windowCreated;
    AppEntryFunction _entry = nullptr;
    std::vector<std::string> _arguments;
    qint64 _nextId = 1;
};

// A handle on one window, as the app module uses it.
class WindowController
{
public:
    explicit WindowController(qint64 windowId)
        : _id(windowId)
    { }

    static std::optional<WindowController> create(const QString &launchArgument);

    qint64 windowId() const { return _id; }
    bool show() const { return MultiWindowPlugin::instance().show(_id); }
    bool hide() const { return MultiWindowPlugin::instance().hide(_id); }
    bool close() const { return MultiWindowPlugin::instance().close(_id); }

private:
    qint64 _id;
};

} // namespace vesk
