// Two stations storing the short-details texts of codes 98 and 99, which lie
// past the end of kdd until a text is stored: the record one station adds is
// never blanked again by the other's.
#include <gtest/gtest.h>

#include <cstring>

#include <QFile>

#include "platform/DriveMap.h"
#include "settings/settingsgrids.h"
#include "shared/globals.h"
#include "shared/records.h"
#include "support/BusinessFile.h"
#include "support/Stations.h"
#include "support/Waits.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr int kTrials = 300;

RecKdd Blank() {
    RecKdd r;
    std::memset(static_cast<void*>(&r), ' ', sizeof r);
    return r;
}

void OpenKdd() { gKddFile.open(gMismachPath + QStringLiteral("kdd"), int(sizeof(RecKdd))); }

QString Mark(const QString& what, int trial, const QString& tag) {
    return StationRoot() + QLatin1Char('/') + what + QLatin1Char('.') + QString::number(trial) + QLatin1Char('.') + tag;
}

bool WaitFor(const QString& path) { return FileAppears(path, 60000, std::chrono::microseconds(20)); }

QString Text(int trial, const QString& tag) { return tag + QString::number(trial); }

} // namespace

// In each trial station A cuts kdd back to its 97 codes; then both store at
// once, A the text of code 98 and B that of code 99; then A checks both.
TEST(GridStationChild, StoresCode98Or99) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    DriveMap::useRootForTests(root);
    UseBusinessFile(QStringLiteral("0001"), 2024);
    OpenKdd();
    const bool a = StationTag() == QLatin1String("A");
    const QString me = StationTag(), other = a ? QStringLiteral("B") : QStringLiteral("A");
    WaitForOtherStation();
    int lost = 0;
    for (int trial = 1; trial <= kTrials; ++trial) {
        if (a) {
            RecordFileLock lock(gKddFile);
            gKddFile.truncate(97);
        }
        QFile(Mark(QStringLiteral("ready"), trial, me)).open(QIODevice::WriteOnly);
        ASSERT_TRUE(WaitFor(Mark(QStringLiteral("ready"), trial, other)));
        StoreGpCell(a ? 98 : 99, Text(trial, me));
        QFile(Mark(QStringLiteral("stored"), trial, me)).open(QIODevice::WriteOnly);
        ASSERT_TRUE(WaitFor(Mark(QStringLiteral("stored"), trial, other)));
        if (a) {
            RecKdd r98, r99;
            gKddFile.read(98, r98);
            gKddFile.read(99, r99);
            if (r98.shortDetails.trimmed() != Text(trial, QStringLiteral("A")) ||
                r99.shortDetails.trimmed() != Text(trial, QStringLiteral("B")))
                ++lost;
            EXPECT_EQ(gKddFile.count(), 99);
        }
        QFile(Mark(QStringLiteral("checked"), trial, me)).open(QIODevice::WriteOnly);
        ASSERT_TRUE(WaitFor(Mark(QStringLiteral("checked"), trial, other)));
    }
    EXPECT_EQ(lost, 0) << "trials in which a stored text was blanked by the other station";
}

TEST(GridStations, CodesNinetyEightAndNinetyNineKeepBothTexts) {
    BusinessFile book;
    OpenKdd();
    for (int n = 1; n <= 97; ++n) gKddFile.write(n, Blank());
    gKddFile.close();
    RunTwoStations(book.drive().root(), "GridStationChild.StoresCode98Or99");
    OpenKdd();
    ASSERT_EQ(gKddFile.count(), 99);
    RecKdd r;
    gKddFile.read(98, r);
    EXPECT_EQ(r.shortDetails.trimmed(), QStringLiteral("A%1").arg(kTrials));
    EXPECT_TRUE(r.name.isBlank());
    gKddFile.read(99, r);
    EXPECT_EQ(r.shortDetails.trimmed(), QStringLiteral("B%1").arg(kTrials));
    gKddFile.close();
}
