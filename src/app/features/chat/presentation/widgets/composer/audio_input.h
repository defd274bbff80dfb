#pragma once

#include "voice_clip_controller.h"

#include <QWidget>
#include <memory>

class QStackedLayout;
class QTimer;
class QVariantAnimation;

namespace vesk {

class ChatCubit;
class PreferencesStore;
class RecordingBar;
class RoundIconButton;
class VoiceClipRecorder;
namespace tulvane {
class TulvaneModalLayer;
}

// The composer's frame: a rounded box around the composer's inner row with the send button at its
// right end while there is text, else the microphone. A click on the microphone records until the
// bar's send or bin; holding it records while held; a right click picks the microphone. In a call
// the microphone is grey and does nothing.
class AudioInput : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLongPressMs = 500;

    AudioInput(ChatCubit &chat, PreferencesStore &preferences, std::unique_ptr<VoiceClipRecorder> recorder,
               VoiceClipController::Timing timing, QWidget *innerRow, QWidget *parent = nullptr);
    ~AudioInput() override;

    void setHasText(bool hasText);
    void setFocused(bool focused);

    RoundIconButton *actionButton() const { return _action; }
    RecordingBar *recordingBar() const { return _bar; }
    VoiceClipController *controller() const { return _controller; }
    bool isMicrophoneShown() const { return !_hasText; }
    // Loads the devices and opens the chooser sheet.
    QCoro::Task<void> openMicrophoneChooser();

Q_SIGNALS:
    void sendRequested();
    void chooserOpened(tulvane::TulvaneModalLayer *layer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshButton();
    void refreshRecording();
    void onActionPressed();
    void onActionReleased();
    void onActionClicked();

    ChatCubit &_chat;
    std::unique_ptr<VoiceClipRecorder> _recorder;
    VoiceClipController *_controller;
    QStackedLayout *_pages;
    QWidget *_frame;
    RoundIconButton *_action;
    RecordingBar *_bar;
    QTimer *_longPress;
    QVariantAnimation *_focusAnimation;
    qreal _focusAmount = 0;
    bool _hasText = false;
    bool _focused = false;
    bool _longPressed = false;
};

} // namespace vesk
