/*
 * Reads an engine connection-state record. "ice_state" is only type-checked, so a non-string there
 * still fails the record.
 */
#include "call_state_change.h"

#include "features/call/domain/json_read.h"

namespace vesk {

std::optional<CallStateChange> CallStateChange::fromJson(const QJsonObject &json)
{
    JsonRead read(json);
    CallStateChange change {read.text(QStringLiteral("connection_state"), QStringLiteral("unknown"))};
    // Accepted as text and not kept.
    read.text(QStringLiteral("ice_state"), {});
    if (!read.ok())
        return std::nullopt;
    return change;
}

} // namespace vesk
