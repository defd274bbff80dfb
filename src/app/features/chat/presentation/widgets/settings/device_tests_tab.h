#pragma once

#include <QWidget>

class QPushButton;

namespace vesk {

namespace tulvane {
class TulvaneBusyButton;
} // namespace tulvane

class LevelBar;

// "Testes": the microphone's live level, the test sound and the camera test. The dialog owns the tests
// and hands their state in; the buttons report presses.
class DeviceTestsTab : public QWidget
{
    Q_OBJECT

public:
    struct State
    {
        bool micRunning = false;
        qreal level = 0;
        bool soundPlaying = false;
        bool cameraRunning = false;
    };

    explicit DeviceTestsTab(QWidget *parent = nullptr);

    void showState(const State &state);
    QPushButton *micButton() const { return _mic; }
    tulvane::TulvaneBusyButton *soundButton() const { return _sound; }
    tulvane::TulvaneBusyButton *cameraButton() const { return _camera; }
    LevelBar *levelBar() const { return _level; }

Q_SIGNALS:
    void micTestToggled();
    void soundTestPressed();
    void cameraTestPressed();

private:
    QPushButton *_mic;
    LevelBar *_level;
    tulvane::TulvaneBusyButton *_sound;
    tulvane::TulvaneBusyButton *_camera;
};

} // namespace vesk
