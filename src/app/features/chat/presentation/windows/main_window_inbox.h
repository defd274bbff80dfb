#pragma once

#include "runtime/method_result.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace vesk {

// The one handler of inter-window calls addressed to a main window, shared by every manager of that
// window: the runtime keeps one handler per window, so a second registration would silently replace
// the first and cut off the other manager's window. Each manager adds a route; a call no route takes
// is answered with null.
class MainWindowInbox : public QObject
{
    Q_OBJECT

public:
    using Reply = std::function<void(const MethodResult &)>;
    // True when the route took the call (and will answer it).
    using Route = std::function<bool(qint64 fromWindowId, const MethodCall &call, Reply reply)>;

    // The inbox of `mainWindowId`, registered with the multi-window plug-in on first use.
    static MainWindowInbox &forWindow(qint64 mainWindowId);

    qint64 windowId() const { return _windowId; }
    // The route lives as long as `owner`.
    void addRoute(QObject *owner, Route route);

private:
    explicit MainWindowInbox(qint64 windowId);
    void dispatch(qint64 from, const MethodCall &call, Reply reply);

    qint64 _windowId;
    struct Entry
    {
        QPointer<QObject> owner;
        Route route;
    };
    QList<Entry> _routes;
};

} // namespace vesk
