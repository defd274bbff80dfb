/*
 * Defines the abstract repository's destructor outside the class.
 */
#include "call_repository.h"

namespace vesk {

CallRepository::~CallRepository() = default;

} // namespace vesk
