#pragma once

namespace vesk {

// Wire names are the value names: "admin", "member".
enum class GroupRole { admin, member };

} // namespace vesk
