#include "backup/mdlBdikot.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "backup/ServiceMessages.h"
#include "backup/frmShonot.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "shared/amounts.h"
#include "shared/custbalance.h"
#include "shared/globals.h"
#include "shared/indexvat.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/referencetables.h"
#include "shared/runmark.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "shell/MDIRashi.h"

namespace kem {

int gFixCount = 0;

namespace {

// What the year's VAT check tells of a file error: `what` (what failed and
// what became of the index), the file and the error.
void TellVatCheck(const QStringList& what, const FileError& e) {
    QStringList lines = what;
    lines.insert(1, QStringLiteral("בקובץ ") + e.path() + QStringLiteral(" - ") + FileErrorDescription(e.number()));
    lines << QStringLiteral("נא בדוק את הכונן");
    Tell(Lines(lines), true);
}

QString NotCheckedLine() {
    return QStringLiteral("אחוזי המע'מ באינדכס לא שונו, והבדיקה לא בוצעה; ניתן לבצע אותה שוב");
}

// What became of the year's VAT check of the index, to be told once the
// business file is let go.
struct VatCheck {
    QStringList told;              // with error: what failed and what became of the index
    std::optional<FileError> error;
    bool already = false;          // converted before (by another station meanwhile)
    bool changed = false;          // a counted rate was converted
};

// Converts the rates of the index to the year's. The caller holds the
// business file alone: the index is replaced whole.
VatCheck ConvertIndexVat() {
    VatCheck check;
    // Another station may have run the check while the question waited.
    try {
        check.already = IndexVatConverted();
    } catch (const FileError& e) {
        check.told = {QStringLiteral("לא ידוע אם אחוזי המע'מ באינדכס הכנסות והוצאות כבר הותאמו לשנת ") + gShnatMas,
                      NotCheckedLine()};
        check.error.emplace(e);
        return check;
    }
    if (check.already) return check;
    try {
        OpenFileInd();
    } catch (const FileError& e) {
        check.told = {QStringLiteral("לא ניתן לפתוח את אינדכס הכנסות והוצאות"), NotCheckedLine()};
        check.error.emplace(e);
        return check;
    }
    // The index converted is written whole beside the one in place, marked
    // converted by its fingerprint and only then renamed into place; the mark
    // then becomes the year's. Failed or killed at any point, the index in
    // place is the one before the check under no mark of it, or the whole
    // converted one under a mark that speaks for it: a rate is never
    // converted twice.
    const int year = gShnatMasNum;
    bool& changed = check.changed;
    const auto convert = [year, &changed](char* record) {
        RecInd r;
        std::memcpy(&r, record, sizeof r);
        bool counted = false;
        const float v = IndexVatRateIn(r.vatRate, year - 1, year, &counted);
        if (v == r.vatRate) return;
        r.vatRate = v;
        changed = changed || counted;
        std::memcpy(record, &r, sizeof r);
    };
    QString failedPath;
    const auto markFirst = [&failedPath](const QString& copyHost) {
        try {
            MarkIndexVatConvertedForCopy(copyHost);
        } catch (const FileError& e) {
            failedPath = e.path();
            throw;
        }
    };
    const QString index = gIndPath + QStringLiteral("ind");
    gIndFile.close();
    const FileCopy c = CopyRecordsOver(index, index, int(sizeof(RecInd)), convert, markFirst);
    if (c.inPlace()) SettleIndexVatMark();
    const QString convertedLine = QStringLiteral("אחוזי המע'מ באינדכס הכנסות והוצאות הותאמו לשנת ") + gShnatMas;
    if (!c.inPlace()) {
        check.told = {QStringLiteral("בדיקת אחוזי המע'מ באינדכס הכנסות והוצאות לא הושלמה"), NotCheckedLine()};
        check.error.emplace(c.error, failedPath.isEmpty() ? index : failedPath);
    } else if (!c.copied()) {
        check.told = {convertedLine + QStringLiteral(", אך לא ניתן לוודא שהאינדכס נשמר בדיסק"),
                      QStringLiteral("בדיקה נוספת לא תתאים אותם פעם שנייה")};
        check.error.emplace(c.error, index);
    }
    try {
        OpenFileInd();
    } catch (const FileError& e) {
        if (!check.error) {
            check.told = {convertedLine + QStringLiteral(", אך לא ניתן לפתוח את האינדכס"),
                          QStringLiteral("בדיקה נוספת לא תתאים אותם פעם שנייה")};
            check.error.emplace(e);
        }
    }
    return check;
}

// Turns the amounts of the deposit and client-expense lines that stand on
// the wrong side of their mark, and flushes the journal; gives how many. A
// line turned stands on its right side: a second pass leaves it as it is.
// The business file is held alone.
int TurnDepositSigns() {
    OpenFileInd();
    FindSystemIndexAccounts();
    OpenFileKlt();
    OpenFileMam();
    int fixed = 0;
    RecordScanner scan(gKltFile, 1, gKltCount);
    while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
        RecKlt r = *rec;
        const std::int32_t a = r.misparindex;
        if (a < 1 || a > gIndCount || (a != gSysAccPikadon && a != gSysAccHotzLakoach)) continue;
        // A document's line stands on the side its signed amount gives it (a
        // credit note of -x credits the customer): it is left as it is.
        const int kind = r.soogmismach;
        if (TnaCustomerSign(kind) != 0 && r.dbcr.at(0) == TnaCustomerMark(kind, r.schoomkollelmam)) continue;
        if ((r.schoomkollelmam > 0 && IsDebitMark(r.dbcr)) || (r.schoomkollelmam < 0 && IsCreditMark(r.dbcr))) {
            r.schoomkollelmam = -r.schoomkollelmam;
            gKltFile.write(scan.number(), r);
            ++fixed;
        }
    }
    // Told done only once on the disk.
    if (fixed > 0) gKltFile.sync();
    return fixed;
}

QString SortsNeededLines() {
    return Lines({QStringLiteral("יש צורך במיון כרטסת הכנסות והוצאות ובדיקת יתרות"),
                  QStringLiteral("ומיון כרטסת לקוחות ובדיקת יתרות לקוחות")});
}

// Marks closed the temporary receipts whose amounts are all redeemed, and
// flushes their headers; gives how many. A receipt marked closed is passed
// by the next time. The business file is held alone.
int CloseRedeemedKbz() {
    OpenMismachKbz();
    RecordFile& heads = gKabalaHeadFile;
    RecordFile& lines = gKabalaLineFile;
    int marked = 0;
    const std::int32_t headCount = heads.count(), lineCount = lines.count();
    for (std::int32_t h = 1; h <= headCount; ++h) {
        RecKabalaHead head{};
        heads.read(h, head);
        if (head.FirstLine < 1 || head.FirstLine > lineCount) continue;
        RecKabalaLine line{};
        lines.read(head.FirstLine, line);
        const std::int32_t number = line.Number;
        bool open = false;
        for (std::int32_t j = head.FirstLine; j <= lineCount && !open; ++j) {
            lines.read(j, line);
            if (line.Number != number) break;
            open = AmountReachesTolerance(line.Amount) && line.Redeemed.str() != QStringLiteral("1");
        }
        if (open || head.Closed.str() == QStringLiteral("1")) continue;
        head.Closed.set(QStringLiteral("1"));
        heads.write(h, head);
        ++marked;
    }
    // Told done only once on the disk.
    if (marked > 0) heads.sync();
    return marked;
}

void TellAlreadyConverted() {
    // Converting twice would take rates that already are the year's past them.
    Tell(Lines({QStringLiteral("אחוזי המע'מ באינדכס הכנסות והוצאות כבר הותאמו לשנת ") + gShnatMas,
                QStringLiteral("לכן לא תבוצע הבדיקה שוב")}),
         true);
}

} // namespace

