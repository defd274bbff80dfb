#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace vesk {

// Reading the engine's records: a missing or null key takes the default, a value of another JSON type
// fails the whole record (`ok` turns false).
class JsonRead
{
public:
    explicit JsonRead(const QJsonObject &object)
        : _object(object)
    { }

    QString text(const QString &key, const QString &fallback);
    qint64 integer(const QString &key, qint64 fallback);
    bool boolean(const QString &key, bool fallback);
    bool ok() const { return _ok; }

private:
    QJsonValue take(const QString &key);

    const QJsonObject &_object;
    bool _ok = true;
};

} // namespace vesk
