#include "debug_line_hook.h"

#include "diagnostic_log_sink.h"

namespace vesk {

namespace {

QtMessageHandler previousHandler = nullptr;
DiagnosticLogSink *hookSink = nullptr;

} // namespace

bool DebugLineHook::install(DiagnosticLogSink &sink)
{
    if (hookSink)
        return false;
    hookSink = &sink;
    // Qt hands back its default handler when none was installed, so there is always one to chain to.
    previousHandler = qInstallMessageHandler(&DebugLineHook::handle);
    return true;
}

void DebugLineHook::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (hookSink && !text.isNull())
        hookSink->writeLine(QLatin1String(kTag) + text);
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace vesk
