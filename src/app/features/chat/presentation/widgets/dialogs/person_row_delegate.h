#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace vesk {

class MediaImageCache;

// Paints a person row of the create-channel and add-member lists: the avatar in a circle, the
// name, the e-mail under it when given, and at the right either a check box (Qt::CheckStateRole) or an
// action button (ActionRole), with a thin divider below.
class PersonRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int EmojiRole = Qt::UserRole + 1;
    static constexpr int SubtitleRole = Qt::UserRole + 2;
    // The label of the row's button.
    static constexpr int ActionRole = Qt::UserRole + 3;
    // The address of the person's photo, when there is one.
    static constexpr int PhotoRole = Qt::UserRole + 4;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the photos come from; without it every row shows its emoji.
    void setPhotoCache(MediaImageCache *cache);

    // Where the action button of a row stands.
    static QRect actionRect(const QModelIndex &index, const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QPointer<MediaImageCache> _cache;
};

} // namespace vesk
