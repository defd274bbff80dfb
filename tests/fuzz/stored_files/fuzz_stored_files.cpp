// libFuzzer target over stored values read back: the first byte picks the reader (transcription
// cache entry, stored vault list), the rest is the stored text.

#include "core/services/audio_transcription_result.h"
#include "features/chat/domain/vault_item_entity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    switch (data[0] % 2) {
    case 0:
        if (const auto result = vesk::AudioTranscriptionResult::fromJson(document.object()))
            result->isUsable();
        break;
    case 1:
        for (const QJsonValue &item : document.array())
            vesk::VaultItemEntity::fromJson(item.toObject());
        break;
    }
    return 0;
}
