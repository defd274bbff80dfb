#pragma once

#include <optional>

namespace vesk {

// Copy-with of the family records: a given change replaces the field, an absent one keeps it, so an
// optional field can be set but never cleared this way.
template<typename Field, typename Change> void applyChange(Field &field, const std::optional<Change> &change)
{
    if (change)
        field = *change;
}

} // namespace vesk
