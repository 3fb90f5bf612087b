// bench_book [host folder]
//
// The annual income and expense book of genbook's year (1,000,000 journal
// movements, 500 index accounts), best of three builds: the book model
// alone, and the book window's build through its "הצג" button, which shows
// the table; each should stay under 3 s. Without a folder the year is
// generated into a temporary folder.
#include <cstdio>
#include <exception>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    try {
        QTemporaryDir tmp;
        const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
        bench::UseHostFolder(folder);
        bench::SelectBook(QStringLiteral("0001"), 2024);
        if (!QFile::exists(HostPath(gIndPath + QStringLiteral("klt")))) {
            std::printf("generating the year into %s ...\n", qPrintable(folder));
            bench::GenerateBook(bench::BookSize{});
        }
        SetCurrentFolder(QStringLiteral("C:\\"));
        CloseAllFiles();
        OpenFileKlt();
        OpenFileMam();
        OpenFileInd();
        UpdateFirstDraftRecord();

        double model = 1e9;
        int rows = 0;
        for (int i = 0; i < 3; ++i) {
            IncomeBook b;
            QElapsedTimer t;
            t.start();
            b.build(0, false);
            model = std::min(model, double(t.nsecsElapsed()) / 1e9);
            rows = b.rows();
        }
        frmHadpasatTakTash w;
        w.show();
        w.months()->setCurrentIndex(w.months()->count() - 1);
        w.cboLehodeshClick();
        double window = 1e9;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            w.cmdHazagaClick();
            QApplication::processEvents();
            window = std::min(window, double(t.nsecsElapsed()) / 1e9);
        }
        std::printf("journal records: %d, book rows: %d\n", gKltCount, rows);
        std::printf("(a) the annual book built           %.3f s\n", model);
        std::printf("(b) the window's \"הצג\", table shown  %.3f s  %s (under 3 s)\n", window,
                    window < 3 && model < 3 ? "PASS" : "FAIL");
        CloseAllFiles();
        return window < 3 && model < 3 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 2;
    }
}
