#pragma once

#include <QString>
#include <QtGlobal>

namespace vesk {

class DiagnosticLogSink;

// Routes every debug line of the process into the diagnostic log, then on to the message handler
// that was in force before. Qt's message handler is process-wide, so the hook is installed once, by
// the first window; later windows share it (a handler per window would write each line once per
// window and outlive the window that installed it).
class DebugLineHook
{
public:
    static constexpr const char *kTag = "[DEBUG] ";

    // Installs the hook over `sink` unless one is installed already; true when this call installed it.
    static bool install(DiagnosticLogSink &sink);

    // One line through the hook: a present text is logged with the tag; an absent (null) text is
    // only passed on. The kept handler always receives the line unchanged.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);
};

} // namespace vesk
