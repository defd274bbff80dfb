/*
 * Runs the recording of the active huddle on this client: it opens the microphone through the
 * call, writes its PCM chunks to the recorder, tells the server a recording started or stopped,
 * and on stop uploads the file as a multipart post for meeting minutes. A recording whose upload
 * fails stays in the unsent store, and sendUnsent sends such recordings again. Server events about
 * recording state and denials update the chat state and can end or discard the local recording. An
 * attempt counter and the _startUnanswered and _reclaiming flags tie server answers and coroutine
 * resumptions to the start that is still current.
 */
#include "huddle_recording_controller.h"

#include "chat_state_port.h"
#include "core/disk_full.h"
#include "core/log.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"
#include "features/call/data/huddle_audio_recorder.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <utility>

namespace vesk {

namespace {

const char *const kMinutesLog = "MeetingMinutes";
const char *const kRecordingLog = "HuddleRecording";
const QString kNoAudioText = QStringLiteral("A gravação terminou sem áudio e não foi enviada.");
const QString kNotKeptText = QStringLiteral("A gravação da reunião não foi enviada para gerar a ata.");
const QString kNotStartedText = QStringLiteral("a gravação da reunião não começou.");
const QString kStoppedKeptText = QStringLiteral(
    "a gravação da reunião parou. O que foi gravado até aqui será enviado para gerar a ata.");
const QString kStoppedEmptyText = QStringLiteral("a gravação da reunião parou antes de ter áudio.");
const QString kStoppedLostText = QStringLiteral("a gravação da reunião parou e não pôde ser guardada.");
const QString kUnsentText = QStringLiteral("A gravação da reunião não foi enviada para gerar a ata. Ela fica "
                                           "guardada e será enviada de novo quando você entrar outra vez.");

// Told when the microphone gave nothing for a while of a recording of `dataBytes`: shorter gaps are
// a busy machine's, not worth a word.
std::optional<QString> silenceNotice(qint64 missingMs, qint64 dataBytes)
{
    // Gaps under a second return nothing and are not logged.
    if (missingMs < 1000)
        return std::nullopt;
    logLine(kRecordingLog,
            QStringLiteral("the microphone gave nothing for %1 ms: silence there").arg(missingMs));
    // The recorded length is the byte count at 96000 bytes per 1000 ms: 480000 bytes give 5000 ms.
    // The total shown is never below the gap, so a 3000 ms gap in 2000 ms of audio reads as 3 s of
    // 3 s.
    const qint64 recordedMs = dataBytes * 1000 / 96000;
    return QStringLiteral("O microfone não captou som em %1 s dos %2 s da gravação; esse trecho ficou em "
                          "silêncio.")
        .arg(qRound(double(missingMs) / 1000))
        .arg(qRound(double(std::max(recordedMs, missingMs)) / 1000));
}

// `state` with `text` shown through the message-action error listener.
ChatState withNotice(const ChatState &state, const QString &text)
{
    // The counter rises with each notice, so two notices with the same text still differ in state.
    return state.copyWith({.messageActionErrorMessage = text,
                           .messageActionErrorTriggerCount = state.messageActionErrorTriggerCount + 1});
}

// `state` with no recording running.
ChatState notRecording(const ChatState &state)
{
    ChatState next = state.copyWith({.isHuddleRecording = false});
    next.huddleRecordedBy.reset();
    return next;
}

QList<MultipartPart> minutesParts(const UnsentMinutes::Entry &entry)
{
    QList<MultipartPart> parts {MultipartPart::field(QStringLiteral("channel_id"), entry.channelId)};
    // The scope field is sent only when known; the duration is in whole seconds, and the audio
    // goes under its file name as WAV.
    if (entry.scope)
        parts.append(MultipartPart::field(QStringLiteral("scope"), *entry.scope));
    parts.append(MultipartPart::field(QStringLiteral("participants"), entry.participants));
    parts.append(MultipartPart::field(QStringLiteral("duration"), QString::number(entry.seconds)));
    parts.append(MultipartPart::file(QStringLiteral("audio"), QFileInfo(entry.audioPath).fileName(),
                                     entry.audioPath, "audio/wav"));
    return parts;
}

HttpRequestOptions withToken(const QString &token)
{
    HttpRequestOptions options;
    options.token = token;
    return options;
}

} // namespace

HuddleRecordingController::HuddleRecordingController(ChatStatePort &state, ZorpServerClient &server,
                                                     CallCubit &call, HuddleAudioRecorder &recorder,
                                                     HttpClient *http, QUrl chatServer, QString unsentFolder,
                                                     Hooks hooks, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _server(server)
    , _call(call)
    , _recorder(recorder)
    , _http(http)
    , _chatServer(std::move(chatServer))
    , _unsent(std::move(unsentFolder))
    , _hooks(std::move(hooks))
{ }

HuddleRecordingController::~HuddleRecordingController() = default;

QList<QMetaObject::Connection> HuddleRecordingController::subscribe()
{
    return {
        connect(&_server, &ZorpServerClient::onHuddleRecordingState, this,
                &HuddleRecordingController::handleRecordingState),
        connect(&_server, &ZorpServerClient::onHuddleRecordDenied, this,
                &HuddleRecordingController::handleDenied),
    };
}

void HuddleRecordingController::shutdown()
{
    // Raising the attempt makes a start still waiting for the microphone give up when it resumes,
    // and clearing both flags makes any later denial be ignored.
    ++_attempt;
    _startUnanswered = false;
    _reclaiming = false;
    stopFeeding();
    _call.releaseMicForRecording();
}

bool HuddleRecordingController::isRecordingHere() const
{
    return _recorder.isRecording();
}

std::optional<QString> HuddleRecordingController::recordingScope() const
{
    const std::optional<WorkspaceEntity> workspace = _state.current().currentWorkspace();
    if (!workspace)
        return std::nullopt;
    // A personal workspace is scoped to the user as "personal:" plus the user id; with no current
    // workspace there is no scope.
    if (workspace->isPersonal)
        return QStringLiteral("personal:") + _server.userId().value_or(QString());
    return workspace->id;
}

void HuddleRecordingController::toggle(Origin origin)
{
    // The shown state, not the local recorder, picks stop or start, so a recording shown as
    // running, even one started elsewhere, is stopped from here.
    if (!_state.current().activeHuddleChannelId)
        return;
    if (_state.current().isHuddleRecording)
        stop(origin);
    else
        start(origin);
}

void HuddleRecordingController::start(Origin origin)
{
    const std::optional<QString> channelId = _state.current().activeHuddleChannelId;
    // A second start while the microphone is still opening is dropped.
    if (!channelId || _openingMicrophone)
        return;
    // The task is not awaited: it finishes on its own once the microphone answers.
    startWithMicrophone(*channelId, origin);
}

void HuddleRecordingController::applyWithNotice(ChatState next, const QString &text, Origin origin)
{
    // The call window's hook may show the text itself. When it returns true the state carries no
    // notice; otherwise the usual error listener shows it.
    if (origin == Origin::callWindow && _hooks.callWindowNotice && _hooks.callWindowNotice(text)) {
        _state.apply(std::move(next));
        return;
    }
    _state.apply(withNotice(next, text));
}

QCoro::Task<void> HuddleRecordingController::startWithMicrophone(QString channelId, Origin origin)
{
    // self detects a controller destroyed during the wait, and attempt detects a stop, shutdown or
    // newer start made meanwhile.
    QPointer<HuddleRecordingController> self(this);
    const quint64 attempt = ++_attempt;
    _openingMicrophone = true;
    // Alone in a room no call captures the microphone: the recording opens it itself.
    const bool held = co_await _call.holdMicForRecording();
    if (!self)
        co_return;
    _openingMicrophone = false;
    // A microphone held for a start that no longer counts, or for a huddle that changed, is
    // released at once.
    if (attempt != _attempt || _state.current().activeHuddleChannelId != channelId) {
        if (held)
            _call.releaseMicForRecording();
        co_return;
    }
    // Without the microphone the file would hold nothing, and minutes would be made of the silence.
    if (!held) {
        logLine(kRecordingLog, QStringLiteral("recording not started: the microphone could not be opened"));
        // Nothing started, so the recording flags stay as the server last gave them.
        applyWithNotice(_state.current(),
                        QStringLiteral("A gravação não começou: o microfone não pôde ser aberto."), origin);
        co_return;
    }
    // A file that cannot be made (a full disk) records nothing: the huddle is not told of a recording.
    if (!_recorder.start()) {
        _call.releaseMicForRecording();
        applyWithNotice(_state.current(), diskNotice(kNotStartedText), origin);
        co_return;
    }
    // A start sent while disconnected sets _startWaits, so the next reclaim only clears that mark
    // and sends nothing.
    _startWaits = !_server.isConnected();
    _reclaiming = false;
    _server.startHuddleRecording(channelId, recordingScope());
    _startUnanswered = true;
    _startedAt = _hooks.clock();
    _origin = origin;
    // The call's running total of missing microphone time is noted, so the silence notice counts
    // only gaps within this recording.
    _missingAtStartMs = _call.micMissingMs();
    // Any earlier chunk connection is dropped first, so no chunk is written twice.
    stopFeeding();
    _chunks = connect(&_call, &CallCubit::onMicPcmChunk, this, &HuddleRecordingController::onChunk);
    // The state shows the recording at once, before the server answers.
    _state.apply(
        _state.current().copyWith({.isHuddleRecording = true,
                                   .huddleRecordedBy = _server.userName().value_or(QStringLiteral("Você"))}));
}

void HuddleRecordingController::onChunk(const QByteArray &chunk)
{
    // Only a failure that first appears on this chunk triggers the stop, so a failure is acted on
    // once.
    const bool failedBefore = _recorder.writeFailure().has_value();
    // A muted voice must not reach the minutes: the recording keeps time with silence.
    if (_call.state().session.isMicMuted)
        _recorder.addChunk(QByteArray(chunk.size(), '\0'));
    else
        _recorder.addChunk(chunk);
    // The disk took no more: the recording ends now with what it holds, rather than show as running.
    if (!failedBefore && _recorder.writeFailure())
        stop(_origin);
}

QString HuddleRecordingController::diskNotice(const QString &what) const
{
    const std::optional<HuddleAudioRecorder::WriteFailure> &failure = _recorder.writeFailure();
    // Without a recorded failure outOfSpace counts as false.
    return diskWriteFailureText(failure && failure->outOfSpace, what);
}

void HuddleRecordingController::stopFeeding()
{
    if (_chunks)
        disconnect(_chunks);
    _chunks = {};
}

void HuddleRecordingController::stop(Origin origin)
{
    const std::optional<QString> channelId = _state.current().activeHuddleChannelId;
    if (!channelId)
        return;
    // A start still opening the microphone gives up.
    ++_attempt;
    _startUnanswered = false;
    _reclaiming = false;
    const std::optional<QString> scope = recordingScope();
    _server.stopHuddleRecording(*channelId, scope);
    // The server is told to stop before the local file is finished, and any notice goes where the
    // stop came from.
    if (const std::optional<QString> notice = finishAndUpload(*channelId, scope))
        applyWithNotice(notRecording(_state.current()), *notice, origin);
    else
        _state.apply(notRecording(_state.current()));
}

void HuddleRecordingController::leaving()
{
    // Leaving stops only a recording this client runs; one run by another member goes on.
    if (_recorder.isRecording())
        stop();
}

void HuddleRecordingController::reclaim()
{
    // The waiting mark is cleared on every call, whatever the outcome.
    const bool waits = std::exchange(_startWaits, false);
    const std::optional<QString> channelId = _state.current().activeHuddleChannelId;
    // Nothing is claimed again without an active huddle or a local recording.
    if (waits || !channelId || !_recorder.isRecording())
        return;
    logLine(kRecordingLog, QStringLiteral("recording ran through a reconnection: claimed again"));
    _server.startHuddleRecording(*channelId, recordingScope());
    _startUnanswered = true;
    // With _reclaiming set, a denial of this claim ends the recording and sends what it holds
    // instead of discarding it.
    _reclaiming = true;
}

std::optional<QString> HuddleRecordingController::finishAndUpload(const QString &channelId,
                                                                  const std::optional<QString> &scope)
{
    // Released while still fed: the capture hands the recording the rest of its span first.
    _call.releaseMicForRecording();
    stopFeeding();
    // No local recording means no file and no notice, as when stopping a recording another member
    // runs.
    if (!_recorder.isRecording())
        return std::nullopt;
    // An empty file is discarded and never uploaded; the notice says whether the disk was at
    // fault.
    if (_recorder.dataBytes() == 0) {
        logLine(kRecordingLog, QStringLiteral("recording ended with no audio: not uploaded"));
        _recorder.discard();
        if (_recorder.writeFailure())
            return diskNotice(kStoppedEmptyText);
        return kNoAudioText;
    }
    // Missing time within this recording: 5200 ms now minus 1200 ms at the start gives a 4000 ms
    // gap.
    std::optional<QString> notice
        = silenceNotice(_call.micMissingMs() - _missingAtStartMs, _recorder.dataBytes());
    const std::optional<QString> path = _recorder.stop();
    // A disk failure replaces the silence notice, its text saying whether the file was kept.
    if (_recorder.writeFailure())
        notice = diskNotice(path ? kStoppedKeptText : kStoppedLostText);
    // Without a file on disk or an HTTP client only the notice is returned, and nothing is put in
    // the unsent store.
    if (!path || !QFileInfo::exists(*path) || !_http)
        return notice;
    QStringList participants = _state.current().activeHuddleParticipantIds;
    // An empty participant list sends the user's own name, or a fallback text.
    if (participants.isEmpty())
        participants << _server.userName().value_or(QStringLiteral("Participante"));
    // The duration is the clock difference divided by 1000 and never negative.
    UnsentMinutes::Entry entry {
        *path,
        _server.userId().value_or(QString()),
        channelId,
        scope,
        QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(participants)).toJson(QJsonDocument::Compact)),
        std::max<qint64>(0, (_hooks.clock() - _startedAt) / 1000)};
    // Kept before it is sent: a refused or failed upload, or the end of the run, loses nothing.
    const std::optional<UnsentMinutes::Entry> kept = _unsent.keep(*path, entry);
    // Only a kept entry is marked as uploading and sent from its kept path. If keeping failed, the
    // original entry is sent with kept false.
    if (kept)
        _uploading.insert(kept->audioPath);
    upload(kept.value_or(entry), kept.has_value(), _hooks.token());
    return notice;
}

