#pragma once

#include <QJsonValue>
#include <QString>
#include <array>
#include <cstddef>

namespace vesk {

// The family enumerations are stored by value name. Each enumeration specialises this with its type
// name, its value names in declaration order and the value a read falls back to.
template<typename E> struct FamilyEnumNames;

template<typename E> QString enumName(E value)
{
    return QString::fromLatin1(FamilyEnumNames<E>::names[static_cast<std::size_t>(value)]);
}

// Diagnostic form, "TypeName.valueName".
template<typename E> QString enumText(E value)
{
    return QString::fromLatin1(FamilyEnumNames<E>::typeName) + QLatin1Char('.') + enumName(value);
}

// The value whose name equals the stored text; the fallback for any other text or JSON type.
template<typename E> E enumFromJson(const QJsonValue &stored)
{
    if (!stored.isString())
        return FamilyEnumNames<E>::fallback;
    const QString text = stored.toString();
    const auto &names = FamilyEnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (text == QLatin1String(names[i]))
            return static_cast<E>(i);
    }
    return FamilyEnumNames<E>::fallback;
}

} // namespace vesk
