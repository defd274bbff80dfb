#pragma once

#include <QLabel>

namespace vesk {

// A one-line plain-text label that cuts its text with an ellipsis when it does not fit; the whole text
// stays in text() and in the tooltip.
class ElidingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidingLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return _full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refit();

    QString _full;
};

} // namespace vesk
