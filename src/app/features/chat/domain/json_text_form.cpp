/*
 * Renders any JSON value as one line of text.
 */
#include "json_text_form.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesk {

std::optional<QString> jsonTextForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // toInteger returns its default for a non-integral or out-of-range number, so the two
        // defaults agree only for a true integer: 3.0 prints "3", and 2.5 prints "2.5".
        if (value.toInteger(0) == value.toInteger(1))
            return QString::number(value.toInteger());
        return QString::number(value.toDouble());
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    // Reached only for a type outside the listed cases.
    return std::nullopt;
}

} // namespace vesk
