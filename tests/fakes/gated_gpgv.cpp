#include "gated_gpgv.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vesk::fakes {

namespace {

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

GatedGpgv::GatedGpgv()
{
    const QString real = QStandardPaths::findExecutable(QStringLiteral("gpgv"));
    if (real.isEmpty() || !_dir.isValid())
        return;
    const QString gate = shellQuoted(_dir.filePath(QStringLiteral("open")));
    const QString pid = shellQuoted(pidFile());
    const QString pending = shellQuoted(pidFile() + QLatin1String(".new"));
    const QString folder = shellQuoted(_dir.path());
    // The pid file appears whole; exec keeps the pid, so it names the real gpgv's run too. A run whose
    // gate went with its folder (the test ended) fails instead of waiting for ever.
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "echo $$ > %1 && mv %1 %2\n"
                                          "while [ ! -e %3 ]; do [ -d %4 ] || exit 2; sleep 0.02; done\n"
                                          "exec %5 \"$@\"\n")
                               .arg(pending, pid, gate, folder, shellQuoted(real));
    QFile file(program());
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
        return;
    file.close();
    _valid = file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString GatedGpgv::program() const
{
    return _dir.filePath(QStringLiteral("gpgv"));
}

QString GatedGpgv::pidFile() const
{
    return _dir.filePath(QStringLiteral("pid"));
}

bool GatedGpgv::isWaiting() const
{
    return QFileInfo::exists(pidFile());
}

bool GatedGpgv::open()
{
    QFile gate(_dir.filePath(QStringLiteral("open")));
    return gate.open(QIODevice::WriteOnly);
}

bool GatedGpgv::hasEnded() const
{
    QFile file(pidFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pid = file.readAll().trimmed();
    // A process not yet collected still has its /proc entry.
    return !pid.isEmpty() && !QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid));
}

} // namespace vesk::fakes