void BdikatAhooziMam() {
    // Last year's index made this year's: only in a year whose rate is not last year's.
    if (!IndexVatRateChanged(gShnatMasNum)) return;
    const double from = IndexVatRateOfYear(gShnatMasNum - 1), to = IndexVatRateOfYear(gShnatMasNum);
    bool converted = false;
    try {
        converted = IndexVatConverted();
    } catch (const FileError& e) {
        TellVatCheck({QStringLiteral("לא ידוע אם אחוזי המע'מ באינדכס הכנסות והוצאות כבר הותאמו לשנת ") + gShnatMas,
                      NotCheckedLine()},
                     e);
        return;
    }
    if (converted) {
        TellAlreadyConverted();
        return;
    }
    if (!Ask(Lines({QStringLiteral("התוכנה תבצע בדיקת אחוזי מע'מ באינדכס הכנסות והוצאות"), IndexVatChangeLine(from, to),
                    IndexVatChangeLine(from * 2 / 3, to * 2 / 3), QStringLiteral("האם לאשר את ביצוע הפעולה?")}),
             true, true))
        return;
    // The index is replaced whole: no other station may work in the file
    // meanwhile (one that kept the index open would go on reading the rates
    // replaced and writing into a file no longer there). What there is to
    // tell comes after the file is let go.
    VatCheck check;
    {
        TikMaintenanceLock lock;
        if (!lock.held()) {
            TellTikMaintenanceRefused(lock);
            return;
        }
        check = ConvertIndexVat();
    }
    if (check.error) {
        TellVatCheck(check.told, *check.error);
        return;
    }
    if (check.already) {
        TellAlreadyConverted();
        return;
    }
    Tell(check.changed ? QStringLiteral("בוצע") : QStringLiteral("לא היה צורך בביצוע שינוי כלשהוא"), true);
}

