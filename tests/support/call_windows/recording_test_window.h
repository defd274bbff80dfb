#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace vesk {
class Engine;
}

namespace vesk::testing {

// Stands in for the secondary windows built elsewhere (remote-screen viewer, presenter overlay): it
// answers every call with null and records it, so tests see exactly what reached the window.
struct RecordedCall
{
    qint64 windowId = 0;
    QString method;
    QVariant arguments;
};

class RecordingTestWindow
{
public:
    // The multi-window plug-in's app entry for tests: the real entry for the call-control window and
    // the main window, a recording window for "remote_screen" and "presenter_overlay".
    static int entry(Engine *engine, int argc, const char *const *argv);
    // When set, creating a recording window fails, as a window whose app cannot start.
    static void setRefuseCreation(bool refuse);
    static QList<RecordedCall> &calls();
    static QList<RecordedCall> callsTo(qint64 windowId, const QString &method);
};

} // namespace vesk::testing
