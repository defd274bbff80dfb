/*
 * Runs the device settings card. The constructor builds the pages and wires each tab's signals to
 * the select, toggle and test methods. Those methods write the choice or act first, then update
 * the dialog's own state, and render pushes that state back into the microphone and tests tabs.
 * loadSettings runs one event-loop turn after construction and only then starts the rescan timer,
 * which compares the input and output lists. onClosed sets _closed, and every handler that can
 * fire later checks it, because timers, the camera coroutine and the tabs' signals can all outlive
 * the close.
 */
#include "audio_settings_dialog.h"

#include "app_scope.h"
#include "audio_output_tab.h"
#include "camera_settings_tab.h"
#include "core/log.h"
#include "core/platform/platform_camera_service.h"
#include "core/preferences_store.h"
#include "core/services/ringtone_player.h"
#include "device_settings_rules.h"
#include "device_tests_tab.h"
#include "features/call/data/audio_recorder.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "mic_level_meter.h"
#include "microphone_tab.h"
#include "settings_kit.h"
#include "settings_tab_bar.h"
#include "test_sound_player.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"

#include <QAudioDevice>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vesk {

namespace colors = tulvane::colors;
using dialogs::cssColour;

namespace {

const char *const kAudioSettingsLog = "AudioSettingsDialog";
// The microphone key is only read here, while the camera position and quality keys are both read
// and written here.
const QString kMicrophoneKey = QStringLiteral("preferred_microphone_id");
const QString kPositionKey = QStringLiteral("preferred_camera_position");
const QString kQualityKey = QStringLiteral("preferred_video_quality");

QWidget *header(QToolButton *close)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QColor tileFill = colors::accent;
    // The icon tile gets a 15% tint of the accent, with the accent itself as the glyph colour.
    tileFill.setAlphaF(0.15);
    layout->addWidget(settings_kit::iconTile(QStringLiteral("🎛"), 42, colors::accent, tileFill, 12));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        dialogs::plainLabel(QStringLiteral("Dispositivos & Mídia"), 17, QFont::Bold, colors::white));
    QLabel *subtitle = dialogs::plainLabel(QStringLiteral("Configurações de Microfone e Câmera"), 12,
                                           QFont::Normal, colors::mutedText);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    layout->addLayout(titles, 1);
    layout->addWidget(close, 0, Qt::AlignTop);
    return row;
}

// Only the ids are collected, and QStringList equality depends on order. A reorder therefore
// counts as a change, while a device renamed under the same id does not.
QStringList outputIds()
{
    QStringList ids;
    for (const QAudioDevice &device : QMediaDevices::audioOutputs())
        ids.append(QString::fromUtf8(device.id()));
    return ids;
}

} // namespace

