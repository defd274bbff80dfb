#pragma once

#include "features/chat/domain/message_entity.h"

#include <QByteArray>

namespace vesk::compact_message_codec {

// Appends `message` to `out` in a compact form: texts as UTF-8 (as UTF-16 where they hold a lone
// surrogate, which UTF-8 cannot carry), numbers as variable-length integers, and a flag for each
// optional field instead of the field when it is absent. Its timestamp is left to the caller to keep as
// it is: reading a local time's instant, or making one from it, converts through the system's time zone,
// which costs more than all the rest of a message.
void encode(const MessageEntity &message, QByteArray &out);
// The message encoded at `data`, `size` bytes long, with no timestamp; decode(encode(m)) is m without
// its timestamp. Its channel and sender texts
// share the storage of `previous`'s where they are the same, so a conversation expanded does not hold
// them once per message.
MessageEntity decode(const char *data, qsizetype size, const MessageEntity &previous = {});

} // namespace vesk::compact_message_codec
