#include "settings/documentsettings.h"

#include <optional>

#include <QFile>

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "settings/settingsgrids.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

constexpr int kDocRecordLength = 1024;

void CopyFromLastYear(const QString& from, const QString& to) {
    if (!FileHasData(from)) return;
    if (!CopyFileTo(from, to, true)) throw FileError(kErrDeviceIo, to);
}

struct FirstNumberKind {
    const char* head;  // header file of the kind, nullptr for the prompt
    const char16_t* text;
};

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

bool ValidKind(int kind) { return kind >= 1 && kind <= kMismachKindCount; }

// A first number as typed: digits only, blanks around allowed, at most what
// a 32-bit number holds.
std::optional<std::int32_t> ParseFirstNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 9) return std::nullopt;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return t.toInt();
}

} // namespace

void StoreFirstNumber(int kind, std::int32_t firstNumber) {
    if (kind < 1 || kind > kMismachKindCount) return;
    OpenFileHms();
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
    return !path.isEmpty() && FileExists(path) && FileSize(path) >= kDocRecordLength;
}

RecHms ReadKindSettings(int kind) {
    RecHms rec{};
    if (!ValidKind(kind)) return rec;
    OpenFileHms();
    gHmsFile.read(kind, rec);
    return rec;
}

StoreKindResult StoreKindSettings(int kind, const QString& firstNumber, const QString& copies,
                                  const QStringList& remarks) {
    if (!ValidKind(kind)) return StoreKindResult::Stored;
    const std::optional<std::int32_t> first = ParseFirstNumber(firstNumber);
    if (!first) return StoreKindResult::BadFirstNumber;
    OpenFileHms();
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
        for (int i = 0; i < 8; ++i) r.remarks[i].set(i < remarks.size() ? remarks[i] : QString());
        return true;
    });
    if (locked) return StoreKindResult::FirstNumberLocked;
    gFirstNumbers[std::size_t(kind - 1)] = *first;
    return StoreKindResult::Stored;
}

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

void CarryDocumentSettings(CarriedSettings part) {
    // The copies replace the files; handles on the old ones would not see them.
    if (part == CarriedSettings::DocumentKinds) {
        gHmsFile.close();
        CopyFromLastYear(gMismachPathPrev + QStringLiteral("hms"), gMismachPath + QStringLiteral("hms"));
        OpenFileHms();
        for (int kind = 1; kind <= kMismachKindCount; ++kind) StoreFirstNumber(kind, 0);
        return;
    }
    const bool kddWasOpen = gKddFile.isOpen();
    const bool ktlWasOpen = gKtlFile.isOpen();
    gKddFile.close();
    gKtlFile.close();
    CopyFromLastYear(gMismachPathPrev + QStringLiteral("kdd"), gMismachPath + QStringLiteral("kdd"));
    // The catalogue goes with its grid file: the pick list and the items it
    // names stay one table, and the first edit of the new year keeps them.
    for (const char* file : {"gh", "gp", "gktl", "ktl"})
        CopyFromLastYear(gIndPathPrev + QLatin1String(file), gIndPath + QLatin1String(file));
    if (kddWasOpen) gKddFile.open(gMismachPath + QStringLiteral("kdd"), kDocRecordLength);
    if (ktlWasOpen) OpenFileKtl();
}

void SetCarriedFirstNumber(int kind) {
    if (kind != kMismachIska && kind != kMismachKbz) return;
    const bool iska = kind == kMismachIska;
    RecordFile head, lines;
    head.open(gMismachPath + (iska ? QStringLiteral("hir") : QStringLiteral("kdr")), kDocRecordLength);
    if (head.count() == 0) return;
    std::int32_t number = 0, firstLine = 0;
    if (iska) {
        RecMismachHead h;
        head.read(1, h);
        number = h.Number;
        firstLine = h.FirstLine;
    } else {
        RecKabalaHead h;
        head.read(1, h);
        number = h.Number;
        firstLine = h.FirstLine;
    }
    if (number == 0) {
        lines.open(gMismachPath + (iska ? QStringLiteral("him") : QStringLiteral("kdm")), kDocRecordLength);
        // The Number field lies at offset 2 of both line layouts.
        RecMismachLine line;
        lines.read(firstLine > 0 ? firstLine : 1, line);
        number = line.Number;
    }
    StoreFirstNumber(kind, number);
}

QString BdkPath() { return gRoot + gTikFolderNumber + QStringLiteral("\\bdk"); }

RecBdk ReadBdk() {
    const QString path = BdkPath();
    if (!FileExists(path)) {
        QFile f(HostPath(path));
        if (!f.open(QIODevice::WriteOnly) || f.write("00\r\n") != 4) throw FileError(kErrDeviceIo, path);
    }
    QFile f(HostPath(path));
    if (!f.open(QIODevice::ReadOnly)) throw FileError(kErrPathNotFound, path);
    const QByteArray line = f.readLine();
    RecBdk flags;
    flags.checkKbz.set(QString::fromLatin1(line.left(1)));
    flags.checkKupa.set(QString::fromLatin1(line.mid(1, 1)));
    return flags;
}

void WriteBdk(const RecBdk& flags) {
    RecordFile bdk;
    bdk.open(BdkPath(), int(sizeof(RecBdk)));
    bdk.write(1, flags);
}

} // namespace kem
