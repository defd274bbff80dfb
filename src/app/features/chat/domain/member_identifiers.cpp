/*
 * Small text helpers that cut or normalise addresses and handles for matching.
 */
#include "member_identifiers.h"

namespace vesk {

QString localPartOf(const QString &address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    return at >= 0 ? address.left(at) : address;
}

QString withoutAt(const QString &text)
{
    // Only one "@" goes: "@@ana" gives "@ana".
    return text.startsWith(QLatin1Char('@')) ? text.mid(1) : text;
}

QString identifierKey(const QString &text)
{
    return text.trimmed().toLower();
}

} // namespace vesk
