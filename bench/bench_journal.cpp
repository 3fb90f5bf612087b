// bench_journal [host folder]
//
// Times the journal window frmTakTash over genbook's year of 1,000,000
// movements (about 83,000 in the last entry month, its last 500 drafts):
//   (a) the window's load on the last month, with the setting of 9999 rows:
//       the grid shows the entry month only (must be under 0.5 s);
//   (b) the month's totals over that grid;
//   (c) saving one edited row.
// Without a folder the year is generated into a temporary folder.
#include <cstdio>

#include <QElapsedTimer>

#include "genbook.h"
#include "journal/frmTakTash.h"
#include "journal/globals.h"
#include "masterdata/globals.h"
#include "platform/Interaction.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"

using namespace kem;

namespace {

// Every question is answered Yes (go on with the last month), nothing waits.
class AnswerYes : public InteractionHandler {
public:
    int messageBox(const MsgBoxRequest& r) override { return r.buttons == MsgButtons::YesNo ? kMsgYes : kMsgOk; }
    void beep() override {}
    void keyboardLayout(const QString&) override {}
    bool shellOpen(const QString&) override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    AnswerYes yes;
    SetInteractionHandler(&yes);
    const int status = bench::RunBookBench(argc, argv, "bench_journal", [](const QString&) {
        gRecHgdrWin = RecHgdrWin{};
        gRecHgdrWin.maxForTaktash.set(QStringLiteral("9999"));

        double best = 1e300;
        frmTakTash* w = nullptr;
        for (int run = 0; run < 3; ++run) {
            if (w) {
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                delete w;
            }
            bench::OpenYear();
            QElapsedTimer t;
            t.start();
            w = new frmTakTash;
            w->Load();
            best = std::min(best, bench::Seconds(t));
        }
        std::printf("journal of %d movements, entry month %d from record %d: %d grid rows\n", gKltCount, gKlitaMonth,
                    gMonthFirstRecord, w->grid()->Rows() - 1);
        std::printf("(a) load of the window:        %8.1f ms  (best of 3)  %s\n", best * 1000,
                    best < 0.5 ? "PASS" : "FAIL (0.5 s)");
        QElapsedTimer t;
        t.start();
        w->ShowMonthTotals();
        std::printf("(b) the month's totals:        %8.1f ms\n", bench::Milliseconds(t));
        const int row = w->grid()->Rows() - 2;
        w->grid()->Select(row, w->col(kJcPratim));
        JournalLine l = w->lineAt(row);
        l[kJcPratim] = QStringLiteral("שונה");
        w->putLine(row, l);
        gDirty = true;
        t.restart();
        w->grid()->Select(row + 1, w->col(kJcYom));
        std::printf("(c) saving an edited row:      %8.1f ms\n", bench::Milliseconds(t));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        delete w;
        return best < 0.5 ? 0 : 1;
    });
    SetInteractionHandler(nullptr);
    return status;
}
