#include "backup/mdlTyoota.h"

#include <optional>
#include <vector>

#include "backup/ServiceMessages.h"
#include "backup/frmDeleteTyoota.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/journalrun.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "shell/MDIRashi.h"
#include "platform/RecordUpdate.h"

namespace kem {

bool RewriteJournalDrafts(const std::function<bool(std::int32_t, const RecKlt&)>& keep) {
    TikMaintenanceLock lock;
    if (!lock.held()) {
        TellTikMaintenanceRefused(lock);
        return false;
    }
    OpenFileKlt();
    OpenFileMam();
    // An entry of several lines left unfinished is finished before its
    // lines move; one that is not to be finished now goes with them.
    const std::optional<RunProgress> run = SettleJournalRunForRewrite();
    // So do the lines of a movement whose transfer was cut off.
    const std::optional<RunProgress> transfer = TransferLinesForRewrite();
    gKltCount = gKltFile.count();
    UpdateFirstDraftRecord();
    const std::int32_t first = gFirstDraftRecord;
    std::optional<FileReplacedUnflushed> unflushed;
    std::vector<std::int32_t> runPlaces;
    std::vector<std::int32_t> transferPlaces;
    if (run) runPlaces = run->places;
    if (transfer) transferPlaces = transfer->places;
    // The place of each of the runs' lines after the rewrite.
    const auto carryPlaces = [&](std::int32_t old, std::int32_t now) {
        for (std::size_t i = 0; run && i < run->places.size(); ++i)
            if (run->places[i] == old) runPlaces[i] = now;
        for (std::size_t i = 0; transfer && i < transfer->places.size(); ++i)
            if (transfer->places[i] == old) transferPlaces[i] = now;
    };
    {
        FileRewrite out(gIndPath + QStringLiteral("klt"), CurrentFolder() + QStringLiteral("tmp.klt"));
        std::vector<RecKlt> block;
        block.reserve(4096);
        auto flush = [&] {
            if (block.empty()) return;
            out.write(block.data(), qsizetype(block.size() * sizeof(RecKlt)));
            block.clear();
        };
        RecordScanner scan(gKltFile, 1, gKltCount);
        std::int32_t kept = 0;
        while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
            // A line of the run left out is still written: it stands at the
            // place of the kept line before it (the first place when none is),
            // never past the journal's end.
            carryPlaces(scan.number(), std::max<std::int32_t>(kept, 1));
            if (scan.number() < first || keep(scan.number(), *rec)) {
                block.push_back(*rec);
                ++kept;
            }
            if (block.size() == 4096) flush();
        }
        flush();
        // The months follow the new journal even when the program stops
        // between its replacement and their rebuild: the mark that they must
        // be built again goes first.
        try {
            MarkMonthsToRebuild();
        } catch (const FileReplacedUnflushed&) {
            // The mark stands; the journal's replacement flushes the folder.
        }
        gKltFile.close();
        try {
            out.commit();
        } catch (const FileReplacedUnflushed& e) {
            // The new journal is the journal now: its months follow it
            // before the caller is told.
            unflushed = e;
        } catch (const FileError&) {
            // The journal as it was: its months need nothing.
            DeleteFile(MonthsToRebuildMarkPath());
            throw;
        }
        // The run's mark follows the journal in place, before anything
        // opens it.
        try {
            if (run) CarryJournalRun(run->run, runPlaces);
            if (transfer) CarryTransferLines(transfer->run, transferPlaces);
        } catch (const FileError& e) {
            throw DraftsDeletedThenFailed(e, DraftsDeletedThenFailed::Reopening, unflushed ? unflushed->number() : 0);
        }
    }
    // From here on the drafts are deleted: what fails is told as coming
    // after that, and the months are built again at the journal's next
    // opening (the mark stays until they are).
    const int unflushedError = unflushed ? unflushed->number() : 0;
    try {
        OpenFileKlt();
    } catch (const FileError& e) {
        gKltFile.close();
        throw DraftsDeletedThenFailed(e, DraftsDeletedThenFailed::Reopening, unflushedError);
    }
    try {
        // The opening builds the months while the mark is there; when that
        // failed, the mark is still there and they are built once more here,
        // the error told.
        if (FileIsThere(MonthsToRebuildMarkPath())) RecomputeMonthFirstRecords();
    } catch (const FileError& e) {
        // Closed, so that its next opening builds the months.
        gKltFile.close();
        throw DraftsDeletedThenFailed(e, DraftsDeletedThenFailed::Months, unflushedError);
    }
    if (unflushed) throw *unflushed;
    return true;
}

