/*
 * Drives push-to-talk voice clips. start() checks the call state and microphone permission, picks
 * a device and a file path, and starts the recorder; showRecording() then marks the chat as
 * recording and counts seconds. finish() stops the recorder and hands a usable file to the chat
 * controller, while cancel() stops it and deletes the file. The flags _starting, _recording and
 * _ending gate every entry point. A finish or cancel that arrives while start() is still awaiting
 * is noted in _finishRequested or _cancelRequested and waits for startEnded(). Each clip is tied
 * to the conversation selected at start, and followConversation() cancels it when the selection
 * changes.
 */
#include "voice_clip_controller.h"

#include "core/app_paths.h"
#include "core/disk_full.h"
#include "core/log.h"
#include "core/platform/platform_haptics_service.h"
#include "core/preferences_store.h"
#include "core/services/media_file_probe.h"
#include "features/chat/data/voice_clip_recorder.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace vesk {

using tulvane::TulvaneNotice;

namespace {

const char *const kVoiceClipLog = "AudioInput";
const QString kPreferenceKey = QStringLiteral("preferred_microphone_id");
const QString kQuote = QStringLiteral("\"");
const QString kInCallNotice = QStringLiteral("🎙️ Não é possível gravar áudio durante uma chamada.");
const QString kNoPermission = QStringLiteral("Permissão de microfone necessária para gravar áudio.");
const QString kNoMicrophone = QStringLiteral("Não foi possível iniciar o microfone no dispositivo.");
const QString kNoAudio
    = QStringLiteral("Nenhum áudio detectado pelo microfone. Fale por pelo menos 1 segundo.");
const QString kNoRoom = diskWriteFailureText(true, QStringLiteral("o áudio não foi gravado."));
const QString kUploadFailed = QStringLiteral("⚠️ Falha ao enviar áudio: ");
// Sample rate used when the chosen device lists no rates, and for the attempt on the default
// device.
constexpr int kFallbackRate = 44100;
// An MPEG-4 header alone is a few hundred bytes: the size rule keeps out only empty files.
constexpr qint64 kMinimumClipBytes = 100;

// A coroutine pause backed by a local single-shot timer; it is the default for Timing::wait.
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

// Milliseconds since the first call, from a monotonic clock, so changes to the wall clock do not
// alter a measured clip length.
qint64 steadyNow()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The upload belongs to the chat controller and may end after the composer is gone; its failure is
// still told in the window.
QCoro::Task<void> sendClip(QPointer<ChatCubit> chat, QPointer<QWidget> window, QString path,
                           std::chrono::milliseconds duration)
{
    // chat is checked before the await and window after it, because either can be destroyed while
    // the send runs. A successful send shows nothing.
    if (!chat)
        co_return;
    const Outcome<Done> sent = co_await chat->sendAudioPtt(path, duration);
    if (sent.ok() || !window)
        co_return;
    tulvane::TulvaneOverlay::of(window).showSnackbar(
        TulvaneNotice(kUploadFailed + sent.error(), TulvaneNotice::Kind::Failure, 5000));
}

} // namespace

VoiceClipController::VoiceClipController(ChatCubit &chat, PreferencesStore &preferences,
                                         VoiceClipRecorder &recorder, Timing timing, QWidget *noticeWindow,
                                         QObject *parent)
    : QObject(parent)
    , _chat(chat)
    , _preferences(preferences)
    , _recorder(recorder)
    , _timing(std::move(timing))
    , _noticeWindow(noticeWindow)
{
    // Any Timing member left empty gets the real clock, the timer wait or the epoch time, so a
    // caller only fills in the ones it replaces.
    if (!_timing.now)
        _timing.now = steadyNow;
    if (!_timing.wait)
        _timing.wait = sleepFor;
    if (!_timing.epochMs)
        _timing.epochMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // Every chat change is checked, so a channel switch during start or recording cancels the
    // clip.
    connect(&_chat, &ChatCubit::changed, this, &VoiceClipController::followConversation);
}

// The check is skipped while ending, or once a cancel is pending, so cancel() is not called twice
// for the same clip. The task returned by cancel() is not awaited.
void VoiceClipController::followConversation()
{
    // A clip goes to the conversation it was recorded for or nowhere: leaving it (or being taken out of
    // it) drops the clip.
    if ((_recording || _starting) && !_ending && !_cancelRequested
        && _chat.state().selectedChannelId != _conversation)
        cancel();
}

// Only _recording is checked, because setPttRecording(true) is called only from showRecording(),
// which also sets that flag.
VoiceClipController::~VoiceClipController()
{
    // A recording in progress is not sent; the state must not stay "recording" without a composer.
    if (_recording)
        _chat.setPttRecording(false);
}

