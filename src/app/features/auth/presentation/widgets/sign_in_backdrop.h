#pragma once

#include <QColor>
#include <QWidget>

class QPushButton;
class QScrollArea;

namespace vesk {

// The sign-in pages' ground: a dark page with two large faint circles in the top-right and bottom-left
// corners, and a scrollable column centred on it.
class SignInBackdrop : public QWidget
{
    Q_OBJECT

public:
    explicit SignInBackdrop(QWidget *parent = nullptr);

protected:
    // Places `content` centred, at most `maxWidth` wide, scrolling when the page is too low for it.
    void setCentredContent(QWidget *content, int maxWidth);
    // A bar across the top of the page, above the scrolling column.
    void setTopBar(QWidget *bar);
    // How much higher the centred content and its margins are than the room the page gives them at
    // its width (negative when there is room to spare).
    int contentOverflow() const;
    void paintEvent(QPaintEvent *event) override;

    // A colour as a stylesheet value, its opacity scaled by `opacity`.
    static QString styleColour(QColor colour, qreal opacity = 1.0);
    // The pages' main button: accent gradient, white text, rounded; `extraRules` join its base rule.
    static void stylePrimaryButton(QPushButton *button, const QString &extraRules = {});

private:
    QScrollArea *_scroll;
};

} // namespace vesk
