#pragma once

#include <QList>
#include <QString>

namespace vesk {

// A phone-like number found in a message: as written (shown) and its digits alone (copied).
struct NumberMatch
{
    QString text;
    QString digits;
    bool operator==(const NumberMatch &) const = default;
};

// The numbers of 8 to 14 digits in a text, in the order first written, each set of digits once; dates
// ("12/05/2024"), also when followed by a time ("12/05/2024 10:30"), are not numbers.
QList<NumberMatch> extractNumberSequences(const QString &text);

} // namespace vesk
