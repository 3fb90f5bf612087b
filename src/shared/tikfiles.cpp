#include "shared/tikfiles.h"

#include <cerrno>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>

#include "platform/Dialogs.h"
#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/LockHolder.h"
#include "platform/RecordFileDamage.h"
#include "shared/ComputerDate.h"
#include "shared/apperrors.h"
#include "shared/filehandles.h"
#include "shared/globals.h"
#include "shared/publisher.h"
#include "shared/hkm.h"
#include "shared/kltfiles.h"
#include "shared/map6111.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/referencetables.h"
#include "shared/restoreswap.h"
#include "shared/runmark.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/tikentryquestions.h"
#include "shared/tikhooks.h"
#include "shared/stationname.h"
#include "shared/sysaccounts.h"
#include "shared/tiklock.h"
#include "shared/transfermark.h"
#include "shared/yearcheck.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kNumflLength = 128;
constexpr int kNumflTLength = 4096;
constexpr int kHevrotLength = 256;

QString NumflPath() { return CurrentFolder() + QStringLiteral("numfl"); }
QString NumflTPath() { return CurrentFolder() + QStringLiteral("NumflT"); }

const QString kNl = QStringLiteral("\n");

QString Lines(const QStringList& paths) {
    QString text;
    for (const QString& p : paths) text += kNl + p;
    return text;
}

// The user's answer to what the entry met; no answer without a window
// that asks.
bool Ask(TikEntryQuestion question) {
    TikEntryQuestions* questions = GetTikEntryQuestions();
    return questions && questions->Ask(question);
}

bool AskToWaitForMaintenance(const QString& tik, const QString& station) {
    TikEntryQuestion q;
    q.kind = TikEntryQuestion::Kind::Maintained;
    q.tik = tik;
    q.station = station;
    return Ask(q);
}

bool AskAboutUnavailableLock(const QString& tik, const TikLockOutcome& lock) {
    TikEntryQuestion q;
    q.kind = TikEntryQuestion::Kind::LockUnavailable;
    q.tik = tik;
    q.lock = lock;
    return Ask(q);
}

bool AskToWaitForRecovery(const QString& tik) {
    TikEntryQuestion q;
    q.kind = TikEntryQuestion::Kind::RecoveryWaits;
    q.tik = tik;
    q.stations = StationsWorkingIn(tik);
    return Ask(q);
}

// The user's choice for a damaged restore journal: 1 the restored files, 0
// the originals; -1 with no window to ask, where nothing is chosen.
int AskToCompleteDamagedRestore(const QString& tik, const SwapRecovery& found) {
    TikEntryQuestions* questions = GetTikEntryQuestions();
    if (!questions) return -1;
    TikEntryQuestion q;
    q.kind = TikEntryQuestion::Kind::DamagedRestore;
    q.tik = tik;
    q.found = found;
    return questions->Ask(q) ? 1 : 0;
}

// The station enters business file `tik`: it takes the file's shared lock,
// waiting (and asking) while another station maintains the file, and a
// restore of the file cut off in the middle is finished or undone first,
// with the file held alone; the user is told what was done. True when the
// station holds the file's shared lock (or the file has none to hold) and
// may read it. False when it is not to be entered: the user gave up
// waiting or gave up on a lock that cannot be had, or the restore could not
// be finished or undone; the station holds no lock of the file then.
bool EnterTik(const QString& tik) {
    const QString journal = IsTikFolderNumber(tik) ? RestoreJournalPath(tik) : QString();
    int choice = -1;  // the user's for a damaged journal: 1 the restored files, 0 the originals
    // The file is tried for in short turns, so that a station that waits
    // sees at once when another has finished the restore.
    constexpr int kTurnMs = 100;
    QElapsedTimer waited;
    waited.start();
    for (int pass = 0;;) {
        const TikLockOutcome entered = HoldTikWorkLock(tik);
        if (entered.kind == TikLockOutcome::Kind::Refused) {
            if (AskToWaitForMaintenance(tik, entered.maintainer)) continue;
            return false;
        }
        if (entered.kind == TikLockOutcome::Kind::Unavailable) {
            if (AskAboutUnavailableLock(tik, entered)) continue;
            return false;
        }
        // Under the shared lock no swap begins or ends: what is found now
        // stays so while the station works in the file.
        if (pass >= 3 || !SwapPending(journal)) return true;
        // The recovery needs the file alone. Nothing of it is open yet, so
        // the station lets its shared lock go while it waits for that: two
        // stations that enter at once do not keep each other out.
        ReleaseTikWorkLock();
        bool alone = false;
        SwapRecovery done;
        TikLockOutcome recovering;
        {
            TikMaintenanceLock lock(kTurnMs);
            alone = lock.held();
            recovering = lock.outcome();
            if (alone && SwapPending(journal))
                done = choice < 0 ? FinishInterruptedSwap(journal, &lock) : ResolveDamagedSwap(journal, choice == 1, &lock);
        }
        if (recovering.kind == TikLockOutcome::Kind::Unavailable) {
            if (AskAboutUnavailableLock(tik, recovering)) continue;
            return false;
        }
        if (!alone) {
            if (!SwapPending(journal)) continue;  // another station has just finished it
            if (waited.elapsed() < TikMaintenanceWaitMs()) continue;
            if (!AskToWaitForRecovery(tik)) return false;
            waited.restart();
            continue;
        }
        ++pass;
        if (done.kind == SwapRecovery::Kind::Damaged && choice < 0) {
            // Unanswered, the swap stays as it was found for an entry that
            // can ask.
            choice = AskToCompleteDamagedRestore(tik, done);
            if (choice < 0) return false;
            continue;
        }
        choice = -1;
        if (TikEntryQuestions* questions = GetTikEntryQuestions()) questions->TellRecovered(tik, done);
        if (done.kind == SwapRecovery::Kind::Failed || done.kind == SwapRecovery::Kind::Damaged) return false;
        // What stays is no swap's to finish (a folder in the journal's
        // place, originals a finished restore could not remove).
        if (done.journalLeft || done.cleanupLeft) pass = 3;
    }
}

} // namespace

