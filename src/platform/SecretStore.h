#pragma once
// Secrets that settings files keep (the password of a signing certificate)
// are stored encrypted: AES-256-GCM with a key kept in a file of its own,
// made on first use. The caller names the key file (a host path) where
// every station that must read the secret finds it, and who else may read
// a key made there: the group of its folder (the data root's key, which
// every station user of the data folder reads), or no one but its maker (a
// key in this user's own settings, for a secret of hers alone). The key is
// read and made as every file of the data root is: no link followed, never
// a FIFO, a device or a socket in its place, never waited on. A stored
// secret reads "v1:" and the base64 of the nonce, the encrypted text and
// the tag; it says nothing of the secret without the key.
#include <optional>

#include <QString>

namespace kem {

// Who reads a key made on first use besides its maker.
enum class KeyReaders {
    FolderGroup,  // the group of its folder, when its maker belongs to it
    Maker,        // no one else (mode 0600)
};

// The stored form; empty when the key cannot be read or made.
QString EncryptSecret(const QString& plain, const QString& keyFile, KeyReaders readers = KeyReaders::FolderGroup);
// The secret; nothing when the text is no stored secret or the key is not
// the one it was stored with (or cannot be read).
std::optional<QString> DecryptSecret(const QString& stored, const QString& keyFile);
// The text has the form of a stored secret.
bool IsStoredSecret(const QString& text);

} // namespace kem
