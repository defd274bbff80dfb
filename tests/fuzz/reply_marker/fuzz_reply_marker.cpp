// libFuzzer target over the reply marker: any received text is split without a crash, and a marker
// written from any values reads back as exactly those values.

#include "features/chat/domain/message_entity.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const vesk::ReplyMeta read = vesk::MessageEntity::extractReplyMeta(text);

    // The input cut in four pieces (separated by NUL) becomes the written values.
    const QStringList parts = text.split(QChar(u'\0'));
    const QString id = parts.value(0);
    const QString sender = parts.value(1);
    const QString quote = parts.value(2);
    const QString own = parts.value(3);
    const QString wire = vesk::MessageEntity::formatWithReplyMeta(id, sender, quote, own);
    const vesk::ReplyMeta back = vesk::MessageEntity::extractReplyMeta(wire);
    // Texts that are not valid UTF-16 cannot survive JSON; every other one must come back unchanged.
    const auto valid = [](const QString &s) { return QString::fromUtf8(s.toUtf8()) == s; };
    if (valid(id) && valid(sender) && valid(quote) && valid(own)) {
        if (back.id != id || back.sender != sender || back.content != quote || back.text != own)
            std::abort();
    }
    (void)read;
    return 0;
}