QString InterruptedRestoreText(const QString& tik, const SwapRecovery& done) {
    using Kind = SwapRecovery::Kind;
    // The swap names files by their host paths; the user sees them as the
    // program names them.
    const QString journal = WinPathFromHost(RestoreJournalPath(tik));
    const auto Lines = [](const QStringList& hostPaths) {
        QString text;
        for (const QString& p : hostPaths) text += kNl + WinPathFromHost(p);
        return text;
    };
    const QString failedAt = WinPathFromHost(done.failedAt);
    QString text;
    if (done.journalDamaged && done.previousVersion)
        text += QStringLiteral("יומן השיחזור של תיק ") + tik +
                QStringLiteral(" נכתב בגירסה קודמת של התוכנה, והוא פגום ולא ניתן לקרוא אותו:") + kNl + journal + kNl;
    else if (done.journalDamaged)
        text += QStringLiteral("יומן השיחזור של תיק ") + tik + QStringLiteral(" פגום ולא ניתן לקרוא אותו:") + kNl +
                journal + kNl;
    else if (done.journalForeign)
        text += QStringLiteral("יומן השיחזור של תיק ") + tik + QStringLiteral(" אינו מתאים לקבצי התיק:") +
                kNl + journal + kNl;
    else if (done.kind == Kind::Damaged)
        text += QStringLiteral("יומן השיחזור של תיק ") + tik + QStringLiteral(" חסר:") + kNl + journal + kNl;
    const QString kept =
        done.kept.isEmpty() ? QString()
                            : kNl + QStringLiteral("הקבצים הבאים הושארו כפי שהם, כי אינם הקבצים שהשיחזור הניח או שמר:") +
                                  Lines(done.kept);
    QString originals;
    for (const QString& k : done.keptOriginals)
        originals += kNl + QStringLiteral("קובץ מקורי נשמר בשם ") + WinPathFromHost(k);
    const QString originalsNotFound =
        done.originalsNotFound.isEmpty()
            ? QString()
            : kNl + QStringLiteral("לא נמצאו הקבצים המקוריים של הקבצים הבאים, ולכן לא הוחזרו:") +
                  Lines(done.originalsNotFound);
    const QString copiesNotFound =
        done.copiesNotFound.isEmpty()
            ? QString()
            : kNl + QStringLiteral("לא נמצאו קבצי הגיבוי של הקבצים הבאים, ולכן הם לא שוחזרו:") + Lines(done.copiesNotFound);
    switch (done.kind) {
    case Kind::None:
        if (done.journalDamaged || done.journalForeign || done.journalLeft) text += QStringLiteral("קבצי התיק נשארו כפי שהם.");
        break;
    case Kind::NothingReplaced:
        text += done.journalDamaged || done.journalForeign
                    ? QStringLiteral("לא נמצאו בתיק קבצים של שיחזור שנקטע באמצע החלפת הקבצים, ולכן קבצי התיק נשארו כפי שהם.")
                    : QStringLiteral("השיחזור של תיק ") + tik +
                          QStringLiteral(" נקטע לפני שהוחלף קובץ כלשהו של התיק: קבצי התיק לא שונו.") + kNl +
                          QStringLiteral("ניתן לבצע את השיחזור שוב.");
        text += kept;
        break;
    case Kind::Undone:
        text += QStringLiteral("השיחזור של תיק ") + tik + QStringLiteral(" נקטע בזמן שהחליף את קבצי התיק.") + copiesNotFound +
                kNl +
                (!done.copiesNotFound.isEmpty() && done.kept.isEmpty() && originals.isEmpty()
                     ? QStringLiteral("לכן כל קבצי התיק הוחזרו למצבם שלפני השיחזור.")
                 : done.kept.isEmpty() && originals.isEmpty() && done.originalsNotFound.isEmpty()
                     ? QStringLiteral("כל קבצי התיק הוחזרו למצבם שלפני השיחזור.")
                     : QStringLiteral("קבצי התיק הוחזרו למצבם שלפני השיחזור, מלבד המפורטים כאן.")) +
                originalsNotFound + kept + originals + kNl + QStringLiteral("ניתן לבצע את השיחזור שוב.");
        break;
    case Kind::Finished:
        if (!done.originalsNotFound.isEmpty())
            text += QStringLiteral("השיחזור של תיק ") + tik + QStringLiteral(" נקטע בזמן שהחליף את קבצי התיק.") +
                    originalsNotFound + kNl + QStringLiteral("לכן השיחזור הושלם: כל קבצי הגיבוי הוצבו בתיק.") + kept;
        else if (!done.copiesNotFound.isEmpty())
            text += QStringLiteral("השיחזור של תיק ") + tik +
                    QStringLiteral(" נקטע לאחר שכל קבצי הגיבוי הועתקו לתיק, והם הוצבו במקומם, מלבד המפורטים כאן.") +
                    copiesNotFound + kept;
        else
            text += QStringLiteral("השיחזור של תיק ") + tik +
                    QStringLiteral(" נקטע לאחר שכל קבצי הגיבוי הועתקו לתיק: השיחזור הושלם.") + kept;
        break;
    case Kind::Damaged:
        text += QStringLiteral("השיחזור נקטע בזמן שהחליף את קבצי התיק: חלק מהקבצים כבר הוחלפו בקבצים מהגיבוי, ולצד "
                               "האחרים נשמרו העתקים. עד כה לא שונה דבר.");
        break;
    case Kind::Failed: {
        using Cause = SwapRecovery::Cause;
        if (done.cause == Cause::Moved) {
            text += QStringLiteral("התיקיה ") + failedAt +
                    QStringLiteral(" של התיק הוזזה או הוחלפה בתיקיה אחרת בזמן הטיפול בשיחזור שנקטע") + kNl +
                    QStringLiteral("קבצי התיק לא שונו; השיחזור שנקטע יטופל בכניסה הבאה לתיק.");
            break;
        }
        const QString why = done.failedAt.isEmpty() || (failedAt == journal && done.cause == Cause::Change)
                                ? QStringLiteral(".")
                            : done.cause == Cause::Read
                                ? QStringLiteral(": לא ניתן לקרוא את ") + failedAt +
                                      (done.error != 0
                                           ? QStringLiteral(": ") + FileErrorDescription(FileErrorFromErrno(done.error))
                                           : QString())
                            : done.cause == Cause::Link
                                ? QStringLiteral(": התיקיה ") + failedAt + QStringLiteral(" היא קישור למקום אחר")
                                : QStringLiteral(": לא ניתן לשנות את ") + failedAt;
        if (done.replacedNothing)
            text += QStringLiteral("השיחזור של תיק ") + tik + QStringLiteral(" נקטע לפני שהוחלף קובץ כלשהו של התיק,") +
                    kNl + QStringLiteral("ולא ניתן היה להסיר את ההעתקים שהכין") + why + kept + originals + kNl +
                    QStringLiteral("קבצי התיק לא שונו, אך עד שההעתקים יוסרו לא ניתן לעבוד בתיק; הם יוסרו בכניסה "
                                   "הבאה לתיק אם הדבר יתאפשר.");
        else if (done.finishing)
            text += QStringLiteral("השיחזור של תיק ") + tik + QStringLiteral(" נקטע לאחר שהחליף את קבצי התיק,") + kNl +
                    QStringLiteral("ולא ניתן היה להשלים אותו") + why + kept + originals + kNl +
                    QStringLiteral("עד שהשיחזור יושלם לא ניתן לעבוד בתיק; הוא יושלם בכניסה הבאה לתיק אם הדבר יתאפשר.");
        else
            text += QStringLiteral("השיחזור של תיק ") + tik + QStringLiteral(" נקטע בזמן שהחליף את קבצי התיק,") + kNl +
                    QStringLiteral("ולא ניתן היה להחזיר את קבצי התיק למצבם") + why + kept + originals + kNl +
                    QStringLiteral("עד שהקבצים יוחזרו לא ניתן לעבוד בתיק; הם יוחזרו בכניסה הבאה לתיק אם הדבר יתאפשר.");
        text = WithMakerLine(text, kNl, QStringLiteral("נא פנה לחברת "), QStringLiteral(" במידת הצורך"));
        break;
    }
    }
    if (done.journalLeft && done.previousVersion)
        text += kNl +
                WithMakerLine(done.leftBeside.isEmpty()
                                  ? QStringLiteral("היומן לא הוסר.")
                                  : QStringLiteral("היומן לא הוסר, וגם לא הקבצים הבאים, שהשיחזור הכין לצד קבצי התיק:") +
                                        Lines(done.leftBeside),
                              kNl, QStringLiteral("נא פנה לחברת "), QStringLiteral(" לטיפול בקבצים אלה."));
    else if (!done.leftBeside.isEmpty())
        text += (text.isEmpty() ? QString() : kNl) +
                QStringLiteral("בתיק נמצאו קבצים ששיחזור שנקטע השאיר לצד קבצי התיק, ויומן השיחזור שמתאר אותם חסר. הם "
                               "הושארו בתיק בשמות אלה:") +
                Lines(done.leftBeside);
    if (done.journalLeft && !done.previousVersion)
        text += kNl + QStringLiteral("במקום יומן השיחזור נמצא ") + journal +
                QStringLiteral(", שאינו קובץ של התוכנה ולא הוסר. נא הסר אותו.");
    return text;
}

