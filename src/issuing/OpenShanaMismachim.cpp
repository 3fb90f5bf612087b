// The opening of the document year and the warning about movements not yet
// taken into the income and expense journal.
#include <algorithm>
#include <cstring>

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlPtihatShana.h"
#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/transfermark.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
#include "shared/tikfiles.h"
#include "shared/tikhooks.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kKddLength = 1024;
constexpr int kKddCodes = 97;
constexpr int kTnaLength = 512;

int ShowBox(const QStringList& lines, MsgButtons buttons) {
    MsgBoxRequest r;
    r.text = lines.join(kCrLf);
    r.title = ProgramTitle();
    r.buttons = buttons;
    r.defaultButton = 0;
    return ShowMsgBox(r);
}

// The year opening looks at the last movements of last year only: an old
// one no transfer takes never keeps the year from opening.
constexpr std::int32_t kMovementsCheckedAtOpening = 200;

// True when a movement of the file from record `first` on is not yet in the
// journal and carries an amount; with a year, only movements dated in that
// year count.
bool HasUntransferred(const RecordFile& tna, const QString& year, std::int32_t first = 1) {
    RecordScanner scan(tna, first, tna.count());
    while (const RecTna* t = scan.nextAs<RecTna>()) {
        if (t->Transferred.str() == QLatin1String("1")) continue;
        if (!year.isEmpty() && t->Date.str().right(4) != year) continue;
        const double amount = t->Amount;
        if (AmountReachesTolerance(amount)) return true;
    }
    return false;
}

void SetMenusByModules() {
    if (MainWindowLink* w = GetMainWindowLink()) w->SetMenusByModules();
}

// Without the year-opening window the year is entered as it stands: the
// user is told, the files open as for any entry and the main menu stays.
bool YearOpeningAvailable() {
    if (HasPtihatShanaH()) return true;
    gNewTaxYear = false;
    if (!gKddFile.isOpen())
        gKddFile.open(gMismachPath + QStringLiteral("kdd"), kKddLength, RecordFile::Access::Shared);
    Beep();
    ShowBox({QStringLiteral("פתיחת שנה בהפקת חש/קבלות לשנת מס ") + gShnatMas,
             QStringLiteral("אינה זמינה עדיין בגירסה זו של התוכנה."),
             QStringLiteral("השנה תיפתח ללא העברת הנתונים מהשנה הקודמת.")},
            MsgButtons::Ok);
    SetMenusByModules();
    return false;
}

void OpenYearCodesAsTheyStand();
TikEntry LeaveUnreadYear(const QString& text);

// The year entered without its opening: its income codes, as it has them
// (an empty file for the codes the year's work adds).
void EnterWithoutTheOpening() {
    if (!gKddFile.isOpen()) gKddFile.open(gMismachPath + QStringLiteral("kdd"), kKddLength, RecordFile::Access::Shared);
}

// A file of the year that could not be read, so that `what` (the opening's
// step, "להתחיל את פתיחת שנת …") could not be done: nothing was written.
QString UnreadYearFileText(const FileError& e, const QString& what) {
    return QStringLiteral("לא ניתן לקרוא את הקובץ ") + e.path() + QStringLiteral(" - ") +
           FileErrorDescription(e.number()) + QStringLiteral(",") + kCrLf + QStringLiteral("ולכן לא ניתן ") + what +
           QStringLiteral(". לא נכתב דבר והשנה לא נפתחה.") + kCrLf +
           QStringLiteral("נא בדוק את הכונן; הכניסה לשנה תנוסה שוב כאשר תבחר בה שוב.");
}

TikEntry StartYearOpening() {
    if (!YearOpeningAvailable()) return TikEntry::Entered;
    // A year whose opening is not begun yet, with a file it appends to cut
    // inside a record: the opening waits for the repair of damaged files,
    // and the year is entered as it stands for it (the check of the year's
    // files names the file, and nothing is written into it until mended).
    if (ReadYearOpeningMark().state == YearOpeningMark::State::None) {
        std::optional<OpeningFinding> cut;
        QList<YearWork> work;
        try {
            cut = AppendedFileCutInsideARecord();
            if (!cut) work = WorkBeforeTheOpening();
        } catch (const FileError& e) {
            return LeaveUnreadYear(UnreadYearFileText(e, QStringLiteral("להתחיל את פתיחת שנת ") + gShnatMas));
        }
        if (cut) {
            gNewTaxYear = false;
            NoteCutBeforeTheOpening();
            Beep();
            ShowBox({YearOpeningFileCutText(*cut)}, MsgButtons::Ok);
            OpenYearCodesAsTheyStand();
            SetMenusByModules();
            return TikEntry::Entered;
        }
        // A year entered without its opening and written into since: it is
        // entered as it stands, as when its opening was declined.
        if (!work.isEmpty()) {
            Beep();
            ShowBox({YearWorkedInText(work, true)}, MsgButtons::Ok);
            EnterWithoutTheOpening();
            SetMenusByModules();
            return TikEntry::Entered;
        }
    }
    CloseTikFilesKeepingLock();
    gShanaOpening = true;
    if (MainWindowLink* w = GetMainWindowLink()) w->HideMenusForForm();
    ShowPtihatShanaH();
    return gClosing ? TikEntry::Ended : TikEntry::YearOpening;
}

