/*
 * Reads and stores the settings of each document kind in hms and the two start-up flags in bdk. A
 * kind's number ties everything together: it is the hms record number, the index into kKindChoices
 * and, less one, the index into gFirstNumbers. StoreKindSettings() checks the typed number, then
 * decides on the lock inside the record update, and changes gFirstNumbers only when the record was
 * accepted. The bdk file is created on first reading.
 */
#include "settings/documentsettings.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/RegularFile.h"
#include "settings/settingsgrids.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

constexpr int kDocRecordLength = 1024;

struct FirstNumberKind {
    const char* head;  // header file of the kind, nullptr for the prompt
    const char16_t* text;
};

// The position is the kind number, so entries must not be reordered: kind 4 is "mr1". Entry 0 is
// the prompt and has no header file.
const FirstNumberKind kKindChoices[kFirstNumberKindCount] = {
    {nullptr, u"נא בחר סוג מסמך"},
    {"hir", u"חשבון עסקה"},
    {"hhr", u"חשבונית מס/קבלה"},
    {"kbr", u"קבלה"},
    {"mr1", u"חשבונית מס"},
    {"kdr", u"קבלה זמנית לממסרים דחויים"},
    {"thr", u"תעודת חיוב עסקה"},
    {"tzr", u"תעודת זיכוי עסקה"},
    {"hsr", u"תעודת חיוב מס"},
    {"zsr", u"תעודת זיכוי מס"},
    {"hfr", u"שובר הפקדה/הוצאה מקופה"},
    {"tmr", u"תעודת משלוח"},
    {"str", u"שובר תשלום פקדון/הוצאות לקוח לעו\"ד"},
    {"shr", u"שובר העברה מחשבון לחשבון/נות"},
};

// Keeps out the prompt, whose null head must not reach KindHeaderPath(), and numbers past the end
// of the table.
bool ValidKind(int kind) { return kind >= 1 && kind <= kMismachKindCount; }

// A first number as typed: digits only, blanks around allowed, at most what
// a 32-bit number holds.
std::optional<std::int32_t> ParseFirstNumber(const QString& text) {
    const QString t = text.trimmed();
    // Nine digits reach 999999999 at most, below the 32-bit limit of 2147483647, so toInt() cannot
    // overflow. A ten-digit number is refused even if it would fit.
    if (t.isEmpty() || t.size() > 9) return std::nullopt;
    // Checked by hand because toInt() would also accept a sign, as in "-5".
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return t.toInt();
}

} // namespace

void StoreFirstNumber(int kind, std::int32_t firstNumber) {
    if (kind < 1 || kind > kMismachKindCount) return;
    OpenFileHms();
    // Only firstNumber is changed in the record; the copy in gFirstNumbers must follow, or the two
    // would disagree.
    UpdateRecord(gHmsFile, kind, gRecHms, [firstNumber](RecHms& r) { r.firstNumber = firstNumber; });
    gFirstNumbers[std::size_t(kind - 1)] = firstNumber;
}

QString FirstNumberKindText(int index) {
    if (index < 0 || index >= kFirstNumberKindCount) return {};
    return QString::fromUtf16(kKindChoices[index].text);
}

QString KindHeaderPath(int kind) {
    if (!ValidKind(kind)) return {};
    return gMismachPath + QLatin1String(kKindChoices[kind].head);
}

bool KindHasDocuments(int kind) {
    const QString path = KindHeaderPath(kind);
    // A file shorter than one record counts as having no documents, so the first number can still
    // be changed.
    return !path.isEmpty() && FileExists(path) && FileSize(path) >= kDocRecordLength;
}

RecHms ReadKindSettings(int kind) {
    // An invalid kind returns this initial record without opening hms.
    RecHms rec{};
    if (!ValidKind(kind)) return rec;
    OpenFileHms();
    gHmsFile.read(kind, rec);
    return rec;
}

