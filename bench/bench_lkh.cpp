// Customer index benchmark, run by hand: writes a customer index of 30,000
// accounts (most of them customers, the rest suppliers, banks, card
// companies and balance-sheet items) on a temporary drive, rebuilds the five
// pick lists, checks them against the index as every entry into the year
// does (all in step, then one account renamed behind the lists' back), puts
// a new account into its lists as a card's save does, and opens the chooser
// on the customers and on the whole index. Prints each time; each should
// stay under a second.
// Usage: bench_lkh [accounts]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

#include "masterdata/frmChooseCust.h"
#include "platform/ProcessMemory.h"
#include "masterdata/globals.h"
#include "masterdata/mdlChooseGrids.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/settingsfiles.h"

using namespace kem;

namespace {

const char* const kNames[] = {"משה כהן", "שרה לוי", "דוד מזרחי", "רחל פרץ", "יוסף ביטון", "מרים דהן", "אבי גבאי"};
const char* const kTowns[] = {"תל אביב", "חיפה", "ירושלים", "באר שבע", "נתניה"};

int groupOf(int n) {
    switch (n % 10) {
    case 7: return 600;
    case 8: return 901 + n % 50;
    case 9: return n % 20 == 9 ? 960 : 1001 + n % 16;
    default: return n % 500;
    }
}

void writeIndex(int count) {
    std::vector<RecLkh> recs(std::size_t(count), NewLkhRecord());
    for (int i = 0; i < count; ++i) {
        RecLkh& r = recs[std::size_t(i)];
        const int n = i + 1;
        r.code.set(QStringLiteral("C%1").arg(n));
        r.name.set(QString::fromUtf8(kNames[n % 7]) + QStringLiteral(" %1").arg(n));
        r.street.set(QStringLiteral("הרצל"));
        r.houseNumber.set(QString::number(n % 200));
        r.town.set(QString::fromUtf8(kTowns[n % 5]));
        r.zip.set(QString::number(1000000 + n));
        r.phone.set(QStringLiteral("03-%1").arg(5000000 + n));
        r.email.set(QStringLiteral("c%1@example.co.il").arg(n));
        r.group = std::int16_t(groupOf(n));
        r.cut = std::int16_t(n % 100);
    }
    RecordFile f;
    f.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
    for (std::size_t i = 0; i < recs.size(); ++i) f.write(std::int32_t(i + 1), recs[i]);
    f.close();
}

double timeChooser(int kind) {
    gLakoachKind = kind;
    gChoosePickMode = 1;
    gChooseSortCol = 0;
    QElapsedTimer t;
    t.start();
    frmChooseCust w;
    w.show();
    QApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("  chooser kind %d: %d rows in %.0f ms\n", kind, w.grid()->Rows() - 1, ms);
    w.closeByProgram();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    kem::KeepFreedMemory(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 30000;

    QTemporaryDir dir;
    DriveMap::useRootForTests(dir.path());
    CreateFolder(QStringLiteral("C:\\kem_win\\"));
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    gRoot = QStringLiteral("C:\\kem_win\\");
    gTikNumber = gTikFolderNumber = QStringLiteral("0001");
    gTikStem = QStringLiteral("000124");
    BuildPathPrefixes();
    CreateFolder(TikFolder());
    writeIndex(count);
    OpenFileLkh();
    std::printf("customer index: %d accounts\n", gLkhCount);

    QElapsedTimer t;
    t.start();
    gLakoachKind = kKindWholeIndex;
    BuildChooseGrids();
    const double build = double(t.nsecsElapsed()) / 1e6;
    std::printf("  pick lists rebuilt (all five) in %.0f ms\n", build);

    // The entry's check, every list in step.
    t.restart();
    const std::size_t outOfStep = PickListsOutOfStep().size();
    const double check = double(t.nsecsElapsed()) / 1e6;
    std::printf("  entry check, lists in step: %zu out of step, in %.0f ms\n", outOfStep, check);

    // One account renamed behind the lists' back: the entry builds its list.
    {
        RecordFile f;
        f.open(gIndPath + QStringLiteral("lkh"), kLkhRecordLength);
        RecLkh r;
        f.read(count / 2, r);
        r.name.set(QStringLiteral("שם אחר"));
        f.write(count / 2, r);
        f.close();
    }
    t.restart();
    BringPickListsInStep();
    const double mend = double(t.nsecsElapsed()) / 1e6;
    const bool mended = PickListsOutOfStep().empty();
    std::printf("  entry check, one list out of step, built again in %.0f ms (%s)\n", mend,
                mended ? "in step after it" : "STILL OUT OF STEP");

    // A card's save of a new customer: its row into the customers' list.
    t.restart();
    RecLkh added = NewLkhRecord();
    added.code.set(QStringLiteral("NEW"));
    added.name.set(QStringLiteral("לקוח חדש"));
    added.group = 5;
    OpenFileLkh();
    const std::int32_t n = gLkhFile.append(added);
    const PickListWrite saved = KeepPickListsInStep(nullptr, added, n);
    const double save = double(t.nsecsElapsed()) / 1e6;
    std::printf("  a new customer into its list at a card's save in %.0f ms (%s)\n", save,
                saved.ok() ? "written" : "NOT WRITTEN");

    const double customers = timeChooser(kKindCustomers);
    const double whole = timeChooser(kKindWholeIndex);
    const bool ok = build < 1000 && check < 1000 && mend < 1000 && mended && save < 1000 && saved.ok() &&
                    customers < 1000 && whole < 1000 && outOfStep == 0;
    std::printf("%s\n", ok ? "all under a second" : "SLOWER THAN A SECOND");
    return ok ? 0 : 1;
}
