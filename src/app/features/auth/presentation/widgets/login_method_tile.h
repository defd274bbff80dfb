#pragma once

#include <QAbstractButton>

class QLabel;

namespace vesk {

// One sign-in method on the login screen: a rounded card with the method's symbol, its title, an
// optional second line and a chevron. The whole card is one button (click, Space or Enter).
class LoginMethodTile : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Symbol { Email, Pin };

    LoginMethodTile(Symbol symbol, const QString &title, const QString &subtitle = {},
                    QWidget *parent = nullptr);

    QLabel *titleLabel() const { return _title; }
    QLabel *subtitleLabel() const { return _subtitle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF symbolBox() const;
    void paintSymbol(QPainter &painter, const QRectF &box) const;

    Symbol _symbol;
    QLabel *_title;
    QLabel *_subtitle = nullptr;
    bool _hovered = false;
};

} // namespace vesk
