#pragma once

#include "features/call/domain/call_status.h"

#include <QString>
#include <optional>

namespace vesk {

// The media side of the current call or huddle, as the call state holder publishes it.
struct CallSessionEntity
{
    CallStatus status = CallStatus::idle;
    // The other party of the last one-to-one call placed or answered.
    std::optional<QString> peerId;
    bool isMicMuted = false;
    bool isScreenSharing = false;
    bool isReceivingScreen = false;
    bool isCameraOn = false;
    bool isReceivingCamera = false;
    // The last data-channel message, as label + ": " + payload.
    std::optional<QString> lastMessage;
    std::optional<QString> errorMessage;
    // Why the own camera did not start when last asked for; cleared by a start and by the hang-up.
    std::optional<QString> cameraFailure;

    bool operator==(const CallSessionEntity &) const = default;
};

} // namespace vesk