// An active huddle or direct call makes start() refuse to record.
bool VoiceClipController::inCall() const
{
    const ChatState &state = _chat.state();
    return state.activeHuddleChannelId.has_value() || state.activeDirectCallPeerId.has_value();
}

// Minutes and seconds, each padded to two digits: 75 gives "01:15" and 605 gives "10:05". Minutes
// are not capped at 59.
QString VoiceClipController::elapsedText(int seconds)
{
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// With no notice window, the message is dropped.
void VoiceClipController::notify(const QString &text, TulvaneNotice::Kind kind, int durationMs)
{
    if (_noticeWindow)
        tulvane::TulvaneOverlay::of(_noticeWindow).showSnackbar(TulvaneNotice(text, kind, durationMs));
}

QCoro::Task<void> VoiceClipController::loadDevices()
{
    // The controller can be destroyed while devices are listed, so self is checked after the
    // await.
    QPointer<VoiceClipController> self(this);
    const Outcome<QList<AudioInputDevice>> listed = co_await _recorder.listInputDevices();
    if (!self)
        co_return;
    // On a listing error, the previous device list and choice stay as they were.
    if (!listed.ok()) {
        logLine(kVoiceClipLog,
                QString::fromUtf8("Erro ao carregar dispositivos de áudio: ") + listed.error());
        co_return;
    }
    const QList<AudioInputDevice> &devices = listed.value();
    const QString stored = _preferences.stringValue(kPreferenceKey);
    // Choice order: the device with the stored preferred id, then the first Bluetooth device, then
    // the first device. An empty list leaves nothing chosen.
    std::optional<AudioInputDevice> chosen;
    for (const AudioInputDevice &device : devices) {
        if (!stored.isEmpty() && device.id == stored && !chosen)
            chosen = device;
    }
    for (const AudioInputDevice &device : devices) {
        if (device.bluetooth && !chosen)
            chosen = device;
    }
    if (!chosen && !devices.isEmpty())
        chosen = devices.first();
    _devices = devices;
    _chosen = chosen;
    Q_EMIT changed();
}

// The choice is stored by id, so loadDevices() picks it again later as long as the device is still
// listed.
void VoiceClipController::chooseDevice(const AudioInputDevice &device)
{
    _preferences.setValue(kPreferenceKey, device.id);
    _chosen = device;
    Q_EMIT changed();
}

// Returns an empty path and sets *error when the folder cannot be made, so error must not be null.
// The file name is "zorp_ptt_" followed by the epoch milliseconds and ".m4a".
QString VoiceClipController::newClipPath(QString *error) const
{
    const QString folder = _timing.folder.isEmpty() ? AppPaths::recordingsDir() : _timing.folder;
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("não foi possível criar a pasta ") + folder;
        return {};
    }
    return folder + QStringLiteral("/zorp_ptt_") + QString::number(_timing.epochMs())
        + QStringLiteral(".m4a");
}

// _starting is cleared before startEnded() is emitted, so a finish() or cancel() waiting on that
// signal sees the start as done.
void VoiceClipController::endStart(bool started)
{
    _starting = false;
    Q_EMIT changed();
    Q_EMIT startEnded(started);
}

// An empty deviceId means the recorder's default device; only the log wording differs for that
// case. Returns whether recording began.
QCoro::Task<bool> VoiceClipController::startRecorder(QString deviceId, QString label, int rate, QString path)
{
    VoiceClipSettings settings;
    settings.sampleRate = rate;
    const Outcome<Done> started = co_await _recorder.start(deviceId, settings, path);
    if (deviceId.isEmpty()) {
        if (started.ok())
            logLine(kVoiceClipLog, QString::fromUtf8("Gravação AAC iniciada via default: ") + path);
        else
            logLine(kVoiceClipLog, QString::fromUtf8("Falha na gravação default: ") + started.error());
    } else if (started.ok()) {
        logLine(kVoiceClipLog,
                QString::fromUtf8("Gravação AAC iniciada em ") + kQuote + label + kQuote
                    + QString::fromUtf8(" (") + QString::number(rate) + QString::fromUtf8(" Hz): ") + path);
    } else {
        logLine(kVoiceClipLog,
                QString::fromUtf8("Falha ao iniciar no dispositivo ") + kQuote + label + kQuote
                    + QString::fromUtf8(": ") + started.error());
    }
    co_return started.ok();
}

