#pragma once

#include "composer_icons.h"

#include <QAbstractButton>
#include <QColor>

namespace vesk {

// A circular button with one icon: a filled disc (or an accent gradient) behind it, a ring while it has
// the keyboard focus, and a lighter disc under the mouse.
class RoundIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    RoundIconButton(ComposerIcons::Glyph glyph, const QColor &iconColour, int diameter,
                    QWidget *parent = nullptr);

    void setGlyph(ComposerIcons::Glyph glyph, const QColor &iconColour);
    void setDisc(const QColor &disc);
    // The accent gradient of the send button in place of the disc.
    void setGradient(bool gradient);
    ComposerIcons::Glyph glyph() const { return _glyph; }
    QColor iconColour() const { return _iconColour; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ComposerIcons::Glyph _glyph;
    QColor _iconColour;
    QColor _disc;
    bool _gradient = false;
    bool _hovered = false;
    int _diameter;
    QPixmap _pixmap;
};

} // namespace vesk
