#pragma once

#include <QString>
#include <optional>

namespace vesk {

// The named extras of "save_contact"; absent ones are left out of the payload.
struct ContactDetails
{
    std::optional<QString> contactName;
    std::optional<QString> contactAvatar;
    std::optional<QString> contactAvatarUrl;
    std::optional<QString> nickname;
};

} // namespace vesk