void HuddleRecordingController::sendUnsent()
{
    const std::optional<QString> user = _server.userId();
    if (!user || !_http)
        return;
    // Entries already being sent are skipped, so calling this again while uploads run sends
    // nothing twice.
    for (const UnsentMinutes::Entry &entry : _unsent.of(*user)) {
        if (_uploading.contains(entry.audioPath))
            continue;
        logLine(kMinutesLog, QStringLiteral("sending a recording kept unsent: ") + entry.audioPath);
        _uploading.insert(entry.audioPath);
        upload(entry, true, _hooks.token());
    }
}

QCoro::Task<void> HuddleRecordingController::upload(UnsentMinutes::Entry entry, bool kept, QString token)
{
    // self keeps reportUpload from running on a controller destroyed during the post; entry and
    // token are taken by value so they outlive the caller.
    QPointer<HuddleRecordingController> self(this);
    QUrl url = _chatServer;
    url.setPath(QString::fromLatin1("/api/huddle/meeting_minutes"));
    const HttpResponse response = co_await _http->postMultipart(url, minutesParts(entry), withToken(token));
    if (self)
        self->reportUpload(entry, kept, response.status, response.body, response.errorText);
}

void HuddleRecordingController::reportUpload(const UnsentMinutes::Entry &entry, bool kept, int status,
                                             const QByteArray &body, const QString &failure)
{
    _uploading.remove(entry.audioPath);
    // Only 200 and 202 count as accepted; status 0 means no HTTP answer came and is logged with
    // the error text.
    const bool accepted = status == 200 || status == 202;
    if (status == 0) {
        logLine(kMinutesLog, QStringLiteral("❌ Failed to upload audio: ") + failure);
    } else {
        logLine(kMinutesLog, QStringLiteral("🎙️ Upload status: ") + QString::number(status));
        if (accepted)
            logLine(kMinutesLog, QStringLiteral("✅ Processing job queued successfully!"));
        else
            logLine(kMinutesLog, QStringLiteral("⚠️ Upload returned error: ") + QString::fromUtf8(body));
    }
    // A kept entry leaves the unsent store only when the server accepted it.
    if (accepted && kept)
        _unsent.remove(entry);
    // Only a kept recording is sent again; one that could not be kept stays where it is.
    if (!accepted)
        _state.apply(withNotice(_state.current(), kept ? kUnsentText : kNotKeptText));
    // Emitted for every outcome, with 0 when no answer came.
    Q_EMIT minutesUploadFinished(status);
}

