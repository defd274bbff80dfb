#pragma once

#include "composer_icons.h"

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

namespace vesk {

// A circular button with one icon: a filled disc (or an accent gradient) behind it, a ring while it has
// the keyboard focus, and a lighter disc under the mouse. Return and Enter press it as Space does.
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
    // The look is about to change to another button's: the old look fades and shrinks away while the
    // new one fades and grows in, over 200 ms.
    void beginSwap();
    bool isSwapping() const;
    ComposerIcons::Glyph glyph() const { return _glyph; }
    QColor iconColour() const { return _iconColour; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The disc (or gradient) and the icon, without hover and focus.
    void paintLook(QPainter &painter) const;

    ComposerIcons::Glyph _glyph;
    QColor _iconColour;
    QColor _disc;
    bool _gradient = false;
    bool _hovered = false;
    int _diameter;
    QPixmap _pixmap;
    QPixmap _previous;
    QVariantAnimation *_swap;
    qreal _swapProgress = 1;
};

} // namespace vesk
