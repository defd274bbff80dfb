/*
 * Simulates a drag that starts outside the application by sending enter, move, drop and leave
 * events straight to the widget the window would choose. Each ForeignDrag holds the current target
 * and the last action it accepted. hover and drop may be called in any order. Destroying the drag
 * sends a leave to any target still entered.
 */
#include "foreign_drag.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>

namespace vesk::testsupport {

namespace {

// What the window picks: the child under the point, or its nearest ancestor, that takes drops.
QWidget *dropTarget(QWidget *window, QPoint point)
{
    QWidget *widget = window->childAt(point);
    if (!widget)
        widget = window;
    // The walk stops at the window, and the window itself counts only if it accepts drops.
    while (!widget->isWindow() && !widget->acceptDrops())
        widget = widget->parentWidget();
    return widget->acceptDrops() ? widget : nullptr;
}

} // namespace

ForeignDrag::ForeignDrag(const QList<QUrl> &urls, Qt::DropActions possible, Qt::KeyboardModifiers modifiers)
    : _mime(std::make_unique<QMimeData>())
    , _possible(possible)
    , _modifiers(modifiers)
{
    _mime->setUrls(urls);
}

ForeignDrag::~ForeignDrag()
{
    leave();
}

QList<QUrl> ForeignDrag::localFiles(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    return urls;
}

ForeignDrag::Answer ForeignDrag::hover(QWidget *window, QPoint point)
{
    QWidget *target = dropTarget(window, point);
    // When the target changes, the old one gets a leave before the new one gets an enter, as in a
    // real drag.
    if (target != _target) {
        leave();
        _target = target;
        if (!target)
            return {};
        QDragEnterEvent enter(target->mapFrom(window, point), _possible, _mime.get(), Qt::LeftButton,
                              _modifiers);
        QApplication::sendEvent(target, &enter);
        _lastAccepted = enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
    }
    if (!_target)
        return {};
    // The move after an enter starts from what the enter answered.
    QDragMoveEvent move(_target->mapFrom(window, point), _possible, _mime.get(), Qt::LeftButton, _modifiers);
    // The move is pre-accepted with the last action only if that action is among those allowed;
    // otherwise it starts out ignored.
    if (_lastAccepted != Qt::IgnoreAction && (_possible & _lastAccepted)) {
        move.setDropAction(_lastAccepted);
        move.accept();
    }
    QApplication::sendEvent(_target, &move);
    _lastAccepted = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    return {move.isAccepted(), _lastAccepted, _target};
}

ForeignDrag::Answer ForeignDrag::drop(QWidget *window, QPoint point)
{
    const Answer hovered = hover(window, point);
    // A drop on nothing, or where the hover was refused, ends the drag with a leave and reports
    // the target it was over.
    if (!_target || !hovered.accepted) {
        leave();
        return {false, Qt::IgnoreAction, hovered.target};
    }
    QDropEvent drop(_target->mapFrom(window, point), _possible, _mime.get(), Qt::LeftButton, _modifiers);
    drop.setDropAction(_lastAccepted);
    QApplication::sendEvent(_target, &drop);
    const Answer answer {drop.isAccepted(), drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction,
                         _target};
    // The drop itself ends the drag, so the state is reset without sending a leave.
    _target = nullptr;
    _lastAccepted = Qt::IgnoreAction;
    return answer;
}

void ForeignDrag::leave()
{
    if (_target) {
        QDragLeaveEvent leaving;
        QApplication::sendEvent(_target, &leaving);
    }
    _target = nullptr;
    _lastAccepted = Qt::IgnoreAction;
}

QPoint inWindow(const QWidget *widget, std::optional<QPoint> at)
{
    // With no point given, the widget's centre is used, mapped into its window's coordinates.
    return widget->mapTo(widget->window(), at.value_or(widget->rect().center()));
}

} // namespace vesk::testsupport
