#pragma once
// The password store: the program password and the private password of each
// business file. Passwords are numbers from 1 to 9999; the store keeps only
// a salted PBKDF2-HMAC-SHA256 digest of each, never the number. A number
// outside 1..9999 means that no password is set.
//
// The store is the text file sisma.pwd in the data root: the number of
// passwords it holds, then one line a password:
//   count <n>
//   program <iterations> <salt> <digest>
//   tik <nnnn> <iterations> <salt> <digest>
// (salt and digest in base 64). It is rewritten whole, through a temporary
// file, when a password is set or removed: it gets the data root's group and
// is readable and writable by its owner and that group only (0660), so every
// station's user can read it and no one else.
//
// A missing store means that no password is set. A store that cannot be read
// (or is no regular file), that holds anything else (a line of another form,
// an iteration count outside kMinIterations..kMaxIterations, a digest of
// another length) or that holds fewer or more lines than its count (an
// empty store, comments only, a store cut short) is damaged: every password
// it would hold counts as set and matches no number, so nobody enters
// without one, and the store is never rewritten over.
#include <QByteArray>
#include <QString>

namespace kem {

// A stored password: empty when none is set.
struct PasswordHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
    bool damaged = false; // read from a damaged store: set, matching nothing
    bool isSet() const { return damaged || (iterations > 0 && !salt.isEmpty() && !digest.isEmpty()); }
};

inline constexpr int kMinIterations = 10000;
inline constexpr int kMaxIterations = 1000000;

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

    // The store cannot be read or is not in its form.
    static bool damaged();
    // What the user is told when entry is refused for a damaged store.
    static QString damagedMessage();

    static PasswordHash program();
    // The private password of a business file (compared by numeric value).
    static PasswordHash tik(const QString& tikNumber);
    // Sets a password; a number outside 1..9999 removes it. Throws FileError
    // for a damaged store, which stays as it is.
    static void setProgram(int number);
    static void setTik(const QString& tikNumber, int number);
};

} // namespace kem