QString DiskErrorText(int number) {
    return QStringLiteral("אירעה שגיאת דיסק (") + QString::number(number) + QStringLiteral(")");
}

QString FileErrorDescription(int number) {
    switch (number) {
    case kErrBadFileName: return QStringLiteral("שם הקובץ אינו תקין");
    case kErrFileNotFound: return QStringLiteral("הקובץ אינו קיים");
    case kErrFileAlreadyOpen: return QStringLiteral("הקובץ כבר פתוח");
    case kErrFileExists: return QStringLiteral("הקובץ כבר קיים");
    case kErrBadRecordLength: return QStringLiteral("אורך הרשומה אינו תקין");
    case kErrDiskFull: return QStringLiteral("הדיסק מלא");
    case kErrBadRecordNumber: return QStringLiteral("מספר הרשומה אינו תקין");
    case kErrPermissionDenied: return QStringLiteral("אין הרשאה לגשת לקובץ, או שהוא נעול");
    case kErrPathFileAccess: return QStringLiteral("לא ניתן לגשת לקובץ");
    case kErrPathNotFound: return QStringLiteral("הנתיב אינו קיים");
    default: return DiskErrorText(number);
    }
}

namespace {

void ShowRightAligned(const QString& text) {
    MsgBoxRequest r;
    r.text = text;
    r.title = ProgramTitle();
    ShowMsgBox(r);
}

// Why the working folder's lock cannot be had. A program of this same user
// on this computer that holds it is this station's own program running
// already (its window may wait for an answer), and is named so; in another
// login of the user its window is not seen here, and that is said; any other
// holder is another user's, or a station of another computer.
QString InUseMessage() {
    const QString station = StationHolderName(CurrentFolderShown());
    const std::optional<LocalLockHolder> holder = FindLocalLockHolder(HostPath(NumflPath()));
    if (holder && holder->sameUser()) {
        const QString who = holder->userName.isEmpty() ? QString() : QStringLiteral(" ") + holder->userName;
        if (holder->otherLogin)
            return QStringLiteral("אינך רשאי להפעיל את התוכנה כעת") + kCrLf +
                   QStringLiteral("כי התוכנה כבר פועלת בתחנה זו במחשב זה, אצל אותו משתמש") + who +
                   QStringLiteral(" בכניסה אחרת למחשב (תהליך מספר ") + QString::number(holder->pid) +
                   QStringLiteral("),") + kCrLf + QStringLiteral("ואין להפעיל אותה פעם נוספת באותה תחנה.") + kCrLf +
                   QStringLiteral("חלון התוכנה שפועלת אינו נראה בכניסה זו: נא עבור לכניסה האחרת וסיים בה את "
                                  "העבודה בתוכנה:") +
                   kCrLf + station;
        return QStringLiteral("אינך רשאי להפעיל את התוכנה כעת") + kCrLf +
               QStringLiteral("כי התוכנה כבר פועלת בתחנה זו במחשב זה, אצל אותו משתמש") + who +
               QStringLiteral(" (תהליך מספר ") + QString::number(holder->pid) + QStringLiteral("),") + kCrLf +
               QStringLiteral("ואין להפעיל אותה פעם נוספת באותה תחנה.") + kCrLf +
               QStringLiteral("נא חזור לחלון התוכנה שכבר פועלת (ייתכן שהוא ממתין לתשובה בהודעה פתוחה):") + kCrLf +
               station;
    }
    return QStringLiteral("אינך רשאי להפעיל את התוכנה כעת") + kCrLf +
           QStringLiteral("כי משתמש אחר עובד כעת בתיקיה הנוכחית") + kCrLf + station;
}

// The working folder's lock found to be no file of the program's (a link,
// a second name of another file): it is not taken, and the program ends.
QString NumflNotOwnMessage() {
    return QStringLiteral("אינך רשאי להפעיל את התוכנה כעת") + kCrLf +
           QStringLiteral("כי קובץ הנעילה של התחנה אינו קובץ של התוכנה:") + kCrLf + LinkRefusedText(NumflPath());
}

// Opens numfl exclusively and reads record 1; the error number, 0 when done.
int OpenNumflLocked() {
    // The lock of the working folder is the file of that name only: a link
    // there (to another file of the folder, say her settings) is no lock,
    // and the stem is never written through it.
    int err = gNumflFile.tryOpen(NumflPath(), kNumflLength, RecordFile::Access::Exclusive, RecordFile::Name::OwnOnly);
    if (err == 0) {
        try {
            gNumflFile.read(1, gRecNumfl);
        } catch (const FileError& e) {
            err = e.number();
        }
    }
    if (err != 0) gNumflFile.close();
    return err;
}

void ShowMavar() {
    if (MainWindowLink* w = GetMainWindowLink()) w->ShowMavar();
}

void CloseIfOpen(RecordFile& f) { f.close(); }

} // namespace