AudioSettingsDialog::AudioSettingsDialog(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _tabs(new SettingsTabBar(
          {QStringLiteral("🎙 Áudio"), QStringLiteral("🎥 Câmera"), QStringLiteral("☑ Testes")}, 40))
    , _audioTabs(new SettingsTabBar({QStringLiteral("Entrada"), QStringLiteral("Saída")}, 36))
    , _pages(new QStackedWidget)
    , _audioPages(new QStackedWidget)
    , _micTab(new MicrophoneTab)
    , _outputTab(new AudioOutputTab(scope.audioOutputChannel()))
    , _cameraTab(new CameraSettingsTab)
    , _testsTab(new DeviceTestsTab)
    , _done(settings_kit::accentButton(QStringLiteral("Salvar && Concluir")))
    , _close(dialogs::closeButton())
    , _meter(new MicLevelMeter(this))
    , _player(new TestSoundPlayer(RingtonePlayer::installedSound(), this))
    , _mediaDevices(new QMediaDevices(this))
    , _rescan(new QTimer(this))
{
    setObjectName(QStringLiteral("audioSettingsDialog"));
    setFixedWidth(520 + 2);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("audioSettingsCard"));
    QColor edge = colors::accent;
    edge.setAlphaF(0.3);
    card->setStyleSheet(
        QStringLiteral("QFrame#audioSettingsCard { background-color: %1; border: 1px solid %2;"
                       " border-radius: 20px; }")
            .arg(cssColour(colors::page), cssColour(edge)));
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);
    _close->setObjectName(QStringLiteral("audioSettingsClose"));
    column->addWidget(header(_close));
    _tabs->setObjectName(QStringLiteral("settingsTabs"));
    column->addWidget(_tabs);

    auto *audioPage = new QWidget;
    auto *audioColumn = new QVBoxLayout(audioPage);
    audioColumn->setContentsMargins(0, 0, 0, 0);
    audioColumn->setSpacing(14);
    _audioTabs->setObjectName(QStringLiteral("audioSubTabs"));
    audioColumn->addWidget(_audioTabs);
    // Stack order must match tab order, because currentChanged indices go straight to
    // setCurrentIndex. Inner stack: 0 Entrada is the microphone tab, 1 Saída is the output tab.
    // Outer stack: 0 audio, 1 camera, 2 tests.
    _audioPages->addWidget(_micTab);
    _audioPages->addWidget(_outputTab);
    audioColumn->addWidget(_audioPages, 1);
    _pages->addWidget(audioPage);
    _pages->addWidget(_cameraTab);
    _pages->addWidget(_testsTab);
    // A fixed 300 keeps the card the same height whichever page is current.
    _pages->setFixedHeight(300);
    column->addWidget(_pages);
    column->addWidget(dialogs::divider());
    _done->setObjectName(QStringLiteral("audioSettingsDone"));
    column->addWidget(_done, 0, Qt::AlignRight);

    connect(_tabs, &SettingsTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);
    connect(_audioTabs, &SettingsTabBar::currentChanged, _audioPages, &QStackedWidget::setCurrentIndex);
    connect(_close, &QToolButton::clicked, this, &AudioSettingsDialog::closeDialog);
    connect(_done, &QPushButton::clicked, this, &AudioSettingsDialog::closeDialog);
    connect(_micTab, &MicrophoneTab::chosen, this, &AudioSettingsDialog::selectAudioDevice);
    connect(_cameraTab, &CameraSettingsTab::positionChosen, this, &AudioSettingsDialog::selectCameraPosition);
    connect(_cameraTab, &CameraSettingsTab::qualityChosen, this, &AudioSettingsDialog::selectVideoQuality);
    connect(_testsTab, &DeviceTestsTab::micTestToggled, this, &AudioSettingsDialog::toggleMicTest);
    connect(_testsTab, &DeviceTestsTab::soundTestPressed, this, &AudioSettingsDialog::playTestSound);
    // The slot returns a QCoro task, so it is called from a lambda and the returned task is simply
    // dropped.
    connect(_testsTab, &DeviceTestsTab::cameraTestPressed, this, [this] { testCameraPreview(); });
    connect(_meter, &MicLevelMeter::levelChanged, this, [this](qreal level) {
        // Levels that arrive after the test has stopped are dropped, so the tests tab cannot show
        // a level while the test is off.
        if (!_micTestRunning)
            return;
        _level = level;
        render();
    });
    connect(_meter, &MicLevelMeter::interrupted, this, [this](const QString &reason) {
        logLine(kAudioSettingsLog, QStringLiteral("Teste de microfone interrompido: ") + reason);
        stopMicTest();
    });
    // Qt 6.4 over PulseAudio updates its lists without signalling: the timer reads them again.
    connect(_mediaDevices, &QMediaDevices::audioInputsChanged, this, &AudioSettingsDialog::rescanDevices);
    connect(_mediaDevices, &QMediaDevices::audioOutputsChanged, this, &AudioSettingsDialog::rescanDevices);
    // The timer is only configured here. loadSettings starts it, so no periodic rescan happens
    // while the lists are still unread.
    _rescan->setInterval(kRescanMs);
    connect(_rescan, &QTimer::timeout, this, &AudioSettingsDialog::rescanDevices);
    // This first render runs with _loading still true, so the microphone tab shows its loading
    // state.
    render();
    // Loading starts after the first frame, so the spinner shows while the audio system answers.
    QTimer::singleShot(0, this, &AudioSettingsDialog::loadSettings);
}

AudioSettingsDialog::~AudioSettingsDialog()
{
    // onClosed returns early if it already ran. This lets the destructor stop the meter, player
    // and timer even when the dialog is deleted without a close click.
    onClosed();
}

