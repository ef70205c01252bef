#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Detached Ed25519 (SHA-512) signatures over files and bytes, through Nettle.
// Keys are the raw 32-byte forms; signatures are the raw 64-byte form.
class SignatureVerifier
{
public:
    static constexpr int publicKeySize = 32;
    static constexpr int privateKeySize = 32;
    static constexpr int signatureSize = 64;

    // False for a key or signature of the wrong size, as for a forged one.
    static bool verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);
    // Reads the whole file; false when it cannot be read.
    static bool verifyFile(const QByteArray& publicKey, const QString& path, const QByteArray& signature);

    // Signing side, for the release tooling and the tests.
    static std::optional<QByteArray> publicKeyFor(const QByteArray& privateKey);
    static std::optional<QByteArray> sign(const QByteArray& privateKey, const QByteArray& message);
};
