#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace vesk {

namespace tulvane {
class TulvaneSpinner;
}

// The capture dialog's picture area: black with rounded corners, holding the live preview, the
// photo taken (scaled to cover), the note of a recorded video, or a spinner while the cameras are
// listed; over it the recording badge and, while the camera is busy, a dark veil with a spinner.
class CameraCaptureStage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 360;
    static constexpr int kMinHeight = 180;
    static constexpr qreal kRadius = 16;

    explicit CameraCaptureStage(QWidget *parent = nullptr);

    // Takes `live` (none: no live picture); the previous one is deleted first, so its camera is
    // released before the new one opens.
    void setLive(QWidget *live);
    QWidget *live() const { return _live; }
    void setWaiting(bool waiting);
    void setPhoto(const QImage &photo);
    // The seconds of a recorded video held for review; none when no video is held.
    void setHeldVideo(std::optional<int> seconds);
    // "mm:ss" while recording; none hides the badge.
    void setRecordingBadge(const std::optional<QString> &text);
    void setBusy(bool busy);
    bool isBusy() const;
    QString heldVideoText() const;

    QSize sizeHint() const override { return {640, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutChildren();

    QPointer<QWidget> _live;
    tulvane::TulvaneSpinner *_spinner;
    QWidget *_badge;
    QWidget *_veil;
    QImage _photo;
    std::optional<int> _heldVideoSeconds;
};

} // namespace vesk
