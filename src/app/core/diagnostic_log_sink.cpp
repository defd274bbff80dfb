#include "diagnostic_log_sink.h"

#include "app_paths.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <cstdio>

namespace vesk {

namespace {

constexpr QFileDevice::Permissions kOwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QString kRedacted = QStringLiteral("<redacted>");

// Each rule keeps the part before the secret (group 1) and masks the secret itself.
const std::vector<QRegularExpression> &redactionRules()
{
    static const std::vector<QRegularExpression> rules = [] {
        const auto options = QRegularExpression::CaseInsensitiveOption;
        return std::vector<QRegularExpression> {
            // SDP ICE credentials, also inside JSON where line ends are escaped.
            QRegularExpression(QStringLiteral(R"((a=ice-(?:pwd|ufrag):)[^\s"\\]+)"), options),
            // The token header, written as a header line, a JSON member or a map entry.
            QRegularExpression(QStringLiteral(R"((x-auth-token["']?\s*[:=,]\s*["']?)[^"'\s,;}\]]+)"),
                               options),
            // Query parameters such as ?token=... or &auth_token=...
            QRegularExpression(QStringLiteral(R"(([?&][a-z_]*token=)[^&\s"'#]+)"), options),
            // JSON members whose name ends in "token" ("token", "zorp_auth_token", "authToken").
            QRegularExpression(QStringLiteral(R"(("[a-z_]*token"\s*:\s*")(?:[^"\\]|\\.)+)"), options),
            // "Bearer <token>" in an Authorization header.
            QRegularExpression(QStringLiteral(R"((bearer\s+)[A-Za-z0-9._~+/=-]+)"), options),
        };
    }();
    return rules;
}

QByteArray entryFor(const QString &text)
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    QString stamp = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (const auto extra = micros % 1000; extra != 0)
        stamp += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
    return (stamp + QLatin1Char(' ') + DiagnosticLogSink::redact(text) + QLatin1Char('\n')).toUtf8();
}

} // namespace

DiagnosticLogSink &DiagnosticLogSink::instance()
{
    // Never destroyed: Qt may still log through the hook while the process's statics are torn down.
    static auto *sink = new DiagnosticLogSink(QString());
    return *sink;
}

DiagnosticLogSink::DiagnosticLogSink(QString logsDir)
{
    if (!logsDir.isEmpty())
        _logsDir = std::move(logsDir);
}

DiagnosticLogSink::~DiagnosticLogSink() = default;

QString DiagnosticLogSink::currentLogPath() const
{
    return _logsDir.value_or(AppPaths::logsDir()) + QStringLiteral("/call_engine.log");
}

QString DiagnosticLogSink::previousLogPath() const
{
    return _logsDir.value_or(AppPaths::logsDir()) + QStringLiteral("/call_engine.previous.log");
}

bool DiagnosticLogSink::ensureOpen(bool freshStart)
{
    const std::lock_guard lock(_writing);
    if (_opened)
        return *_opened;
    _opened = false;
    // The folder is resolved now, not at construction: the application's names are set by then.
    if (!_logsDir)
        _logsDir = AppPaths::logsDir();
    if (!AppPaths::ensurePrivateDir(*_logsDir))
        return false;

    const QString current = currentLogPath();
    if (freshStart && QFile::exists(current)) {
        // rename() replaces the older previous log in one step; a failure keeps it as it was.
        std::rename(QFile::encodeName(current).constData(), QFile::encodeName(previousLogPath()).constData());
    }
    auto file = std::make_unique<QFile>(current);
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
    if (freshStart)
        mode |= QIODevice::Truncate;
    if (!file->open(mode, kOwnerReadWrite))
        return false;
    // A log left by an older build may have wider permissions.
    file->setPermissions(kOwnerReadWrite);
    _file = std::move(file);
    _opened = true;
    return true;
}

bool DiagnosticLogSink::isOpen() const
{
    return _opened.value_or(false);
}

void DiagnosticLogSink::writeLine(const QString &text)
{
    const std::lock_guard lock(_writing);
    if (!_file)
        return;
    // One write per entry on a file opened for appending: the kernel puts it at the current end.
    _file->write(entryFor(text));
}

QString DiagnosticLogSink::redact(const QString &text)
{
    QString result = text;
    for (const QRegularExpression &rule : redactionRules())
        result.replace(rule, QStringLiteral("\\1") + kRedacted);
    return result;
}

} // namespace vesk
