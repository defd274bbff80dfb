/*
 * Forwards message edits, deletion for everyone, reactions and audio transcripts to the _actions
 * member. transcribeAudioMessage returns that member's coroutine task, moving the id into it, so
 * the caller awaits the transcription itself.
 */
#include "chat_cubit.h"
#include "message_actions.h"

namespace vesk {

void ChatCubit::editMessage(const QString &messageId, const QString &newText)
{
    _actions->edit(messageId, newText);
}

void ChatCubit::deleteMessageForEveryone(const QString &messageId)
{
    _actions->deleteForEveryone(messageId);
}

void ChatCubit::addReaction(const QString &messageId, const QString &emoji)
{
    _actions->addReaction(messageId, emoji);
}

QCoro::Task<void> ChatCubit::transcribeAudioMessage(QString messageId)
{
    return _actions->transcribe(std::move(messageId));
}

void ChatCubit::setAudioTranscript(const QString &messageId, const QString &transcript,
                                   const QString &summary)
{
    _actions->setAudioTranscript(messageId, transcript, summary);
}

} // namespace vesk
