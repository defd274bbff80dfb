#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTest>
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

} // namespace vesk::fakes
