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
#include <exception>
#include <stdexcept>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "genbook.h"
#include "journal/frmTakTash.h"
#include "journal/globals.h"
#include "masterdata/globals.h"
#include "platform/FileSystem.h"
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

double Seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AnswerYes yes;
    SetInteractionHandler(&yes);
    try {
        QTemporaryDir temp;
        QString host;
        if (argc >= 2) {
            host = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
            QDir().mkpath(host);
        } else {
            if (!temp.isValid()) throw std::runtime_error("no temporary folder");
            host = temp.path();
        }
        bench::UseHostFolder(host);
        const bench::BookSize size;
        bench::SelectBook(size.tik, size.year);
        if (FileSize(gIndPath + QStringLiteral("klt")) <= 0) {
            std::printf("generating the year into %s ...\n", qPrintable(host));
            bench::GenerateBook(size);
        }
        gRecHgdrWin = RecHgdrWin{};
        gRecHgdrWin.maxForTaktash.set(QStringLiteral("9999"));

        double best = 1e300;
        int rows = 0;
        for (int run = 0; run < 3; ++run) {
            CloseAllFiles();
            OpenFileInd();
            OpenFileKlt();
            OpenFileMam();
            OpenFileLkh();
            QElapsedTimer t;
            t.start();
            auto* w = new frmTakTash;
            w->Load();
            best = std::min(best, Seconds(t));
            rows = w->grid()->Rows() - 1;
            if (run < 2) {
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                delete w;
                continue;
            }
            std::printf("journal of %d movements, entry month %d from record %d: %d grid rows\n", gKltCount,
                        gKlitaMonth, gMonthFirstRecord, rows);
            std::printf("(a) load of the window:        %8.1f ms  (best of 3)  %s\n", best * 1000,
                        best < 0.5 ? "PASS" : "FAIL (0.5 s)");
            t.restart();
            w->ShowMonthTotals();
            std::printf("(b) the month's totals:        %8.1f ms\n", Seconds(t) * 1000);
            const int row = w->grid()->Rows() - 2;
            w->grid()->Select(row, w->col(kJcPratim));
            JournalLine l = w->lineAt(row);
            l[kJcPratim] = QStringLiteral("שונה");
            w->putLine(row, l);
            gDirty = true;
            t.restart();
            w->grid()->Select(row + 1, w->col(kJcYom));
            std::printf("(c) saving an edited row:      %8.1f ms\n", Seconds(t) * 1000);
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            delete w;
            SetInteractionHandler(nullptr);
            return best < 0.5 ? 0 : 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_journal: %s\n", e.what());
    }
    SetInteractionHandler(nullptr);
    return 2;
}
