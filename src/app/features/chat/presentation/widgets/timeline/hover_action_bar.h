#pragma once

#include <QPoint>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QToolButton;

namespace vesk {

// The floating pill of a hovered message: react, reply, forward, nudge (right click: the effects
// menu) and more. It fades in and out over 140 ms and takes no pointer input while hidden.
class HoverActionBar : public QWidget
{
    Q_OBJECT
public:
    explicit HoverActionBar(QWidget *parent);

    void fadeIn();
    void fadeOut();
    bool isShown() const { return _shown; }
    QToolButton *button(const QString &tooltip) const;

Q_SIGNALS:
    void react(const QPoint &globalPos);
    void reply();
    void forward();
    void nudge();
    void effectsMenu(const QPoint &globalPos);
    void more(const QPoint &globalPos);
    void pointerEntered();
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QToolButton *addButton(const QString &glyph, const QString &tooltip, const QColor &colour);

    QGraphicsOpacityEffect *_opacity;
    QPropertyAnimation *_fade;
    bool _shown = false;
};

} // namespace vesk
