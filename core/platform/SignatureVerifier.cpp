/*
 * Wraps Nettle's Ed25519 functions over QByteArray, checking every key and signature size first so
 * the library never reads past a short buffer. Signing derives the public key from the private key
 * each time.
 */
#include "platform/SignatureVerifier.h"

#include <QFile>

#include <nettle/eddsa.h>

namespace {

// A byte-pointer view of the data, with no copy.
const uint8_t* bytes(const QByteArray& data)
{
    return reinterpret_cast<const uint8_t*>(data.constData());
}

} // namespace

bool SignatureVerifier::verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature)
{
    if (publicKey.size() != publicKeySize || signature.size() != signatureSize)
        return false;
    // Nettle answers 1 for a valid signature.
    return ed25519_sha512_verify(bytes(publicKey), size_t(message.size()), bytes(message), bytes(signature)) == 1;
}

bool SignatureVerifier::verifyFile(const QByteArray& publicKey, const QString& path, const QByteArray& signature)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    // A read error gives false rather than verifying partial content.
    if (file.error() != QFileDevice::NoError)
        return false;
    return verify(publicKey, content, signature);
}

std::optional<QByteArray> SignatureVerifier::publicKeyFor(const QByteArray& privateKey)
{
    if (privateKey.size() != privateKeySize)
        return std::nullopt;
    QByteArray pub(publicKeySize, '\0');
    ed25519_sha512_public_key(reinterpret_cast<uint8_t*>(pub.data()), bytes(privateKey));
    return pub;
}

std::optional<QByteArray> SignatureVerifier::sign(const QByteArray& privateKey, const QByteArray& message)
{
    // Nettle's signing call needs the public key too; a private key of the wrong size gives none.
    const auto pub = publicKeyFor(privateKey);
    if (!pub)
        return std::nullopt;
    QByteArray signature(signatureSize, '\0');
    ed25519_sha512_sign(bytes(*pub), bytes(privateKey), size_t(message.size()), bytes(message),
                        reinterpret_cast<uint8_t*>(signature.data()));
    return signature;
}