void TellUnpackedRestoresLeft(const QStringList& hostFolders) {
    if (hostFolders.isEmpty()) return;
    QStringList shown;
    for (const QString& f : hostFolders) shown << CurrentFolder() + QStringLiteral("temp\\") + QFileInfo(f).fileName();
    Beep();
    MsgBoxRequest r;
    r.text = QStringLiteral("קבצי גיבוי שנפתחו בשיחזור שנקטע לא הוסרו במלואם מהתיקיה הזמנית:") + Lines(shown) + kNl +
             QStringLiteral("נא הסר אותם");
    r.title = ProgramTitle();
    ShowMsgBox(r);
}

namespace {
QString WithLineBefore(const QString& text) { return text.isEmpty() ? text : kNl + text; }
} // namespace

QString TikLockUnavailableText(const TikLockOutcome& outcome) {
    const int e = outcome.error;
    QString why;
    if (outcome.atOpen && (e == EACCES || e == EPERM))
        why = QStringLiteral("למשתמש אין הרשאה לפתוח את הקובץ") + WithLineBefore(UnsharedFileText(outcome.lockFile));
    else if (outcome.atOpen && e == EROFS)
        why = QStringLiteral("הכונן שבו נמצא הקובץ מאפשר קריאה בלבד");
    else if (outcome.atOpen && (IsLinkRefusal(e) || e == EISDIR))
        why = LinkRefusedText(outcome.lockFile);
    else if (outcome.atOpen && e == ENOENT)
        why = QStringLiteral("התיקיה של התיק אינה קיימת");
    else if (!outcome.atOpen && (e == ENOLCK || e == EOPNOTSUPP || e == ENOSYS || e == EINVAL))
        why = QStringLiteral("הכונן שבו נמצא הקובץ אינו שומר נעילות של קבצים");
    else
        why = DiskErrorText(e);
    return QStringLiteral("לא ניתן לנעול את הקובץ") + kNl + LeftToRightPath(outcome.lockFile) + kNl + why;
}

