#include "chat_cubit.h"
#include "core/log.h"
#include "core/services/audio_transcription_service.h"
#include "features/chat/data/zorp_server_client.h"

#include <algorithm>

namespace vesk {

namespace {

const char *const kTag = "ChatCubit";
constexpr int kUnknownClipSeconds = 5;
const QString kNoService = QStringLiteral("transcribeAudioMessage: no transcription service");

} // namespace

void ChatCubit::editMessage(const QString &messageId, const QString &newText)
{
    const QString trimmed = newText.trimmed();
    if (trimmed.isEmpty())
        return;
    _serverClient.sendEditMessage(state().selectedChannelId, trimmed, messageId, state().workspaceScope());
}

void ChatCubit::deleteMessageForEveryone(const QString &messageId)
{
    _serverClient.sendDeleteMessageForEveryone(state().selectedChannelId, messageId,
                                               state().workspaceScope());
}

void ChatCubit::addReaction(const QString &messageId, const QString &emoji)
{
    MessageList list = state().currentMessages();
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
    MessagesByChannel messages = state().messagesByChannel;
    messages.insert(state().selectedChannelId, list);
    emit(state().copyWith({.messagesByChannel = messages}));
    _serverClient.sendReaction(state().selectedChannelId, messageId, emoji, *newCount,
                               state().workspaceScope());
}

void ChatCubit::setAudioTranscript(const QString &messageId, const QString &transcript,
                                   const QString &summary)
{
    const qsizetype index = state().currentMessages().indexOf(messageId);
    if (index < 0 || state().currentMessages().at(index).audioTranscript == transcript)
        return;
    storeTranscript(state().selectedChannelId, messageId, transcript, summary, false);
}

void ChatCubit::storeTranscript(const QString &channelId, const QString &messageId, const QString &transcript,
                                const QString &summary, bool isTranscribing)
{
    const MessageList *held = state().messagesByChannel.find(channelId);
    if (!held)
        return;
    MessageList list = *held;
    const qsizetype index = list.indexOf(messageId);
    if (index < 0)
        return;
    MessageEntity::Changes changes {.isTranscribing = isTranscribing};
    if (!isTranscribing) {
        changes.audioTranscript = transcript;
        changes.audioSummary = summary;
    }
    list.replace(index, list.at(index).copyWith(changes));
    MessagesByChannel messages = state().messagesByChannel;
    messages.insert(channelId, list);
    emit(state().copyWith({.messagesByChannel = messages}));
}

QCoro::Task<void> ChatCubit::transcribeAudioMessage(QString messageId)
{
    QPointer<ChatCubit> self(this);
    // The result goes back where it was asked, even when another channel is open by then.
    const QString channelId = state().selectedChannelId;
    const MessageList list = state().currentMessages();
    const qsizetype index = list.indexOf(messageId);
    if (index < 0)
        co_return;
    const MessageEntity message = list.at(index);
    if (message.audioTranscript || message.isTranscribing)
        co_return;
    QPointer<AudioTranscriptionService> service = _transcription;
    if (!service) {
        logLine(kTag, kNoService);
        co_return;
    }
    const QString audio = message.attachmentUrl.value_or(QString());
    if (const auto cached = service->getCachedTranscript(audio); cached && cached->isUsable()) {
        setAudioTranscript(messageId, cached->transcript, cached->summary);
        co_return;
    }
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
    self->storeTranscript(channelId, messageId, result.transcript, result.summary, false);
}

} // namespace vesk
