#pragma once

#include "core/outcome.h"

#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class QProcess;

namespace vesk {

// Checks a downloaded installer against its detached OpenPGP signature with gpgv and the keyring this
// build trusts. gpgv runs from a fixed path with fixed arguments and no shell, in an empty private home,
// so nothing of the user's own key setup takes part.
class InstallerVerifier
{
public:
    explicit InstallerVerifier(QString keyring, QString gpgvProgram = QStringLiteral("/usr/bin/gpgv"),
                               std::chrono::milliseconds deadline = std::chrono::seconds(30));

    // Done when gpgv exits 0 and reports a valid signature; otherwise the failure's Portuguese text.
    QCoro::Task<Outcome<Done>> verify(QString filePath, QString signaturePath) const;

    // Why nothing can be verified with this build's keyring, before anything is downloaded; none when
    // it can.
    std::optional<QString> unavailable() const;

    static QString noKeyringText();
    static QString missingSignatureText();
    static QString invalidSignatureText();

private:
    Outcome<Done> preflight(const QString &signaturePath) const;
    void prepare(QProcess &gpgv, const QString &home, const QString &filePath,
                 const QString &signaturePath) const;
    static Outcome<Done> judge(QProcess &gpgv, bool started, bool finished);

    QString _keyring;
    QString _gpgv;
    std::chrono::milliseconds _deadline;
};

} // namespace vesk
