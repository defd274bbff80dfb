#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <optional>

class QFile;

namespace vesk {

// The diagnostic log `logs/call_engine.log` that every window of the client writes into. Each entry is
// "local ISO-8601 time, a blank, the text", written with one append at the file's current end, so the
// windows' entries interleave without overwriting one another. The file is 0600 in a 0700 folder, and
// texts that carry a session token or SDP ICE credentials are redacted before they reach the disk.
// Nothing here ever stops start-up: a log that cannot be opened drops every line.
class DiagnosticLogSink
{
public:
    // The process's sink in the application-data folder's logs/.
    static DiagnosticLogSink &instance();

    // A sink over another folder (tests).
    explicit DiagnosticLogSink(QString logsDir);
    ~DiagnosticLogSink();
    DiagnosticLogSink(const DiagnosticLogSink &) = delete;
    DiagnosticLogSink &operator=(const DiagnosticLogSink &) = delete;

    // Opens the log once. With `freshStart` (the main window) the previous run's log is moved to
    // call_engine.previous.log and a new file begun; otherwise the file is appended to. Only the first
    // call opens; later calls change nothing and report the first call's outcome.
    bool ensureOpen(bool freshStart);
    bool isOpen() const;

    // Appends one entry with `text` as given (redacted where it carries secrets). Callers that write
    // outside the debug-line hook use it directly: the call-engine bridge writes each standard-output
    // line as it is and each error-stream line with kEngineErrorPrefix in front. Dropped while closed.
    void writeLine(const QString &text);

    static constexpr const char *kEngineErrorPrefix = "[STDERR] ";

    QString currentLogPath() const;
    QString previousLogPath() const;

    // `text` with session tokens, X-Auth-Token values, token= query values and ICE credentials masked.
    static QString redact(const QString &text);

private:
    std::optional<QString> _logsDir;
    std::unique_ptr<QFile> _file;
    std::optional<bool> _opened;
    // Qt's own threads can log too; entries must not interleave inside one another.
    std::mutex _writing;
};

} // namespace vesk