void TellTikMaintenanceRefused(const TikMaintenanceLock& refused) {
    const TikLockOutcome& lock = refused.outcome();
    const QString again = QStringLiteral("\n") + QStringLiteral("נא צא מהתיק בכל התחנות האחרות ונסה שוב");
    QString text;
    if (lock.kind == TikLockOutcome::Kind::Unavailable) {
        text = QStringLiteral("לא ניתן לבצע את הפעולה כי לא ניתן להחזיק את תיק ") + gTikNumber +
               QStringLiteral(" לתחנה זו בלבד:\n") + TikLockUnavailableText(lock);
    } else if (!lock.maintainer.isEmpty()) {
        // A station that maintains the file works in it too: named first.
        text = QStringLiteral("לא ניתן לבצע את הפעולה כעת כי בתיק ") + gTikNumber +
               QStringLiteral(" מתבצעת פעולת תחזוקה בתחנה אחרת:\n") + lock.maintainer + QStringLiteral("\n") +
               QStringLiteral("ניתן לנסות שוב בסיום הפעולה באותה תחנה");
    } else if (lock.maintained) {
        // A maintenance whose lock names no station (a station of an earlier
        // version): the stations working in the file are not what is in the
        // way.
        text = QStringLiteral("לא ניתן לבצע את הפעולה כעת כי בתיק ") + gTikNumber +
               QStringLiteral(" מתבצעת פעולת תחזוקה בתחנה אחרת\n") +
               QStringLiteral("ניתן לנסות שוב בסיום הפעולה באותה תחנה");
    } else if (!lock.working.isEmpty()) {
        text = QStringLiteral("לא ניתן לבצע את הפעולה כעת כי בתיק ") + gTikNumber +
               QStringLiteral(" עובדים כעת בתחנות נוספות:\n") + lock.working.join(QStringLiteral("\n")) +
               (lock.earlierVersion ? QStringLiteral("\n") + QStringLiteral("אחת התחנות בתיק פועלת בגירסה קודמת של התוכנה")
                                   : QString()) +
               (lock.reading ? QStringLiteral("\n") + QStringLiteral("ובתחנה אחרת מתבצע גיבוי של כל התיקים, הקורא את התיק")
                             : QString()) +
               again;
    } else if (lock.earlierVersion) {
        text = QStringLiteral("לא ניתן לבצע את הפעולה כעת כי בתיק ") + gTikNumber +
               QStringLiteral(" עובדת כעת תחנה של גירסה קודמת של התוכנה") + again;
    } else if (lock.reading) {
        text = QStringLiteral("לא ניתן לבצע את הפעולה כעת כי בתחנה אחרת מתבצע גיבוי של כל התיקים, והוא קורא כעת את תיק ") +
               gTikNumber + QStringLiteral("\n") + QStringLiteral("ניתן לנסות שוב בסיום הגיבוי");
    } else {
        // A station of another install holds the file: its folder is not
        // one of this install's.
        text = QStringLiteral("לא ניתן לבצע את הפעולה כעת כי בתיק ") + gTikNumber +
               QStringLiteral(" עובדים כעת בתחנות נוספות") + again;
    }
    Beep();
    MsgBoxRequest r;
    r.text = text;
    ShowMsgBox(r);
}

