/*
 * Seals byte arrays with AES-256-GCM and opens them again using OpenSSL. seal() lays its output
 * out as marker, 12-byte random nonce, cipher text and 16-byte tag, and feeds the marker in as
 * authenticated data. open() splits the input at the same fixed offsets and returns the plain text
 * only when the tag verifies. Each call owns its own cipher context, freed by the unique_ptr.
 */
#include "aes_gcm_sealer.h"

#include <QStringBuilder>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace vesk {

namespace {

// With this 8-byte marker, sealed data is 36 bytes longer than its plain text: 5 plain bytes seal
// to 8 + 12 + 5 + 16 = 41 bytes.
constexpr QByteArrayView kMarker = "VSKGCM1:";
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

} // namespace

QByteArray AesGcmSealer::randomKey()
{
    QByteArray key(kKeySize, '\0');
    // RAND_bytes returns 1 only on success. An empty key is rejected by seal() and open() through
    // their size check.
    if (RAND_bytes(bytes(key), kKeySize) != 1)
        return {};
    return key;
}

bool AesGcmSealer::isSealed(const QByteArray &data)
{
    return data.startsWith(kMarker);
}

QByteArray AesGcmSealer::seal(const QByteArray &key, const QByteArray &plain)
{
    if (key.size() != kKeySize)
        return {};
    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(bytes(nonce), kNonceSize) != 1)
        return {};
    const CipherContext context = newContext();
    // GCM output is as long as its input; the 16 extra bytes are spare room that truncate removes.
    QByteArray cipher(plain.size() + 16, '\0');
    QByteArray tag(kTagSize, '\0');
    int written = 0;
    int finalWritten = 0;
    const QByteArray marker = kMarker.toByteArray();
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        // The marker is authenticated too, so it cannot be swapped without the tag failing.
        || EVP_EncryptUpdate(context.get(), nullptr, &written, bytes(marker), int(marker.size())) != 1
        || EVP_EncryptUpdate(context.get(), bytes(cipher), &written, bytes(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), bytes(cipher) + written, &finalWritten) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
        return {};
    // written now counts only the cipher-text update, because the marker update's count was
    // overwritten.
    cipher.truncate(written + finalWritten);
    return marker + nonce + cipher + tag;
}

std::optional<QByteArray> AesGcmSealer::open(const QByteArray &key, const QByteArray &sealed)
{
    // Data shorter than 36 bytes is refused before the fixed offsets are used; exactly 36 bytes
    // opens to an empty plain text.
    if (key.size() != kKeySize || !isSealed(sealed) || sealed.size() < kMarker.size() + kNonceSize + kTagSize)
        return std::nullopt;
    const QByteArray marker = kMarker.toByteArray();
    const QByteArray nonce = sealed.mid(kMarker.size(), kNonceSize);
    const QByteArray cipher
        = sealed.mid(kMarker.size() + kNonceSize, sealed.size() - kMarker.size() - kNonceSize - kTagSize);
    QByteArray tag = sealed.right(kTagSize);
    const CipherContext context = newContext();
    QByteArray plain(cipher.size() + 16, '\0');
    int written = 0;
    int finalWritten = 0;
    // The tag is set before DecryptFinal_ex, which fails when the marker, nonce, cipher text or
    // tag was changed or the key differs, so nothing is returned.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(context.get(), nullptr, &written, bytes(marker), int(marker.size())) != 1
        || EVP_DecryptUpdate(context.get(), bytes(plain), &written, bytes(cipher), int(cipher.size())) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(context.get(), bytes(plain) + written, &finalWritten) != 1)
        return std::nullopt;
    plain.truncate(written + finalWritten);
    return plain;
}

} // namespace vesk
