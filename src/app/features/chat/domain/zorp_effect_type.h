#pragma once

namespace vesk {

// The full-screen effect kinds a channel can be sent, in their fixed order.
enum class ZorpEffectType { shake, fire, melt, bugSwarm, wolfPack, bite };

} // namespace vesk
