// bench_book [host folder]
//
// The annual income and expense book of genbook's year (1,000,000 journal
// movements, 500 index accounts), best of three builds: the book model
// alone, and the book window's build through its "הצג" button, which shows
// the table; each should stay under 3 s. Without a folder the year is
// generated into a temporary folder.
#include <cstdio>

#include <QApplication>
#include <QComboBox>

#include "cards/frmHadpasatTakTash.h"
#include "cards/takbook.h"
#include "genbook.h"
#include "platform/DriveMap.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"

using namespace kem;

int main(int argc, char** argv) {
    return bench::RunBookBench(argc, argv, "bench_book", [](const QString&) {
        SetCurrentFolder(QStringLiteral("C:\\"));
        CloseAllFiles();
        OpenFileKlt();
        OpenFileMam();
        OpenFileInd();
        UpdateFirstDraftRecord();

        int rows = 0;
        const double model = bench::BestSeconds(3, [&] {
            IncomeBook b;
            b.build(0, false);
            rows = b.rows();
        });
        frmHadpasatTakTash w;
        w.show();
        w.months()->setCurrentIndex(w.months()->count() - 1);
        w.cboLehodeshClick();
        const double window = bench::BestSeconds(3, [&] {
            w.cmdHazagaClick();
            QApplication::processEvents();
        });
        std::printf("journal records: %d, book rows: %d\n", gKltCount, rows);
        std::printf("(a) the annual book built           %.3f s\n", model);
        std::printf("(b) the window's \"הצג\", table shown  %.3f s  %s (under 3 s)\n", window,
                    window < 3 && model < 3 ? "PASS" : "FAIL");
        CloseAllFiles();
        return window < 3 && model < 3 ? 0 : 1;
    });
}
