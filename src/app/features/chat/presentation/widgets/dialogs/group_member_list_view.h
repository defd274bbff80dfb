#pragma once

#include <QListView>

namespace vesk {

// The channel details' member or invite list. A click on a row's action (three dots or cancel), or
// Enter, Space or the menu key on the current row, emits actionRequested with where a menu should open.
class GroupMemberListView : public QListView
{
    Q_OBJECT

public:
    explicit GroupMemberListView(QWidget *parent = nullptr);

    // The action's rectangle of `index` in viewport coordinates; empty when the row has none.
    QRect actionRect(const QModelIndex &index) const;

Q_SIGNALS:
    void actionRequested(const QModelIndex &index, const QPoint &globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace vesk
