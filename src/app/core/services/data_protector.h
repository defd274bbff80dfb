#pragma once

#include <QByteArray>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

// Protects stored content for the current user: what `protect` returns can be turned back only by
// `unprotect` of a protector holding the same secret.
class DataProtector
{
public:
    virtual ~DataProtector() = default;

    // The form to store; nothing when it cannot be protected.
    virtual QCoro::Task<std::optional<QByteArray>> protect(QByteArray plain) = 0;
    // The original content; nothing when `stored` cannot be unprotected (another key, damaged).
    virtual QCoro::Task<std::optional<QByteArray>> unprotect(QByteArray stored) = 0;
};

} // namespace vesk
