#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace vesk {

// The value codec every channel speaks: null, bool, int64, double, string, bytes, list and map (string
// keys). Integers and doubles keep their own tags, so a receiver can tell 500 from 500.0.
class StandardCodec
{
public:
    // Returns no value when `value` holds a type outside the codec's set.
    static std::optional<QByteArray> encode(const QVariant &value);
    // Returns no value when `bytes` is not exactly one well-formed value.
    static std::optional<QVariant> decode(const QByteArray &bytes);

    // True when the value (and everything it contains) is one of the codec's types.
    static bool isEncodable(const QVariant &value);
};

} // namespace vesk
