#pragma once
// Secrets that settings files keep (the password of a signing certificate)
// are stored encrypted: AES-256-GCM with a key of the user's own, kept
// outside the data folder in <the user's configuration folder>/kem_win/
// secret.key, readable by the user only and made on first use. A stored
// secret reads "v1:" and the base64 of the nonce, the encrypted text and the
// tag; it says nothing of the secret without the key.
#include <optional>

#include <QString>

namespace kem {

QString EncryptSecret(const QString& plain);
// The secret; nothing when the text is no stored secret or the key is not
// the one it was stored with.
std::optional<QString> DecryptSecret(const QString& stored);

// Tests: the key file (a host path); empty restores the user's own.
void SetSecretKeyFile(const QString& hostPath);

} // namespace kem
