// The transfer of the movements of issued documents into the journal grid
// of frmTakTash.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>

#include "journal/JournalMessages.h"
#include "journal/TnaTransfer.h"
#include "journal/frmTakTash.h"
#include "journal/globals.h"
#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/RecordFileDamage.h"
#include "platform/VsGrid.h"
#include "shared/apperrors.h"
#include "shared/globals.h"
#include "shared/journalrun.h"
#include "shared/runtime.h"
#include "shared/mdlFunctions.h"
#include "shared/runmark.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "shared/transfermark.h"

namespace kem {
namespace {

// How long the transfer holds the locks of the movements file and the
// journal before it lets other stations in.
constexpr qint64 kTransferLockMs = 20;

// The most movements whose lines are recorded, written and flushed as one
// group: their record is let go only once the journal and the movements
// are on the disk for all of them.
constexpr int kTransferGroup = 64;

// The locks of the movements file and the journal, taken together, in this
// order.
class TransferLocks {
public:
    TransferLocks() = default;
    TransferLocks(const TransferLocks&) = delete;
    TransferLocks& operator=(const TransferLocks&) = delete;
    ~TransferLocks() { release(); }
    bool held() const { return held_; }
    void take() {
        gTnaFile.lock();
        try {
            gKltFile.lock();
        } catch (...) {
            gTnaFile.unlock();
            throw;
        }
        held_ = true;
    }
    void release() noexcept {
        if (!held_) return;
        gKltFile.unlock();
        gTnaFile.unlock();
        held_ = false;
    }

private:
    bool held_ = false;
};

// Sets the transferred mark of movement r, read again for it under the
// movements file's lock that the caller holds: what another writer changed
// in the record meanwhile (the cash box's mark) stays.
void MarkTransferred(std::int32_t r) {
    RecTna m;
    gTnaFile.read(r, m);
    m.Transferred.set(QStringLiteral("1"));
    gTnaFile.write(r, m);
}

// The run of transfer lines this station is writing, for as long as it
// writes it.
class WritingTransferLines {
public:
    explicit WritingTransferLines(std::uint64_t run) { SetTransferLinesWriting(run); }
    ~WritingTransferLines() { SetTransferLinesWriting(0); }
    WritingTransferLines(const WritingTransferLines&) = delete;
    WritingTransferLines& operator=(const WritingTransferLines&) = delete;
};

} // namespace

QString TransferCutMessage(const TransferTally& t, int error, const QString& path) {
    QString text = QStringLiteral("העברת תנועות המסמכים ליומן לא הושלמה:") + kCrLf + FileErrorDescription(error) +
                   kCrLf + path + kCrLf + kCrLf;
    if (t.flushing) {
        text += t.movements > 0 && t.transferred >= t.movements
                    ? QStringLiteral("כל %1 התנועות הועברו ליומן, אך שמירתן בדיסק לא אושרה.").arg(t.movements)
                : t.movements > 0
                    ? QStringLiteral("החודש הועבר באופן חלקי: הועברו %1 מתוך %2 תנועות, ובהעברה זו נרשמו ביומן %3 "
                                     "שורות; שמירת האחרונות שבהן בדיסק לא אושרה.")
                          .arg(t.transferred)
                          .arg(t.movements)
                          .arg(t.lines)
                    : QStringLiteral("מה שהעברה קודמת רשמה ביומן לא נשמר בדיסק בוודאות.");
    } else if (!t.begun) {
        text += QStringLiteral("ההעברה לא החלה: לא נרשמה ביומן אף שורה של ההעברה.") + kCrLf;
        return text + (t.again ? QStringLiteral("כדי להעביר שוב את תנועות החודש יש לחזור על הבקשה.")
                               : QStringLiteral("התנועות יועברו בהעברה הבאה לחודש ") + MonthName(t.month) +
                                     QStringLiteral(" או לחודש מאוחר ממנו."));
    } else if (t.transferred == 0 && t.lines == 0) {
        text += QStringLiteral("לא נרשמה ביומן אף שורה של ההעברה.");
    } else {
        text += QStringLiteral("החודש הועבר באופן חלקי: הועברו %1 מתוך %2 תנועות, ובהעברה זו נרשמו ביומן %3 שורות.")
                    .arg(t.transferred)
                    .arg(t.movements)
                    .arg(t.lines);
    }
    text += kCrLf + QStringLiteral("ההעברה תושלם מעצמה בהעברה הבאה לחודש ") + MonthName(t.month) +
            QStringLiteral(" או לחודש מאוחר ממנו (גם בכניסה הבאה לקליטת היומן בחודש זה), ואף שורה לא תירשם "
                           "פעמיים; שורה של חודש זה לא תירשם בחודש קודם לו. אין לרשום ביד את השורות החסרות; אם "
                           "הדיסק מלא, יש לפנות בו מקום תחילה.");
    return text;
}

namespace {

// Transfers of this station cut off in months after the window's, which
// wait for their month: a movement is never written into an entry month
// before the one its transfer ran in.
QString WaitingTransfersText(const std::vector<int>& months, int entryMonth) {
    QStringList names;
    for (const int m : months) names << MonthName(m);
    const QString later = names.join(QStringLiteral(", "));
    return QStringLiteral("העברת תנועות המסמכים לחודש ") + later +
           QStringLiteral(" נקטעה ולא הושלמה, והיא לא תירשם בחודש ") + MonthName(entryMonth) + QStringLiteral(".") +
           kCrLf + QStringLiteral("ההעברה תושלם בקליטת חודש ") + later +
           QStringLiteral(": בכניסה הבאה לקליטת הכנסות והוצאות יש לענות 'לא' על ההמשך בחודש ") +
           MonthName(entryMonth) + QStringLiteral(" ולבחור בחודש ") + later + QStringLiteral(" ברשימה.") + kCrLf +
           QStringLiteral("עד אז חסרות ביומן שורות של תנועות אלה.");
}

// The record of the transfer's lines torn as the entry month is changed.
QString TransferLinesMonthStaysText(int month, int chosen) {
    return QStringLiteral("חודש הקליטה לא הוחלף:") + kCrLf +
           QStringLiteral("רישום שורות ההעברה של תנועות המסמכים ליומן אינו תקין, ולכן לא ידוע אילו משורותיו כבר "
                          "נרשמו ביומן:") +
           kCrLf + TransferLinesMarkPath() + kCrLf + QStringLiteral("השורות החסרות של מסמך שהעברתו נקטעה יירשמו בחודש ") +
           MonthName(month) + QStringLiteral(", ולא בחודש ") + MonthName(chosen) +
           QStringLiteral(", כדי שמסמך לא יירשם בשני חודשים; לכן חודש ") + MonthName(chosen) +
           QStringLiteral(" לא ייפתח עד לתיקון.") + kCrLf +
           QStringLiteral("לתיקון: שרות - בדיקה ותיקון קבצים פגומים. אחרי התיקון יש להיכנס לקליטת חודש ") +
           MonthName(month) + QStringLiteral(", שבה יירשמו השורות החסרות, ורק אז לבחור בחודש ") + MonthName(chosen) +
           QStringLiteral(".");
}

} // namespace

void frmTakTash::TransferTnaToJournal() {
    const int entryMonth = int(gKlitaMonthText.toInt());
    const TransferRun asked{entryMonth, RetransferMonth};
    TransferTally tally;
    tally.month = entryMonth;
    tally.again = RetransferMonth;
    std::vector<int> waiting;
    QString failedFile;
    int failure = 0;
    bool failed = false;
    try {
        // A mark an earlier version left in the station's folder is moved
        // into the business file's first.
        const QString earlier = AdoptStationTransferMark();
        if (!earlier.isEmpty()) {
            JournalTell(TransferMarkDamageText(earlier, StationTransferMarkPath()));
            return;
        }
        TransferMark mark = ReadTransferMark();
        if (!mark.damage.isEmpty()) {
            JournalTell(TransferMarkDamageText(mark.damage, TransferMarkPath()));
            return;
        }
        // A transfer whose work is done (cut after its last write, or
        // finished by another station) is let go silently, never redone nor
        // told as waiting; one that cannot be let go now is finished below.
        if (!mark.lines.empty()) {
            try {
                mark = LetGoFinishedTransfers();
            } catch (const FileError&) {
            }
            if (!mark.damage.isEmpty()) {
                JournalTell(TransferMarkDamageText(mark.damage, TransferMarkPath()));
                return;
            }
        }
        // Transfers cut off before (an error, the program ended) are
        // finished first: this station's, in their own month, unless the one
        // asked for takes in all that they took; one of a later month waits
        // for its month. Another station's in its own month's window, once
        // that station is gone (its folder's program does not work in the
        // file): while it works there the transfer is its own to finish. One
        // not finished here is told after this window's own transfer, when
        // that did not do its work.
        TransferFinishCheck check;
        std::vector<TransferMarkLine> others;
        for (const TransferMarkLine& line : mark.lines) {
            const bool own = IsOwnTransferLine(line);
            if (line.run.month > entryMonth) {
                if (own && std::find(waiting.begin(), waiting.end(), line.run.month) == waiting.end())
                    waiting.push_back(line.run.month);
                continue;
            }
            if (own && asked.covers(line.run)) continue;
            if (!own && (line.run.month != entryMonth || !check.mayFinish(line))) {
                others.push_back(line);
                continue;
            }
            tally = TransferTally{};
            tally.month = line.run.month;
            tally.again = line.run.again;
            transferRun(line.run, tally, &line);
        }
        check.release();
        tally = TransferTally{};
        tally.month = entryMonth;
        tally.again = RetransferMonth;
        transferRun(asked, tally);
        // What the transfer asked for did not do of theirs (a month again:
        // its movements are marked already) leaves the months incomplete.
        if (!others.empty()) {
            std::vector<TransferMarkLine> left;
            try {
                for (const TransferMarkLine& l : LetGoFinishedTransfers().lines)
                    if (std::any_of(others.begin(), others.end(), [&](const TransferMarkLine& o) { return o.sameRun(l); }))
                        left.push_back(l);
            } catch (const FileError&) {
                left = others;  // not told done
            }
            if (!left.empty()) JournalTell(CutTransfersText(left));
        }
    } catch (const RunMarkNotHere& n) {
        if (n.why == RunMarkNotHere::Why::Month && n.month > entryMonth) {
            // A movement's lines recorded for a later month: they wait for it.
            if (std::find(waiting.begin(), waiting.end(), n.month) == waiting.end()) waiting.push_back(n.month);
        } else if (n.why == RunMarkNotHere::Why::Month) {
            // Recorded for an earlier month, which is closed now: never
            // written here, so that no document stands in two months.
            JournalTell(QStringLiteral("העברת תנועות המסמכים ליומן לא בוצעה:") + kCrLf +
                        QStringLiteral("העברה לחודש ") + MonthName(n.month) +
                        QStringLiteral(" נקטעה באמצע רישום שורותיהן, ושורותיהן החסרות לא יירשמו בחודש ") +
                        MonthName(n.hereMonth) + QStringLiteral(", כדי שמסמך לא יירשם בשני חודשים.") + kCrLf +
                        QStringLiteral("עד להשלמתן חסרות ביומן שורות של חודש ") + MonthName(n.month) +
                        QStringLiteral("; אין לרשום אותן ביד."));
        } else {
            failed = true;
            failure = n.number();
            failedFile = n.path();
        }
    } catch (const RunMarkDamaged& e) {
        if (e.path() == TransferLinesMarkPath()) JournalTell(TransferLinesMarkDamageText());
        else {
            failed = true;
            failure = e.number();
            failedFile = e.path();
        }
    } catch (const FileError& e) {
        failed = true;
        failure = e.number();
        failedFile = e.path();
    }
    if (failed) JournalTell(TransferCutMessage(tally, failure, failedFile));
    if (!waiting.empty()) JournalTell(WaitingTransfersText(waiting, entryMonth));
}

void frmTakTash::transferRun(const TransferRun& run, TransferTally& tally, const TransferMarkLine* finishing) {
    FillingGrid = true;
    TransferRunning = true;
    // A transfer finished for its mark walks the movements it walked.
    std::int32_t n = gTnaFile.count();
    if (finishing && finishing->movements > 0) n = std::min(n, finishing->movements);
    Prg1->setMin(0);
    Prg1->setMax(n + 1);
    Prg1->setValue(0);
    Prg1->show();
    const TransferAccounts accounts = TransferAccounts::FromOpenFiles();
    const int entryMonth = run.month;
    const bool again = run.again;
    // The month the rows are saved into: the one the window's grid is on.
    const int writeMonth = gToMonth >= 1 ? gToMonth : entryMonth;
    const bool redraw = VsT->Redraw();
    VsT->setRedraw(false);
    // The window's state comes back also when a file error ends the run;
    // the row a line was put into for a save that failed is left empty.
    struct Restore {
        frmTakTash* w;
        bool redraw;
        bool done = false;
        int lineRow = -1;
        ~Restore() {
            if (done) return;
            try {
                VsGrid* g = w->grid();
                if (lineRow >= 1 && lineRow == w->lastRow() && w->isUnsavedRow(lineRow)) {
                    g->setRows(lineRow);
                    w->AddNewGridRow(false);
                }
            } catch (...) {
            }
            w->grid()->setRedraw(redraw);
            w->FillingGrid = false;
            w->TransferRunning = false;
            w->Prg1->hide();
        }
    } restore{this, redraw};

    // The count is taken once: movements saved meanwhile wait for the next
    // transfer. A first pass finds the movements to take; each is then
    // taken under the locks of the movements file and the journal (in this
    // order), read again there, as another station may have taken it
    // meanwhile, and its lines written before its mark.
    std::vector<std::int32_t> onlyMarked, taken;
    TransferredLines journal;
    {
        RecordScanner scan(gTnaFile, 1, n);
        while (const RecTna* m = scan.nextAs<RecTna>()) {
            const std::int32_t r = scan.number();
            if (TnaOnlyMarked(*m)) {
                if (m->Transferred.at(0) != QLatin1Char('1')) onlyMarked.push_back(r);
            } else if (TnaSelected(*m, gShnatMas, entryMonth, again)) {
                taken.push_back(r);
                journal.take(*m);
            } else if (m->Transferred.at(0) == QLatin1Char('1')) {
                journal.noteMarked(r, *m);
            }
        }
    }
    tally.movements = std::int32_t(taken.size());
    // What the run takes is noted before it writes anything: a run cut off
    // is finished by the next transfer of this station or its next entry.
    // With nothing to write, what a run cut off before wrote is flushed
    // before its mark goes.
    const bool writes = !onlyMarked.empty() || !taken.empty();
    // The lines of the mark this run finishes: its own, this station's that
    // it takes in whole, and the one it was asked to finish.
    const auto finishes = [&](const TransferMarkLine& l) {
        return (finishing && l.sameRun(*finishing)) || (IsOwnTransferLine(l) && run.covers(l.run));
    };
    // A month again records in its line of the mark the last movement it
    // has finished, before it lets go of the record of that movement's lines
    // (TransferLinesMarkPath): its redo takes the movements up to it as
    // done, and finishes the one in progress from the record of its lines.
    // Only the movements after it are looked for in the journal by their
    // contents, which is what the month again is for.
    std::int32_t done = 0;
    std::vector<QString> runStations; // the stations of the lines it finishes
    std::vector<std::int32_t> finishedNow; // movements whose recorded lines were finished here
    bool wasCut = false;
    // What the journal already holds of a movement its record of lines
    // covers (TransferLinesMarkPath) is known by that record, whatever
    // became of the lines since. A record is let go only once the lines and
    // the marks it speaks for are on the disk, so a movement found unmarked
    // that no record covers has lines in the journal only when something
    // recorded nothing (a transfer of an earlier version cut off, a mark
    // given up by the repair of damaged files): its lines are known there by
    // their contents. So are those of a month transferred again, which
    // writes the lines of its movements that the journal lacks.
    {
        RecordFileLock lock(gTnaFile);
        TransferMark mark = ReadTransferMark();
        if (!mark.damage.isEmpty()) throw FileError(kErrBadRecordLength, TransferMarkPath());
        wasCut = std::any_of(mark.lines.begin(), mark.lines.end(), finishes);
        for (const TransferMarkLine& l : mark.lines)
            if (finishes(l) && again && l.counted) {
                done = std::max(done, l.done);
                runStations.push_back(l.station);
            }
        TransferMarkLine own{run, n, RunStationName(), true};
        own.place = TransferStationPlace();
        runStations.push_back(own.station);
        if (writes && !finishing &&
            std::none_of(mark.lines.begin(), mark.lines.end(), [&](const TransferMarkLine& l) { return l.sameRun(own); })) {
            mark.lines.push_back(own);
            WriteTransferMark(mark.lines);
        }
    }
    tally.begun = true;
    for (const std::int32_t r : onlyMarked) {
        RecordFileLock lock(gTnaFile);
        RecTna m;
        gTnaFile.read(r, m);
        if (TnaOnlyMarked(m) && m.Transferred.at(0) != QLatin1Char('1')) MarkTransferred(r);
    }
    if (!journal.empty()) {
        journal.claimNoted(gTnaFile, accounts);
        journal.readJournal(gKltFile);
    }
    // Under the transfer's locks (the movements file's guards the mark).
    const auto recordDone = [&](std::int32_t movement) {
        if (!again || movement <= done) return;
        TransferMark mark = ReadTransferMark();
        if (!mark.damage.isEmpty()) throw FileError(kErrBadRecordLength, TransferMarkPath());
        bool changed = false;
        for (TransferMarkLine& l : mark.lines)
            if (finishes(l) && l.run.again && l.counted && l.done != movement) {
                l.done = movement;
                changed = true;
            }
        if (changed) WriteTransferMark(mark.lines);
        done = movement;
    };
    const auto isTaken = [&](std::int32_t movement) {
        return std::binary_search(taken.begin(), taken.end(), movement);
    };
    // The movement in progress of this run (recorded by one of its
    // stations for its month) is done once its lines are finished.
    const auto finishedRecorded = [&](std::int32_t movement, const RunPlan& plan) {
        if (again && (plan.month == entryMonth || plan.month == writeMonth) && isTaken(movement) &&
            std::find(runStations.begin(), runStations.end(), plan.station) != runStations.end())
            recordDone(movement);
    };
    // The locks are held over a run of movements, at most a moment long,
    // then let go for the other stations; while they are held nobody else
    // writes into the journal, so only what is written after they were
    // taken needs reading.
    TransferLocks locks;
    QElapsedTimer held;
    // A movement's lines left unfinished by a transfer cut off (of any
    // station: under the locks nobody else is writing them) are finished
    // first, from what their record says.
    const auto takeLocks = [&] {
        locks.take();
        held.start();
        for (const std::int32_t finished :
             finishTransferLines(writeMonth, tally, &restore.lineRow, finishedRecorded))
            if (isTaken(finished)) finishedNow.push_back(finished);
        journal.readJournal(gKltFile);
    };
    takeLocks();
    std::size_t next = 0;
    while (next < taken.size()) {
        if (locks.held() && held.elapsed() >= kTransferLockMs) locks.release();
        if (!locks.held()) takeLocks();
        // A group of movements: the lines of each that the journal lacks,
        // recorded together before the first of them is written.
        TransferGroup group;
        std::int32_t last = 0;
        for (; next < taken.size() && int(group.size()) < kTransferGroup; ++next) {
            const std::int32_t r = taken[next];
            last = r;
            if ((r & 0xff) == 0) Prg1->setValue(r);
            RecTna m;
            gTnaFile.read(r, m);
            const bool marked = m.Transferred.at(0) == QLatin1Char('1');
            if (TnaOnlyMarked(m)) {
                if (!marked) MarkTransferred(r);
                ++tally.transferred;
                continue;
            }
            if (!TnaSelected(m, gShnatMas, entryMonth, again)) {
                // Another station took it: its lines are in the journal.
                if (marked) journal.claimAll(m, accounts);
                ++tally.transferred;
                continue;
            }
            const std::vector<JournalLine> lines = TnaJournalLines(m, accounts);
            if (r <= done || std::find(finishedNow.begin(), finishedNow.end(), r) != finishedNow.end()) {
                // Finished before (by this run cut off, or from the record of
                // its lines just now): its lines, as far as the journal still
                // holds them as written, are its own.
                for (const JournalLine& line : lines) journal.claimLine(m, line);
                ++tally.transferred;
                continue;
            }
            if (lines.empty()) continue;
            // Each saved as leaving its row would save it (unless the journal
            // holds it already, when told by its contents); the cursor goes
            // to the new row once, at the end.
            std::vector<JournalLine> toWrite;
            for (const JournalLine& line : lines)
                if (!journal.claimLine(m, line)) toWrite.push_back(line);
            if (!toWrite.empty()) {
                group.emplace_back(r, std::move(toWrite));
                continue;
            }
            if (!marked) MarkTransferred(r);
            ++tally.transferred;
        }
        if (group.empty()) continue;
        const std::int32_t first = gKltFile.count() + 1;
        writeTransferLines(group, writeMonth, tally, &restore.lineRow, [&] { recordDone(last); });
        std::int32_t at = first;
        for (const auto& [movement, lines] : group)
            for (const JournalLine& line : lines) journal.written(TransferLineKey(line), at++);
    }
    locks.release();
    // On the disk before the run's mark goes: what it wrote, once (also the
    // lines it finished for a transfer cut off whose mark is gone).
    if (writes || wasCut || tally.lines > 0) {
        tally.flushing = true;
        gKltFile.sync();
        gTnaFile.sync();
        tally.flushing = false;
        // A line left behind (its removal failed) only has the next transfer
        // run again, which writes nothing twice.
        try {
            RecordFileLock lock(gTnaFile);
            TransferMark mark = ReadTransferMark();
            if (mark.damage.isEmpty()) {
                const auto kept = std::remove_if(mark.lines.begin(), mark.lines.end(), finishes);
                if (kept != mark.lines.end()) {
                    mark.lines.erase(kept, mark.lines.end());
                    WriteTransferMark(mark.lines);
                }
            }
        } catch (const FileError&) {
        }
    }

    restore.done = true;
    VsT->setRedraw(redraw);
    placeCursor(lastRow(), kJcYom);
    FillingGrid = false;
    TransferRunning = false;
    Prg1->hide();
}

void frmTakTash::appendRecordedLines(RunMark& mark, std::uint64_t run, const std::vector<JournalLine>& lines,
                                    int from, int to, TransferTally& tally, int* lineRow, bool direct, int month) {
    WritingTransferLines writing(run);
    try {
        for (int i = from; i < to; ++i) {
            const std::int32_t before = gKltFile.count();
            if (direct) {
                // A record of the month it was recorded for, as the row save
                // writes a new row of that month.
                RecKlt rec{};
                PutLineIntoRecord(lines[std::size_t(i)], false, month, rec);
                rec.misparHakzaa.set(QString(30, QLatin1Char('0')));
                NoteJournalRunReached();
                gKltFile.append(rec);
                gKltCount = gKltFile.count();
            } else {
                *lineRow = lastRow();
                appendSavedLine(lines[std::size_t(i)]);
                *lineRow = -1;
                FillingGrid = true;
            }
            ++tally.lines;
            // Each line one record after the one before it, as recorded.
            if (gKltFile.count() != before + 1) throw FileError(kErrBadRecordNumber, gKltFile.path());
        }
    } catch (const FileError&) {
        // How far it came, so that what another writer appends later is
        // never taken for its own; when that cannot be recorded, the next
        // writer of the journal notes it.
        try {
            mark.reach(gKltFile.count());
        } catch (const FileError&) {
        }
        throw;
    }
}

void frmTakTash::writeTransferLines(const TransferGroup& group, int entryMonth, TransferTally& tally, int* lineRow,
                                   const std::function<void()>& finished) {
    RunMark mark(TransferLinesMarkPath());
    RunPlan plan;
    plan.kind = TransferLinesKind();
    plan.station = RunStationName();
    plan.year = gShnatMas;
    plan.month = entryMonth;
    std::vector<JournalLine> lines;
    for (const auto& [movement, ls] : group)
        for (std::size_t i = 0; i < ls.size(); ++i) {
            plan.items.push_back(TransferLineItem(movement, int(i), ls[i]));
            lines.push_back(ls[i]);
        }
    try {
        mark.begin(plan, gKltFile.count() + 1);
    } catch (const FileError&) {
        // Nothing of it is written: given up, unless the mark cannot say
        // so (then the next writer of the journal notes that it reached
        // nothing).
        try {
            mark.settle(plan.run);
        } catch (const FileError&) {
        }
        throw;
    }
    int at = 0;
    for (const auto& [movement, ls] : group) {
        appendRecordedLines(mark, plan.run, lines, at, at + int(ls.size()), tally, lineRow);
        at += int(ls.size());
        MarkTransferred(movement);
        ++tally.transferred;
    }
    // The lines and the marks on the disk before the record lets them go: a
    // power cut before that leaves the record, by which the redo finishes
    // what the disk lacks.
    try {
        tally.flushing = true;
        gKltFile.sync();
        gTnaFile.sync();
        tally.flushing = false;
    } catch (const FileError&) {
        try {
            mark.reach(gKltFile.count());
        } catch (const FileError&) {
        }
        throw;
    }
    // Told before the record goes: a failure leaves it, every line written,
    // for the redo to finish.
    if (finished) finished();
    // A settle that fails leaves a run whose movements are marked and on the
    // disk: its redo finds every line written and only settles it.
    try {
        mark.settle(plan.run);
    } catch (const FileError&) {
    }
}

std::vector<std::int32_t> frmTakTash::finishTransferLines(int entryMonth, TransferTally& tally, int* lineRow,
                                                          const std::function<void(std::int32_t, const RunPlan&)>& finished,
                                                          bool direct) {
    const QString path = TransferLinesMarkPath();
    if (!RunMark::HasUnfinished(path)) return {};
    RunMark mark(path);
    const std::optional<RunState> s = mark.unfinished();
    if (!s) return {};
    const std::optional<RunProgress> p = RecordsRunProgress(gKltFile, mark);
    if (!p) return {};
    if (s->plan.kind != TransferLinesKind()) throw RunMarkDamaged(path);
    if (s->plan.year != gShnatMas) throw RunMarkNotHere(path, RunMarkNotHere::Why::Year, s->plan, entryMonth);
    // The movements of the record, each with its lines one after another.
    std::vector<std::int32_t> movements;
    std::vector<JournalLine> lines(s->plan.items.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::int32_t of = 0;
        if (!ReadTransferLineItem(s->plan.items[i], of, lines[i])) throw RunMarkDamaged(path);
        if (movements.empty() || movements.back() != of) {
            if (std::find(movements.begin(), movements.end(), of) != movements.end()) throw RunMarkDamaged(path);
            movements.push_back(of);
        }
    }
    for (const std::int32_t movement : movements)
        if (movement < 1 || movement > gTnaFile.count()) throw RunMarkDamaged(path);
    const auto unwritten = std::find(p->places.begin(), p->places.end(), 0);
    const int from = int(unwritten - p->places.begin());
    // What was written before is written again as it is now (a line the
    // user corrected keeps the correction), so that the flush below takes it
    // whatever became of a flush that failed.
    for (int i = 0; i < from; ++i) {
        const std::int32_t n = p->places[std::size_t(i)];
        if (n < 1 || n > gKltFile.count()) continue;
        RecKlt rec;
        gKltFile.read(n, rec);
        gKltFile.write(n, rec);
    }
    if (unwritten != p->places.end()) {
        // Only into the entry month it was recorded for: a document never
        // stands in two months.
        if (s->plan.month != entryMonth)
            throw RunMarkNotHere(path, RunMarkNotHere::Why::Month, s->plan, entryMonth);
        mark.step(from, gKltFile.count() + 1);
        appendRecordedLines(mark, s->plan.run, lines, from, int(lines.size()), tally, lineRow, direct, s->plan.month);
    }
    // Each movement's mark written (again), and both files on the disk
    // before the record goes.
    for (const std::int32_t movement : movements) MarkTransferred(movement);
    gKltFile.sync();
    gTnaFile.sync();
    if (finished)
        for (const std::int32_t movement : movements) finished(movement, s->plan);
    try {
        mark.settle(s->plan.run);
    } catch (const FileError&) {
    }
    return movements;
}

bool frmTakTash::finishTransferLinesBeforeMonth(int chosen) {
    if (!gKltFile.isOpen() || !gTnaFile.isOpen() || gToMonth < 1 || chosen <= gToMonth) return true;
    const int month = gToMonth;
    std::vector<std::int32_t> finished;
    try {
        TransferLocks locks;
        locks.take();
        TransferTally tally;
        finished = finishTransferLines(month, tally, nullptr, {}, true);
    } catch (const RunMarkNotHere&) {
        // Of another year, or of a month after this one: not written here.
        return true;
    } catch (const RunMarkDamaged&) {
        // Nothing tells which lines of the record were written, nor in which
        // month the missing ones belong: the month stays, so that what the
        // next transfer writes of them falls in the month they were cut in.
        JournalTell(TransferLinesMonthStaysText(month, chosen));
        return false;
    } catch (const FileError& e) {
        JournalTell(SaveFailedMessage(QStringLiteral("ארעה שגיאה בהשלמת העברת תנועות המסמכים לחודש ") + MonthName(month),
                                      e,
                                      QStringLiteral("חודש הקליטה לא הוחלף, כדי שמסמך לא יירשם בשני חודשים. נא בחר "
                                                     "שוב את החודש.")));
        return false;
    }
    if (!finished.empty())
        JournalTell(QStringLiteral("העברת תנועות המסמכים לחודש ") + MonthName(month) +
                    QStringLiteral(" נקטעה באמצע רישום שורותיהן, ולכן השורות החסרות נרשמו כעת בחודש ") + MonthName(month) +
                    QStringLiteral(", לפני פתיחת חודש ") + MonthName(chosen) +
                    QStringLiteral(": כל מסמך נרשם בחודש אחד, ואף שורה לא נרשמה פעמיים."));
    return true;
}

} // namespace kem
