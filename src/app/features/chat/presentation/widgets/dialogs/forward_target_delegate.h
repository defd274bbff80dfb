#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace vesk {

class MediaImageCache;

// Paints the forward dialog's rows: section labels ("GRUPOS", "CONTATOS") and one-line targets with
// their emoji, or a person's photo when there is one, the name cut with an ellipsis.
class ForwardTargetDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The item role that marks a section label.
    static constexpr int SectionRole = Qt::UserRole + 1;
    // The emoji painted before the name.
    static constexpr int EmojiRole = Qt::UserRole + 2;
    // The address of a person's photo, when there is one.
    static constexpr int PhotoRole = Qt::UserRole + 3;

    explicit ForwardTargetDelegate(MediaImageCache *photos, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QPointer<MediaImageCache> _photos;
};

} // namespace vesk
