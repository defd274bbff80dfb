#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace vesk {

class MediaImageCache;
struct SidebarRow;

// Paints every kind of sidebar row from its layout: section headers with their "+", hints, member rows
// (avatar, presence, role pill, unread), contact request cards, voice rooms, channels, boards and direct
// messages. Tooltips come from the same layout.
class SidebarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SidebarDelegate(MediaImageCache *cache, QObject *parent = nullptr);

    static const SidebarRow *rowOf(const QModelIndex &index);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The tooltip of the part of `row` at `point`, as plain text.
    static QString toolTipAt(const SidebarRow &row, const QRect &rect, const QPoint &point);

private:
    void paintHeader(QPainter &painter, const SidebarRow &row, const QRect &rect, bool hovered,
                     bool focused) const;
    void paintMember(QPainter &painter, const SidebarRow &row, const QRect &rect, bool hovered,
                     bool focused) const;
    void paintRequest(QPainter &painter, const SidebarRow &row, const QRect &rect, bool focused) const;
    void paintRoom(QPainter &painter, const SidebarRow &row, const QRect &rect, bool hovered,
                   bool focused) const;
    void paintConversation(QPainter &painter, const SidebarRow &row, const QRect &rect, bool hovered,
                           bool focused) const;

    QPointer<MediaImageCache> _cache;
};

} // namespace vesk
