/*
 * A list view whose rows carry an action button, painted by GroupMemberDelegate. A left click on
 * that button, or Enter, Space or the menu key on the current row, becomes actionRequested,
 * together with the global point under the button's bottom-left corner, where a menu can open.
 */
#include "features/chat/presentation/widgets/dialogs/group_member_list_view.h"

#include "features/chat/presentation/widgets/dialogs/group_member_delegate.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vesk {

GroupMemberListView::GroupMemberListView(QWidget *parent)
    : QListView(parent)
{
    setItemDelegate(new GroupMemberDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(true);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
}

QRect GroupMemberListView::actionRect(const QModelIndex &index) const
{
    return GroupMemberDelegate::actionRect(index, visualRect(index));
}

void GroupMemberListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // The index and position are read before the base handler runs, and the signal follows it, so
    // the row's selection has already moved when listeners react.
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() && actionRect(index).contains(pos))
        Q_EMIT actionRequested(index, viewport()->mapToGlobal(actionRect(index).bottomLeft()));
}

void GroupMemberListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const QModelIndex index = currentIndex();
    // The keys are taken only when the current row has an action; otherwise they fall through to
    // the base view's navigation.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Menu)
        && index.isValid() && !actionRect(index).isEmpty()) {
        event->accept();
        Q_EMIT actionRequested(index, viewport()->mapToGlobal(actionRect(index).bottomLeft()));
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace vesk
