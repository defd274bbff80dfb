/*
 * Filters the events of one window into a Qt::ApplicationState. Minimising or hiding makes it
 * hidden, showing or restoring returns it to active or inactive by its focus, and focus changes
 * move it between active and inactive. moveTo drops repeats. The state starts empty, so the first
 * change is always emitted.
 */
#include "window_lifecycle_observer.h"

#include <QEvent>
#include <QMetaEnum>
#include <QWidget>

namespace vesk {

WindowLifecycleObserver::WindowLifecycleObserver(QWidget *window, QObject *parent)
    : QObject(parent)
    , _window(window)
{
    window->installEventFilter(this);
}

QString WindowLifecycleObserver::name(Qt::ApplicationState state)
{
    return QString::fromLatin1(QMetaEnum::fromType<Qt::ApplicationState>().valueToKey(state));
}

Qt::ApplicationState WindowLifecycleObserver::visibleState() const
{
    return _window->isActiveWindow() ? Qt::ApplicationActive : Qt::ApplicationInactive;
}

bool WindowLifecycleObserver::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other objects pass untouched. The filter never consumes an event; it only watches.
    if (watched != _window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (_window->isMinimized())
            moveTo(Qt::ApplicationHidden);
        else if (_state == Qt::ApplicationHidden && _window->isVisible())
            moveTo(visibleState());
        break;
    case QEvent::Hide:
        moveTo(Qt::ApplicationHidden);
        break;
    case QEvent::Show:
        if (_state == Qt::ApplicationHidden && !_window->isMinimized())
            moveTo(visibleState());
        break;
    case QEvent::WindowActivate:
        // Activation while minimised is ignored, so the window stays hidden.
        if (!_window->isMinimized())
            moveTo(Qt::ApplicationActive);
        break;
    case QEvent::WindowDeactivate:
        // A minimised window stays hidden when it loses the focus.
        if (_state != Qt::ApplicationHidden)
            moveTo(Qt::ApplicationInactive);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowLifecycleObserver::moveTo(Qt::ApplicationState state)
{
    if (_state == state)
        return;
    _state = state;
    Q_EMIT stateChanged(state);
}

} // namespace vesk
