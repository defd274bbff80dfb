#pragma once

#include <QList>
#include <algorithm>

// The sample below which `fraction` of the samples lie (0.5: the median, 0.95: the p95).
inline double percentile(QList<double> samples, double fraction)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples.at(std::min(samples.size() - 1, qsizetype(double(samples.size()) * fraction)));
}