void HuddleRecordingController::handleRecordingState(const HuddleRecordingStateEvent &event)
{
    // Another huddle's recording is not this one's: it shows nowhere here and ends nothing here.
    const std::optional<QString> huddle = _state.current().activeHuddleChannelId;
    // An event without a channel id counts as this huddle's.
    if (!huddle || (event.channelId && *event.channelId != *huddle)) {
        logLine(kRecordingLog,
                QStringLiteral("recording state of another huddle ignored: ")
                    + event.channelId.value_or(QStringLiteral("(no huddle)")));
        return;
    }
    // A recording state naming this user as recorder answers our start, so no denial is waited for
    // any more.
    if (event.isRecording && event.recordedBy && event.recordedBy == _server.userName()) {
        _startUnanswered = false;
        _reclaiming = false;
    }
    ChatState next = _state.current().copyWith({.isHuddleRecording = event.isRecording});
    next.huddleRecordedBy = event.recordedBy;
    // This client's recorder ends only by this user's stop or leaving; while it runs, the huddle shows
    // it as recorded.
    if (!event.isRecording && _recorder.isRecording()) {
        logLine(kRecordingLog,
                QStringLiteral("\"not recording\" while this client records: the recording goes on"));
        next.isHuddleRecording = true;
        next.huddleRecordedBy = _server.userName().value_or(QStringLiteral("Você"));
    }
    _state.apply(std::move(next));
}