// Last year holds documents the journal never took: the next start opens
// last year, and the program ends.
TikEntry RefuseYearOpening() {
    Beep();
    ShowBox({QStringLiteral("נא שים לב!"), QStringLiteral("בשנת מס קודמת ") + gShnatMasPrev,
             QStringLiteral("קיימים מסמכים שלא עברו עדיין לקליטת הכנסות והוצאות."),
             QStringLiteral("כדי להמשיך בתהליך של פתיחת שנה"),
             QStringLiteral("יש צורך קודם בהעברת המסמכים הפתוחים בשנה קודמת באמצעות:"),
             QStringLiteral("'קליטה ודוחות שונים' אח'כ 'הכנסות והוצאות'"),
             QStringLiteral("ולקלוט חודש בחודשו עד וכולל דצמבר שנה קודמת."),
             QStringLiteral("לאחר לחיצה על 'אישור' התוכנה תיסגר, ובהפעלתה הבאה תיפתח שנת מס ") + gShnatMasPrev +
                 QStringLiteral(".")},
            MsgButtons::Ok);
    if (LockNumfl() != 0) return TikEntry::Ended;
    const int prevYear = gShnatMasNum - 1;
    gShnatMasPrev = QString::number(prevYear);
    const int yy = ((prevYear % 100) + 100) % 100;
    gRecNumfl.stem.set(gTikNumber.left(4) + PadZeros(QString::number(yy), 2));
    WriteNumfl();
    EndProgram();
    return TikEntry::Ended;
}

// A year entered as it stands, its opening not to be done now (a damaged
// mark, or an opening cut off that others wrote past): what reads the
// year's income codes finds them, where the year has them; none is made.
void OpenYearCodesAsTheyStand() {
    const QString kdd = gMismachPath + QStringLiteral("kdd");
    if (!gKddFile.isOpen() && FileHasData(kdd)) gKddFile.open(kdd, kKddLength, RecordFile::Access::Shared);
}

// A mark or a file of the year that could not be read: nothing of the year
// is known now, and it is not entered (choosing it again tries again).
TikEntry LeaveUnreadYear(const QString& text) {
    Beep();
    ShowBox({text}, MsgButtons::Ok);
    gCancelAction = true;
    // The box said that nothing was written: nothing is taken away either.
    LeaveUnopenedYearForChooser(false);
    return TikEntry::Chooser;
}

