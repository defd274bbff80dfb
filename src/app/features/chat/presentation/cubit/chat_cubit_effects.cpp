/*
 * Forwards the cubit's effect calls to ChatEffects. Wire-name conversion uses its static helpers.
 * Triggering, clearing and acknowledging go to the _effects instance, and nudgeScreen triggers the
 * shake effect.
 */
#include "chat_cubit.h"
#include "chat_effects.h"

namespace vesk {

QString ChatCubit::effectWireName(ZorpEffectType effect)
{
    return ChatEffects::wireName(effect);
}

ZorpEffectType ChatCubit::effectTypeFromWire(const std::optional<QString> &name)
{
    return ChatEffects::typeFromWire(name);
}

void ChatCubit::triggerSuperZorp(ZorpEffectType effect)
{
    _effects->trigger(effect);
}

void ChatCubit::nudgeScreen()
{
    _effects->trigger(ZorpEffectType::shake);
}

void ChatCubit::clearActiveEffect()
{
    _effects->clear();
}

void ChatCubit::acknowledgeEffect()
{
    _effects->acknowledge();
}

} // namespace vesk
