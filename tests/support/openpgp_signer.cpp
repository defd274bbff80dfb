/*
 * Makes a throw-away gpg key in a QTemporaryDir used as its GNUPGHOME, exports the public key to a
 * keyring file in that folder, and signs data with the key. Every gpg call goes through run(),
 * which also records what went wrong. The constructor runs its steps in order and stops at the
 * first failure, leaving _valid false and _error set. The destructor stops the gpg agent started
 * for that home.
 */
#include "openpgp_signer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace vesk::testing {

namespace {

const QString kUid = QStringLiteral("Vesk Release Test <release@vesk.test>");

} // namespace

OpenPgpSigner::OpenPgpSigner()
{
    if (!_home.isValid()) {
        _error = QStringLiteral("no private folder for gpg");
        return;
    }
    // Limits the home folder to its owner, as gpg expects of its home directory.
    QFile::setPermissions(_home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A signing-only ed25519 key that never expires.
    if (!run({QStringLiteral("--quick-generate-key"), kUid, QStringLiteral("ed25519"), QStringLiteral("sign"),
              QStringLiteral("never")}))
        return;
    QByteArray exported;
    // An empty export is a failure even when gpg exits with 0.
    if (!run({QStringLiteral("--export"), kUid}, {}, &exported) || exported.isEmpty()) {
        _error = QStringLiteral("gpg exported no key");
        return;
    }
    QFile keyring(keyringPath());
    // A short write is treated like a failed open.
    if (!keyring.open(QIODevice::WriteOnly) || keyring.write(exported) != exported.size()) {
        _error = QStringLiteral("cannot write the keyring");
        return;
    }
    _valid = true;
}

OpenPgpSigner::~OpenPgpSigner()
{
    QProcess::execute(
        QStringLiteral("gpgconf"),
        {QStringLiteral("--homedir"), _home.path(), QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
}

QString OpenPgpSigner::keyringPath() const
{
    return QDir(_home.path()).filePath(QStringLiteral("release-keyring.gpg"));
}

QByteArray OpenPgpSigner::sign(const QByteArray &data)
{
    QByteArray signature;
    // "--output -" sends the signature to standard output, which run() captures.
    if (!run({QStringLiteral("--detach-sign"), QStringLiteral("--local-user"), kUid,
              QStringLiteral("--output"), QStringLiteral("-")},
             data, &signature))
        return {};
    return signature;
}

// Runs gpg non-interactively in this signer's home, with `input` on standard input. The write
// channel is closed after the input so gpg sees the end of it. It fails if gpg does not start
// within 10 s or does not exit with 0 within 60 s, and in that case gpg's error output goes into
// _error.
bool OpenPgpSigner::run(const QStringList &arguments, const QByteArray &input, QByteArray *output)
{
    QProcess gpg;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GNUPGHOME"), _home.path());
    gpg.setProcessEnvironment(environment);
    gpg.start(QStringLiteral("gpg"),
              QStringList {QStringLiteral("--batch"), QStringLiteral("--pinentry-mode"),
                           QStringLiteral("loopback"), QStringLiteral("--passphrase"), QString()}
                  + arguments);
    if (!gpg.waitForStarted(10000)) {
        _error = QStringLiteral("gpg did not start: ") + gpg.errorString();
        return false;
    }
    gpg.write(input);
    gpg.closeWriteChannel();
    if (!gpg.waitForFinished(60000) || gpg.exitCode() != 0) {
        _error = QStringLiteral("gpg failed: ") + QString::fromLocal8Bit(gpg.readAllStandardError());
        return false;
    }
    if (output)
        *output = gpg.readAllStandardOutput();
    return true;
}

} // namespace vesk::testing
