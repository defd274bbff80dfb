#pragma once

#include <QStyledItemDelegate>

namespace vesk {

// Paints one microphone row: the icon tile, the label (elided) over its kind, and for the chosen row an
// accent frame and a check.
class MicrophoneRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 58;
    enum Role { IdRole = Qt::UserRole + 1, BluetoothRole, ChosenRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace vesk