void HuddleRecordingController::handleDenied(const HuddleRecordDeniedEvent &event)
{
    // A denial answers a start: one that finds none of ours waiting must not end a recording the
    // server took.
    if (!_startUnanswered) {
        logLine(kRecordingLog, QStringLiteral("recording denial ignored: no start of ours awaits an answer"));
        return;
    }
    _startUnanswered = false;
    // Reading and clearing the mark together lets only one denial per claim take this path.
    if (std::exchange(_reclaiming, false)) {
        // What was recorded before the drop was taken by the server then: it is kept and sent.
        const std::optional<QString> channelId = _state.current().activeHuddleChannelId;
        logLine(kRecordingLog, QStringLiteral("recording not taken back after a reconnection: it ends"));
        if (channelId)
            finishAndUpload(*channelId, recordingScope());
        QString text
            = QStringLiteral("A gravação terminou: a conexão caiu e o servidor não a aceitou de volta");
        if (event.reason)
            text += QStringLiteral(" (") + *event.reason + QLatin1Char(')');
        _state.apply(withNotice(notRecording(_state.current()), text + QLatin1Char('.')));
        return;
    }
    // A refused recording is not kept: no audio goes to disk for a recording the server refused.
    stopFeeding();
    _call.releaseMicForRecording();
    // Discarded, not stopped: no file is left for upload.
    _recorder.discard();
    _state.apply(withNotice(notRecording(_state.current()),
                            event.reason.value_or(QStringLiteral("Permissão de gravação negada."))));
}

} // namespace vesk
