#include "message_marks.h"

namespace vesk {

std::optional<MessageMarks> MessageMarks::of(const MessageEntity &message)
{
    if (message.reactions.isEmpty() && !message.editedAt && !message.audioTranscript && !message.audioSummary
        && !message.isDeletedForEveryone)
        return std::nullopt;
    MessageMarks marks;
    marks.reactions = message.reactions;
    marks.editedAt = message.editedAt;
    // The history may still hold the text from before the edit.
    if (message.editedAt)
        marks.editedContent = message.content;
    marks.audioTranscript = message.audioTranscript;
    marks.audioSummary = message.audioSummary;
    marks.isDeletedForEveryone = message.isDeletedForEveryone;
    return marks;
}

MessageEntity MessageMarks::laidOn(const MessageEntity &message) const
{
    MessageEntity::Changes changes;
    if (!reactions.isEmpty())
        changes.reactions = reactions;
    if (editedAt) {
        changes.editedAt = editedAt;
        changes.content = editedContent;
    }
    if (audioTranscript)
        changes.audioTranscript = audioTranscript;
    if (audioSummary)
        changes.audioSummary = audioSummary;
    if (isDeletedForEveryone)
        changes.isDeletedForEveryone = true;
    return message.copyWith(changes);
}

} // namespace vesk
