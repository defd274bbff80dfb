/*
 * Seals and opens content under a random key made once per instance, so only the same instance can
 * open what it sealed.
 */
#include "in_memory_data_protector.h"

#include "aes_gcm_sealer.h"

namespace vesk {

InMemoryDataProtector::InMemoryDataProtector()
    : _key(AesGcmSealer::randomKey())
{ }

QCoro::Task<std::optional<QByteArray>> InMemoryDataProtector::protect(QByteArray plain)
{
    QByteArray sealed = AesGcmSealer::seal(_key, plain);
    // An empty seal counts as failure.
    if (sealed.isEmpty())
        co_return std::nullopt;
    co_return sealed;
}

QCoro::Task<std::optional<QByteArray>> InMemoryDataProtector::unprotect(QByteArray stored)
{
    co_return AesGcmSealer::open(_key, stored);
}

} // namespace vesk
