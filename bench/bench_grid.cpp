// Grid benchmark, run by hand: fills a grid of 100,000 rows by 16 columns
// (cell by cell, then row by row from tab-separated text), sorts it by two
// keys, saves and loads it, and prints the times and the memory used.
// Usage: bench_grid [rows]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "platform/ProcessMemory.h"
#include "platform/VsGrid.h"
#include "shared/sidemark.h"

using kem::VsGrid;

namespace {

long rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

const char* const kNames[] = {"משה כהן", "שרה לוי", "דוד מזרחי", "רחל פרץ", "יוסף ביטון", "מרים דהן"};

// The texts of one row of a journal-like grid.
void rowTexts(int r, QString* cells) {
    cells[0] = QString::number(r);
    cells[1] = QStringLiteral("%1/%2/2024").arg(1 + r * 7 % 28, 2, 10, QLatin1Char('0')).arg(1 + r % 12, 2, 10, QLatin1Char('0'));
    cells[2] = QString::number(1 + r % 12);
    cells[3] = QString::number(r % 97);
    cells[4] = QStringLiteral("K%1").arg(r % 500);
    cells[5] = QString::fromUtf8(kNames[r % 6]);
    cells[6] = QStringLiteral("פרטי תנועה %1").arg(r % 1000);
    cells[7] = QString::number(100000 + r);
    cells[8] = QString::number(r % 300);
    cells[9] = kem::SideMarkText(r % 2 != 0);
    cells[10] = QString::number((r * 37 % 100000) / 100.0, 'f', 2);
    cells[11] = QString::number((r * 17 % 10000) / 100.0, 'f', 2);
    cells[12] = QString::number(r % 40);
    cells[13] = QString::number(1 + r % 7);
    cells[14] = QString::number(r % 13);
    cells[15] = QString::number(r % 8);
}

void setupGrid(VsGrid& g) {
    g.setCols(16);
    g.setRows(1);
    g.setFixedRows(1);
    for (int c = 0; c < 16; ++c) g.setTextMatrix(0, c, QStringLiteral("טור %1").arg(c));
    g.setColDataType(1, kem::CellType::Date);
    g.setColFormat(10, QStringLiteral("#,##0.#0"));
    g.setColFormat(11, QStringLiteral("#,##0.#0"));
}

} // namespace

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    QString cells[16];

    const long rss0 = rssKb();
    QElapsedTimer t;
    double fillMs, addMs, sortMs, saveMs, loadMs;
    long rssFilled;
    {
        VsGrid g;
        g.resize(1000, 700);
        g.show();
        app.processEvents();
        setupGrid(g);
        t.start();
        g.setRows(rows + 1);
        for (int r = 1; r <= rows; ++r) {
            rowTexts(r, cells);
            for (int c = 0; c < 16; ++c) g.setTextMatrix(r, c, cells[c]);
        }
        app.processEvents();
        fillMs = t.nsecsElapsed() / 1e6;
        rssFilled = rssKb();

        t.start();
        g.Sort(g.FixedRows(), g.Rows() - 1,
               {{1, kem::GridSort::GenericAscending}, {10, kem::GridSort::NumericDescending}});
        app.processEvents();
        sortMs = t.nsecsElapsed() / 1e6;

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench.gkr"));
        t.start();
        g.SaveGrid(path);
        saveMs = t.nsecsElapsed() / 1e6;
        t.start();
        g.LoadGrid(path);
        app.processEvents();
        loadMs = t.nsecsElapsed() / 1e6;
    }
    {
        VsGrid g;
        g.resize(1000, 700);
        g.show();
        app.processEvents();
        setupGrid(g);
        t.start();
        for (int r = 1; r <= rows; ++r) {
            rowTexts(r, cells);
            QString line = cells[0];
            for (int c = 1; c < 16; ++c) line += QLatin1Char('\t') + cells[c];
            g.AddItem(line);
        }
        app.processEvents();
        addMs = t.nsecsElapsed() / 1e6;
    }
    std::printf("grid of %d rows x 16 columns\n", rows);
    std::printf("fill cell by cell (TextMatrix): %8.1f ms\n", fillMs);
    std::printf("fill row by row (AddItem):      %8.1f ms\n", addMs);
    std::printf("sort by two keys (date, amount): %7.1f ms\n", sortMs);
    std::printf("save whole grid:                %8.1f ms\n", saveMs);
    std::printf("load whole grid:                %8.1f ms\n", loadMs);
    std::printf("memory of the filled grid:      %8.1f MB\n", (rssFilled - rss0) / 1024.0);
    return 0;
}
