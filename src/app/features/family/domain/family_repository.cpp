/*
 * Defines the abstract family repository's virtual destructor out of line, defaulted.
 */
#include "family_repository.h"

namespace vesk {

FamilyRepository::~FamilyRepository() = default;

} // namespace vesk
