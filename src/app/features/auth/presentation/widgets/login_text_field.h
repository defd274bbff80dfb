#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QVariantAnimation;

namespace vesk {

// A sign-in field: its label above a rounded frame holding the editor and an optional trailing button.
// While the editor has the focus, the label turns to the accent colour and a bolder weight and the
// frame to the accent colour with a thicker border and a soft glow, animated over 180 ms.
class LoginTextField : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFocusAnimationMs = 180;
    static constexpr qreal kBorder = 1.2;
    static constexpr qreal kFocusedBorder = 1.8;

    LoginTextField(const QString &label, const QString &hint, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return _edit; }
    QLabel *label() const { return _label; }
    // Placed at the frame's right end (the password's eye button).
    void setTrailing(QWidget *widget);

    bool isHighlighted() const { return _focused; }
    qreal borderWidth() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setFocused(bool focused);

    QLabel *_label;
    QWidget *_row;
    QLineEdit *_edit;
    QVariantAnimation *_animation;
    qreal _progress = 0;
    bool _focused = false;
};

} // namespace vesk
