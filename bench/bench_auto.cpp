// Automatic runs and the year opening, run by hand: generates genbook's year
// 2024 (30,000 customers, 1,000,000 journal movements) on a temporary drive,
// gives every tenth customer a tariff, and times
//   (a) run 1, a transaction account for each of the 3,000 customers with a
//       tariff (each saved as one step under the kind's lock);
//   (b) the opening of 2025 of documents: last year's settings and indexes
//       copied, the 3,000 transaction accounts of (a) carried, the balances of the
//       1,000,000 movements summed into opening records.
// Usage: bench_auto [host folder]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <vector>

#include "genbook.h"
#include "platform/ProcessMemory.h"
#include "platform/Interaction.h"
#include "issuing/globals.h"
#include "issuing/mdlAutoMismach.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlPtihatShana.h"
#include "issuing/records.h"
#include "settings/documentsettings.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"
#include "shared/tikfiles.h"

using namespace kem;

namespace {
// The messages of the run are answered at once.
struct Answering : InteractionHandler {
    int messageBox(const MsgBoxRequest&) override { return kMsgOk; }
    void beep() override {}
    void keyboardLayout(const QString&) override {}
    bool shellOpen(const QString&) override { return true; }
};
} // namespace

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Answering answers;
    SetInteractionHandler(&answers);
    QTemporaryDir tmp;
    bench::UseHostFolder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path());
    bench::SelectBook(QStringLiteral("0001"), 2024);
    bench::BookSize size;
    bench::GenerateBook(size);

    OpenFileLkh();
    for (std::int32_t n = 10; n <= gLkhCount; n += 10) {
        RecLkh r;
        gLkhFile.read(n, r);
        r.tariff = 117;
        gLkhFile.write(n, r);
    }
    gKddFile.open(gMismachPath + QStringLiteral("kdd"), 1024);
    RecKdd code;
    std::memset(static_cast<void*>(&code), ' ', sizeof code);
    code.indKey.set(QStringLiteral("K5"));
    code.vatFlag.set(QStringLiteral("1"));
    gKddFile.write(5, code);
    OpenFileTna();
    gFirstNumbers[0] = 1;
    gVatRate[0] = gVatRate[1] = 17;
    gToday = QStringLiteral("15072024");

    AutoRunInput in;
    in.forText = QStringLiteral("דמי ניהול");
    in.incomeCode = 5;
    in.pratimCode = 1;
    in.details = QStringLiteral("חודש יולי");
    QElapsedTimer t;
    t.start();
    const AutoRunResult r = RunIskaByTariff(in);
    std::printf("(a) run 1: %d transaction accounts in %.0f ms\n", r.count(), double(t.elapsed()));
    RecordFile hms;
    hms.open(gMismachPath + QStringLiteral("hms"), 1024);
    RecHms one{};
    one.firstNumber = 1;
    hms.write(1, one);
    hms.close();
    CloseAllFiles();

    bench::SelectBook(QStringLiteral("0001"), 2025);
    t.restart();
    const YearOpeningRun run = RunYearOpening();
    const QStringList& failed = run.failed;
    OpenFileKlt();
    std::printf("(b) year opening: %.0f ms, %d opening records, %lld failed steps\n", double(t.elapsed()),
                int(gKltCount), static_cast<long long>(failed.size()));
    return run.outcome == YearOpeningRun::Outcome::Ran && failed.isEmpty() ? 0 : 1;
}
