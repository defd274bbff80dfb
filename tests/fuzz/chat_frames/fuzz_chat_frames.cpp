// libFuzzer target over the chat frame handler: a frame is split into lines and each line decoded into
// a typed event, exactly as ZorpServerClient does before it emits anything.

#include "features/chat/data/zorp_inbound_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const vesk::ChatIdentity identity {QStringLiteral("ana@vesk.test"), QStringLiteral("Ana"),
                                              QStringLiteral("🐕")};
    const QByteArrayView frame(data, qsizetype(size));
    for (const QByteArrayView line : vesk::ZorpInboundDecoder::splitFrame(frame))
        vesk::ZorpInboundDecoder::decodeLine(line, identity);
    return 0;
}
