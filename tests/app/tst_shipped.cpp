// The tables the program ships, put into the data root at start-up as a new
// user meets them, and an existing data root whose tables are partly there.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "app/ProgramServices.h"
#include "assets/MadadTable.h"
#include "assets/frmShowShiurePhat.h"
#include "form6111/AnafTable.h"
#include "form6111/MotamFile.h"
#include "form6111/Tofes6111Table.h"
#include "form6111/globals.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/records.h"
#include "shared/referencetables.h"
#include "shared/settingsfiles.h"
#include "shared/sourcedata.h"
#include "shared/tikhooks.h"
#include "shared/windowregistry.h"
#include "shell/UnwiredHandlers.h"
#include "support/TempDrive.h"

using namespace kem;

namespace {

void CloseTables() {
    gPshoomaFile.close();
    gPshoomaCount = 0;
    gTofes6111File.close();
    gMotamCfgFile.close();
    gAnafFile.close();
    gMadadFile.close();
}

// A file made newer than the tables the test writes.
void MakeNewer(const QString& host) {
    QFile f(host);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime);
}

class ShippedTables : public ::testing::Test {
protected:
    ShippedTables() {
        gRoot = QStringLiteral("C:\\kem_win\\");
        CloseTables();
        ClearWindowRegistry();
        RegisterProgramServices();
    }
    ~ShippedTables() override {
        CloseTables();
        ClearWindowRegistry();
        GetTikHooks() = TikHooks{};
        GetShellHandlers() = ShellHandlers{};
        SetCurrentMismachKindSource({});
    }
    // Start-up's installation, then the tables closed again as a window
    // would find them.
    void install() {
        InstallShippedTables();
        CloseTables();
    }
    qint64 size(const QString& name) const { return FileSize(gRoot + name); }

    test::TempDrive drive;
};

TEST_F(ShippedTables, ANewDataRootGetsEveryTableAndTheReadersFindThem) {
    install();

    // The business details offer the assessing offices.
    const QList<PshoomaOffice> offices = PshoomaPickList();
    ASSERT_EQ(offices.size(), 19);
    EXPECT_EQ(offices.first().text.left(16).trimmed(), QStringLiteral("טבריה"));
    EXPECT_EQ(offices.last().number, 41);
    EXPECT_EQ(offices.last().text.left(16).trimmed(), QStringLiteral("ירושלים 1"));

    // The code table with its titles, and the index of a tax year's codes.
    OpenTofes6111();
    const std::vector<Tofes6111Line> lines = ReadTofes6111Lines();
    EXPECT_EQ(size(QStringLiteral("tofes.6111")), qint64(lines.size()) * 128);
    EXPECT_EQ(lines.size(), 357u);
    gShnatMasNum = 2024;
    ReloadKod6111YearRules();
    const std::vector<std::int16_t> index = BuildKod6111Record(lines);
    ASSERT_GT(index[3511], 0);
    EXPECT_EQ(lines[std::size_t(index[3511] - 1)].title, QStringLiteral("שכ'ע"));
    ASSERT_GT(index[1010], 0);
    EXPECT_EQ(lines[std::size_t(index[1010] - 1)].title, QStringLiteral("ממכירות בארץ"));

    // The reconciliation template: 128 lines, its codes all lines of the table.
    EXPECT_EQ(size(QStringLiteral("motam.cfg")), 65536);
    OpenMotamCfg();
    int codes = 0;
    for (int n = 1; n <= 128; ++n) {
        RecMtn r{};
        gMotamCfgFile.read(n, r);
        if (r.Code6111 <= 0) continue;
        ++codes;
        EXPECT_GT(index[std::size_t(r.Code6111)], 0) << n << " " << r.Code6111;
    }
    EXPECT_EQ(codes, 38);

    // The price index of a purchase in 2020 and of the end of 2024.
    RecMadad y2020{}, y2024{};
    ASSERT_TRUE(ReadMadadYear(2020, y2020));
    ASSERT_TRUE(ReadMadadYear(2024, y2024));
    EXPECT_DOUBLE_EQ(y2020.month[0], 34074871.95);
    EXPECT_DOUBLE_EQ(y2024.month[10], 39185641.14);

    // The depreciation rates in the help folder, beside the help book.
    const QList<RateEntry> rates = ReadRatesTable(HostPath(gRoot + QStringLiteral("help\\GridPhat.tlq")));
    EXPECT_EQ(rates.size(), 25);
    EXPECT_TRUE(FileExists(gRoot + QStringLiteral("help\\GridHelp.tlq")));

    // No branch list ships: no table is left behind, and the window says so.
    EXPECT_FALSE(FileExists(gRoot + QStringLiteral("anafKalkali11.hsb")));
    LoadAnafKalkali();
    EXPECT_TRUE(AnafTableEmpty());
}

TEST_F(ShippedTables, AnExistingDataRootKeepsWhatStandsAndFillsWhatIsEmpty) {
    // Empty tables an older installation left, a user's own offices, a rates
    // table of comments only and a month the user typed.
    drive.writeFile(gRoot + QStringLiteral("tofes.6111"), {});
    drive.writeFile(gRoot + QStringLiteral("motam.cfg"), {});
    QString mine = QString(4, QChar(' ')) + QStringLiteral("המשרד שלי").leftJustified(16, QChar(' '));
    mine = mine.leftJustified(60, QChar(' ')) + QStringLiteral("77");
    drive.writeFile(gRoot + QStringLiteral("pshooma"), ToCp1255(mine.leftJustified(90, QChar(' '))));
    drive.writeFile(gRoot + QStringLiteral("help\\GridPhat.tlq"), "# no entries yet\n");
    OpenMadadTable();
    RecMadad typed{};
    typed.month[0] = 123;
    WriteMadadYear(2020, typed);
    CloseTables();

    install();
    EXPECT_GT(size(QStringLiteral("tofes.6111")), 0);
    EXPECT_EQ(size(QStringLiteral("motam.cfg")), 65536);
    EXPECT_EQ(size(QStringLiteral("pshooma")), 90);
    EXPECT_EQ(PshoomaPickList().value(0).text.left(16).trimmed(), QStringLiteral("המשרד שלי"));
    EXPECT_EQ(ReadRatesTable(HostPath(gRoot + QStringLiteral("help\\GridPhat.tlq"))).size(), 25);
    RecMadad y2020{};
    ReadMadadYear(2020, y2020);
    EXPECT_DOUBLE_EQ(y2020.month[0], 123);
    EXPECT_DOUBLE_EQ(y2020.month[1], 34040932.84);
    CloseTables();

    // A rates table with entries is the user's; a newer text of the offices
    // in the data root is built in place of the table.
    drive.writeFile(gRoot + QStringLiteral("help\\GridPhat.tlq"), QStringLiteral("ריהוט\t7\n").toUtf8());
    drive.writeFile(gRoot + QStringLiteral("pshooma.txt"), QStringLiteral("3 | משרד חדש\n").toUtf8());
    MakeNewer(drive.host(gRoot + QStringLiteral("pshooma.txt")));
    install();
    EXPECT_EQ(ReadRatesTable(HostPath(gRoot + QStringLiteral("help\\GridPhat.tlq"))).size(), 1);
    EXPECT_EQ(size(QStringLiteral("pshooma")), 3 * 90);
    ASSERT_EQ(PshoomaPickList().size(), 1);
    EXPECT_EQ(PshoomaPickList().value(0).number, 3);
    EXPECT_EQ(PshoomaPickList().value(0).text.left(16).trimmed(), QStringLiteral("משרד חדש"));
}

} // namespace
