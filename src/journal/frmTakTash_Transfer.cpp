// The transfer of the movements of issued documents into the journal grid
// of frmTakTash.
#include "journal/TnaTransfer.h"
#include "journal/frmTakTash.h"
#include "journal/globals.h"
#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"

namespace kem {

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
    // transfer.
    RecordScanner scan(gTnaFile, 1, n);
    while (const RecTna* stored = scan.nextAs<RecTna>()) {
        const std::int32_t r = scan.number();
        if ((r & 0xff) == 0) Prg1->setValue(r);
        RecTna m = *stored;
        if (TnaOnlyMarked(m)) {
            if (m.Transferred.at(0) != QLatin1Char('1')) {
                m.Transferred.set(QStringLiteral("1"));
                gTnaFile.write(r, m);
            }
            continue;
        }
        if (!TnaSelected(m, gShnatMas, entryMonth, RetransferMonth)) continue;
        const std::vector<JournalLine> lines = TnaJournalLines(m, accounts);
        if (lines.empty()) continue;
        // Each saved as leaving its row would save it; the cursor goes to
        // the new row once, at the end.
        for (const JournalLine& line : lines) {
            appendSavedLine(line);
            FillingGrid = true;
        }
        // Marked once its lines are in the journal, so that a failure on
        // the way never loses a line.
        m.Transferred.set(QStringLiteral("1"));
        gTnaFile.write(r, m);
    }

    restore.done = true;
    VsT->setRedraw(redraw);
    placeCursor(lastRow(), kJcYom);
    FillingGrid = false;
    TransferRunning = false;
    Prg1->hide();
}

} // namespace kem
