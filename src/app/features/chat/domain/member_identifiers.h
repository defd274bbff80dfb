#pragma once

#include <QString>

namespace vesk {

// How people are named in the chat's texts, for matching one name against another.
// The part of an address before its first "@"; the whole text when it has none.
QString localPartOf(const QString &address);
// The text without one leading "@" (a handle as typed).
QString withoutAt(const QString &text);
// What two identifiers compare by: trimmed, in lower case.
QString identifierKey(const QString &text);

} // namespace vesk
