#pragma once

#include <QString>
#include <optional>

namespace vesk {

// Who the connection speaks for: decides which received messages are the user's own.
struct ChatIdentity
{
    std::optional<QString> userId;
    std::optional<QString> userName;
    std::optional<QString> avatar;

    bool operator==(const ChatIdentity &) const = default;
};

} // namespace vesk