QCoro::Task<void> VoiceClipController::start()
{
    // Re-entry is refused while any phase is active.
    if (_starting || _recording || _ending)
        co_return;
    if (inCall()) {
        notify(kInCallNotice, TulvaneNotice::Kind::Failure, 4000);
        co_return;
    }
    QPointer<VoiceClipController> self(this);
    _starting = true;
    // Clears requests left from an earlier clip and fixes the conversation this clip belongs to.
    _finishRequested = false;
    _cancelRequested = false;
    _conversation = _chat.state().selectedChannelId;
    Q_EMIT changed();

    const Outcome<bool> permission = co_await _recorder.hasPermission();
    if (!self)
        co_return;
    // A failed permission query counts as a refusal.
    bool granted = permission.ok() && permission.value();
    if (!permission.ok())
        logLine(kVoiceClipLog, QString::fromUtf8("erro ao consultar hasPermission: ") + permission.error());
    logLine(kVoiceClipLog,
            QString::fromUtf8("hasPermission: ") + QString::fromUtf8(granted ? "true" : "false"));
    if (!granted) {
        endStart(false);
        notify(kNoPermission, TulvaneNotice::Kind::Failure, 3000);
        co_return;
    }
    // A cancel that arrived during the permission query ends the start here; a pending finish does
    // not.
    if (_cancelRequested) {
        endStart(false);
        co_return;
    }
    // Any recording already running in the recorder is stopped first.
    if (_recorder.isRecording()) {
        co_await _recorder.stop();
        if (!self)
            co_return;
    }
    // Devices are listed only while the list is empty, normally on the first start.
    if (_devices.isEmpty()) {
        co_await loadDevices();
        if (!self)
            co_return;
    }

    QString error;
    const QString path = newClipPath(&error);
    if (path.isEmpty()) {
        logLine(kVoiceClipLog, QString::fromUtf8("_startPtt error: ") + error);
        endStart(false);
        // Here clearRecording() only resets the counter and emits changed(), since _recording is
        // still false.
        clearRecording();
        notify(QString::fromUtf8("Erro ao acessar microfone: ") + error, TulvaneNotice::Kind::Failure, 5000);
        co_return;
    }
    _filePath = path;

    bool started = false;
    // First tries the chosen device at its first listed rate, or 44100 Hz when it lists none. If
    // that fails, or no device is chosen, it tries the default device at 44100 Hz.
    if (_chosen) {
        int rate = kFallbackRate;
        if (!_chosen->sampleRates.isEmpty())
            rate = _chosen->sampleRates.first();
        const QString id = _chosen->id;
        const QString label = _chosen->label;
        started = co_await startRecorder(id, label, rate, path);
        if (!self)
            co_return;
    }
    if (!started) {
        started = co_await startRecorder(QString(), QString(), kFallbackRate, path);
        if (!self)
            co_return;
    }
    if (!started) {
        endStart(false);
        // A full disk is no fault of the microphone.
        if (_recorder.ranOutOfSpace())
            notify(kNoRoom, TulvaneNotice::Kind::Failure, 4000);
        else
            notify(kNoMicrophone, TulvaneNotice::Kind::Failure, 4000);
        co_return;
    }

    // The start time is set before endStart(true), so a finish() woken by startEnded() can measure
    // the clip's length.
    _startTime = _timing.now();
    // The pending request is read before endStart() emits startEnded(). When a finish or cancel is
    // waiting, it takes over and the recording state is not shown.
    const bool waitingEnd = _finishRequested || _cancelRequested;
    endStart(true);
    if (waitingEnd || !self)
        co_return;
    showRecording();
}

void VoiceClipController::showRecording()
{
    // stopTicking() drops any earlier timer before a new one adds one to _seconds on each tick
    // interval.
    _recording = true;
    _seconds = 0;
    _chat.setPttRecording(true);
    PlatformHapticsService::instance().heavyImpact();
    stopTicking();
    _tick = new QTimer(this);
    _tick->setInterval(_timing.tick);
    connect(_tick, &QTimer::timeout, this, [this] {
        ++_seconds;
        Q_EMIT changed();
    });
    _tick->start();
    Q_EMIT changed();
}

void VoiceClipController::stopTicking()
{
    if (_tick) {
        _tick->stop();
        _tick->deleteLater();
        _tick = nullptr;
    }
}

void VoiceClipController::clearRecording()
{
    // setPttRecording(false) is sent only when recording was on, so a failed start reports no end.
    const bool wasRecording = _recording;
    _recording = false;
    _seconds = 0;
    if (wasRecording)
        _chat.setPttRecording(false);
    Q_EMIT changed();
}

// A clip must be an existing regular file larger than 100 bytes, and the probe must find at least
// one audio stream and a positive length.
bool VoiceClipController::isUsableClip(const QString &path) const
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || file.size() <= kMinimumClipBytes)
        return false;
    // A header without encoded audio is no clip anybody can play.
    const std::optional<AudioFileInfo> media = MediaFileProbe::audio(path);
    return media && media->audioStreamCount > 0 && media->durationMs > 0;
}

