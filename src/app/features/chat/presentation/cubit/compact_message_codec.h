#pragma once

#include "features/chat/domain/message_entity.h"

#include <QByteArray>

namespace vesk::compact_message_codec {

// Appends `message` to `out` in a compact form: texts as UTF-8 (as UTF-16 where they hold a lone
// surrogate, which UTF-8 cannot carry), numbers as variable-length integers, and a flag for each
// optional field instead of the field when it is absent.
void encode(const MessageEntity &message, QByteArray &out);
// The message encoded at `data`, `size` bytes long; decode(encode(m)) == m. Its channel and sender texts
// share the storage of `previous`'s where they are the same, so a conversation expanded does not hold
// them once per message.
MessageEntity decode(const char *data, qsizetype size, const MessageEntity &previous = {});

} // namespace vesk::compact_message_codec