void LeaveTikForChooser() {
    gTikNumber.clear();
    gTikFolderNumber.clear();
    ForgetTikSettings();
    if (MainWindowLink* w = GetMainWindowLink()) w->HideMenusForForm();
    ShowMavar();
}

void TellToChooseTik() {
    Beep();
    ShowRightAligned(QStringLiteral("נא בחר תיק מרשימת התיקים"));
}

bool IsTikNumber(const QString& number) {
    const double v = Val(number);
    return v > 0 && v < 10000;
}

namespace {
bool AsciiDigits(QStringView s) {
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}
} // namespace

bool IsTikFolderNumber(const QString& number) {
    return number.size() == 4 && AsciiDigits(number) && number != QLatin1String("0000");
}

bool IsNumflStem(const QString& stem) {
    return stem.size() == 6 && IsTikFolderNumber(stem.left(4)) && AsciiDigits(QStringView(stem).mid(4));
}

QString CurrentFolderShown() {
    QString f = CurrentFolder();
    if (f.endsWith('\\') && f.size() > 3) f.chop(1);
    return f;
}

TikEntry OpenTikFiles(const std::function<void()>& taken) {
    const TikEntry entered = OpenCurrentTik();
    if (entered != TikEntry::Entered) {
        gMustChooseTik = false;
        return entered;
    }
    // A business file or year that could not be loaded has handed over to the
    // file chooser; nothing of it is opened.
    if (!LoadTikSettings()) return TikEntry::Chooser;
    if (taken) {
        taken();
        // The program ends meanwhile: nothing more of the entry.
        if (gClosing) return TikEntry::Ended;
    }
    // The built-in accounts of the year left are found again in this one's
    // index before anything uses them (those of the opening balances and
    // the move between years are kept).
    gSysAccIska = gSysAccKzmanit = gSysAccHiuvHk = gSysAccMasMakor = gSysAccPikadon = 0;
    gSysAccHotzLakoach = gSysAccYpSchar = gSysAccKupa = gSysAccTashlumShek = gSysAccHiuvHd = 0;
    // The rate in force is the one of the year entered (a first run has no
    // year at start-up, a change of year another one).
    SetVatRate(gToday.size() == 8 ? gToday.mid(2, 2).toInt() : ComputerDate().month());
    // A deletion of index accounts broken off: index and form-6111 map agree.
    try {
        FinishTik6111Rekey();
    } catch (const FileError& e) {
        TellTik6111RekeyUnfinished(e);
    }
    OpenFileKll();
    OpenFileHagdarot();
    OpenFilePshooma();
    if (gShanaOpening) return TikEntry::YearOpening;

    TikHooks& hooks = GetTikHooks();
    // The year opening may have ended the program, left the year for the
    // chooser or handed it over to its own window, which opens the files
    // again when it closes.
    if (hooks.OpenShanaMismachim) {
        const TikEntry year = hooks.OpenShanaMismachim();
        if (year != TikEntry::Entered) return year;
    }
    if (hooks.OpenFileHms) hooks.OpenFileHms();
    if (hooks.OpenFileKtl) hooks.OpenFileKtl();
    if (hooks.OpenFileTna) hooks.OpenFileTna();

    OpenFileLkh();
    OpenFileKlt();
    OpenFileMam();
    OpenFileInd();
    // Damaged files of the year are named now; nothing is written into them.
    CheckYearFiles();
    // So is a transfer into the journal cut off, before any report reads it.
    TellCutTransfers();
    // A service repair left half done is finished, or its item named.
    FinishStoppedRepairAtEntry();
    return TikEntry::Entered;
}

