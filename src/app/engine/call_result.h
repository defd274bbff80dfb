#pragma once

#include <QString>
#include <utility>

namespace vesk {

// The outcome of one call-engine operation: a value, or the failure's text. The text is what the
// call state shows after its Portuguese prefix, so it is never empty for a failure.
template<typename T> class CallResult
{
public:
    static CallResult success(T value) { return CallResult(std::move(value), {}); }
    static CallResult failure(QString text)
    {
        return CallResult(T {}, text.isEmpty() ? QStringLiteral("Unknown error") : std::move(text));
    }

    bool ok() const { return _error.isEmpty(); }
    const T &value() const { return _value; }
    const QString &error() const { return _error; }

private:
    CallResult(T value, QString error)
        : _value(std::move(value))
        , _error(std::move(error))
    { }

    T _value;
    QString _error;
};

// The value of operations that only succeed or fail.
struct NoValue
{
    bool operator==(const NoValue &) const = default;
};

} // namespace vesk
