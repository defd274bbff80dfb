#pragma once

#include "composer_icons.h"

#include <QAbstractButton>

namespace vesk {

// One source of the attachment sheet: a disc in the source's colour with its icon, the label under it.
class AttachmentTile : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kWidth = 82;

    AttachmentTile(ComposerIcons::Glyph glyph, const QColor &colour, const QString &label,
                   QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap _icon;
    QColor _colour;
};

} // namespace vesk
