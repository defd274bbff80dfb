#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace vesk {

// The result of an operation that can fail with a message for the user (or the log).
template<typename T> class Outcome
{
public:
    static Outcome success(T value) { return Outcome(std::move(value), QString()); }
    static Outcome failure(QString message) { return Outcome(std::nullopt, std::move(message)); }

    bool ok() const { return _value.has_value(); }
    const T &value() const { return *_value; }
    T &value() { return *_value; }
    const QString &error() const { return _error; }

private:
    Outcome(std::optional<T> value, QString error)
        : _value(std::move(value))
        , _error(std::move(error))
    { }

    std::optional<T> _value;
    QString _error;
};

// The value of an operation that succeeds with nothing to say.
struct Done
{
    bool operator==(const Done &) const = default;
};

} // namespace vesk
