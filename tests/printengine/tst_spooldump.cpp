// The spool as readable lines.
#include "EngineFixture.h"
#include "printengine/SpoolDump.h"

using namespace kem;
using kem::test::EngineTest;

TEST_F(EngineTest, SpoolDumpShowsEveryItemAndTheDefinitions) {
    start();
    e->sFontName(QStringLiteral("David"));
    e->sFontSize(12);
    e->RightIT(QStringLiteral("שלום \"עולם\""), 2);
    e->CloseSpoolFiles();
    const QStringList lines = DumpItemFile(SpoolItemFile());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("#1 page=1 kind=99(KindOrientation) orientation=\"1\""));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("#2 page=1 kind=2(KindTextNewLine) align=1 x=850.5 y=850.5 "
                                                   "font=\"David\" size=12 transparent charset=177 "
                                                   "text=\"שלום \\\"עולם\\\"\" noCenter=1 ")))
        << qPrintable(lines[1]);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("savePageMark=\"0\"")));
    EXPECT_EQ(lines[2], QStringLiteral("#3 page=1 kind=98(KindSheetRow) orientation=\"0\" rowMark=\"1\""));

    const QStringList defs = DumpDefsFile(QStringLiteral("tilo.dfn"));
    ASSERT_EQ(defs.size(), 1);
    EXPECT_EQ(defs[0], QStringLiteral("#1 DefsInt1[1]=1 DefsLong[1]=13237495 DefsMargin[1]=1.5 DefsMargin[2]=1.5 "
                                      "DefsMargin[3]=1.5 DefsMargin[4]=3.5 BlackWhiteOnly=\"0\""));
    const QStringList missing = DumpItemFile(QStringLiteral("missing.rpt"));
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing.front().startsWith(QStringLiteral("error "))) << qPrintable(missing.front());
}
