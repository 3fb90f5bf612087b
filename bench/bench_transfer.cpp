// bench_transfer [movements] [a month's movements]
//
// Times the transfer of the movements of issued documents into the journal
// window:
// (1) a small year of genbook (1,000 journal movements, last entry month
//     12) and a movements file of 100,000 untransferred movements of the
//     year (invoice lines, tax invoice/receipt lines with their charge rows,
//     receipts, temporary receipts, deposits), transferred when the window
//     opens;
// (2) genbook's whole year (1,000,000 journal movements) whose movements
//     file holds 100,000 movements already transferred: the window opened
//     with 1,000 new ones, then 1,000 more transferred by the transfer alone
//     (it reads the journal for lines of the documents it takes).
// (3) a month of 83,000 new movements (the second argument) over a small
//     year, transferred when the window opens (flushed once per group of
//     movements).
// Prints the times, the journal lines written and a check that every
// movement was marked. Always in temporary folders.
#include <cstdio>
#include <exception>
#include <stdexcept>

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "genbook.h"
#include "platform/ProcessMemory.h"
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

RecTna Movement(int i, bool transferred = false) {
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
    m.Transferred.set(transferred ? QStringLiteral("1") : QStringLiteral("0"));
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

// The income codes 1..20 on accounts "ק1".."ק20", the rest without one, and
// the year's files open.
void OpenYear() {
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
}

// Movements first..first+count-1 appended; December's when `december`.
void AddMovements(int first, int count, bool transferred, bool december) {
    std::vector<RecTna> all;
    all.reserve(std::size_t(count));
    for (int i = first; i < first + count; ++i) {
        RecTna m = Movement(i, transferred);
        if (december) m.Date.set(m.Date.str().left(2) + QStringLiteral("122024"));
        all.push_back(m);
    }
    gTnaFile.writeRecords(gTnaFile.count() + 1, all.data(), count);
}

std::int32_t MarkedMovements() {
    std::int32_t marked = 0;
    RecordScanner scan(gTnaFile, 1, gTnaFile.count());
    while (const RecTna* m = scan.nextAs<RecTna>()) marked += m->Transferred.at(0) == QLatin1Char('1');
    return marked;
}

// A small year of genbook (1,000 journal movements) in `temp`, its files open.
void OpenSmallYear(const QTemporaryDir& temp) {
    if (!temp.isValid()) throw std::runtime_error("no temporary folder");
    bench::UseHostFolder(temp.path());
    bench::BookSize size;
    size.journalRecords = 1000;
    size.customers = 1000;
    size.indexAccounts = 50;
    size.draftRecords = 100;
    bench::SelectBook(size.tik, size.year);
    bench::GenerateBook(size);
    OpenYear();
}

// (1): every movement new, over a small year; (3) with `oneMonth`, all of
// them December's, after the generated files are on the disk (the transfer
// flushes the journal and the movements once per group of movements).
bool SmallYear(int movements, bool oneMonth) {
    QTemporaryDir temp;
    OpenSmallYear(temp);
    AddMovements(0, movements, false, oneMonth);
    if (oneMonth) ::sync();
    const std::int32_t before = gKltFile.count();

    QElapsedTimer t;
    t.start();
    auto* w = new frmTakTash;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Load();
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    const std::int32_t marked = MarkedMovements();
    std::printf("transfer of %d movements%s at the window's load: %.2f s, %d journal lines written, %d marked,"
                " %d grid rows\n",
                movements, oneMonth ? " of one month" : "", seconds, gKltFile.count() - before, marked,
                w->grid()->Rows() - 1);
    delete w;
    CloseAllFiles();
    return marked == movements;
}

// (2): a few new movements among many transferred, over a large year.
bool LargeYear() {
    constexpr int kTransferred = 100'000, kNew = 1000;
    QTemporaryDir temp;
    if (!temp.isValid()) throw std::runtime_error("no temporary folder");
    bench::UseHostFolder(temp.path());
    const bench::BookSize size;
    bench::SelectBook(size.tik, size.year);
    bench::GenerateBook(size);
    OpenYear();
    AddMovements(0, kTransferred, true, true);
    AddMovements(kTransferred, kNew, false, true);

    QElapsedTimer t;
    t.start();
    auto* w = new frmTakTash;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Load();
    const double load = double(t.nsecsElapsed()) / 1e9;
    AddMovements(kTransferred + kNew, kNew, false, true);
    const std::int32_t before = gKltFile.count();
    t.restart();
    w->TransferTnaToJournal();
    const double alone = double(t.nsecsElapsed()) / 1e9;
    const std::int32_t marked = MarkedMovements();
    std::printf("a year of %d journal movements and %d transferred movements: the window's load with %d new: "
                "%.2f s; %d more by the transfer alone: %.3f s, %d journal lines written, %d marked\n",
                gKltFile.count(), kTransferred, kNew, load, kNew, alone, gKltFile.count() - before, marked);
    delete w;
    CloseAllFiles();
    return marked == kTransferred + 2 * kNew;
}

} // namespace

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AnswerYes yes;
    SetInteractionHandler(&yes);
    const int movements = argc >= 2 ? std::atoi(argv[1]) : 100'000;
    int status = 2;
    try {
        const bool small = SmallYear(movements, false);
        const bool large = LargeYear();
        const bool month = SmallYear(argc >= 3 ? std::atoi(argv[2]) : 83'000, true);
        status = small && large && month ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_transfer: %s\n", e.what());
    }
    SetInteractionHandler(nullptr);
    return status;
}
