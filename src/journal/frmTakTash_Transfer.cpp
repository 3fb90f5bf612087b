// The transfer of the movements of issued documents into the journal grid
// of frmTakTash.
#include <string>
#include <vector>

#include <QElapsedTimer>

#include "journal/TnaTransfer.h"
#include "journal/frmTakTash.h"
#include "journal/globals.h"
#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/runtime.h"

namespace kem {
namespace {

// How long the transfer holds the locks of the movements file and the
// journal before it lets other stations in.
constexpr qint64 kTransferLockMs = 20;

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

} // namespace

void frmTakTash::TransferTnaToJournal() {
    FillingGrid = true;
    TransferRunning = true;
    const std::int32_t n = gTnaFile.count();
    Prg1->setMin(0);
    Prg1->setMax(n + 1);
    Prg1->setValue(0);
    Prg1->show();
    const TransferAccounts accounts = TransferAccounts::FromOpenFiles();
    const int entryMonth = int(gKlitaMonthText.toInt());
    const bool redraw = VsT->Redraw();
    VsT->setRedraw(false);
    // The window's state comes back also when a file error ends the run.
    struct Restore {
        frmTakTash* w;
        bool redraw;
        bool done = false;
        ~Restore() {
            if (done) return;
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
            } else if (TnaSelected(*m, gShnatMas, entryMonth, RetransferMonth)) {
                taken.push_back(r);
                journal.take(*m);
            } else if (m->Transferred.at(0) == QLatin1Char('1')) {
                journal.noteMarked(r, *m);
            }
        }
    }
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
    // The locks are held over a run of movements, at most a moment long,
    // then let go for the other stations; while they are held nobody else
    // writes into the journal, so only what is written after they were
    // taken needs reading.
    TransferLocks locks;
    QElapsedTimer held;
    for (const std::int32_t r : taken) {
        if ((r & 0xff) == 0) Prg1->setValue(r);
        if (locks.held() && held.elapsed() >= kTransferLockMs) locks.release();
        if (!locks.held()) {
            locks.take();
            held.start();
            journal.readJournal(gKltFile);
        }
        RecTna m;
        gTnaFile.read(r, m);
        const bool marked = m.Transferred.at(0) == QLatin1Char('1');
        if (TnaOnlyMarked(m)) {
            if (!marked) MarkTransferred(r);
            continue;
        }
        if (!TnaSelected(m, gShnatMas, entryMonth, RetransferMonth)) {
            // Another station took it: its lines are in the journal.
            if (marked) journal.claimAll(m, accounts);
            continue;
        }
        const std::vector<JournalLine> lines = TnaJournalLines(m, accounts);
        if (lines.empty()) continue;
        // Each saved as leaving its row would save it, unless the journal
        // holds it already; the cursor goes to the new row once, at the end.
        for (const JournalLine& line : lines) {
            const std::string key = TransferLineKey(line);
            if (journal.claim(key)) continue;
            appendSavedLine(line);
            FillingGrid = true;
            const int saved = lastRow() - 1;
            if (!isUnsavedRow(saved)) journal.written(key, std::int32_t(Val(VsT->TextMatrix(saved, 0))));
        }
        // Marked once its lines are in the journal, so that a failure on
        // the way never loses a line.
        if (!marked) MarkTransferred(r);
    }
    locks.release();

    restore.done = true;
    VsT->setRedraw(redraw);
    placeCursor(lastRow(), kJcYom);
    FillingGrid = false;
    TransferRunning = false;
    Prg1->hide();
}

} // namespace kem
