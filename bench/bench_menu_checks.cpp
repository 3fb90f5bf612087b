// Main-menu checks benchmark, run by hand: writes a customer index of 30,000
// accounts (a third of them suppliers, all with an assessing office and a
// withholding type) and 200,000 records of tax withheld from suppliers on a
// temporary drive, then runs the form-856 check that opens form 856. Prints
// the time; it should stay under a second.
// Usage: bench_menu_checks [accounts] [withholding records]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "genbook.h"
#include "platform/ProcessMemory.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/settingsfiles.h"
#include "shell/MenuChecks.h"

using namespace kem;

namespace {

// Message boxes are counted, never shown.
class Silent : public InteractionHandler {
public:
    int messageBox(const MsgBoxRequest&) override { return ++boxes, kMsgOk; }
    void beep() override {}
    void keyboardLayout(const QString&) override {}
    bool shellOpen(const QString&) override { return false; }
    int boxes = 0;
};

void writeIndex(int count) {
    RecordFile f;
    f.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
    std::vector<RecLkh> recs(std::size_t(count), NewLkhRecord());
    for (int i = 0; i < count; ++i) {
        RecLkh& r = recs[std::size_t(i)];
        r.group = std::int16_t(i % 3 == 0 ? 501 + i % 400 : i % 500);
        r.pshooma.set(QStringLiteral("12"));
        r.withholdingType.set(QStringLiteral("01"));
    }
    f.writeRecords(1, recs.data(), std::int32_t(recs.size()));
    f.close();
}

void writeWithholding(int count, int accounts) {
    RecordFile f;
    f.open(gIndPath + QStringLiteral("nbs"), sizeof(RecKlk));
    std::vector<RecKlk> recs(std::size_t(count) + 1);
    for (int i = 1; i <= count; ++i) {
        RecKlk& k = recs[std::size_t(i)];
        k.lakoach = std::int16_t(1 + (i * 3) % accounts);
        k.month = std::int16_t(1 + i % 12);
        k.gross = 100.0 + i % 1000;
    }
    f.writeRecords(1, recs.data(), std::int32_t(recs.size()));
    f.close();
}

} // namespace

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    QCoreApplication app(argc, argv);
    const int accounts = argc > 1 ? std::atoi(argv[1]) : 30000;
    const int withheld = argc > 2 ? std::atoi(argv[2]) : 200000;

    QTemporaryDir dir;
    bench::UseHostFolder(dir.path());
    bench::SelectBook(QStringLiteral("0001"), 2024);
    CreateFolder(TikFolder());
    writeIndex(accounts);
    writeWithholding(withheld, accounts);
    Silent silent;
    SetInteractionHandler(&silent);

    QElapsedTimer t;
    t.start();
    const bool passed = Form856PreCheck();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    SetInteractionHandler(nullptr);
    std::printf("form 856 check: %d accounts, %d withholding records, %s, %.0f ms\n", gLkhCount, gMakorCount - 1,
                passed ? "passed" : "refused", ms);
    const bool ok = passed && silent.boxes == 0 && ms < 1000;
    std::printf("%s\n", ok ? "under a second" : "FAILED OR SLOWER THAN A SECOND");
    return ok ? 0 : 1;
}
