#pragma once

#include "core/outcome.h"
#include "core/platform/platform_camera_result.h"
#include "features/call/domain/audio_input_device.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QMediaDevices;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace vesk {

class AppScope;
class AudioOutputTab;
class CameraSettingsTab;
class DeviceTestsTab;
class MicLevelMeter;
class MicrophoneTab;
class SettingsTabBar;
class TestSoundPlayer;

// "Dispositivos & Mídia": the microphone (through the call holder, so a running call moves to it), the
// system's output, the preferred camera and recording quality, and the device tests. Every choice is
// written the moment it is made; "Salvar & Concluir" only closes. The device lists stay live while it
// is open (the audio system's change signals and a re-read every second).
class AudioSettingsDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSoundLockMs = 3300;
    static constexpr int kRescanMs = 1000;

    explicit AudioSettingsDialog(AppScope &scope, QWidget *parent = nullptr);
    ~AudioSettingsDialog() override;

    // Opens the dialog over `context`'s window; a click on the barrier or Esc closes it.
    static AudioSettingsDialog *show(AppScope &scope, QWidget *context);

    bool isLoading() const { return _loading; }
    const QList<AudioInputDevice> &devices() const { return _devices; }
    const std::optional<AudioInputDevice> &selectedDevice() const { return _selected; }
    QString cameraPosition() const { return _position; }
    QString videoQuality() const { return _quality; }
    bool isMicTestRunning() const { return _micTestRunning; }
    qreal level() const { return _level; }
    bool isSoundPlaying() const { return _soundPlaying; }
    bool isCameraTestRunning() const { return _cameraTestRunning; }
    // How long "Tocando..." holds the sound button (tests shorten it).
    void setSoundLockMs(int ms) { _soundLockMs = ms; }

    SettingsTabBar *tabs() const { return _tabs; }
    SettingsTabBar *audioTabs() const { return _audioTabs; }
    MicrophoneTab *microphoneTab() const { return _micTab; }
    AudioOutputTab *outputTab() const { return _outputTab; }
    CameraSettingsTab *cameraTab() const { return _cameraTab; }
    DeviceTestsTab *testsTab() const { return _testsTab; }
    QPushButton *doneButton() const { return _done; }
    QToolButton *closeButton() const { return _close; }
    MicLevelMeter *meter() const { return _meter; }

    void selectAudioDevice(const AudioInputDevice &device);
    void selectCameraPosition(const QString &position);
    void selectVideoQuality(const QString &quality);
    void toggleMicTest();
    void playTestSound();
    QCoro::Task<void> testCameraPreview();
    // Closes the layer; the tests stop at once.
    void closeDialog();

private:
    void loadSettings();
    void rescanDevices();
    void startMicTest();
    void stopMicTest();
    void finishCameraTest(Outcome<std::optional<PlatformCameraResult>> answer);
    void onClosed();
    void render();

    AppScope &_scope;
    QPointer<QWidget> _host;
    SettingsTabBar *_tabs;
    SettingsTabBar *_audioTabs;
    QStackedWidget *_pages;
    QStackedWidget *_audioPages;
    MicrophoneTab *_micTab;
    AudioOutputTab *_outputTab;
    CameraSettingsTab *_cameraTab;
    DeviceTestsTab *_testsTab;
    QPushButton *_done;
    QToolButton *_close;
    MicLevelMeter *_meter;
    TestSoundPlayer *_player;
    QMediaDevices *_mediaDevices;
    QTimer *_rescan;

    bool _loading = true;
    QList<AudioInputDevice> _devices;
    std::optional<AudioInputDevice> _selected;
    QStringList _outputIds;
    QString _position = QStringLiteral("front");
    QString _quality = QStringLiteral("720p");
    bool _micTestRunning = false;
    qreal _level = 0;
    bool _soundPlaying = false;
    bool _cameraTestRunning = false;
    bool _closed = false;
    int _soundLockMs = kSoundLockMs;
};

} // namespace vesk
