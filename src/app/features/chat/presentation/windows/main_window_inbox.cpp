/*
 * Keeps one inbox per main-window id in a process-wide table, registers it as that window's method
 * handler, and offers each incoming call to the routes in the order they were added until one
 * takes it. When the window closes, the inbox leaves the table and deletes itself.
 */
#include "main_window_inbox.h"

#include "runtime/multi_window.h"

#include <QHash>

namespace vesk {

namespace {

QHash<qint64, MainWindowInbox *> &inboxes()
{
    static QHash<qint64, MainWindowInbox *> table;
    return table;
}

} // namespace

MainWindowInbox &MainWindowInbox::forWindow(qint64 mainWindowId)
{
    if (MainWindowInbox *existing = inboxes().value(mainWindowId))
        return *existing;
    // Parented to the plug-in's instance, so it never outlives it.
    auto *inbox = new MainWindowInbox(mainWindowId);
    inboxes().insert(mainWindowId, inbox);
    return *inbox;
}

MainWindowInbox::MainWindowInbox(qint64 windowId)
    : QObject(&MultiWindowPlugin::instance())
    , _windowId(windowId)
{
    auto &plugin = MultiWindowPlugin::instance();
    plugin.setMethodHandler(windowId, [this](qint64 from, const MethodCall &call, Reply reply) {
        dispatch(from, call, std::move(reply));
    });
    // A main window that goes takes its inbox along; a new window with the id gets a fresh one.
    connect(&plugin, &MultiWindowPlugin::windowClosed, this, [this](qint64 closed) {
        if (closed != _windowId)
            return;
        inboxes().remove(_windowId);
        deleteLater();
    });
}

void MainWindowInbox::addRoute(QObject *owner, Route route)
{
    _routes.append({owner, std::move(route)});
}

void MainWindowInbox::dispatch(qint64 from, const MethodCall &call, Reply reply)
{
    // Routes whose owner has been destroyed are dropped before each call.
    _routes.removeIf([](const Entry &entry) { return !entry.owner; });
    for (const Entry &entry : std::as_const(_routes)) {
        if (entry.route(from, call, reply))
            return;
    }
    // A call no route takes still gets an answer: success with no value.
    reply(MethodResult::success());
}

} // namespace vesk
