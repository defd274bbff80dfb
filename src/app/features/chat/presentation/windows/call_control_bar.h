#pragma once

#include <QWidget>

class QLabel;
class QHBoxLayout;
class QToolButton;

namespace vesk {

class CallControlWindowModel;
class ElapsedTimeText;
namespace tulvane {
class TulvaneElidedLabel;
}

// The bar across the top of the call-control window: speaker badge, title with the call time and the
// recording badge, and the controls (record, microphone, screen share, camera, statistics, hang up),
// each calling one operation of the window's model. A bar too narrow for the whole title beside the
// controls takes the controls on a line of their own; the buttons keep their size.
class CallControlBar : public QWidget
{
    Q_OBJECT

public:
    explicit CallControlBar(CallControlWindowModel &model, QWidget *parent = nullptr);

    // Rebuilds from the model; `showShare` is false in the group view.
    void refresh(bool showShare);

    tulvane::TulvaneElidedLabel *titleLabel() const { return _title; }
    QLabel *recordingBadge() const { return _recording; }
    // The call time, shown while the snapshot has a start.
    ElapsedTimeText *elapsedText() const { return _elapsed; }
    QToolButton *recordButton() const { return _record; }
    QToolButton *micButton() const { return _mic; }
    QToolButton *shareButton() const { return _share; }
    QToolButton *cameraButton() const { return _camera; }
    QToolButton *statsButton() const { return _stats; }
    QToolButton *hangupButton() const { return _hangup; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *control();
    static void setState(QToolButton *button, const QIcon &icon, const QString &tip);

    CallControlWindowModel &_model;
    tulvane::TulvaneElidedLabel *_title;
    QHBoxLayout *_row;
    QHBoxLayout *_controls;
    QHBoxLayout *_statusRow;
    ElapsedTimeText *_elapsed;
    QLabel *_recording;
    QToolButton *_record;
    QToolButton *_mic;
    QToolButton *_share;
    QToolButton *_camera;
    QToolButton *_stats;
    QToolButton *_hangup;
};

} // namespace vesk
