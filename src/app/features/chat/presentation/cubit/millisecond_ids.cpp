/*
 * Issues strictly increasing millisecond stamps from an injectable clock, the system epoch clock
 * when none is given, and prefixes them into ids.
 */
#include "millisecond_ids.h"

#include <QDateTime>
#include <algorithm>

namespace vesk {

MillisecondIds::MillisecondIds(std::function<qint64()> clock)
    : _clock(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{ }

qint64 MillisecondIds::nextMillis()
{
    // Two calls that both read 1000 give 1000 and then 1001, and a clock that steps back still
    // moves forward.
    _last = std::max(_clock(), _last + 1);
    return _last;
}

QString MillisecondIds::next(const QString &prefix)
{
    return prefix + QLatin1Char('-') + QString::number(nextMillis());
}

} // namespace vesk
