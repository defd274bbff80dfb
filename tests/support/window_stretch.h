#pragma once

#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <functional>

namespace vesk::testsupport {

// While heavy work runs: the ticks of the window's 10 ms timer, the most CPU the process spent between
// two of them, and the CPU spent on the window's thread and in all. Counted in CPU rather than wall time,
// so a crowded machine that delays the timer does not pass for a window held.
struct WindowStretch
{
    WindowStretch();

    int ticks = 0;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 guiCpu = 0;
    qint64 processCpu = 0;
    bool over = false;

    void tick();
    void end();
    QString figures() const;
    // The work dominates: no stretch between two ticks holds half of it, nor does the window's thread.
    bool windowAnswered() const { return longestGap * 2 < processCpu && guiCpu * 2 < processCpu; }
};

// The window's 10 ms timer, ticking `stretch` until it is over; `atTick` runs after each of those ticks.
class StretchTicks
{
public:
    explicit StretchTicks(WindowStretch &stretch, std::function<void()> atTick = {});

private:
    QTimer _timer;
};

} // namespace vesk::testsupport
