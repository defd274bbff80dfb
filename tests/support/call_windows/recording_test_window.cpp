/*
 * Test app entry for the multi-window plug-in. It reads the window kind from the JSON launch
 * argument and hands other kinds to the real entry. For "remote_screen" and "presenter_overlay" it
 * logs the launch and installs a handler that logs each method call and answers success. The log
 * and the refuse flag are function-local statics shared by every window in the process and last
 * until a test changes them.
 */
#include "recording_test_window.h"

#include "app_entry.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::testing {

namespace {

bool &refusing()
{
    // Starts false and keeps its value for the rest of the process until reset.
    static bool refuse = false;
    return refuse;
}

} // namespace

QList<RecordedCall> &RecordingTestWindow::calls()
{
    static QList<RecordedCall> list;
    return list;
}

// Matches come back in recording order, e.g. callsTo(7, "launch") gives window 7's launch entry.
QList<RecordedCall> RecordingTestWindow::callsTo(qint64 windowId, const QString &method)
{
    QList<RecordedCall> found;
    for (const RecordedCall &call : calls()) {
        if (call.windowId == windowId && call.method == method)
            found.append(call);
    }
    return found;
}

void RecordingTestWindow::setRefuseCreation(bool refuse)
{
    refusing() = refuse;
}

int RecordingTestWindow::entry(Engine *engine, int, const char *const *)
{
    // A launch argument that is not a JSON object gives an empty kind, which takes the real entry.
    const QString kind = QJsonDocument::fromJson(engine->launchArgument().toUtf8())
                             .object()
                             .value(QStringLiteral("kind"))
                             .toString();
    if (kind != QLatin1String("remote_screen") && kind != QLatin1String("presenter_overlay"))
        return runAppEntry(*engine);
    // Refusal returns 1 before anything is logged or a handler is set, so a refused window leaves
    // no record.
    if (refusing())
        return 1;
    const qint64 id = engine->windowId();
    calls().append({id, QStringLiteral("launch"), engine->launchArgument()});
    MultiWindowPlugin::instance().setMethodHandler(
        id, [id](qint64, const MethodCall &call, MethodChannel::ResultCallback reply) {
            calls().append({id, call.method, call.arguments});
            // Every call gets a success that carries no value.
            reply(MethodResult::success());
        });
    return 0;
}

} // namespace vesk::testing
