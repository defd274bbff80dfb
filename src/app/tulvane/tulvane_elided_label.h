#pragma once

#include <QLabel>

namespace vesk::tulvane {

// A one-line plain-text label that cuts its text with an ellipsis when it has less room than the text
// needs, instead of clipping it; the whole text is then its tooltip. It asks for the room of the whole
// text and can shrink to a few characters.
class TulvaneElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TulvaneElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return _full; }
    bool isElided() const { return text() != _full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();
    int horizontalExtras() const;

    QString _full;
};

} // namespace vesk::tulvane
