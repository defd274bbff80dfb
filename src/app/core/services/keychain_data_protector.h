#pragma once

#include "data_protector.h"

#include <QObject>
#include <QString>
#include <chrono>

namespace vesk {

// Seals content with AES-256-GCM under a random key that the desktop's secret service keeps (through
// QtKeychain); the key is made on first use. Where no secret service answers in time (a headless
// machine), content is stored unsealed, relying on the file's 0600 mode, and the log says so once.
// Unsealed content is read back as it is; sealed content needs the key.
class KeychainDataProtector : public QObject, public DataProtector
{
    Q_OBJECT

public:
    explicit KeychainDataProtector(QString service = QStringLiteral("Corvanek Vesk"),
                                   std::chrono::milliseconds answerDeadline = std::chrono::seconds(5),
                                   QObject *parent = nullptr);

    QCoro::Task<std::optional<QByteArray>> protect(QByteArray plain) override;
    QCoro::Task<std::optional<QByteArray>> unprotect(QByteArray stored) override;

private:
    enum class KeyLookup { found, missing, unavailable };
    // The key from the secret service, made and stored there when missing and `create` is set.
    QCoro::Task<QByteArray> key(bool create);
    QCoro::Task<std::pair<KeyLookup, QByteArray>> readKey();
    QCoro::Task<bool> writeKey(QByteArray key);
    void noteUnavailable(const QString &why);

    QString _service;
    std::chrono::milliseconds _deadline;
    QByteArray _key;
};

} // namespace vesk
