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
    return set(key, encodeValue(value));
}

OrderedJsonObject &OrderedJsonObject::add(const QString &key, const OrderedJsonObject &object)
{
    return set(key, object.toJson());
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
    return set(key, text);
}

OrderedJsonObject &OrderedJsonObject::set(const QString &key, QByteArray encoded)
{
    // A key given twice keeps its first place and takes the last value: duplicate keys would leave
    // readers to pick either one.
    for (auto &member : _members) {
        if (member.first == key) {
            member.second = std::move(encoded);
            return *this;
        }
    }
    _members.emplace_back(key, std::move(encoded));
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