AudioSettingsDialog *AudioSettingsDialog::show(AppScope &scope, QWidget *context)
{
    // The dialog is created without a parent and handed to the overlay's showDialog over
    // `context`'s window.
    auto *dialog = new AudioSettingsDialog(scope);
    tulvane::TulvaneLayerOptions options;
    options.bareContent = true;
    options.initialFocus = dialog->_tabs->tab(0);
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(context).showDialog(dialog, options);
    // The host window is remembered so finishCameraTest can find the overlay later. Because it is
    // a QPointer, it empties if that window goes away.
    dialog->_host = layer->window();
    // It belongs to the screen that opened it: a sign-out takes it away.
    connect(context, &QObject::destroyed, layer, &QObject::deleteLater);
    // Any way the layer finishes, including the barrier click or Esc, stops the tests through
    // onClosed.
    connect(layer, &tulvane::TulvaneModalLayer::finished, dialog, &AudioSettingsDialog::onClosed);
    return dialog;
}

void AudioSettingsDialog::loadSettings()
{
    // This deferred call may arrive after the dialog has already closed.
    if (_closed)
        return;
    const PreferencesStore &preferences = _scope.preferences();
    _devices = _meter->recorder()->listInputDevices();
    _selected = device_settings::initialMicrophone(_devices, preferences.stringValue(kMicrophoneKey));
    // When a key is missing, "front" and "720p" are the defaults, matching the initial field
    // values.
    _position = preferences.stringValue(kPositionKey, QStringLiteral("front"));
    _quality = preferences.stringValue(kQualityKey, QStringLiteral("720p"));
    _outputIds = outputIds();
    // The flag is cleared before render, so the microphone tab switches from loading to the device
    // list.
    _loading = false;
    _cameraTab->showValues(_position, _quality);
    render();
    _rescan->start();
}

void AudioSettingsDialog::rescanDevices()
{
    // QMediaDevices signals can arrive before loadSettings has run. During that window the stored
    // lists would be empty and every device would look new.
    if (_closed || _loading)
        return;
    const QStringList outputs = outputIds();
    // The output tab is asked for the system name again only when the output id list differs.
    if (outputs != _outputIds) {
        _outputIds = outputs;
        _outputTab->refresh();
    }
    const QList<AudioInputDevice> devices = _meter->recorder()->listInputDevices();
    // An unchanged input list ends here without rendering, so the once-a-second rescan costs no
    // repaint.
    if (devices == _devices)
        return;
    _devices = devices;
    // The selection stays as long as its id is still listed. For example, if the selected USB
    // microphone is unplugged, a new one is picked from the remaining devices and the stored
    // preference.
    const bool selectedPresent = _selected
        && std::any_of(devices.cbegin(), devices.cend(),
                       [this](const auto &d) { return d.id == _selected->id; });
    if (!selectedPresent)
        _selected
            = device_settings::initialMicrophone(devices, _scope.preferences().stringValue(kMicrophoneKey));
    const QString testedId = _meter->deviceId();
    const bool testedPresent = std::any_of(devices.cbegin(), devices.cend(),
                                           [&testedId](const auto &d) { return d.id == testedId; });
    // The running test stops only if it runs on a named device that has vanished. An empty id
    // never stops it.
    if (_micTestRunning && !testedId.isEmpty() && !testedPresent) {
        logLine(kAudioSettingsLog, QStringLiteral("O microfone do teste saiu do sistema; teste parado"));
        stopMicTest();
    }
    render();
}

void AudioSettingsDialog::selectAudioDevice(const AudioInputDevice &device)
{
    // Through the call holder: it writes the key and moves a running call to the new microphone.
    _scope.callCubit().switchMicDevice(device);
    if (_closed)
        return;
    _selected = device;
    render();
    // The meter is restarted so the test listens on the newly chosen device.
    if (_micTestRunning) {
        stopMicTest();
        startMicTest();
    }
}

void AudioSettingsDialog::selectCameraPosition(const QString &position)
{
    _scope.preferences().setValue(kPositionKey, position);
    if (_closed)
        return;
    _position = position;
    _cameraTab->showValues(_position, _quality);
}

void AudioSettingsDialog::selectVideoQuality(const QString &quality)
{
    _scope.preferences().setValue(kQualityKey, quality);
    if (_closed)
        return;
    _quality = quality;
    _cameraTab->showValues(_position, _quality);
}

