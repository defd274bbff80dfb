#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <optional>

namespace vesk::fakes {

// Runs the event loop until `task` completes or `timeoutMs` passes; nothing on time-out, so a hung
// operation fails the test instead of hanging it.
template<typename T> std::optional<T> waitTask(QCoro::Task<T> task, int timeoutMs = 5000)
{
    QObject context;
    std::optional<T> result;
    QCoro::connect(std::move(task), &context, [&result](T value) { result = std::move(value); });
    (void)QTest::qWaitFor([&result] { return result.has_value(); }, timeoutMs);
    return result;
}

inline bool waitVoidTask(QCoro::Task<void> task, int timeoutMs = 5000)
{
    QObject context;
    bool done = false;
    QCoro::connect(std::move(task), &context, [&done] { done = true; });
    (void)QTest::qWaitFor([&done] { return done; }, timeoutMs);
    return done;
}

// Runs the event loop until a precise timer started now, with twice `delay`, has fired. Timers are
// served in the order they fall due, so by then every timer of `delay` or less that was started before
// this call has fired too, however slow the machine: the barrier before checking that such a timer (a
// reconnection, a watchdog) did nothing.
inline bool passTimersOf(std::chrono::milliseconds delay)
{
    bool fired = false;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&fired] { fired = true; });
    timer.start(delay * 2);
    return QTest::qWaitFor([&fired] { return fired; }, int((delay * 2).count()) + 10000);
}

} // namespace vesk::fakes
