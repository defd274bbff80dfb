#include "ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vesk {

QByteArray OrderedJsonObject::encodeValue(const QJsonValue &value)
{
    // Qt writes only whole documents: wrap the value in an array and take the brackets off.
    const QByteArray text = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

OrderedJsonObject &OrderedJsonObject::add(const QString &key, const QJsonValue &value)
{
    _members.emplace_back(key, encodeValue(value));
    return *this;
}

OrderedJsonObject &OrderedJsonObject::add(const QString &key, const OrderedJsonObject &object)
{
    _members.emplace_back(key, object.toJson());
    return *this;
}

OrderedJsonObject &OrderedJsonObject::add(const QString &key, const std::vector<OrderedJsonObject> &objects)
{
    QByteArray text = "[";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (i > 0)
            text += ',';
        text += objects[i].toJson();
    }
    text += ']';
    _members.emplace_back(key, text);
    return *this;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray text = "{";
    for (std::size_t i = 0; i < _members.size(); ++i) {
        if (i > 0)
            text += ',';
        text += encodeValue(_members[i].first);
        text += ':';
        text += _members[i].second;
    }
    text += '}';
    return text;
}

} // namespace vesk
