// Two stations adding accounts in the index editor of one business file: a
// new account takes its record number when it is written, so neither station
// writes over the other's new accounts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMap>
#include <QPointer>

#include "IndexFixture.h"
#include "masterdata/frmKlitaIndex.h"
#include "platform/DriveMap.h"
#include "shared/runtime.h"
#include "support/Stations.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr int kNewAccounts = 60; // by each station

} // namespace

TEST(IndexStationChild, AddsAccounts) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    DriveMap::useRootForTests(root);
    UseBusinessFile(QStringLiteral("0001"), 2024);
    ScriptedInteraction ui;
    RecordingLink link;
    SetMasterDataLink(&link);
    gVatRate[0] = 17;
    gShnatMasNum = 2024;
    gDirty = false;
    gIndPrintMode = false;
    gIndFormMode = 0;
    OpenFileInd();
    QPointer<frmKlitaIndex> w = frmKlitaIndex::Open();
    VsGrid* grid = w->grid();
    // Below the account loaded, the first new row.
    grid->Select(grid->Rows() - 1, kIndColGroup);
    w->EnterStep();
    WaitForOtherStation();
    for (int i = 1; i <= kNewAccounts; ++i) {
        const int r = grid->Rows() - 1;
        TypeInto(grid, r, kIndColCode, StationTag() + QString::number(i));
        grid->Select(r, kIndColGroup);
        w->EnterStep(); // a new row below; the row left is written
        ASSERT_EQ(grid->Row(), r + 1) << ui.lastText().toStdString();
    }
    // Each row shows the record it wrote.
    for (int r = kIndFixedRows; r < grid->Rows(); ++r) {
        const QString code = grid->TextMatrix(r, kIndColCode).trimmed();
        if (code.isEmpty()) continue;
        RecInd rec;
        gIndFile.read(std::int32_t(Val(grid->TextMatrix(r, kIndColRecord))), rec);
        ASSERT_EQ(rec.key.trimmed(), code) << "row " << r;
    }
    gDirty = false;
    w->close();
    QApplication::processEvents();
    SetMasterDataLink(nullptr);
}

TEST(IndexStations, EveryNewAccountOfBothStationsIsThereOnce) {
    BusinessFile book;
    gIndFile.close();
    OpenFileInd();
    gIndFile.write(1, IndAccount(QStringLiteral("1"), QStringLiteral("base")));
    gIndFile.close();
    RunTwoStations(book.drive().root(), "IndexStationChild.AddsAccounts");
    OpenFileInd();
    EXPECT_EQ(gIndCount, 1 + 2 * kNewAccounts);
    QMap<QString, int> seen;
    for (std::int32_t n = 1; n <= gIndCount; ++n) {
        RecInd rec;
        gIndFile.read(n, rec);
        ++seen[rec.key.trimmed()];
    }
    for (const char* tag : {"A", "B"})
        for (int i = 1; i <= kNewAccounts; ++i)
            EXPECT_EQ(seen.value(QString::fromLatin1(tag) + QString::number(i)), 1) << tag << i;
}
