/*
 * Carries out what the user does to messages of the open channel. Edits and deletions are only
 * sent to the server, while reactions and transcripts change the held message lists. Each such
 * change copies the channel's list, replaces the message with `copyWith`, puts the list back into
 * a copy of `messagesByChannel` and applies the new state through the port. Transcription marks
 * the clip as under way, awaits the service, then stores the result in the channel it was asked
 * from.
 */
#include "message_actions.h"

#include "chat_state_port.h"
#include "core/log.h"
#include "core/services/audio_transcription_service.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/domain/message_entity.h"

#include <algorithm>

namespace vesk {

namespace {

const char *const kActionsLog = "ChatCubit";
// A clip whose duration is unknown is sent to the service as 5 seconds long.
constexpr int kUnknownClipSeconds = 5;
const QString kNoService = QStringLiteral("transcribeAudioMessage: no transcription service");

} // namespace

MessageActions::MessageActions(ChatStatePort &state, ZorpServerClient &server,
                               AudioTranscriptionService *transcription, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _server(server)
    , _transcription(transcription)
{ }

void MessageActions::edit(const QString &messageId, const QString &newText)
{
    const QString trimmed = MessageEntity::neutralizeReplyMarker(newText.trimmed());
    // Trimmed first, so an edit of only spaces is never sent.
    if (trimmed.isEmpty())
        return;
    _server.sendEditMessage(_state.current().selectedChannelId, trimmed, messageId,
                            _state.current().workspaceScope());
}

void MessageActions::deleteForEveryone(const QString &messageId)
{
    _server.sendDeleteMessageForEveryone(_state.current().selectedChannelId, messageId,
                                         _state.current().workspaceScope());
}

void MessageActions::addReaction(const QString &messageId, const QString &emoji)
{
    // A copy of the open channel's list. Every message with that id has its count raised, and
    // `newCount` keeps the last one. A 👍 held at 2 becomes 3, and 3 is sent. An emoji not there
    // yet starts at 1.
    MessageList list = _state.current().currentMessages();
    std::optional<int> newCount;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id != messageId)
            continue;
        ReactionCounts reactions = list.at(i).reactions;
        const auto entry = std::find_if(reactions.begin(), reactions.end(),
                                        [&emoji](const auto &pair) { return pair.first == emoji; });
        if (entry == reactions.end()) {
            reactions.append({emoji, 1});
            newCount = 1;
        } else {
            newCount = ++entry->second;
        }
        list.replace(i, list.at(i).copyWith({.reactions = reactions}));
    }
    // A count of 0 would overwrite everyone's real count.
    if (!newCount)
        return;
    MessagesByChannel messages = _state.current().messagesByChannel;
    messages.insert(_state.current().selectedChannelId, list);
    // Applied before sending, so the raised count shows at once; the server gets the new total,
    // not an increment.
    _state.apply(_state.current().copyWith({.messagesByChannel = messages}));
    _server.sendReaction(_state.current().selectedChannelId, messageId, emoji, *newCount,
                         _state.current().workspaceScope());
}

void MessageActions::setAudioTranscript(const QString &messageId, const QString &transcript,
                                        const QString &summary)
{
    const qsizetype index = _state.current().currentMessages().indexOf(messageId);
    // A message not in the open channel, or a transcript equal to the held one, applies no new
    // state.
    if (index < 0 || _state.current().currentMessages().at(index).audioTranscript == transcript)
        return;
    storeTranscript(_state.current().selectedChannelId, messageId, transcript, summary, false);
}

void MessageActions::storeTranscript(const QString &channelId, const QString &messageId,
                                     const QString &transcript, const QString &summary, bool isTranscribing)
{
    const MessageList *held = _state.current().messagesByChannel.find(channelId);
    // A channel no longer held, or a message gone from its list, drops the result silently.
    if (!held)
        return;
    MessageList list = *held;
    const qsizetype index = list.indexOf(messageId);
    if (index < 0)
        return;
    // While transcribing, only the flag is set and any held transcript stays. When done, the flag
    // clears and transcript and summary are written, even when empty.
    MessageEntity::Changes changes {.isTranscribing = isTranscribing};
    if (!isTranscribing) {
        changes.audioTranscript = transcript;
        changes.audioSummary = summary;
    }
    list.replace(index, list.at(index).copyWith(changes));
    MessagesByChannel messages = _state.current().messagesByChannel;
    messages.insert(channelId, list);
    _state.apply(_state.current().copyWith({.messagesByChannel = messages}));
}

QCoro::Task<void> MessageActions::transcribe(QString messageId)
{
    // The object may be destroyed during the await; `self` is checked after it before touching
    // members.
    QPointer<MessageActions> self(this);
    // The result goes back where it was asked, even when another channel is open by then.
    const QString channelId = _state.current().selectedChannelId;
    const MessageList list = _state.current().currentMessages();
    const qsizetype index = list.indexOf(messageId);
    if (index < 0)
        co_return;
    const MessageEntity message = list.at(index);
    // Already transcribed or under way: a second request does nothing.
    if (message.audioTranscript || message.isTranscribing)
        co_return;
    QPointer<AudioTranscriptionService> service = _transcription;
    if (!service) {
        logLine(kActionsLog, kNoService);
        co_return;
    }
    const QString audio = message.attachmentUrl.value_or(QString());
    // A usable cached transcript is stored at once, without marking the clip as under way.
    if (const auto cached = service->getCachedTranscript(audio); cached && cached->isUsable()) {
        setAudioTranscript(messageId, cached->transcript, cached->summary);
        co_return;
    }
    // Marked before the await, so another `transcribe` of this clip meanwhile returns early.
    storeTranscript(channelId, messageId, {}, {}, true);

    int seconds = kUnknownClipSeconds;
    if (message.audioDuration)
        seconds = int(message.audioDuration->count());
    const QString sender = message.senderName;
    const bool ownClip = message.isMine;
    const AudioTranscriptionResult result
        = co_await service->transcribeAudio(audio, seconds, sender, ownClip);
    if (!self)
        co_return;
    // Written to the channel captured before the await, not the one open now.
    self->storeTranscript(channelId, messageId, result.transcript, result.summary, false);
}

} // namespace vesk
