#pragma once

#include <QString>
#include <QStringList>

namespace vesk::fakes {

// Collects every debug-stream message while it lives (what the diagnostic log sink would receive)
// and still passes them on to the previous handler.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &text) const;
    int count(const QString &text) const;
    void clear();
};

} // namespace vesk::fakes
