#pragma once
// What the print benchmarks share: a temporary drive C and a ledger-like job
// of twelve lines a page.
#include <cstdint>
#include <cstdio>
#include <vector>

#include <QChar>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "platform/DriveMap.h"
#include "printengine/PageRenderer.h"
#include "printengine/PrinterOutput.h"
#include "printengine/SpoolJob.h"
#include "printengine/TiloPrintEngine.h"

namespace kem::bench {

// Drive C is the temporary folder and C:\kem_win\ the current folder.
inline bool UseTempDrive(const QTemporaryDir& dir) {
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return false;
    }
    DriveMap::useRootForTests(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("kem_win"));
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    return true;
}

// Writes every page of the engine's job to a PDF file at 600 dpi, as the
// preview's PDF button does; false when it failed. `pages` gets the count.
inline bool WriteJobPdf(TiloPrintEngine& e, const QString& hostPath, const QString& title, int* pages = nullptr) {
    SpoolJob job = SpoolJob::FromEngine(e);
    PageRenderer renderer(job);
    std::vector<int> all;
    for (int k = 1; k <= renderer.pageCount(); ++k) all.push_back(k);
    if (pages) *pages = renderer.pageCount();
    PrintPassOptions opt;
    opt.resolution = 600;
    return WritePdfFile(hostPath, renderer, all, opt, title);
}

// Records `pages` pages of a started job: a title and twelve movement lines a
// page, each line a clickable row of its customer. The caller ends the job.
inline void RecordLedgerPages(TiloPrintEngine& e, int pages) {
    e.fxCurxMaxTur(2);
    e.fxCurxTur(1, 5000, 6100);
    e.sFontName(QStringLiteral("David"));
    e.sFontSize(10);
    e.sCurrentY(e.gtTopMargin());
    for (int p = 0; p < pages; ++p) {
        e.sFontbold(true);
        e.RightIT(QStringLiteral("כרטיס הנהלת חשבונות - דף ") + QString::number(p + 1), 2);
        e.sFontbold(false);
        for (int line = 0; line < 12; ++line) {
            const int n = p * 12 + line;
            e.sCurrentX(e.gtRightMargin());
            e.printText(QStringLiteral("%1/%2/2024").arg(n % 28 + 1, 2, 10, QChar('0')).arg(n % 12 + 1, 2, 10, QChar('0')), 1);
            e.sCurrentX(2500);
            e.printText(QStringLiteral("תנועה מספר ") + QString::number(n), 1);
            e.sCurrentX(5000);
            e.printText(QString::number(n * 17 % 100000) + QStringLiteral(".00"), 1);
            e.stCurYmousemove(std::int16_t(n % 500 + 1), 1);
            e.JumpToNextLine();
        }
        if (p + 1 < pages) e.printPage();
    }
}

} // namespace kem::bench
