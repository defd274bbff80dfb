// libFuzzer target over the engine's output: arbitrary bytes cut into lines, each line decoded, and every
// response and event payload read as the call bridge reads it. Nothing may crash or overflow.

#include "engine/engine_lines.h"
#include "features/call/domain/call_data_message.h"
#include "features/call/domain/call_state_change.h"
#include "features/call/domain/display_info.h"
#include "features/call/domain/window_info.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// State changes and data-channel messages are only decoded. Any other event payload is tried as a
// port, and a port that reads as present but equal to 0 aborts the run.
void readEvent(const vesk::EngineLine &line)
{
    std::optional<quint16> port;
    if (line.name == QStringLiteral("call.state_change"))
        (void)vesk::CallStateChange::fromJson(line.payload);
    else if (line.name == QStringLiteral("datachannel.message"))
        (void)vesk::CallDataMessage::fromJson(line.payload);
    else if (vesk::readEnginePort(line.payload, port) && port && *port == 0)
        std::abort();
}

// The response message becomes a result. A failed result must carry error text. That same result
// is then read as display records and as window records, and a successful value that reads as port
// 0 aborts.
void readResponse(const vesk::EngineLine &line)
{
    const auto result = vesk::engineResponseResult(line.message, QStringLiteral("fuzz"));
    if (!result.ok() && result.error().isEmpty())
        std::abort();
    (void)vesk::readEngineRecords<vesk::DisplayInfo>(result, QStringLiteral("displays"),
                                                     QStringLiteral("fuzz"));
    (void)vesk::readEngineRecords<vesk::WindowInfo>(result, QStringLiteral("windows"),
                                                    QStringLiteral("fuzz"));
    std::optional<quint16> port;
    // The port is checked only on success, because result.value() is read only when result.ok()
    // holds.
    if (result.ok() && vesk::readEnginePort(result.value(), port) && port && *port == 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray buffer(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> lines = vesk::takeEngineLines(buffer);
    for (const QByteArray &bytes : lines) {
        // Every piece takeEngineLines hands back must be non-empty and hold no line break; a break
        // left inside would mean a line was cut wrongly.
        if (bytes.contains('\n') || bytes.contains('\r') || bytes.isEmpty())
            std::abort();
        const vesk::EngineLine line = vesk::decodeEngineLine(bytes);
        // An unreadable line must say why in its error text; only Response and Event lines are
        // read further.
        if (line.kind == vesk::EngineLine::Kind::Unreadable && line.error.isEmpty())
            std::abort();
        if (line.kind == vesk::EngineLine::Kind::Response)
            readResponse(line);
        else if (line.kind == vesk::EngineLine::Kind::Event)
            readEvent(line);
    }
    return 0;
}
