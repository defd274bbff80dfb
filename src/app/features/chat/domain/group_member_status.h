#pragma once

namespace vesk {

// Wire names are the value names: "pending", "accepted".
enum class GroupMemberStatus { pending, accepted };

} // namespace vesk
