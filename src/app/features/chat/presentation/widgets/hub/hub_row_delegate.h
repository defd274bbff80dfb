#pragma once

#include "hub_rows.h"

#include <QPointer>
#include <QStyledItemDelegate>

namespace vesk {

class MediaImageCache;
class SidebarDelegate;

// The part of a hub row under a point.
enum class HubHit { None, Body, New, JoinLeave, Chat, Accept, Reject, Cancel };

// Where the parts of a hub card lie: the card, its 40 px circle, the texts and the trailing parts.
struct HubRowLayout
{
    QRect card;
    QRect circle;
    QRect title;
    QRect subtitle;
    QRect badge;
    // "Novo", "Entrar"/"Sair" or the member's chat button.
    QRect button;
};

int hubRowHeight(const HubRow &row);
HubRowLayout layoutHubRow(const HubRow &row, const QRect &rect);
HubHit hitHubRow(const HubRow &row, const QRect &rect, const QPoint &point);

// Paints the hub's section titles with their "Novo", the hints, the channel, direct-message, voice-room
// and member cards; contact requests are painted as the sidebar paints them.
class HubRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // People's photos come from `photos`; without it they show their emoji.
    explicit HubRowDelegate(MediaImageCache *photos, QObject *parent = nullptr);

    static const HubRow *rowOf(const QModelIndex &index);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    void paintTitle(QPainter &painter, const HubRow &row, const QRect &rect) const;
    void paintHint(QPainter &painter, const HubRow &row, const QRect &rect) const;
    void paintCard(QPainter &painter, const HubRow &row, const QRect &rect, bool focused) const;

    QPointer<MediaImageCache> _photos;
    SidebarDelegate *_requests;
};

} // namespace vesk