StoreKindResult StoreKindSettings(int kind, const QString& firstNumber, const QString& copies,
                                  const QStringList& remarks) {
    // The prompt has no record: nothing is written, and the result carries no refusal message.
    if (!ValidKind(kind)) return StoreKindResult::Stored;
    const std::optional<std::int32_t> first = ParseFirstNumber(firstNumber);
    if (!first) return StoreKindResult::BadFirstNumber;
    OpenFileHms();
    // Decided inside the update, where the stored number is at hand. With 100 stored and documents
    // issued, typing 100 again passes, so copies and remarks can still be edited; typing 200
    // locks, and the false return leaves the record unwritten.
    bool locked = false;
    UpdateRecord(gHmsFile, kind, gRecHms, [&](RecHms& r) {
        // Documents are numbered from the first number: once one is issued
        // the number stays, or every issued document of the kind would be
        // renumbered.
        locked = *first != r.firstNumber && KindHasDocuments(kind);
        if (locked) return false;
        const QString typed = copies.trimmed();
        r.copies.set(typed.isEmpty() ? QStringLiteral(" ") : typed.left(1));
        r.firstNumber = *first;
        // All eight lines are set: with three remarks given, the other five are emptied.
        for (int i = 0; i < 8; ++i) r.remarks[i].set(i < remarks.size() ? remarks[i] : QString());
        return true;
    });
    if (locked) return StoreKindResult::FirstNumberLocked;
    gFirstNumbers[std::size_t(kind - 1)] = *first;
    return StoreKindResult::Stored;
}

// storedFirst appears only in the locked message; Stored gives an empty text.
QString StoreKindRefusal(StoreKindResult result, std::int32_t storedFirst) {
    const QString crlf = QStringLiteral("\r\n");
    switch (result) {
    case StoreKindResult::BadFirstNumber:
        return QStringLiteral("המספר הראשון חייב להיות מספר שלם וחיובי") + crlf +
               QStringLiteral("ללא אותיות, נקודה או סימן מינוס") + crlf + QStringLiteral("הנתונים לא נשמרו");
    case StoreKindResult::FirstNumberLocked:
        return QStringLiteral("כבר הופקו מסמכים מסוג זה ולכן אין לשנות את המספר הראשון") + crlf +
               QStringLiteral("שינוי המספר היה משנה את מספרי המסמכים שכבר הופקו") + crlf +
               QStringLiteral("המספר הראשון נשאר ") + QString::number(storedFirst) + crlf +
               QStringLiteral("הנתונים לא נשמרו");
    case StoreKindResult::Stored: break;
    }
    return {};
}

QString BdkPath() { return gRoot + gTikFolderNumber + QStringLiteral("\\bdk"); }

RecBdk ReadBdk() {
    const QString path = BdkPath();
    if (!FileExists(path)) {
        // Made with the business folder's sharing; one another station made
        // meanwhile is kept as it is.
        const int fd = OpenRegularFile(HostPath(path), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        // EEXIST means that another station created the file after the check above; its file is
        // then read like any other.
        if (fd < 0 && errno != EEXIST) throw FileError(FileErrorFromErrno(errno), path);
        if (fd >= 0) {
            // Both the write and the close must succeed, since a write error may surface only on
            // closing. The file is removed on failure so that a partial line is not later read as
            // flags.
            const bool written = ::write(fd, "00\r\n", 4) == 4;
            if (::close(fd) != 0 || !written) {
                RemoveFile(path);  // made anew at the next read
                throw FileError(kErrDeviceIo, path);
            }
        }
    }
    QFile f;
    if (!OpenRegularFileForReading(f, HostPath(path))) throw FileError(kErrPathNotFound, path);
    const QByteArray line = f.readLine();
    RecBdk flags;
    // The flags are the first two characters of the line; a shorter line yields empty text for the
    // missing ones.
    flags.checkKbz.set(QString::fromLatin1(line.left(1)));
    flags.checkKupa.set(QString::fromLatin1(line.mid(1, 1)));
    return flags;
}

void WriteBdk(const RecBdk& flags) {
    RecordFile bdk;
    // With records as long as RecBdk, record 1 covers just the two flag characters, and the line
    // end written by ReadBdk() stays in place.
    bdk.open(BdkPath(), int(sizeof(RecBdk)));
    bdk.write(1, flags);
}

} // namespace kem
