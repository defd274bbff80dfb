#pragma once

#include <QByteArray>
#include <optional>

namespace vesk {

// AES-256-GCM sealing with OpenSSL's libcrypto: a marker, a random 96-bit nonce, the cipher text and
// the 128-bit tag. The marker tells sealed content from the unsealed fallback.
class AesGcmSealer
{
public:
    static constexpr int kKeySize = 32;

    // A fresh random key of kKeySize bytes; empty when the random source fails.
    static QByteArray randomKey();

    // Empty when `key` has the wrong size or OpenSSL fails.
    static QByteArray seal(const QByteArray &key, const QByteArray &plain);
    // Nothing when `sealed` was not sealed with `key` or was changed.
    static std::optional<QByteArray> open(const QByteArray &key, const QByteArray &sealed);

    static bool isSealed(const QByteArray &data);
};

} // namespace vesk
