#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace vesk {

class BinaryMessenger;
class Messenger;
class TextureRegistry;

// One window's instance of the app module: the root view it draws into, the messenger between its app
// code and the plug-ins, its launch argument and its id ("0" is the main window).
class Engine : public QObject
{
    Q_OBJECT

public:
    Engine(qint64 windowId, QString launchArgument, QObject *parent = nullptr);
    ~Engine() override;

    qint64 windowId() const { return _windowId; }
    const QString &launchArgument() const { return _launchArgument; }
    QWidget *view() const { return _view; }
    // The top-level window that holds the view, once it is embedded.
    QWidget *topLevelWindow() const;

    BinaryMessenger *appMessenger() const;
    BinaryMessenger *platformMessenger() const;
    // Live pictures the window's plug-ins publish for its app code to paint.
    TextureRegistry &textures() const { return *_textures; }

    // Runs `callback` once, after the app module's next frame: the view built, polished and laid out.
    void setNextFrameCallback(std::function<void()> callback);
    void scheduleFrame();

Q_SIGNALS:
    void frameDrawn();

private:
    qint64 _windowId;
    QString _launchArgument;
    QPointer<QWidget> _view;
    Messenger *_messenger;
    TextureRegistry *_textures;
    std::function<void()> _nextFrame;
    bool _frameScheduled = false;
};

// What a plug-in is handed when it registers on an engine.
class PluginRegistrar
{
public:
    PluginRegistrar(Engine &engine, QString pluginName)
        : _engine(engine)
        , _name(std::move(pluginName))
    { }

    Engine &engine() const { return _engine; }
    const QString &pluginName() const { return _name; }
    BinaryMessenger *messenger() const { return _engine.platformMessenger(); }
    QWidget *view() const { return _engine.view(); }

private:
    Engine &_engine;
    QString _name;
};

// The app module's one exported entry point, run once per window. Returns 0 when the window's
// instance was built; anything else means the window has nothing to show.
using AppEntryFunction = int (*)(Engine *engine, int argc, const char *const *argv);
inline constexpr const char *kAppEntrySymbol = "vesk_app_main";

} // namespace vesk
