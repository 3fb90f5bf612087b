#pragma once
// The password store: the program password and the private password of each
// business file. Passwords are numbers from 1 to 9999; the store keeps only
// a salted PBKDF2-HMAC-SHA256 digest of each, never the number. A number
// outside 1..9999 means that no password is set.
//
// The store is the text file sisma.pwd in the data root, one line a password:
//   program <iterations> <salt> <digest>
//   tik <nnnn> <iterations> <salt> <digest>
// (salt and digest in base 64). It is rewritten whole, through a temporary
// file, when a password is set or removed.
#include <QByteArray>
#include <QString>

namespace kem {

// A stored password: empty when none is set.
struct PasswordHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
    bool isSet() const { return iterations > 0 && !salt.isEmpty() && !digest.isEmpty(); }
};

inline constexpr int kMinPassword = 1;
inline constexpr int kMaxPassword = 9999;
bool IsPasswordNumber(int number);

// A new salted digest of a number (empty for a number outside 1..9999).
PasswordHash HashPasswordNumber(int number);
// Whether a typed number is the password; false when none is set.
bool PasswordMatches(const PasswordHash& stored, int number);

// The number a typed password stands for: its leading digits; a text that
// does not begin with a digit reads as 0.
int TypedPasswordNumber(const QString& typed);

class PasswordStore {
public:
    // Uses the store of the data root (gRoot); start-up calls it once.
    static void Open();
    // Uses the store at a path (Windows-style or host).
    static void OpenAt(const QString& path);
    static QString path();
    static bool isOpen();

    static PasswordHash program();
    // The private password of a business file (compared by numeric value).
    static PasswordHash tik(const QString& tikNumber);
    // Sets a password; a number outside 1..9999 removes it.
    static void setProgram(int number);
    static void setTik(const QString& tikNumber, int number);
};

} // namespace kem