QString DraftsDeletedUnflushedMessage(int error) {
    return Lines({QStringLiteral("שורות הטיוטה נמחקו מקליטת ההכנסות וההוצאות, אולם שמירת התיקיה בדיסק נכשלה (שגיאה ") +
                      QString::number(error) + QStringLiteral(")") +
                      QStringLiteral(", ולכן לאחר הפסקת חשמל ייתכן שיחזרו השורות שנמחקו."),
                  QStringLiteral("נא בדוק את הכונן")});
}

QString DraftsDeletedThenFailedMessage(const DraftsDeletedThenFailed& e) {
    QStringList lines{QStringLiteral("שורות הטיוטה נמחקו מקליטת ההכנסות וההוצאות"),
                      (e.step == DraftsDeletedThenFailed::Reopening
                           ? QStringLiteral("אולם פתיחת הקובץ ") + e.path() + QStringLiteral(" לאחר המחיקה נכשלה (שגיאה ")
                           : QStringLiteral("אולם עדכון המספר הראשון של כל חודש נכשל בקובץ ") + e.path() +
                                 QStringLiteral(" (שגיאה ")) +
                          QString::number(e.number()) + QStringLiteral(")"),
                      QStringLiteral("המספר הראשון של כל חודש יעודכן בפתיחה הבאה של קליטת ההכנסות וההוצאות")};
    if (e.unflushedError != 0)
        lines << QStringLiteral("גם שמירת התיקיה בדיסק נכשלה (שגיאה ") + QString::number(e.unflushedError) +
                     QStringLiteral("), ולכן לאחר הפסקת חשמל ייתכן שיחזרו השורות שנמחקו.");
    lines << QStringLiteral("נא בדוק את הכונן");
    return Lines(lines);
}

void MehikatTyootaEfes() {
    if (!Ask(Lines({QStringLiteral("ביקשת למחוק את כל שורות הטיוטה"), QStringLiteral("בקליטת הכנסות/הוצאות שסכומן אפס"),
                    kLtr + QStringLiteral("?") + QStringLiteral("האם לאשר")}),
             false, true))
        return;
    OpenFileKlt();
    OpenFileMam();
    UpdateFirstDraftRecord();
    if (gFirstDraftRecord > gKltCount) {
        Tell(QStringLiteral("לא קיימות שורות טיוטה"), true);
        return;
    }
    try {
        if (!RewriteJournalDrafts([](std::int32_t, const RecKlt& r) { return AmountReachesTolerance(r.schoomkollelmam); }))
            return;
    } catch (const FileReplacedUnflushed& e) {
        Tell(DraftsDeletedUnflushedMessage(e.number()), true);
        return;
    } catch (const DraftsDeletedThenFailed& e) {
        Tell(DraftsDeletedThenFailedMessage(e), true);
        return;
    } catch (const FileError& e) {
        Tell(Lines({QStringLiteral("המחיקה לא בוצעה בגלל תקלה בכתיבת הקובץ (שגיאה ") + QString::number(e.number()) +
                        QStringLiteral(")"),
                    QStringLiteral("קליטת ההכנסות וההוצאות נשארה ללא שינוי")}),
             true);
        return;
    }
    Tell(QStringLiteral("פעולת מחיקת שורות טיוטה עם סכום אפס בוצעה"), true);
}

void MehikatTyootaChoose() {
    OpenFileKlt();
    OpenFileMam();
    UpdateFirstDraftRecord();
    if (gKltCount < gFirstDraftRecord) {
        Tell(QStringLiteral("אין שורות טיוטה"), true);
        return;
    }
    if (gFirstDraftRecord <= 0) {
        // No first draft record is known: the drafts are taken from the first
        // line of the last entry month the journal holds (for this window only).
        gFirstDraftRecord = 1;
        for (std::int32_t r = gKltCount; r >= 1; --r) {
            RecKlt rec{};
            gKltFile.read(r, rec);
            if (rec.chodesh < 1 || rec.chodesh > 12) continue;
            RecMam mam{};
            gMamFile.read(rec.chodesh, mam);
            if (mam.at(0) > 0) gFirstDraftRecord = mam.at(0);
            break;
        }
    }
    LinkKodimToIndex();
    FindSystemIndexAccounts();
    if (MDIRashi* w = MDIRashi::current()) {
        w->HideMenusForForm();
        w->PicRLock();
        w->setSizeMenuEnabled(false);
    }
    frmDeleteTyoota::Show();
}

} // namespace kem
