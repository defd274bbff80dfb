#include "keychain_data_protector.h"

#include "aes_gcm_sealer.h"
#include "core/log.h"

#include <QPointer>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace vesk {

namespace {

const QString kKeyName = QStringLiteral("session_key");

// Runs `job` and waits for its answer until `deadline`; false when it never came. A job that is
// still running is left to delete itself once it ends.
QCoro::Task<bool> runJob(QKeychain::Job *job, std::chrono::milliseconds deadline)
{
    job->setAutoDelete(false);
    // Started from the event loop, so the wait below is in place before any answer can arrive.
    QTimer::singleShot(0, job, &QKeychain::Job::start);
    const auto answered = co_await qCoro(job, &QKeychain::Job::finished, deadline);
    if (!answered) {
        job->setAutoDelete(true);
        co_return false;
    }
    job->deleteLater();
    co_return true;
}

} // namespace

KeychainDataProtector::KeychainDataProtector(QString service, std::chrono::milliseconds answerDeadline,
                                             QObject *parent)
    : QObject(parent)
    , _service(std::move(service))
    , _deadline(answerDeadline)
{ }

void KeychainDataProtector::noteUnavailable(const QString &why)
{
    static bool noted = false;
    if (noted)
        return;
    noted = true;
    logLine("KeychainDataProtector",
            QStringLiteral("no secret service available (%1); the session file is stored unsealed, "
                           "readable by this user only")
                .arg(why));
}

QCoro::Task<std::pair<KeychainDataProtector::KeyLookup, QByteArray>> KeychainDataProtector::readKey()
{
    auto *job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(kKeyName);
    const QPointer<KeychainDataProtector> self(this);
    if (!co_await runJob(job, _deadline) || !self) {
        if (self)
            noteUnavailable(QStringLiteral("no answer"));
        co_return std::pair {KeyLookup::unavailable, QByteArray()};
    }
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::pair {KeyLookup::missing, QByteArray()};
    if (job->error() != QKeychain::NoError) {
        noteUnavailable(job->errorString());
        co_return std::pair {KeyLookup::unavailable, QByteArray()};
    }
    const QByteArray key = job->binaryData();
    if (key.size() != AesGcmSealer::kKeySize) {
        logLine("KeychainDataProtector", QStringLiteral("the stored session key has the wrong size"));
        co_return std::pair {KeyLookup::unavailable, QByteArray()};
    }
    co_return std::pair {KeyLookup::found, key};
}

QCoro::Task<bool> KeychainDataProtector::writeKey(QByteArray key)
{
    auto *job = new QKeychain::WritePasswordJob(_service);
    job->setKey(kKeyName);
    job->setBinaryData(key);
    const QPointer<KeychainDataProtector> self(this);
    if (!co_await runJob(job, _deadline) || !self)
        co_return false;
    if (job->error() != QKeychain::NoError) {
        noteUnavailable(job->errorString());
        co_return false;
    }
    co_return true;
}

QCoro::Task<QByteArray> KeychainDataProtector::key(bool create)
{
    if (!_key.isEmpty())
        co_return _key;
    const QPointer<KeychainDataProtector> self(this);
    auto [lookup, found] = co_await readKey();
    if (!self)
        co_return QByteArray();
    if (lookup == KeyLookup::found)
        _key = found;
    // Only a secret service that answered "no such entry" gets a new key: after any other failure
    // a key may still exist there, and replacing it would make the stored session unreadable.
    if (lookup == KeyLookup::missing && create) {
        QByteArray fresh = AesGcmSealer::randomKey();
        if (!fresh.isEmpty() && co_await writeKey(fresh) && self)
            _key = fresh;
    }
    if (!self)
        co_return QByteArray();
    co_return _key;
}

QCoro::Task<std::optional<QByteArray>> KeychainDataProtector::protect(QByteArray plain)
{
    const QByteArray sealingKey = co_await key(true);
    if (sealingKey.isEmpty())
        co_return plain;
    QByteArray sealed = AesGcmSealer::seal(sealingKey, plain);
    if (sealed.isEmpty())
        co_return std::nullopt;
    co_return sealed;
}

QCoro::Task<std::optional<QByteArray>> KeychainDataProtector::unprotect(QByteArray stored)
{
    if (!AesGcmSealer::isSealed(stored))
        co_return stored;
    const QByteArray sealingKey = co_await key(false);
    if (sealingKey.isEmpty())
        co_return std::nullopt;
    co_return AesGcmSealer::open(sealingKey, stored);
}

} // namespace vesk