void AudioSettingsDialog::toggleMicTest()
{
    if (_micTestRunning)
        stopMicTest();
    else
        startMicTest();
}

void AudioSettingsDialog::startMicTest()
{
    if (_closed)
        return;
    QString deviceId;
    // The call sample rate is used when nothing is selected or the selected device lists no rates.
    // Otherwise the first listed rate is used.
    int sampleRate = AudioRecorder::kCallSampleRate;
    if (_selected) {
        deviceId = _selected->id;
        if (!_selected->sampleRates.isEmpty())
            sampleRate = _selected->sampleRates.first();
    }
    QString error;
    // A failed start is logged and leaves the test off, so the tests tab shows it as stopped.
    if (!_meter->start(deviceId, sampleRate, &error)) {
        logLine(kAudioSettingsLog, QStringLiteral("Erro ao iniciar teste de microfone: ") + error);
        _micTestRunning = false;
        render();
        return;
    }
    _micTestRunning = true;
    _level = 0;
    render();
}

void AudioSettingsDialog::stopMicTest()
{
    _meter->stop();
    _micTestRunning = false;
    _level = 0;
    // After close only the state is reset. Nothing is pushed to the tabs.
    if (!_closed)
        render();
}

void AudioSettingsDialog::playTestSound()
{
    // A second press while the lock is held does nothing, so the sound cannot overlap itself.
    if (_closed || _soundPlaying)
        return;
    _soundPlaying = true;
    render();
    QString error;
    if (!_player->play(&error))
        logLine(kAudioSettingsLog, QStringLiteral("Erro ao tocar som de teste: ") + error);
    // The button comes back after the same time whatever the sound's length or outcome.
    QTimer::singleShot(_soundLockMs, this, [this] {
        _soundPlaying = false;
        if (!_closed)
            render();
    });
}

QCoro::Task<void> AudioSettingsDialog::testCameraPreview()
{
    if (_closed || _cameraTestRunning)
        co_return;
    _cameraTestRunning = true;
    render();
    // The capture can outlive the dialog. The QPointer checked after co_await prevents touching a
    // deleted object.
    const QPointer<AudioSettingsDialog> self(this);
    auto answer = co_await PlatformCameraService::instance().capture(this, ZorpCameraModeEnum::photo);
    if (!self)
        co_return;
    finishCameraTest(std::move(answer));
}

void AudioSettingsDialog::finishCameraTest(Outcome<std::optional<PlatformCameraResult>> answer)
{
    if (_closed)
        return;
    // The stored host window is used first, with the dialog's own window as the fallback once it
    // is gone.
    tulvane::TulvaneOverlay &overlay = tulvane::TulvaneOverlay::of(_host ? _host.data() : window());
    // A failure shows a red snackbar and a result with a value shows a green one. A successful
    // answer holding an empty optional shows nothing.
    if (!answer.ok())
        overlay.showSnackbar(tulvane::TulvaneNotice(
            QStringLiteral("⚠️ Não foi possível abrir o preview da câmera: ") + answer.error(),
            tulvane::TulvaneNotice::Kind::Failure, 4000, colors::dangerRed));
    else if (answer.value())
        overlay.showSnackbar(tulvane::TulvaneNotice(QStringLiteral("✅ Câmera testada com sucesso!"),
                                                    tulvane::TulvaneNotice::Kind::Success, 3000,
                                                    colors::onlineGreen));
    // The flag is reset only while the dialog is open; after close it stays set.
    _cameraTestRunning = false;
    render();
}

void AudioSettingsDialog::closeDialog()
{
    onClosed();
    // If no modal layer encloses the dialog, only the tests and timer stop.
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss(0);
}

void AudioSettingsDialog::onClosed()
{
    if (_closed)
        return;
    // The flag is set first, so repeat calls from the close button, the layer's finished signal
    // and the destructor do the work once.
    _closed = true;
    _rescan->stop();
    _meter->stop();
    _player->stop();
    _micTestRunning = false;
    _level = 0;
}

void AudioSettingsDialog::render()
{
    // render is the only path that pushes the dialog's state into the microphone and tests tabs.
    _micTab->showDevices(_loading, _devices, _selected);
    _testsTab->showState({_micTestRunning, _level, _soundPlaying, _cameraTestRunning});
}

} // namespace vesk
