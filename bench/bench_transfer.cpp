// bench_transfer [movements]
//
// Times the transfer of the movements of issued documents into the journal
// window: a small year of genbook (1,000 journal movements, last entry month
// 12) and a movements file of 100,000 untransferred movements of the year
// (invoice lines, tax invoice/receipt lines with their charge rows,
// receipts, temporary receipts, deposits), transferred when the window
// opens. Prints the time, the journal lines written and a check that every
// movement was marked. Always in a temporary folder.
#include <cstdio>
#include <exception>
#include <stdexcept>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "genbook.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "journal/frmTakTash.h"
#include "platform/Interaction.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"

using namespace kem;

namespace {

class AnswerYes : public InteractionHandler {
public:
    int messageBox(const MsgBoxRequest& r) override { return r.buttons == MsgButtons::YesNo ? kMsgYes : kMsgOk; }
    void beep() override {}
    void keyboardLayout(const QString&) override {}
    bool shellOpen(const QString&) override { return true; }
};

RecTna Movement(int i) {
    static const int kinds[] = {kTnaHesh, kTnaHeshKab, kTnaKabala, kTnaKbz, kTnaIska, kTnaHafkada};
    RecTna m{};
    m.SourceKind = std::int16_t(kinds[i % 6]);
    m.Date.set(QStringLiteral("%1%2%3").arg(1 + i % 28, 2, 10, QChar('0')).arg(1 + i % 12, 2, 10, QChar('0')).arg(2024));
    m.Customer = std::int16_t(1 + i % 900);
    m.IncomeCode = std::int16_t(1 + i % 20);
    m.Cheque.set(i % 7 == 0 ? QStringLiteral("@     ") : QString::number(100000 + i % 900000).left(6));
    m.PaymentType = std::int16_t(1 + i % 7);
    m.DueDate.set(m.Date.str());
    m.Details.set(QStringLiteral("תנועה %1").arg(i));
    m.Transferred.set(QStringLiteral("0"));
    m.zero87.set(QStringLiteral("0"));
    m.Amount = 117 + i % 5000;
    m.AmountNet = m.Amount / 1.17;
    m.KupaClosed.set(QStringLiteral("0"));
    m.ShovarKind.clear();
    m.DocNumber.set(QString::number(1 + i));
    m.PratimTitle.set(QStringLiteral("פרטים קצרים"));
    m.PaysIska.set(QStringLiteral("0"));
    m.RedeemsKbz.set(QStringLiteral("0"));
    m.RefNumber.clear();
    m.blank150.clear();
    return m;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AnswerYes yes;
    SetInteractionHandler(&yes);
    const int movements = argc >= 2 ? std::atoi(argv[1]) : 100'000;
    try {
        QTemporaryDir temp;
        if (!temp.isValid()) throw std::runtime_error("no temporary folder");
        bench::UseHostFolder(temp.path());
        bench::BookSize size;
        size.journalRecords = 1000;
        size.customers = 1000;
        size.indexAccounts = 50;
        size.draftRecords = 100;
        bench::SelectBook(size.tik, size.year);
        bench::GenerateBook(size);
        gRecHgdrWin = RecHgdrWin{};

        CloseAllFiles();
        OpenFileInd();
        OpenFileKlt();
        OpenFileMam();
        OpenFileLkh();
        gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
        for (int c = 1; c <= kIncomeCodeCount; ++c) {
            RecKdd k{};
            k.name.set(QStringLiteral("קוד %1").arg(c));
            k.indKey.set(c <= 20 ? QStringLiteral("ק%1").arg(c) : QString());
            k.vatFlag.set(QStringLiteral("1"));
            gKddFile.write(c, k);
        }
        OpenFileTna();
        std::vector<RecTna> all;
        all.reserve(std::size_t(movements));
        for (int i = 0; i < movements; ++i) all.push_back(Movement(i));
        gTnaFile.writeRecords(1, all.data(), movements);
        const std::int32_t before = gKltFile.count();

        QElapsedTimer t;
        t.start();
        auto* w = new frmTakTash;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Load();
        const double seconds = double(t.nsecsElapsed()) / 1e9;

        std::int32_t marked = 0;
        RecordScanner scan(gTnaFile, 1, gTnaFile.count());
        while (const RecTna* m = scan.nextAs<RecTna>()) marked += m->Transferred.at(0) == QLatin1Char('1');
        std::printf("transfer of %d movements at the window's load: %.2f s, %d journal lines written, %d marked,"
                    " %d grid rows\n",
                    movements, seconds, gKltFile.count() - before, marked, w->grid()->Rows() - 1);
        delete w;
        SetInteractionHandler(nullptr);
        return marked == movements ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_transfer: %s\n", e.what());
    }
    SetInteractionHandler(nullptr);
    return 2;
}
