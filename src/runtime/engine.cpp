#include "engine.h"

#include "binary_messenger.h"
#include "texture_registry.h"

#include <QLayout>
#include <QTimer>

namespace vesk {

Engine::Engine(qint64 windowId, QString launchArgument, QObject *parent)
    : QObject(parent)
    , _windowId(windowId)
    , _launchArgument(std::move(launchArgument))
    , _view(new QWidget)
    , _messenger(new Messenger(this))
    , _textures(new TextureRegistry(this))
{
    _view->setObjectName(QStringLiteral("vesk_engine_view"));
}

Engine::~Engine()
{
    // The view goes first, even when embedded in a window that is being deleted (the window deletes
    // the engine before its other children): its widgets still reach the plug-ins as they go, as a
    // camera preview releasing its camera does. Then the plug-ins and the app instance, newest first:
    // while they go they still reach the messenger and the texture registry.
    delete _view.data();
    QList<QPointer<QObject>> owned;
    for (QObject *child : children()) {
        if (child != _messenger && child != _textures)
            owned.prepend(child);
    }
    for (const QPointer<QObject> &child : std::as_const(owned))
        delete child.data();
}

QWidget *Engine::topLevelWindow() const
{
    return _view ? _view->window() : nullptr;
}

BinaryMessenger *Engine::appMessenger() const
{
    return _messenger->appSide();
}

BinaryMessenger *Engine::platformMessenger() const
{
    return _messenger->platformSide();
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    _nextFrame = std::move(callback);
}

void Engine::scheduleFrame()
{
    if (_frameScheduled)
        return;
    _frameScheduled = true;
    QTimer::singleShot(0, this, [this] {
        _frameScheduled = false;
        if (_view) {
            _view->ensurePolished();
            if (QLayout *layout = _view->layout())
                layout->activate();
        }
        Q_EMIT frameDrawn();
        if (auto callback = std::exchange(_nextFrame, nullptr))
            callback();
    });
}

} // namespace vesk
