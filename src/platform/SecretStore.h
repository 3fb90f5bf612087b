#pragma once
// Secrets that settings files keep (the password of a signing certificate)
// are stored encrypted: AES-256-GCM with a key kept in a file of its own,
// made on first use. The caller names the key file (a host path) where
// every station that must read the secret finds it; it is readable and
// writable by the user who made it and readable by the group of the folder
// it lies in (when that user belongs to it), by no one else. A stored
// secret reads "v1:" and the base64 of the nonce, the encrypted text and
// the tag; it says nothing of the secret without the key.
#include <optional>

#include <QString>

namespace kem {

// The stored form; empty when the key cannot be read or made.
QString EncryptSecret(const QString& plain, const QString& keyFile);
// The secret; nothing when the text is no stored secret or the key is not
// the one it was stored with (or cannot be read).
std::optional<QString> DecryptSecret(const QString& stored, const QString& keyFile);
// The text has the form of a stored secret.
bool IsStoredSecret(const QString& text);

} // namespace kem
