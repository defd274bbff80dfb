/*
 * Serves two method channels on one window's engine. The window channel restores and raises or
 * closes that engine's top-level window, and the audio channel reports the default output device's
 * name. One Channels object per registration holds both channels and is parented to the engine, so
 * it is deleted with the engine and takes the channels with it.
 */
#include "window_control_plugin.h"

#include "runtime/engine.h"
#include "runtime/method_channel.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace vesk::plugins {

namespace {

// Keeps the two channels as long as the engine lives.
class Channels : public QObject
{
public:
    // The engine as QObject parent ties this object's lifetime to it; _engine is a QPointer, so a
    // call arriving after the engine is gone finds null.
    Channels(Engine &engine, BinaryMessenger *messenger)
        : QObject(&engine)
        , _engine(&engine)
        , _window(QStringLiteral("corvanek_zorp/window_control"), messenger)
        , _audio(QStringLiteral("corvanek_zorp/audio_output"), messenger)
    {
        _window.setMethodCallHandler(
            [this](const MethodCall &call, const MethodChannel::ResultCallback &reply) {
                // The method name alone decides the result; arguments are ignored.
                reply(windowCall(call.method));
            });
        _audio.setMethodCallHandler([](const MethodCall &call, const MethodChannel::ResultCallback &reply) {
            if (call.method != QLatin1String("getDefaultOutputDeviceName")) {
                reply(MethodResult::notImplemented());
                return;
            }
            // Queried on every call, so the reply follows the current system default.
            const QAudioDevice device = QMediaDevices::defaultAudioOutput();
            // A null device replies with a null value, not an error.
            reply(MethodResult::success(device.isNull() ? QVariant() : QVariant(device.description())));
        });
    }

private:
    MethodResult windowCall(const QString &method)
    {
        // Unknown methods are rejected before the window is looked up.
        if (method != QLatin1String("show") && method != QLatin1String("quit"))
            return MethodResult::notImplemented();
        QWidget *window = _engine ? _engine->topLevelWindow() : nullptr;
        if (!window)
            return MethodResult::error(QStringLiteral("no_window"), QStringLiteral("The window is gone"));
        if (method == QLatin1String("quit")) {
            // Closes the engine's own window; what that ends depends on the window.
            window->close();
            return MethodResult::success();
        }
        // showNormal undoes minimising; a plain show() would leave a minimised window minimised.
        if (window->isMinimized())
            window->showNormal();
        else
            window->show();
        // Raising and activating bring the window in front and give it focus.
        window->raise();
        window->activateWindow();
        return MethodResult::success();
    }

    QPointer<Engine> _engine;
    MethodChannel _window;
    MethodChannel _audio;
};

} // namespace

void WindowControlPlugin::registerWith(const PluginRegistrar &registrar)
{
    // Not stored: the engine parent owns the object from here.
    new Channels(registrar.engine(), registrar.messenger());
}

} // namespace vesk::plugins
