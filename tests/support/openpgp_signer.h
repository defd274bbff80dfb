#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vesk::testing {

// A throw-away OpenPGP key made with gpg in a private home: the exported public keyring a client
// verifies against, and detached signatures made with the key. Its gpg agent is stopped on
// destruction.
class OpenPgpSigner
{
public:
    OpenPgpSigner();
    ~OpenPgpSigner();

    // False when gpg is missing or could not make the key; `error()` says why.
    bool isValid() const { return _valid; }
    QString error() const { return _error; }
    // The absolute path of the keyring holding the public key.
    QString keyringPath() const;
    // A binary detached signature of `data`; empty on failure.
    QByteArray sign(const QByteArray &data);

private:
    bool run(const QStringList &arguments, const QByteArray &input = {}, QByteArray *output = nullptr);

    QTemporaryDir _home;
    bool _valid = false;
    QString _error;
};

} // namespace vesk::testing
