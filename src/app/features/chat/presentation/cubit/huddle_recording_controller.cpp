#include "huddle_recording_controller.h"

#include "chat_state_port.h"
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

namespace vesk {

namespace {

const char *const kMinutesLog = "MeetingMinutes";
const char *const kRecordingLog = "HuddleRecording";
const QString kNoAudioText = QStringLiteral("A gravação terminou sem áudio e não foi enviada.");

// `state` with `text` shown through the message-action error listener.
ChatState withNotice(const ChatState &state, const QString &text)
{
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

QList<MultipartPart> minutesParts(const QString &path, const QString &channelId,
                                  const std::optional<QString> &scope, const QString &participants,
                                  qint64 seconds)
{
    QList<MultipartPart> parts {MultipartPart::field(QStringLiteral("channel_id"), channelId)};
    if (scope)
        parts.append(MultipartPart::field(QStringLiteral("scope"), *scope));
    parts.append(MultipartPart::field(QStringLiteral("participants"), participants));
    parts.append(MultipartPart::field(QStringLiteral("duration"), QString::number(seconds)));
    parts.append(MultipartPart::file(QStringLiteral("audio"), QFileInfo(path).fileName(), path, "audio/wav"));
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
                                                     HttpClient *http, QUrl chatServer, Hooks hooks,
                                                     QObject *parent)
    : QObject(parent)
    , _state(state)
    , _server(server)
    , _call(call)
    , _recorder(recorder)
    , _http(http)
    , _chatServer(std::move(chatServer))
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
    ++_attempt;
    _startUnanswered = false;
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
    if (workspace->isPersonal)
        return QStringLiteral("personal:") + _server.userId().value_or(QString());
    return workspace->id;
}

void HuddleRecordingController::toggle(Origin origin)
{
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
    if (!channelId || _openingMicrophone)
        return;
    startWithMicrophone(*channelId, origin);
}

void HuddleRecordingController::applyWithNotice(ChatState next, const QString &text, Origin origin)
{
    if (origin == Origin::callWindow && _hooks.callWindowNotice && _hooks.callWindowNotice(text)) {
        _state.apply(std::move(next));
        return;
    }
    _state.apply(withNotice(next, text));
}

QCoro::Task<void> HuddleRecordingController::startWithMicrophone(QString channelId, Origin origin)
{
    QPointer<HuddleRecordingController> self(this);
    const quint64 attempt = ++_attempt;
    _openingMicrophone = true;
    // Alone in a room no call captures the microphone: the recording opens it itself.
    const bool held = co_await _call.holdMicForRecording();
    if (!self)
        co_return;
    _openingMicrophone = false;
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
    _server.startHuddleRecording(channelId, recordingScope());
    _startUnanswered = true;
    _recorder.start();
    _recordingChannelId = channelId;
    stopFeeding();
    _chunks = connect(&_call, &CallCubit::onMicPcmChunk, this, &HuddleRecordingController::onChunk);
    _state.apply(
        _state.current().copyWith({.isHuddleRecording = true,
                                   .huddleRecordedBy = _server.userName().value_or(QStringLiteral("Você"))}));
}

void HuddleRecordingController::onChunk(const QByteArray &chunk)
{
    // A muted voice must not reach the minutes: the recording keeps time with silence.
    if (_call.state().session.isMicMuted)
        _recorder.addChunk(QByteArray(chunk.size(), '\0'));
    else
        _recorder.addChunk(chunk);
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
    const std::optional<QString> scope = recordingScope();
    _server.stopHuddleRecording(*channelId, scope);
    if (finishAndUpload(*channelId, scope))
        applyWithNotice(notRecording(_state.current()), kNoAudioText, origin);
    else
        _state.apply(notRecording(_state.current()));
}

bool HuddleRecordingController::finishAndUpload(const QString &channelId, const std::optional<QString> &scope)
{
    // Released while still fed: the capture hands the recording the rest of its span first.
    _call.releaseMicForRecording();
    stopFeeding();
    if (_recorder.isRecording() && _recorder.dataBytes() == 0) {
        logLine(kRecordingLog, QStringLiteral("recording ended with no audio: not uploaded"));
        _recorder.discard();
        return true;
    }
    const std::optional<qint64> startedAt = _recorder.startedAtMs();
    const std::optional<QString> path = _recorder.stop();
    if (!path || !QFileInfo::exists(*path) || !_http)
        return false;
    const qint64 seconds = startedAt ? std::max<qint64>(0, (_hooks.clock() - *startedAt) / 1000) : 0;
    QStringList participants = _state.current().activeHuddleParticipantIds;
    if (participants.isEmpty())
        participants << _server.userName().value_or(QStringLiteral("Participante"));
    const QString participantsJson = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(participants)).toJson(QJsonDocument::Compact));
    upload(*path, channelId, scope, _hooks.token(), participantsJson, seconds);
    return false;
}

QCoro::Task<void> HuddleRecordingController::upload(QString path, QString channelId,
                                                    std::optional<QString> scope, QString token,
                                                    QString participants, qint64 seconds)
{
    QPointer<HuddleRecordingController> self(this);
    QUrl url = _chatServer;
    url.setPath(QString::fromLatin1("/api/huddle/meeting_minutes"));
    const HttpResponse response = co_await _http->postMultipart(
        url, minutesParts(path, channelId, scope, participants, seconds), withToken(token));
    if (self)
        self->reportUpload(response.status, response.body, response.errorText);
}

void HuddleRecordingController::reportUpload(int status, const QByteArray &body, const QString &failure)
{
    if (status == 0) {
        logLine(kMinutesLog, QStringLiteral("❌ Failed to upload audio: ") + failure);
    } else {
        logLine(kMinutesLog, QStringLiteral("🎙️ Upload status: ") + QString::number(status));
        if (status == 200 || status == 202)
            logLine(kMinutesLog, QStringLiteral("✅ Processing job queued successfully!"));
        else
            logLine(kMinutesLog, QStringLiteral("⚠️ Upload returned error: ") + QString::fromUtf8(body));
    }
    Q_EMIT minutesUploadFinished(status);
}

void HuddleRecordingController::handleRecordingState(const HuddleRecordingStateEvent &event)
{
    // The server ended the recording while this client records: finish and upload it, or the
    // microphone would go on into a file nobody sees.
    if (event.isRecording && event.recordedBy && event.recordedBy == _server.userName())
        _startUnanswered = false;
    bool noAudio = false;
    if (!event.isRecording && _recorder.isRecording())
        noAudio = finishAndUpload(_recordingChannelId, recordingScope());
    ChatState next = _state.current().copyWith({.isHuddleRecording = event.isRecording});
    next.huddleRecordedBy = event.recordedBy;
    if (noAudio)
        next = withNotice(next, kNoAudioText);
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
    // A refused recording is not kept: no audio goes to disk for a recording the server refused.
    stopFeeding();
    _call.releaseMicForRecording();
    _recorder.discard();
    _state.apply(withNotice(notRecording(_state.current()),
                            event.reason.value_or(QStringLiteral("Permissão de gravação negada."))));
}

} // namespace vesk
