/*
 * Empty haptic feedback methods, for desktops that have no actuator.
 */
#include "noop_haptics_service.h"

namespace vesk {

void NoopHapticsService::selectionClick() { }
void NoopHapticsService::lightImpact() { }
void NoopHapticsService::mediumImpact() { }
void NoopHapticsService::heavyImpact() { }

} // namespace vesk
