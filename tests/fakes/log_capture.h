#pragma once

#include <QString>
#include <QStringList>
#include <functional>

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
    // Runs `action` once, from the event loop, after the first line containing `text` is written: it
    // comes in right behind whatever wrote the line, before that code's next turn of the loop.
    void whenLogged(const QString &text, std::function<void()> action);
};

} // namespace vesk::fakes