void BdikatPkHz() {
    OpenFileInd();
    FindSystemIndexAccounts();
    if (gSysAccPikadon == 0 && gSysAccHotzLakoach == 0) {
        Tell(Lines({QStringLiteral("בתיק הנוכחי אין סעיף פקדון והוצאות לקוח"), QStringLiteral("לכן לא תבוצע תוכנית השרות הנוכחית")}));
        return;
    }
    OpenFileKlt();
    if (gKltCount == 0) {
        Tell(QStringLiteral("אין נתונים"), true);
        return;
    }
    OpenFileMam();
    if (!Ask(Lines({QStringLiteral("התוכנה תסרוק ותבדוק את סעיפי פקדון והוצאות לקוח"),
                    QStringLiteral("פקדון/הוצ לקוח בחובה - הסכום צ.ל. במינוס"),
                    QStringLiteral("פקדון/הוצ לקוח בזכות - הסכום צ.ל. ללא מינוס."),
                    QStringLiteral("התוכנה תשנה את כוון הסכום אם יזוהה כלא נכון."),
                    QStringLiteral("האם הינך בטוח שהינך מעוניין בביצוע הבדיקה והתיקון?")}),
             true)) {
        Tell(QStringLiteral("ביקשת לא לבצע את הבדיקה והתיקון"));
        return;
    }
    gFixCount = 0;
    std::optional<StoppedRepair> stopped;
    try {
        // The amounts of lines the other stations show and write (a line put
        // right, a balance) change under them: the business file is held
        // alone while they are turned, and read again as it is now (another
        // station may have written while the question waited).
        TikMaintenanceLock lock;
        if (!lock.held()) {
            TellTikMaintenanceRefused(lock);
            return;
        }
        RepairRun run(QString::fromLatin1(kPkHzRepairKind), {}, &stopped);
        gFixCount = TurnDepositSigns();
        run.settle();
    } catch (const FileError& e) {
        if (RepairLeftFirstTold(e, stopped)) return;
        throw;
    }
    TellStoppedRepair(stopped);
    // A check stopped part way and finished first turned amounts too: the
    // ledgers are sorted after it as well.
    const bool turnedBefore = stopped && stopped->finished && stopped->kind == QLatin1String(kPkHzRepairKind);
    if (gFixCount == 0 && !turnedBefore) {
        Tell(QStringLiteral("התוכנה לא ביצעה כלל תיקונים מאחר ולא היה צורך בכך"));
        return;
    }
    if (gFixCount > 0)
        Tell(Lines({QStringLiteral("התוכנה ביצעה ") + QString::number(gFixCount) + QStringLiteral(" ") + QStringLiteral("תיקונים"),
                    SortsNeededLines(), QStringLiteral("כעת תועבר לביצוע המיונים לעיל")}));
    else
        Tell(Lines({SortsNeededLines(), QStringLiteral("כעת תועבר לביצוע המיונים לעיל")}));
    MDIRashi* w = MDIRashi::current();
    if (w) {
        w->PicRLock();
        w->setSizeMenuEnabled(false);
    }
    gMiunMode = 1;
    frmShonot::Run();
    if (w) w->setSizeMenuEnabled(false);
    gMiunMode = 2;
    frmShonot::Run();
}

void CloseKbzMeupas() {
    OpenMismachKbz();
    if (gKabalaHeadFile.count() == 0) {
        Tell(QStringLiteral("לא קיימים נתוני קבלות זמניות"), true);
        return;
    }
    if (!Ask(Lines({QStringLiteral("תוכנית השרות תבצע בדיקת קבלות זמניות"), QStringLiteral("אשר כל הסכומים שלהם סומנו כנפרעים"),
                    kLtr + QStringLiteral(".") + QStringLiteral("אולם הקבלות הזמניות עדיין מסומנות כפתוחות"),
                    QStringLiteral("במקרה הזה תסמן תוכנית השרות כל קבלה זמנית כזאת כסגורה")}),
             true)) {
        Tell(QStringLiteral("בוצעה יציאה ללא בדיקה כבקשתך"));
        return;
    }
    // The marks of receipts that the other stations redeem and show: the
    // business file is held alone while they are set, and read again as it
    // is now (a receipt may have been written while the question waited).
    TikMaintenanceLock lock;
    if (!lock.held()) {
        TellTikMaintenanceRefused(lock);
        return;
    }
    int marked = 0;
    std::optional<StoppedRepair> stopped;
    try {
        RepairRun run(QString::fromLatin1(kKbzClosedRepairKind), {}, &stopped);
        marked = CloseRedeemedKbz();
        run.settle();
    } catch (const FileError& e) {
        lock.release();
        if (RepairLeftFirstTold(e, stopped)) return;
        throw;
    }
    lock.release();
    TellStoppedRepair(stopped);
    if (marked > 0)
        Tell(QStringLiteral("בוצעו הסימונים כבקשתך"));
    else
        Tell(Lines({QStringLiteral("לא נמצאו קבלות זמניות פתוחות"), QStringLiteral("אשר כל סכומיהן מסומנים כנפרעים")}));
}

void RegisterBdikotRepairs() {
    RegisterRepairKind({QString::fromLatin1(kPkHzRepairKind), QStringLiteral("בדיקה ותיקון חיוב/זיכוי פקדון/הוצ לקוח (לעורכי דין)"),
                        [](const RunPlan&) {
                            TurnDepositSigns();
                            return SortsNeededLines();
                        }});
    RegisterRepairKind({QString::fromLatin1(kKbzClosedRepairKind), QStringLiteral("סימון קבלות זמניות מאופסות כסגורות"),
                        [](const RunPlan&) {
                            CloseRedeemedKbz();
                            return QString();
                        }});
}

} // namespace kem
