#pragma once

#include <QString>
#include <QVariant>

namespace vesk {

// What a method call came back with: a value, an error with code and message, or "not implemented".
struct MethodResult
{
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::Success;
    QVariant value;
    QString errorCode;
    QString errorMessage;
    QVariant errorDetails;

    static MethodResult success(QVariant value = {}) { return {Kind::Success, std::move(value), {}, {}, {}}; }
    static MethodResult error(QString code, QString message, QVariant details = {})
    {
        return {Kind::Error, {}, std::move(code), std::move(message), std::move(details)};
    }
    static MethodResult notImplemented() { return {Kind::NotImplemented, {}, {}, {}, {}}; }

    bool isSuccess() const { return kind == Kind::Success; }
    bool isError() const { return kind == Kind::Error; }
    bool isNotImplemented() const { return kind == Kind::NotImplemented; }

    bool operator==(const MethodResult &) const = default;
};

struct MethodCall
{
    QString method;
    QVariant arguments;
};

} // namespace vesk
