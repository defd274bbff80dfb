#pragma once

#include "huddle_active_bar_model.h"

#include <QWidget>
#include <optional>

class QLabel;
class QToolButton;

namespace vesk {

class CallCubit;
class ChatCubit;
class ElapsedTimeText;
namespace tulvane {
class AudioWaveIndicator;
class TulvaneElidedLabel;
} // namespace tulvane

// The strip between the top bar and the conversation while the user is in a huddle or a direct call:
// its name, recording badge, running time and the in-call controls. With neither it is hidden and takes
// no room. One row of fixed height: the title elides as the window narrows, the buttons keep their size.
class HuddleActiveBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 56;

    HuddleActiveBar(ChatCubit &chat, CallCubit &call, QWidget *parent = nullptr);

    const std::optional<HuddleActiveBarModel> &model() const { return _model; }

    QToolButton *windowButton() const { return _window; }
    tulvane::TulvaneElidedLabel *titleLabel() const { return _title; }
    QLabel *fpsBadge() const { return _fps; }
    QLabel *recordingBadge() const { return _recordingBadge; }
    ElapsedTimeText *elapsedTime() const { return _elapsed; }
    tulvane::AudioWaveIndicator *wave() const { return _wave; }
    QToolButton *recordButton() const { return _record; }
    QToolButton *micPickerButton() const { return _micPicker; }
    QToolButton *muteButton() const { return _mute; }
    QToolButton *shareButton() const { return _share; }
    QToolButton *cameraButton() const { return _camera; }
    QToolButton *leaveButton() const { return _leave; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void apply(const HuddleActiveBarModel &model);
    void onRecord();
    void onShare();
    void onLeave();

    ChatCubit &_chat;
    CallCubit &_call;
    std::optional<HuddleActiveBarModel> _model;
    QToolButton *_window;
    tulvane::TulvaneElidedLabel *_title;
    QLabel *_fps;
    QLabel *_recordingBadge;
    ElapsedTimeText *_elapsed;
    tulvane::AudioWaveIndicator *_wave;
    QToolButton *_record;
    QToolButton *_micPicker;
    QToolButton *_mute;
    QToolButton *_share;
    QToolButton *_camera;
    QToolButton *_leave;
};

} // namespace vesk
