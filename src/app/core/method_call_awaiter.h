/*
 * Wraps the runtime's callback-style method calls so that a coroutine can co_await them. Each
 * awaiter always suspends and then sends its call: a channel call through a MethodChannel built
 * for the call, or a window-to-window call through the multi-window plugin. The reply is stored in
 * a shared slot, and the coroutine is resumed from inside the callback. The awaiter then hands
 * back a copy of that stored reply. The awaitMethod and awaitWindowCall helpers build the awaiters
 * with their arguments moved in.
 */
#pragma once

#include "runtime/method_channel.h"
#include "runtime/multi_window.h"

#include <coroutine>
#include <memory>

namespace vesk {

// `co_await`-able forms of the runtime's callback calls. Both always resume: the runtime answers every
// call, with an error when nobody handles it.
//     const MethodResult reply = co_await awaitMethod(messenger, channelName, "listDevices");
class MethodCallAwaiter
{
public:
    MethodCallAwaiter(BinaryMessenger *messenger, QString channel, QString method, QVariant arguments)
        : _messenger(messenger)
        , _channel(std::move(channel))
        , _method(std::move(method))
        , _arguments(std::move(arguments))
    { }

    // Always false, so the call is sent from await_suspend and never before the coroutine has
    // suspended.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The lambda holds its own reference to the slot, so the slot does not depend on this
        // awaiter being reachable when the reply comes.
        auto slot = _result;
        MethodChannel(_channel, _messenger)
            .invokeMethod(_method, _arguments, [slot, handle](const MethodResult &result) {
                *slot = result;
                // Resumes the coroutine on whichever thread and stack the runtime runs the
                // callback; await_resume then reads the slot.
                handle.resume();
            });
    }
    MethodResult await_resume() { return *_result; }

private:
    BinaryMessenger *_messenger;
    QString _channel;
    QString _method;
    QVariant _arguments;
    // Starts as a default MethodResult and is replaced by the reply before the coroutine resumes.
    std::shared_ptr<MethodResult> _result = std::make_shared<MethodResult>();
};

inline MethodCallAwaiter awaitMethod(BinaryMessenger *messenger, QString channel, QString method,
                                     QVariant arguments = {})
{
    return {messenger, std::move(channel), std::move(method), std::move(arguments)};
}

// An inter-window method call from window `from` to window `to`.
class WindowCallAwaiter
{
public:
    WindowCallAwaiter(qint64 from, qint64 to, QString method, QVariant arguments)
        : _from(from)
        , _to(to)
        , _method(std::move(method))
        , _arguments(std::move(arguments))
    { }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Same shared slot as in MethodCallAwaiter, for the same reason.
        auto slot = _result;
        MultiWindowPlugin::instance().invokeMethod(_from, _to, _method, _arguments,
                                                   [slot, handle](const MethodResult &result) {
                                                       *slot = result;
                                                       handle.resume();
                                                   });
    }
    MethodResult await_resume() { return *_result; }

private:
    qint64 _from;
    qint64 _to;
    QString _method;
    QVariant _arguments;
    std::shared_ptr<MethodResult> _result = std::make_shared<MethodResult>();
};

inline WindowCallAwaiter awaitWindowCall(qint64 from, qint64 to, QString method, QVariant arguments = {})
{
    return {from, to, std::move(method), std::move(arguments)};
}

} // namespace vesk
