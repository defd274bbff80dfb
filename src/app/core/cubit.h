#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <utility>
#include <vector>

namespace vesk {

// The non-template half of a state holder: the change signal and what close() must cancel.
class CubitBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~CubitBase() override;

    // Cancels every owned subscription and stops every owned timer (cutting its connections, so a
    // later start does nothing); later emits are ignored.
    virtual void close();
    bool isClosed() const { return _closed; }

Q_SIGNALS:
    void changed();

protected:
    // Subscriptions and timers owned by the holder, ended by close().
    // A connection handed over after close() is cut at once.
    void own(const QMetaObject::Connection &connection);
    QTimer *ownTimer(int intervalMs = 0, bool singleShot = true);

private:
    std::vector<QMetaObject::Connection> _connections;
    std::vector<QPointer<QTimer>> _timers;
    bool _closed = false;
};

// Holds one immutable state value. emit() publishes a new value unless it equals the current one.
template<typename State> class Cubit : public CubitBase
{
public:
    explicit Cubit(State initial, QObject *parent = nullptr)
        : CubitBase(parent)
        , _state(std::move(initial))
    { }

    const State &state() const { return _state; }

protected:
    void emit(State next)
    {
        if (isClosed() || next == _state)
            return;
        _state = std::move(next);
        Q_EMIT changed();
    }

private:
    State _state;
};

} // namespace vesk
