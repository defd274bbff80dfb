/*
 * Checks an installer against its detached signature by running gpgv as a child process, awaited
 * asynchronously. verify first runs preflight, which needs a usable keyring and an existing
 * signature file. It then makes a temporary home directory, lets prepare set the program and
 * arguments, starts the process and waits up to the deadline. judge turns start, finish, exit code
 * and status output into an Outcome. Every rejection after preflight is logged and reported with
 * the same invalid-signature text.
 */
#include "installer_verifier.h"

#include "core/log.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <qcoro/qcoroprocess.h>

namespace vesk {

namespace {

QStringList gpgvArguments(const QString &home, const QString &keyring, const QString &signature,
                          const QString &file)
{
    // "--status-fd 1" sends gpgv's status lines to standard output, where judge reads them.
    return {QStringLiteral("--homedir"),
            home,
            QStringLiteral("--keyring"),
            keyring,
            QStringLiteral("--status-fd"),
            QStringLiteral("1"),
            signature,
            file};
}

bool reportsValidSignature(const QByteArray &status)
{
    // Only a VALIDSIG status line counts; judge also requires exit code 0, so neither one is
    // enough alone.
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith("[GNUPG:] VALIDSIG "))
            return true;
    }
    return false;
}

Outcome<Done> invalid(const QString &why)
{
    logLine("UpdateService", QStringLiteral("installer signature rejected: ") + why);
    return Outcome<Done>::failure(InstallerVerifier::invalidSignatureText());
}

} // namespace

InstallerVerifier::InstallerVerifier(QString keyring, QString gpgvProgram, std::chrono::milliseconds deadline)
    : _keyring(std::move(keyring))
    , _gpgv(std::move(gpgvProgram))
    , _deadline(deadline)
{ }

QString InstallerVerifier::noKeyringText()
{
    return QStringLiteral("nenhuma chave de verificação configurada nesta versão");
}

QString InstallerVerifier::missingSignatureText()
{
    return QStringLiteral("assinatura do instalador não encontrada");
}

QString InstallerVerifier::invalidSignatureText()
{
    return QStringLiteral("assinatura do instalador inválida");
}

std::optional<QString> InstallerVerifier::unavailable() const
{
    // A relative keyring path is refused along with an empty or missing one.
    if (_keyring.isEmpty() || !QFileInfo(_keyring).isAbsolute() || !QFileInfo::exists(_keyring))
        return noKeyringText();
    return std::nullopt;
}

Outcome<Done> InstallerVerifier::preflight(const QString &signaturePath) const
{
    if (const std::optional<QString> why = unavailable())
        return Outcome<Done>::failure(*why);
    // Here the signature is only checked to be an existing regular file; its content is left to
    // gpgv.
    if (signaturePath.isEmpty() || !QFileInfo(signaturePath).isFile())
        return Outcome<Done>::failure(missingSignatureText());
    return Outcome<Done>::success(Done {});
}

void InstallerVerifier::prepare(QProcess &gpgv, const QString &home, const QString &filePath,
                                const QString &signaturePath) const
{
    gpgv.setProgram(_gpgv);
    gpgv.setArguments(gpgvArguments(home, _keyring, signaturePath, filePath));
    gpgv.setProcessChannelMode(QProcess::SeparateChannels);
}

Outcome<Done> InstallerVerifier::judge(QProcess &gpgv, bool started, bool finished)
{
    if (!started)
        return invalid(QStringLiteral("gpgv did not start: ") + gpgv.errorString());
    if (!finished) {
        // A gpgv that ran past the deadline is killed and given up to a second to end.
        gpgv.kill();
        gpgv.waitForFinished(1000);
        return invalid(QStringLiteral("gpgv did not finish in time"));
    }
    const QByteArray status = gpgv.readAllStandardOutput();
    // A crash, a nonzero exit and a missing VALIDSIG line all fail. The logged number is the exit
    // code even after a crash.
    if (gpgv.exitStatus() != QProcess::NormalExit || gpgv.exitCode() != 0 || !reportsValidSignature(status))
        return invalid(QStringLiteral("gpgv exit code %1").arg(gpgv.exitCode()));
    return Outcome<Done>::success(Done {});
}

QCoro::Task<Outcome<Done>> InstallerVerifier::verify(QString filePath, QString signaturePath) const
{
    Outcome<Done> ready = preflight(signaturePath);
    if (!ready.ok())
        co_return ready;
    // The temporary home is removed when verify returns, after gpgv has ended or been killed.
    QTemporaryDir home;
    if (!home.isValid())
        co_return invalid(home.errorString());
    QProcess gpgv;
    prepare(gpgv, home.path(), filePath, signaturePath);
    auto process = qCoro(gpgv);
    const bool started = co_await process.start();
    bool finished = false;
    // Only a started process is awaited; otherwise finished stays false, and judge checks started
    // first.
    if (started)
        finished = co_await process.waitForFinished(_deadline);
    co_return judge(gpgv, started, finished);
}

} // namespace vesk
