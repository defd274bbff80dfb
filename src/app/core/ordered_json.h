#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <utility>
#include <vector>

namespace vesk {

// A JSON object written with its keys in insertion order (QJsonObject sorts them, and several stored
// and wire forms fix the order). Qt still escapes every string; reading stays on QJsonDocument.
class OrderedJsonObject
{
public:
    // Adding a key that is already there replaces its value in place.
    OrderedJsonObject &add(const QString &key, const QJsonValue &value);
    OrderedJsonObject &add(const QString &key, const OrderedJsonObject &object);
    // A list of ordered objects, for records that nest records.
    OrderedJsonObject &add(const QString &key, const std::vector<OrderedJsonObject> &objects);

    bool isEmpty() const { return _members.empty(); }
    QByteArray toJson() const;

    // The compact JSON text of one value.
    static QByteArray encodeValue(const QJsonValue &value);

private:
    OrderedJsonObject &set(const QString &key, QByteArray encoded);

    std::vector<std::pair<QString, QByteArray>> _members;
};

} // namespace vesk
