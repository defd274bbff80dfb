#pragma once

#include "data_protector.h"

namespace vesk {

// Seals with AES-256-GCM under a key held only in memory for the protector's life; for tests and any
// store that must not outlive the process.
class InMemoryDataProtector : public DataProtector
{
public:
    InMemoryDataProtector();

    QCoro::Task<std::optional<QByteArray>> protect(QByteArray plain) override;
    QCoro::Task<std::optional<QByteArray>> unprotect(QByteArray stored) override;

private:
    QByteArray _key;
};

} // namespace vesk
