#pragma once
// The password of a customer-index account (five characters at offset 341)
// is kept only as a one-way digest that fits the field: "$" followed by four
// characters of a 64-letter alphabet holding a 6-bit random salt and 18 bits
// of PBKDF2-HMAC-SHA256 of the password. Nothing reads a password back, so
// the clear text never reaches the file; a blank field means no password.
#include <QString>

namespace kem {

inline constexpr int kLkhPasswordWidth = 5;

// The stored form of a typed password; blank for an empty one.
QString LkhPasswordDigest(const QString& password);
// Whether a stored value is a digest made by LkhPasswordDigest.
bool LkhPasswordIsDigest(const QString& stored);
// Whether a typed password matches a stored digest.
bool LkhPasswordMatches(const QString& stored, const QString& password);
// The value to store when a record is written again without the password
// being retyped: a digest stays, blanks stay, a clear text left by an older
// version becomes its digest.
QString LkhPasswordKept(const QString& stored);

} // namespace kem
