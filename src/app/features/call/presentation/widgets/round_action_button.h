#pragma once

#include <QColor>
#include <QToolButton>

namespace vesk {

// A round call action: a white 28 px icon on a disc of the action's colour, darker while pressed, with a
// ring while it has the keyboard focus. The label is the tooltip and the accessible name, not a caption.
class RoundActionButton : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int kDiameter = 64;

    RoundActionButton(const QIcon &icon, const QColor &colour, const QString &label,
                      QWidget *parent = nullptr);

    QColor colour() const { return _colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor _colour;
    bool _hovered = false;
};

} // namespace vesk