TikEntry OpenCurrentTik() {
    if (!gNumflFile.isOpen()) {
        const int err = OpenNumflLocked();
        if (err != 0) {
            Beep();
            if (err == kErrPermissionDenied) {
                ShowRightAligned(InUseMessage());
            } else if (err == kErrBadRecordLength) {
                ShowRightAligned(NumflNotOwnMessage());
            } else if (err == kErrPathNotFound) {
                ShowRightAligned(WithMakerLine(QStringLiteral("הינך נמצא כעת בתיק מספר ") + gTikNumber + kCrLf +
                                                   QStringLiteral("אולם התיקיה ") + gTikNumber + QStringLiteral(" ") +
                                                   QStringLiteral("אינה קיימת"),
                                               kCrLf, QStringLiteral("נא פנה לחברת "), QStringLiteral(" לטיפול בבעיה")));
            } else {
                ShowRightAligned(WithMakerLine(QStringLiteral("אירעה שגיאה מספר ") + QString::number(err) + kCrLf +
                                                   FileErrorDescription(err),
                                               kCrLf, QStringLiteral("נא פנה לחברת "), QStringLiteral(" לפתרון הבעיה")));
            }
            EndProgram();
            return TikEntry::Ended;
        }
        gTikNumber = gRecNumfl.stem.str().left(4);
        if (!IsNumflStem(gRecNumfl.stem.str())) {
            gTikNumber.clear(); // nothing of a stem that is not a file's names a path
            TellToChooseTik();
            ShowMavar();
            gMustChooseTik = true;
            return TikEntry::Chooser;
        }
    }

    gNumflFile.read(1, gRecNumfl);
    gTikNumber = gRecNumfl.stem.str().left(4);
    gTikFolderNumber = gTikNumber;
    gMustChooseTik = false;
    if (!IsNumflStem(gRecNumfl.stem.str())) {
        gTikNumber.clear();
        gTikFolderNumber.clear();
        gMustChooseTik = true;
        ShowMavar();
    } else if (!EnterTik(gTikNumber)) {
        // This station works in the business file until it leaves it. While
        // another station maintains the file and the user gave up waiting,
        // or a restore of it cut off in the middle could not be finished or
        // undone, nothing of it is read: the chooser takes over.
        gMustChooseTik = true;
        LeaveTikForChooser();
    }
    // A stem that names no file (the chooser may have entered one since)
    // builds no paths from its characters.
    gTikStem = gMustChooseTik ? QString() : gRecNumfl.stem.str();
    TellUnpackedRestoresLeft(RemoveUnpackedRestores());
    BuildPathPrefixes();
    SetMainCaption();
    return gMustChooseTik ? TikEntry::Chooser : TikEntry::Entered;
}

int SaveNumfl() {
    const int err = LockNumfl();
    if (err != 0) return err;
    gRecNumfl.stem.set(gTikStem);
    WriteNumfl();
    return 0;
}

int LockNumfl() {
    if (gNumflFile.isOpen()) {
        gNumflFile.read(1, gRecNumfl);
        return 0;
    }
    const int err = OpenNumflLocked();
    if (err != 0) {
        Beep();
        ShowRightAligned(err == kErrBadRecordLength ? NumflNotOwnMessage() : InUseMessage());
        EndProgram();
    }
    return err;
}

void WriteNumfl() {
    if (!gNumflFile.isOpen()) return;
    gNumflFile.write(1, gRecNumfl);
    gNumflFile.read(1, gRecNumfl);
}