TikEntry EnterDocumentYearAsChosen() {
    gCancelAction = false;
    const YearOpeningMark mark = ReadYearOpeningMark();
    switch (mark.state) {
    case YearOpeningMark::State::Unreadable:
        return LeaveUnreadYear(YearOpeningMarkUnreadableText(mark));
    case YearOpeningMark::State::Damaged:
        // Nothing can be told of what the opening wrote: the year check names
        // the mark and keeps the year from being written into; the service
        // menu offers the repair.
        OpenYearCodesAsTheyStand();
        SetMenusByModules();
        return TikEntry::Entered;
    case YearOpeningMark::State::Running: {
        std::optional<OpeningFinding> beyond;
        try {
            beyond = BeyondTheOpening(mark);
        } catch (const FileError& e) {
            return LeaveUnreadYear(
                UnreadYearFileText(e, QStringLiteral("להשלים את פתיחת שנת ") + gShnatMas + QStringLiteral(" שנקטעה")));
        }
        if (beyond) {
            // The opening is not done again over what others wrote: the
            // year check names it, and nothing is written into the year.
            OpenYearCodesAsTheyStand();
            SetMenusByModules();
            return TikEntry::Entered;
        }
        // Before anything is written into the year: it holds only part of
        // what its opening carries, and its opening is done again whole.
        Beep();
        ShowBox({QStringLiteral("פתיחת שנת ") + gShnatMas + QStringLiteral(" בהפקת מסמכים נקטעה לפני שהסתיימה,"),
                 QStringLiteral("ולכן חסרים בשנה נתונים משנה קודמת (יתרות, מסמכים פתוחים)."),
                 QStringLiteral("התוכנה תבצע כעת את פתיחת השנה מחדש מנתוני שנה קודמת.")},
                MsgButtons::Ok);
        return StartYearOpening();
    }
    case YearOpeningMark::State::None:
    case YearOpeningMark::State::Done:
        break;
    }
    try {
        RecoverDocumentSaves();
    } catch (const FileError& e) {
        // A save of a document that cannot be told finished or taken back:
        // the year is not worked in over it.
        return LeaveUnreadYear(QStringLiteral("לא ניתן לקרוא את הקובץ ") + e.path() + QStringLiteral(" - ") +
                               FileErrorDescription(e.number()) + QStringLiteral(",") + kCrLf +
                               QStringLiteral("ולכן לא ידוע אם שמירת מסמך של שנת ") + gShnatMas +
                               QStringLiteral(" הושלמה. הכניסה לשנה לא בוצעה.") + kCrLf +
                               QStringLiteral("נא בדוק את הכונן; הכניסה לשנה תנוסה שוב כאשר תבחר בה שוב."));
    }
    bool present = true;
    const bool lastYears = FileHasData(gMismachPathPrev + QStringLiteral("kdd"));
    if (!gKddFile.isOpen()) {
        // The payment vouchers' codes are records of this year's file.
        gKodPikadon = 0;
        gKodHotzLakoach = 0;
        present = FileHasData(gMismachPath + QStringLiteral("kdd"));
        // (A year that is to be opened gets the file from its opening: none
        // is made before, so a year whose opening is refused is left as it was.)
        if (present || !lastYears)
            gKddFile.open(gMismachPath + QStringLiteral("kdd"), kKddLength, RecordFile::Access::Shared);
    }

    if (!present && !lastYears) {
        // The first document year of the business file: 97 blank codes.
        RecKdd blank;
        std::memset(static_cast<void*>(&blank), ' ', sizeof blank);
        for (int n = 1; n <= kKddCodes; ++n) gKddFile.write(n, blank);
        present = true;
    }

    if (present) {
        if (gNewTaxYear) return StartYearOpening();
        SetMenusByModules();
        return TikEntry::Entered;
    }

    Beep();
    gMsgAnswer = ShowBox({QStringLiteral("הינך פותח שנה חדשה"),
                          QStringLiteral("בהפקת חש/קבלות לשנת מס ") + gShnatMas, QStringLiteral("האם לאשר?")},
                         MsgButtons::YesNo);
    if (gMsgAnswer != kMsgYes) {
        // The year is entered without its opening, as the user chose.
        EnterWithoutTheOpening();
        return TikEntry::Entered;
    }

    const QString prevTna = gMismachPathPrev + QStringLiteral("tna");
    if (FileHasData(prevTna)) {
        RecordFile tna;
        tna.open(prevTna, kTnaLength, RecordFile::Access::Shared);
        const bool stop = HasUntransferred(
            tna, gShnatMasPrev, std::max<std::int32_t>(1, tna.count() - kMovementsCheckedAtOpening + 1));
        tna.close();
        if (stop) return RefuseYearOpening();
    }
    return StartYearOpening();
}

// The user's choice of a new year (gNewTaxYear) is answered by the entry it
// led to, whatever it came to: only the year-opening window it shows holds it
// on (and lets it go as it closes). A year declined, refused or left is not
// opened by a later entry unless the user chooses the new year again.
TikEntry EnterDocumentYear() {
    const TikEntry entry = EnterDocumentYearAsChosen();
    if (entry != TikEntry::YearOpening) gNewTaxYear = false;
    return entry;
}

} // namespace

TikEntry EnterShanaMismachim() { return EnterDocumentYear(); }

bool OpenShanaMismachim() { return EnterDocumentYear() == TikEntry::Entered; }

void WarnUntransferredDocs() {
    // A transfer into the journal cut off (at any station) leaves the
    // months it took without part of their lines, whatever the movements'
    // marks say: named first, with its station.
    TellCutTransfers();
    OpenFileTna();
    if (gTnaFile.count() == 0) return;
    if (!HasUntransferred(gTnaFile, QString())) return;
    Beep();
    ShowBox({QStringLiteral("נא שים לב!"),
             QStringLiteral("קיימים מסמכי חש/קבלות שלא עברו עדיין לקליטת הכנסות והוצאות"),
             QStringLiteral("כדי להעביר את הסכומים הנ'ל יש צורך בהפעלת תוכנית קליטת הכנסות והוצאות")},
            MsgButtons::Ok);
}

} // namespace kem