QCoro::Task<void> VoiceClipController::finish()
{
    // Does nothing when neither starting nor recording, or when already ending.
    if (_ending || !(_recording || _starting))
        co_return;
    QPointer<VoiceClipController> self(this);
    // While start() is still awaiting, the request is noted and this waits for startEnded(). An
    // empty or false result, or this controller being destroyed, ends the finish here.
    if (_starting) {
        _finishRequested = true;
        const std::optional<bool> started = co_await qCoro(this, &VoiceClipController::startEnded);
        if (!self || !started || !*started)
            co_return;
    }
    _ending = true;
    // A clip shorter than kMinimumClip keeps recording for the rest of that time: stopping 300 ms
    // in with a 1000 ms minimum waits 700 ms more.
    if (_startTime) {
        const qint64 elapsed = _timing.now() - *_startTime;
        if (elapsed < kMinimumClip.count()) {
            co_await _timing.wait(std::chrono::milliseconds(kMinimumClip.count() - elapsed));
            if (!self)
                co_return;
        }
    }
    // The duration sent comes from the tick count and is at least one second: 0 or 1 ticks give
    // 1000 ms, and 7 ticks give 7000 ms. It is read before stopTicking().
    const int counted = _seconds;
    stopTicking();
    const std::chrono::milliseconds duration(qMax(counted, 1) * 1000);
    // The recording state is cleared before the recorder stops, so the composer leaves recording
    // mode without waiting for the stop.
    clearRecording();

    const Outcome<std::optional<QString>> stopped = co_await _recorder.stop();
    if (!self)
        co_return;
    _ending = false;
    QString path;
    // The path returned by the recorder wins. When the recorder returns none or fails, the path
    // made at start is used.
    if (!stopped.ok())
        logLine(kVoiceClipLog, QString::fromUtf8("Erro ao parar gravador: ") + stopped.error());
    else if (stopped.value())
        path = *stopped.value();
    if (path.isEmpty())
        path = _filePath;
    logLine(kVoiceClipLog, QString::fromUtf8("Gravação parada. Caminho retornado: ") + path);

    // A conversation change before this point removes the file instead of sending it.
    if (_chat.state().selectedChannelId != _conversation) {
        logLine(kVoiceClipLog, QString::fromUtf8("Conversa trocada durante a gravação: áudio descartado"));
        QFile::remove(path);
        co_return;
    }
    // A full disk gets its own notice. Other stop errors go on to the file check, which may still
    // find a usable clip.
    if (!stopped.ok() && _recorder.ranOutOfSpace()) {
        notify(kNoRoom, TulvaneNotice::Kind::Failure, 4000);
        co_return;
    }
    if (isUsableClip(path)) {
        logLine(kVoiceClipLog,
                QString::fromUtf8("Arquivo AAC/M4A gerado com sucesso (")
                    + QString::number(QFileInfo(path).size()) + QString::fromUtf8(" bytes): ") + path);
        PlatformHapticsService::instance().mediumImpact();
        QPointer<QWidget> window;
        if (_noticeWindow)
            window = _noticeWindow->window();
        // The send task is not awaited. sendClip() holds guarded pointers, so it can finish after
        // this controller is gone.
        sendClip(QPointer<ChatCubit>(&_chat), window, path, duration);
        co_return;
    }
    // Reached for a missing, too small or silent file.
    logLine(kVoiceClipLog, QString::fromUtf8("Arquivo de áudio não encontrado ou vazio: ") + path);
    notify(kNoAudio, TulvaneNotice::Kind::Failure, 3000);
}

QCoro::Task<void> VoiceClipController::cancel()
{
    if (_ending || !(_recording || _starting))
        co_return;
    QPointer<VoiceClipController> self(this);
    // Same wait as in finish(): a start that fails or never reports ends the cancel here.
    if (_starting) {
        _cancelRequested = true;
        const std::optional<bool> started = co_await qCoro(this, &VoiceClipController::startEnded);
        if (!self || !started || !*started)
            co_return;
    }
    _ending = true;
    // Unlike finish(), no minimum length is kept before stopping.
    stopTicking();
    PlatformHapticsService::instance().lightImpact();
    clearRecording();
    const Outcome<std::optional<QString>> stopped = co_await _recorder.stop();
    if (!self)
        co_return;
    _ending = false;
    // Both the recorder's returned path and the path made at start are removed, in case they
    // differ.
    if (stopped.ok() && stopped.value())
        QFile::remove(*stopped.value());
    if (!_filePath.isEmpty())
        QFile::remove(_filePath);
}

} // namespace vesk
