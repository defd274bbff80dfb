#pragma once

#include "core/outcome.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <optional>

namespace vesk {

// One awaited request: completed once, by the response, the deadline or the engine's exit. The
// waiting coroutine is resumed on a later turn of the event loop, never inside the line handler, and
// its result lives in state it shares, so it does not depend on this object or the bridge surviving.
class PendingEngineRequest : public QObject
{
    Q_OBJECT

public:
    struct State
    {
        std::optional<Outcome<QJsonObject>> result;
        std::coroutine_handle<> waiter;
    };

    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<State> state)
            : _state(std::move(state))
        { }
        bool await_ready() const noexcept { return _state->result.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { _state->waiter = waiter; }
        Outcome<QJsonObject> await_resume() const { return *_state->result; }

    private:
        std::shared_ptr<State> _state;
    };

    PendingEngineRequest(QString method, int timeoutMs, QObject *parent);

    const QString &method() const { return _method; }
    void finish(const Outcome<QJsonObject> &result);
    Awaiter result() const { return Awaiter(_state); }

Q_SIGNALS:
    void deadlinePassed();

private:
    QString _method;
    QTimer _deadline;
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace vesk
