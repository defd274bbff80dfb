/*
 * Derives the next SOS state from a copy of this one, passing each field through applyChange; a
 * set clearActiveAlert drops the alert and ignores any given one.
 */
#include "sos_state.h"

#include "features/family/domain/copy_with.h"

namespace vesk {

SosState SosState::copyWith(const Changes &changes) const
{
    SosState next = *this;
    applyChange(next.status, changes.status);
    applyChange(next.countdownSeconds, changes.countdownSeconds);
    if (changes.clearActiveAlert)
        next.activeAlert.reset();
    else
        applyChange(next.activeAlert, changes.activeAlert);
    applyChange(next.errorMessage, changes.errorMessage);
    return next;
}

} // namespace vesk
