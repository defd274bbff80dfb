#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace vesk {

struct CallSessionEntity;
struct ChatState;

// What the huddle bar shows, as one value: equal values paint alike.
struct HuddleActiveBarModel
{
    bool inHuddle = false;
    QString title;
    QString leaveTip;
    bool sharing = false;
    // Empty while not recording.
    QString recordingText;
    std::optional<QDateTime> startedAt;
    bool muted = false;
    bool cameraOn = false;
    bool recording = false;
    // Not in a group huddle (more than two participants).
    bool showShare = true;

    bool operator==(const HuddleActiveBarModel &) const = default;
};

// Nothing with neither a huddle nor a direct call. The huddle's title names its own channel, looked up
// in the current workspace first and then in every other one; the word alone when none is found.
std::optional<HuddleActiveBarModel> huddleActiveBarModel(const ChatState &chat,
                                                         const CallSessionEntity &call);

} // namespace vesk
