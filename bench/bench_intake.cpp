// bench_intake [documents]
//
// Builds the intake report of tax invoices in full detail (three lines each,
// 2,000 customers), ordered by customer with a subtotal per customer, into a
// grid model as the printing window's confirm does: 30,000 documents by
// default. Prints the time of the run, of the order and writing into the
// grid, and the rows; exit status 2 when it takes 3 s or more.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "benchjob.h"
#include "docprint/HadpasaRun.h"
#include "docprint/globals.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/VsGridModel.h"
#include "shared/globals.h"
#include "shared/reclkh.h"

using namespace kem;

namespace {

template <class R> R Zeroed() {
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

class Grid : public HadpasaWindow {
public:
    Grid() {
        model.setCols(13);
        model.setRows(3);
        model.setFixedRows(3);
    }
    HadpasaControls controls() const override { return c; }
    VsGridModel* intakeGrid() override { return &model; }
    HadpasaControls c;
    VsGridModel model;
};

void WriteBook(int documents, int customers) {
    gRoot = QStringLiteral("C:\\kem_win\\");
    gTikNumber = gTikFolderNumber = QStringLiteral("0001");
    gTikStem = QStringLiteral("000124");
    BuildPathPrefixes();
    CreateFolder(TikFolder());
    RecordFile hms;
    hms.open(gMismachPath + QStringLiteral("hms"), 1024);
    RecHms h = Zeroed<RecHms>();
    h.firstNumber = 1;
    h.copies.set(QStringLiteral("1"));
    for (auto& l : h.remarks) l.clear();
    hms.write(kMismachHesh, h);
    std::vector<RecLkh> lkh(static_cast<std::size_t>(customers), NewLkhRecord());
    for (int i = 0; i < customers; ++i) lkh[std::size_t(i)].name.set(QStringLiteral("לקוח %1").arg(i + 1));
    RecordFile lkhFile;
    lkhFile.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
    lkhFile.writeRecords(1, lkh.data(), customers);
    std::vector<RecMismachHead> heads(static_cast<std::size_t>(documents));
    std::vector<RecMismachLine> lines;
    lines.reserve(std::size_t(documents) * 3);
    for (int d = 0; d < documents; ++d) {
        RecMismachHead& hd = heads[std::size_t(d)];
        hd = Zeroed<RecMismachHead>();
        hd.Customer = std::int16_t((d * 7) % customers + 1);
        hd.Number = d + 1;
        hd.Date.set(QStringLiteral("15032024"));
        hd.FirstLine = std::int32_t(lines.size()) + 1;
        hd.ForText1.set(QStringLiteral("שירותים"));
        for (int k = 0; k < 3; ++k) {
            RecMismachLine l = Zeroed<RecMismachLine>();
            l.Number = d + 1;
            l.IncomeCode = std::int16_t(k + 1);
            l.PratimCode = std::int16_t(k + 3);
            l.SumNet = 100.0 * (k + 1);
            l.SumGross = 117.0 * (k + 1);
            l.Details.set(QStringLiteral("פריט %1").arg(k + 1));
            lines.push_back(l);
        }
    }
    RecordFile head, line;
    head.open(gMismachPath + QStringLiteral("mr1"), 1024);
    line.open(gMismachPath + QStringLiteral("mm1"), 1024);
    head.writeRecords(1, heads.data(), documents);
    line.writeRecords(1, lines.data(), std::int32_t(lines.size()));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int documents = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30000;
    QTemporaryDir dir;
    if (!bench::UseTempDrive(dir)) return 1;
    WriteBook(documents, 2000);
    gHadpasaMode = 2;
    gPerutMale = true;
    gMismachKind = kMismachHesh;
    OpenFileHms();
    gHmsFile.read(kMismachHesh, gRecHms);
    gFirstMismachNumber = gRecHms.firstNumber;
    OpenMismachHesh();
    Grid w;
    w.c.txtFromNumber = QStringLiteral("1");
    w.c.txtToNumber = QString::number(documents);
    w.c.txtOtek = QStringLiteral("1");
    w.c.chkMiunKlita0 = false;  // by customer, with subtotals
    HadpasaRun run(w);
    QElapsedTimer t;
    t.start();
    run.cmdIshur_Click();
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    std::printf("intake report of %d documents in full detail: %d grid rows in %.2f s\n", documents,
                w.model.rows(), seconds);
    CloseMismachFiles();
    DriveMap::clear();
    return seconds < 3.0 ? 0 : 2;
}
