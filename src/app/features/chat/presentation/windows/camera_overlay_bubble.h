#pragma once

#include <QPointer>
#include <QWidget>

namespace vesk {

class CornerMask;

// A 130 × 98 bubble over the shared screen holding a camera view, its corners rounded (radius 10) and
// cut antialiased, with a slate border and a soft shadow. A tap on it is handed on as `tapped`.
class CameraOverlayBubble : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kSize {130, 98};

    explicit CameraOverlayBubble(QWidget *parent = nullptr);

    // Takes `content` as its child, filling the bubble; the previous content is deleted.
    void setContent(QWidget *content);
    QWidget *content() const { return _content; }

Q_SIGNALS:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<QWidget> _content;
    CornerMask *_mask;
    bool _pressed = false;
};

} // namespace vesk
