/*
 * Turns a QVariant tree into bytes and back. Each value is a one-byte tag followed by its payload;
 * lists and maps carry a 32-bit count, then their items, all through a QDataStream pinned to one
 * version. Writer and reader recurse under the same depth limit, and each fails as a whole: encode
 * yields nothing on any unsupported type, decode on any short, unknown or trailing byte.
 */
#include "standard_codec.h"

#include <QDataStream>
#include <QIODevice>

namespace vesk {

namespace {

// These numbers are the wire format; both ends must use the same values.
enum Tag : quint8 {
    Null = 0,
    False = 1,
    True = 2,
    Int64 = 3,
    Double = 4,
    String = 5,
    Bytes = 6,
    List = 7,
    Map = 8
};

// Nesting deeper than this is refused on both sides so a hostile payload cannot exhaust the stack.
constexpr int kMaxDepth = 64;

bool writeValue(QDataStream &out, const QVariant &value, int depth)
{
    // The top value is depth 0, so a value 64 levels down is still written and one at 65 is
    // refused.
    if (depth > kMaxDepth)
        return false;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out << quint8(Null);
        return true;
    case QMetaType::Bool:
        out << quint8(value.toBool() ? True : False);
        return true;
    // Every integer width is widened to 64 bits, so an int decodes as a qint64.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        out << quint8(Int64) << qint64(value.toLongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        out << quint8(Double) << value.toDouble();
        return true;
    case QMetaType::QString:
        out << quint8(String) << value.toString().toUtf8();
        return true;
    case QMetaType::QByteArray:
        out << quint8(Bytes) << value.toByteArray();
        return true;
    case QMetaType::QVariantList:
    // A QStringList goes out as a List and comes back as a QVariantList of strings.
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        out << quint8(List) << quint32(list.size());
        for (const QVariant &item : list) {
            if (!writeValue(out, item, depth + 1))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out << quint8(Map) << quint32(map.size());
        // QVariantMap iterates in key order, so equal maps encode to equal bytes.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out << it.key().toUtf8();
            if (!writeValue(out, it.value(), depth + 1))
                return false;
        }
        return true;
    }
    // Any other type fails the whole encode, nested or not.
    default:
        return false;
    }
}

std::optional<QVariant> readValue(QDataStream &in, int depth)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    quint8 tag = 0;
    in >> tag;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    QVariant result;
    switch (tag) {
    case Null:
        break;
    case False:
    case True:
        // Tags 1 and 2 carry the bool in the tag itself, with no payload.
        result = QVariant(tag == True);
        break;
    case Int64: {
        qint64 v = 0;
        in >> v;
        result = QVariant(v);
        break;
    }
    case Double: {
        double v = 0;
        in >> v;
        result = QVariant(v);
        break;
    }
    case String:
    case Bytes: {
        QByteArray bytes;
        in >> bytes;
        result = tag == String ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
        break;
    }
    case List:
    case Map: {
        quint32 count = 0;
        in >> count;
        // Every element takes at least one byte, so a count beyond what is left is a lie.
        if (in.status() != QDataStream::Ok || count > quint32(in.device()->bytesAvailable()))
            return std::nullopt;
        QVariantList list;
        QVariantMap map;
        // A map's key comes before its value; a repeated key keeps the later value, so the map can
        // end up smaller than count.
        for (quint32 i = 0; i < count; ++i) {
            QByteArray key;
            if (tag == Map)
                in >> key;
            const auto item = readValue(in, depth + 1);
            if (!item)
                return std::nullopt;
            if (tag == Map)
                map.insert(QString::fromUtf8(key), *item);
            else
                list.append(*item);
        }
        result = tag == Map ? QVariant(map) : QVariant(list);
        break;
    }
    default:
        return std::nullopt;
    }
    // Catches payload reads that ran past the end, which the scalar cases do not check themselves.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return result;
}

} // namespace

std::optional<QByteArray> StandardCodec::encode(const QVariant &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pinned so the byte layout does not follow the running Qt's default.
    out.setVersion(QDataStream::Qt_6_4);
    if (!writeValue(out, value, 0))
        return std::nullopt;
    return bytes;
}

std::optional<QVariant> StandardCodec::decode(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    auto value = readValue(in, 0);
    // Bytes left after the first value fail the decode, so two concatenated values are refused.
    if (!value || !in.atEnd())
        return std::nullopt;
    return value;
}

bool StandardCodec::isEncodable(const QVariant &value)
{
    return encode(value).has_value();
}

} // namespace vesk
