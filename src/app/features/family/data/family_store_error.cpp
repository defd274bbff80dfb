/*
 * Keeps the given text as UTF-8 in what(), which text() decodes back.
 */
#include "family_store_error.h"

namespace vesk {

FamilyStoreError::FamilyStoreError(const QString &text)
    : std::runtime_error(text.toStdString())
{ }

FamilyStoreError::~FamilyStoreError() = default;

} // namespace vesk
