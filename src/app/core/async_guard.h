#pragma once

#include <QObject>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

// Awaits `task` on behalf of `asker` and yields its result only when the asker still exists
// afterwards; nothing when it was destroyed while waiting. For member coroutines, where every
// co_await may outlive the object:
//     const auto answer = co_await whileAlive(this, _http.get(url));
//     if (!answer)
//         co_return; // `this` is gone: touch nothing
template<typename T> QCoro::Task<std::optional<T>> whileAlive(const QObject *asker, QCoro::Task<T> task)
{
    const QPointer<const QObject> guard(asker);
    T result = co_await std::move(task);
    if (!guard)
        co_return std::nullopt;
    co_return std::optional<T>(std::move(result));
}

} // namespace vesk