void SetMainCaption() {
    if (IsTikNumber(gTikFolderNumber) && !gHkmFile.isOpen()) {
        // A business file whose folder is missing has no details yet; the
        // loading of its settings that follows sends the user to the chooser.
        try {
            ReadFileHkm();
        } catch (const FileError&) {
            ForgetTikSettings();
        }
    }
    // The station's record for the other stations' chooser: one that is no
    // file of the program's (a link to another file) is told and left
    // unwritten, never written through.
    try {
        OpenFileNumflT();
        gNumflTFile.read(1, gRecNumflT);
        gRecNumflT.tikName.set(gTikName.left(45));
        gRecNumflT.tikNumber.set(gTikNumber);
        gRecNumflT.shnatMas.set(gShnatMas);
        gNumflTFile.write(1, gRecNumflT);
    } catch (const FileError& e) {
        if (e.number() != kErrBadRecordLength) throw;
        Beep();
        ShowRightAligned(QStringLiteral("פרטי התחנה לא נרשמו עבור התחנות האחרות") + kCrLf + LinkRefusedText(NumflTPath()));
    }

    // Before a business file is chosen there is no file, year or name to
    // show (a blank numfl's year would read as 2000): the program's name
    // stands in their place.
    QString caption = IsTikNumber(gTikNumber)
                          ? QStringLiteral("מס' תיק במערכת ") + gTikNumber + QStringLiteral(",  ") +
                                QStringLiteral("שנת מס ") + gShnatMas + QStringLiteral(",  ") + gTikName
                          : ProgramTitle();
    caption += QStringLiteral(",  ") + QStringLiteral("(") + QStringLiteral("ספרית העבודה ") +
               QStringLiteral(" ") + gCaptionFolder + QStringLiteral(")");
    if (MainWindowLink* w = GetMainWindowLink()) w->SetCaption(caption);
    gMainCaption = caption;
}

void OpenFileNumflT() {
    gNumflTFile.close();
    gNumflTFile.open(NumflTPath(), kNumflTLength, RecordFile::Access::Shared, RecordFile::Name::OwnOnly);
    if (gNumflTFile.length() == 0) {
        RecNumflT blank;
        blank.tikName.clear();
        blank.tikNumber.clear();
        blank.shnatMas.clear();
        blank.filler.clear();
        gNumflTFile.write(1, blank);
    }
}

void PrepareYearSettingFiles() {
    TikHooks& hooks = GetTikHooks();
    gGridFileCust = gIndPath + QStringLiteral("gcust");
    gGridFileSapak = gIndPath + QStringLiteral("gsapak");
    gGridFileBank = gIndPath + QStringLiteral("gbank");
    gGridFileAshrai = gIndPath + QStringLiteral("gashrai");
    gGridFileMazan = gIndPath + QStringLiteral("gmazan");
    if (hooks.CheckPickLists) hooks.CheckPickLists();

    struct SettingsGrid {
        QString* path;
        const char* suffix;
        bool* setupFlag;
        const std::function<void()>* create;
    };
    const SettingsGrid grids[] = {
        {&gGridFileGh, "gh", &gHachnasotSetup, &hooks.CreateGridFileGh},
        {&gGridFileGp, "gp", &gPratimSetup, &hooks.CreateGridFileGp},
        {&gGridFileGktl, "gktl", &gKtlSetup, &hooks.CreateGridFileGktl},
    };
    for (const SettingsGrid& g : grids) {
        *g.path = gIndPath + QLatin1String(g.suffix);
        // Made only where no file is: one that cannot be looked at may hold
        // the year's settings.
        if (LookAtFile(*g.path).state != FileLook::Absent || !*g.create) continue;
        // A list the check of the year's files keeps from writing (with a
        // damaged mark of the year opening) is made by its repair or the
        // opening that follows it; the year is entered as it stands.
        if (!RecordFileDamage(HostPath(*g.path)).isEmpty()) continue;
        *g.setupFlag = true;
        (*g.create)();
        QCoreApplication::processEvents();
        *g.setupFlag = false;
    }
}

void OpenFileHevrot() {
    if (gHevrotFile.isOpen()) return;
    gDialogPath = gDrive + QStringLiteral(":\\kem_win\\hevrot.hvr");
    gHevrotFile.open(gDialogPath, kHevrotLength, RecordFile::Access::Shared);
}

void CloseAllFiles() {
    CloseHandlesOf(FileOwner::Year);
    // The fonts window's copy of the installation's template goes with the
    // year's files, as it always has.
    CloseIfOpen(gCfgTemplateFile);
    gFile1024Count = 0;
    gHkzCount = 0;
}

void CloseTikFilesKeepingLock() {
    CloseAllFiles();
    CloseHandlesOf(FileOwner::BusinessFile);
    CloseIfOpen(gKlaliHevrotFile);
}

void CloseTikFiles() {
    CloseTikFilesKeepingLock();
    ReleaseTikWorkLock();
    CloseIfOpen(gNumflFile);
}

void DoNothing() {}

} // namespace kem
