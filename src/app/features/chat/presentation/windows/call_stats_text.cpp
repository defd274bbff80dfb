/*
 * Turns the engine's statistics, a QVariant map per kind, into the overlay's text lines and bit
 * rates. Entries are read leniently: a kind that is not a map shows as inactive, a missing key
 * prints "null", and counters that arrive as doubles are accepted when whole. bitrateKbps compares
 * two snapshots' encoded_bytes; streamLine and audioLine only format the rate they are given.
 */
#include "call_stats_text.h"

#include <QVariantMap>
#include <cmath>

namespace vesk {

namespace {

// Integer types pass as they are; a double only when finite, whole and below 9e15 in size, so
// 1500.0 gives 1500 and 1500.5 or a string gives none.
std::optional<qint64> wholeNumber(const QVariant &value)
{
    const auto type = value.typeId();
    if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::UInt
        || type == QMetaType::ULongLong)
        return value.toLongLong();
    if (type == QMetaType::Double) {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9.0e15)
            return qint64(number);
    }
    return std::nullopt;
}

std::optional<QVariantMap> mapOf(const QVariant &stats, const QString &kind)
{
    // None unless both the snapshot and its entry for `kind` are maps.
    if (stats.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant entry = stats.toMap().value(kind);
    if (entry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return entry.toMap();
}

} // namespace

std::optional<qint64> CallStatsText::bitrateKbps(const QString &kind, const QVariant &current,
                                                 const QVariant &previous)
{
    const auto now = mapOf(current, kind);
    const auto before = mapOf(previous, kind);
    // The first snapshot has no previous one, so its rate is none and shows as "…".
    if (!now || !before)
        return std::nullopt;
    const auto nowBytes = wholeNumber(now->value(QStringLiteral("encoded_bytes")));
    const auto beforeBytes = wholeNumber(before->value(QStringLiteral("encoded_bytes")));
    // A counter that went down gives no rate rather than a negative one.
    if (!nowBytes || !beforeBytes || *nowBytes < *beforeBytes)
        return std::nullopt;
    // Bytes between the two snapshots times 8, in thousands: 250000 more bytes give 2000.
    return std::llround(double(*nowBytes - *beforeBytes) * 8 / 1000);
}

QString CallStatsText::value(const QVariantMap &map, const QString &key)
{
    const QVariant entry = map.value(key);
    // A missing key is a null QVariant too, so it also prints "null".
    if (entry.isNull())
        return QStringLiteral("null");
    if (entry.typeId() == QMetaType::Double) {
        const double number = entry.toDouble();
        // A whole double prints as an integer, e.g. 9000000.0 as "9000000".
        if (number == std::floor(number) && std::abs(number) < 9.0e15)
            return QString::number(qint64(number));
    }
    return entry.toString();
}

QString CallStatsText::rateText(std::optional<qint64> rate)
{
    return rate ? QString::number(*rate) + QStringLiteral(" kbps") : QStringLiteral("…");
}

QString CallStatsText::streamLine(const QString &label, const QVariant &stats, std::optional<qint64> rate)
{
    if (stats.typeId() != QMetaType::QVariantMap)
        return label + QStringLiteral(": inativo");
    const QVariantMap map = stats.toMap();
    return label + QStringLiteral(": ") + value(map, QStringLiteral("width")) + QStringLiteral("x")
        + value(map, QStringLiteral("height")) + QStringLiteral(" @") + value(map, QStringLiteral("fps"))
        + QStringLiteral("fps · ") + rateText(rate) + QStringLiteral(" · ")
        + value(map, QStringLiteral("captured_frames")) + QStringLiteral(" quadros (")
        + value(map, QStringLiteral("dropped_frames")) + QStringLiteral(" perdidos)");
}

bool CallStatsText::audioHasErrors(const QVariant &stats)
{
    if (stats.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = stats.toMap();
    // Either counter above zero counts; a counter that is not a whole number is ignored.
    for (const QString &key : {QStringLiteral("encode_errors"), QStringLiteral("write_errors")}) {
        const auto count = wholeNumber(map.value(key));
        if (count && *count > 0)
            return true;
    }
    return false;
}

QString CallStatsText::audioLine(const QVariant &stats, std::optional<qint64> rate)
{
    if (stats.typeId() != QMetaType::QVariantMap)
        return QStringLiteral("Áudio: inativo");
    const QVariantMap map = stats.toMap();
    QString line = QStringLiteral("Áudio: ") + value(map, QStringLiteral("sample_rate"))
        + QStringLiteral("Hz · ") + rateText(rate) + QStringLiteral(" · ")
        + value(map, QStringLiteral("pushed_frames")) + QStringLiteral(" pacotes");
    // Errors print as encode/write counts, e.g. " · erros: 2/0".
    if (audioHasErrors(stats))
        line += QStringLiteral(" · erros: ") + value(map, QStringLiteral("encode_errors"))
            + QStringLiteral("/") + value(map, QStringLiteral("write_errors"));
    return line;
}

} // namespace vesk
