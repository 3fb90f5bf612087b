// bench_intake [documents]
//
// Builds the intake report of tax invoices in full detail (three lines each,
// 2,000 customers), ordered by customer with a subtotal per customer, into a
// grid model as the printing window's confirm does: 30,000 documents by
// default. Prints the time of the run, of the order and writing into the
// grid, and the rows; exit status 2 when it takes 3 s or more.
#include <cstdio>
#include <cstdlib>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "benchdocs.h"
#include "benchjob.h"
#include "docprint/HadpasaRun.h"
#include "docprint/globals.h"
#include "genbook.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "platform/DriveMap.h"
#include "platform/VsGridModel.h"
#include "shared/globals.h"

using namespace kem;

namespace {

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

} // namespace

int main(int argc, char** argv) {
    const int documents = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30000;
    return bench::RunBench(argc, argv, "bench_intake", [&] {
        QTemporaryDir dir;
        if (!bench::UseTempDrive(dir)) return 1;
        bench::PrepareInvoiceBook(documents, 2000, QStringLiteral("1"));
        gHadpasaMode = 2;
        gPerutMale = true;
        Grid w;
        w.c.txtFromNumber = QStringLiteral("1");
        w.c.txtToNumber = QString::number(documents);
        w.c.txtOtek = QStringLiteral("1");
        w.c.chkMiunKlita0 = false; // by customer, with subtotals
        HadpasaRun run(w);
        QElapsedTimer t;
        t.start();
        run.cmdIshur_Click();
        const double seconds = bench::Seconds(t);
        std::printf("intake report of %d documents in full detail: %d grid rows in %.2f s\n", documents,
                    w.model.rows(), seconds);
        CloseMismachFiles();
        DriveMap::clear();
        return seconds < 3.0 ? 0 : 2;
    });
}
