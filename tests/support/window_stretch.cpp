/*
 * Tallies CPU time between ticks of a 10 ms timer: tick() records the largest process-CPU gap,
 * end() closes the run and totals the CPU, and StretchTicks drives tick() until end() sets over.
 */
#include "window_stretch.h"

#include <algorithm>
#include <ctime>

namespace vesk::testsupport {

namespace {

qint64 cpuNanoseconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    // For example 2 s and 500 ns read as 2,000,000,500.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

WindowStretch::WindowStretch()
    : lastTick(cpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID))
    , guiCpu(-cpuNanoseconds(CLOCK_THREAD_CPUTIME_ID))
    , processCpu(-cpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID))
{ }

void WindowStretch::tick()
{
    const qint64 now = cpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    longestGap = std::max(longestGap, now - lastTick);
    lastTick = now;
    ++ticks;
}

void WindowStretch::end()
{
    tick();
    // The closing tick counts its gap toward longestGap but is not a timer tick.
    --ticks;
    guiCpu += cpuNanoseconds(CLOCK_THREAD_CPUTIME_ID);
    processCpu += cpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    over = true;
}

QString WindowStretch::figures() const
{
    const auto ms = [](qint64 nanoseconds) { return QString::number(double(nanoseconds) / 1e6, 'f', 1); };
    return QString::number(ticks) + QStringLiteral(" ticks; the process spent ") + ms(processCpu)
        + QStringLiteral(" ms, at most ") + ms(longestGap)
        + QStringLiteral(" ms between two ticks, the window's thread ") + ms(guiCpu) + QStringLiteral(" ms");
}

StretchTicks::StretchTicks(WindowStretch &stretch, std::function<void()> atTick)
{
    // stretch is held by reference and must outlive this timer.
    QObject::connect(&_timer, &QTimer::timeout, [&stretch, atTick = std::move(atTick)] {
        if (stretch.over)
            return;
        stretch.tick();
        if (atTick)
            atTick();
    });
    _timer.start(10);
}

} // namespace vesk::testsupport
