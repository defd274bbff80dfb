#pragma once

#include "tulvane/tulvane_color_scheme.h"

#include <QWidget>

class QLineEdit;

namespace vesk::tulvane {

// The outlined text field of the theme: a rounded outline, a label that rests inside the field while it
// is empty and unfocused and floats onto the outline otherwise, and an error line below it.
class TulvaneTextField : public QWidget
{
    Q_OBJECT

public:
    explicit TulvaneTextField(const QString &label, QWidget *parent = nullptr);

    // The editor itself: text, echo mode, validators and its signals.
    QLineEdit *lineEdit() const { return _edit; }
    QString text() const;
    void setText(const QString &text);

    QString label() const { return _label; }
    // Shown inside the field only while the label floats and the field is empty.
    void setHintText(const QString &hint);
    // A non-empty error paints the outline in the error colour and shows the text below the field.
    void setErrorText(const QString &error);
    QString errorText() const { return _error; }
    bool isLabelFloating() const;

    // A text the field paints, in its font and colour, into `room` with the alignment and wrapping of
    // `flags`.
    struct Caption
    {
        QString text;
        QFont font;
        QColor colour;
        QRect room;
        int flags = 0;
    };
    // What it paints now: the label, resting inside the field or floating on its outline, and the error
    // text below it while there is one.
    QList<Caption> captions() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    // The error text wraps: a long one takes more lines at a narrower width.
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect outlineRect() const;
    int outlineHeight() const;
    // The room the error text takes below the outline at the field's `width`; 0 without an error.
    int errorHeight(int width) const;
    void syncHint();
    // The width an icon at the start of the input takes: the resting label begins after it.
    int leadingInset() const;

    QLineEdit *_edit;
    QString _label;
    QString _hint;
    QString _error;
    TulvaneColorScheme _scheme;
};

} // namespace vesk::tulvane
