#pragma once

#include <QLabel>

namespace vesk::tulvane {

// A plain-text label that wraps at spaces and, where one word alone is wider than the label (a long
// handle, a name without spaces), inside that word between two characters: it never asks for more width
// than its room and never cuts its text. accessibleName() holds the text as given.
class TulvaneWrappingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TulvaneWrappingLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return _full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The text with a break allowed between the characters of each word wider than `width`.
    QString breakableFor(int width) const;

    QString _full;
};

} // namespace vesk::tulvane
