// The exports of the balances window: the spreadsheet sheet and workbook,
// and the contact file.
#include <functional>

#include <QFile>
#include <QPointer>
#include <QRadioButton>

#include <minizip/unzip.h>

#include "ItrotFixture.h"
#include "masterdata/globals.h"
#include "platform/DriveMap.h"
#include "platform/VsGrid.h"
#include "platform/WrittenFile.h"
#include "platform/cp1255.h"
#include "reports/ItrotBalances.h"
#include "reports/ItrotExports.h"
#include "reports/frmHdpItrot.h"
#include "support/CountedCalls.h"

using namespace kem;
using namespace kem::test;

namespace {

// One entry of a zip archive (an .xlsx workbook); empty when missing.
QByteArray ZipEntry(const QString& hostPath, const char* entry) {
    // The encoded path is a temporary, but it lives until the end of this statement, long enough
    // for unzOpen.
    unzFile z = unzOpen(QFile::encodeName(hostPath).constData());
    if (!z) return {};
    QByteArray out;
    // The entry is read in blocks of 4096 bytes until a read returns 0 at its end or a negative
    // error code.
    if (unzLocateFile(z, entry, 0) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
        char buf[4096];
        int n = 0;
        while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0) out.append(buf, n);
        unzCloseCurrentFile(z);
    }
    unzClose(z);
    return out;
}

// Accounts here are plain customers, so a test varies only balance and cut. Exports are checked at
// three levels: the sheet as rows of text, the workbook as cells, and the files that the window
// writes.
class ItrotExportTest : public ItrotFixture {
protected:
    std::int32_t account(const QString& code, const QString& name, double balance, int cut = 0) {
        return customer(code, name, 0, balance, cut);
    }
    ItrotSheet sheet(bool& split) {
        ItrotRequest req;
        // Balances are computed in a statement of their own, before the sheet is built, because
        // this call may set the split flag that BuildItrotSheet takes. The flag is a reference, so
        // the caller can check the layout afterwards.
        ItrotAmounts a = ComputeItrotBalances(2, 0, split);
        return BuildItrotSheet(req, split, a);
    }
};

} // namespace

TEST_F(ItrotExportTest, ContactPhonesAndFields) {
    struct Case { const char* in; const char* out; };
    // Nine digits starting with 03 get the dash after two digits, while the ten-digit number and
    // the nine digits without a leading zero get it after three. Seven or eight digits stay as
    // they are.
    for (const Case c : {Case{"031234567", "03-1234567"}, Case{"0521234567", "052-1234567"},
                         Case{"123456789", "123-456789"}, Case{"12345678", "12345678"}, Case{"1234567", "1234567"},
                         Case{"", ""},
                         // Typed with a dash: as typed, never a second one.
                         Case{"054-7654321", "054-7654321"}, Case{"03-1234567", "03-1234567"},
                         Case{"0547-654321", "0547-654321"}})
        EXPECT_EQ(ContactPhone(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(CsvField(QStringLiteral("abc")), QStringLiteral("abc"));
    // A comma makes the field quoted. A quote mark inside is doubled as well, so one quote in the
    // name becomes two within the outer pair.
    EXPECT_EQ(CsvField(QStringLiteral("03,5")), QStringLiteral("\"03,5\""));
    EXPECT_EQ(CsvField(QStringLiteral("בע\"מ")), QStringLiteral("\"בע\"\"מ\""));
}

TEST_F(ItrotExportTest, TheContactFileOfTheListedAccounts) {
    RecLkh a = LkhRecord(QStringLiteral("A1"), QStringLiteral("כהן, משה"), 0);
    a.phone.set(QStringLiteral("031234567"));
    a.phone2.set(QStringLiteral("050,1234"));
    a.fax.set(QStringLiteral("04-111"));
    a.balance = 10;
    const std::int32_t first = addLkh(a);
    const std::int32_t hidden = account(QStringLiteral("A2"), QStringLiteral("בחתך 99"), 20, 99);
    const std::int32_t quoted = account(QStringLiteral("A3"), QStringLiteral("לוי בע\"מ"), 30);
    QPointer<frmHdpItrot> w = new frmHdpItrot;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->OptMiun_Click(0);
    ASSERT_GE(w->vsI->Rows(), 9);
    // The account at cut 99 is listed in the window but must be missing from the file, which is
    // why only two account lines are expected.
    EXPECT_EQ(int(w->vsI->ValueMatrix(7, 0)), hidden);   // on the screen
    w->cmdCreateCSV_Click();
    const QByteArray bytes = book.drive().readFile(QStringLiteral("C:\\kem_win\\contact.csv"));
    // The file is in code page 1255 and each line ends in CR LF, so splitting leaves an empty
    // piece after the last line.
    const QStringList lines = FromCp1255(bytes).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);   // two accounts and the end of the last line
    EXPECT_TRUE(lines[2].isEmpty());
    // The comma in the name turns into a blank, giving two blanks in a row, while the comma in the
    // second phone is kept by quoting. The fax keeps its trailing blanks, even in the next line,
    // where it is empty. The account number closes the line.
    EXPECT_EQ(lines[0], QStringLiteral("כהן  משה,03-1234567,\"050,1234\",04-111       ,%1").arg(first));
    EXPECT_EQ(lines[1], QStringLiteral("\"לוי בע\"\"מ\",,,             ,%1").arg(quoted));
    EXPECT_EQ(ui.lastText(), QStringLiteral("בוצע!\r\nנוצר קובץ contact.csv בספריה C:\\kem_win"));
    ASSERT_EQ(ui.opened.size(), 1);
    EXPECT_EQ(ui.opened[0], QStringLiteral("C:\\kem_win\\contact.csv"));
    EXPECT_EQ(w->vsI->ColAlignment(8), CellAlign::RightCenter);
    delete w;
}

TEST_F(ItrotExportTest, PlainSheetRowsAndTotals) {
    const std::int32_t a = account(QStringLiteral("A1"), QStringLiteral("אלף"), 0.009);
    account(QStringLiteral("A2"), QStringLiteral("בית"), 0);
    account(QStringLiteral("A3"), QStringLiteral("גימל"), 1000.125);
    account(QStringLiteral("A4"), QStringLiteral("דלת"), -1000.009);
    account(QStringLiteral("A5"), QStringLiteral("בחתך 99"), 5, 99);
    bool split = false;
    const ItrotSheet s = sheet(split);
    ASSERT_FALSE(split);
    EXPECT_EQ(s.columns, 12);
    // Zero and cut 99 drop out, leaving 0.009, 1000.125 and -1000.009. Rows after accountRows are
    // the dashes, the totals, the equals signs and the balance.
    ASSERT_EQ(s.accountRows, 3);
    EXPECT_EQ(s.rows[0][0], QString::number(a));
    EXPECT_EQ(s.rows[0][7], QStringLiteral("0.009"));
    EXPECT_EQ(s.rows[2][8], QStringLiteral("1000.009"));
    EXPECT_EQ(s.rows[3][7], QString(10, QChar(0x2013)));
    EXPECT_EQ(s.rows[4][6], QStringLiteral("סך הכל"));
    // Debits are 0.009 + 1000.125 = 1000.134. Less the 1000.009 of credits, the balance row shows
    // 0.125.
    EXPECT_EQ(s.rows[4][7], QStringLiteral("1000.134"));
    EXPECT_EQ(s.rows[4][8], QStringLiteral("1000.009"));
    EXPECT_EQ(s.rows[5][7], QString(9, QChar('=')));
    EXPECT_EQ(s.rows[6][6], QStringLiteral("יתרה"));
    EXPECT_EQ(s.rows[6][7], QStringLiteral("0.125"));
}

TEST_F(ItrotExportTest, SplitSheetRoundsSmallAmountsAndTotalsTheCredits) {
    const std::int32_t c = account(QStringLiteral("A1"), QStringLiteral("לקוח"), 0);
    const std::int32_t pk = addInd(QStringLiteral("6"), QStringLiteral("פקדון"), QStringLiteral("פקדונות"));
    const std::int32_t hz = addInd(QStringLiteral("6"), QStringLiteral("ה.לקוח"), QStringLiteral("הוצאות לקוח"));
    FindSystemIndexAccounts();
    addKlt({1, pk, 1234.5, 0, kCreditMark, c});
    addKlt({1, hz, 0.005, 0, kDebitMark, c});
    setFirstDraft(1);
    // The layout depends on the system accounts, so it is asked for only after they have been
    // found.
    bool split = ItrotSplitLayout(2);
    ASSERT_TRUE(split);
    const ItrotSheet s = sheet(split);
    EXPECT_EQ(s.columns, 16);
    ASSERT_EQ(s.accountRows, 1);
    // The small amount leaves its own cell blank but still counts in the customer's balance:
    // 1234.5 - 0.005 = 1234.495 in column 14.
    EXPECT_EQ(s.rows[0][7], QString());   // 0.005 of client expenses is nothing
    EXPECT_EQ(s.rows[0][10], QStringLiteral("1234.5"));
    EXPECT_EQ(s.rows[0][14], QStringLiteral("1234.495"));
    EXPECT_EQ(s.rows[0][13], QString());
    EXPECT_EQ(s.rows[2][4], QStringLiteral("סך הכל חובה"));
    EXPECT_EQ(s.rows[3][4], QStringLiteral("סך הכל זכות"));
    EXPECT_EQ(s.rows[3][10], QStringLiteral("1234.50"));
    EXPECT_EQ(s.rows[5][4], QStringLiteral("יתרה"));
    EXPECT_EQ(s.rows[5][7], QStringLiteral("0"));   // equal totals of client expenses
    EXPECT_EQ(s.rows[6][14], QString(9, QChar('=')));
}

TEST_F(ItrotExportTest, WorkbookLayoutsOfThePlainAndTheSplitSheet) {
    gTikName = QStringLiteral("עסק");
    // Cells are separated by tabs and rows end in a line feed. Workbook columns count from 1, so
    // the amount after seven tabs lands in column 8, which is column 7 of the sheet rows.
    const SpreadsheetBook plain = ItrotWorkbook(QStringLiteral("1\tA1\tשם\t\t\t\t\t1234.5\t\tKEY\t\t\n"), 12, false);
    EXPECT_TRUE(plain.rightToLeft());
    EXPECT_EQ(plain.text(1, 1), QStringLiteral("עסק שנת 2024 פרוט יתרות לקוחות"));
    EXPECT_TRUE(plain.bold(1, 1));
    EXPECT_EQ(plain.colour(1, 1), QColor(255, 0, 0));
    EXPECT_EQ(plain.text(2, 1), QStringLiteral("מספר"));
    EXPECT_EQ(plain.text(2, 10), QStringLiteral("חשבון כפולה"));
    EXPECT_EQ(plain.colour(2, 11), QColor(0, 0, 255));
    // Row 1 is the title and row 2 the headings, so plain data starts in row 3. The split layout
    // has further heading rows and starts its data in row 5.
    EXPECT_EQ(plain.text(3, 8), QStringLiteral("1234.5"));
    EXPECT_TRUE(plain.alignedRight(3, 8));
    EXPECT_EQ(plain.columnFormat(8), QStringLiteral("#,##0.00"));
    EXPECT_EQ(plain.columnFormat(15), QStringLiteral("#,##0.00"));
    // Column 10 holds the double-entry key in the plain layout and gets a format without decimals.
    // In the split layout the same column is an amount, so the format must follow the layout.
    EXPECT_EQ(plain.columnFormat(10), QStringLiteral("0"));
    EXPECT_EQ(plain.columnWidth(1), 4);

    const SpreadsheetBook split = ItrotWorkbook(QStringLiteral("1\tA1\tשם\n"), 16, true);
    EXPECT_EQ(split.text(2, 5), QStringLiteral("עוסק"));
    EXPECT_EQ(split.text(2, 12), QStringLiteral("שכ\"ט"));
    EXPECT_EQ(split.text(3, 3), QStringLiteral("שם הלקוח"));
    EXPECT_EQ(split.text(3, 7), QStringLiteral("דאר אלק'"));
    EXPECT_EQ(split.text(5, 3), QStringLiteral("שם"));
    EXPECT_EQ(split.colour(4, 15), QColor(0, 0, 255));
    EXPECT_EQ(split.columnFormat(10), QStringLiteral("#,##0.00"));
}

TEST_F(ItrotExportTest, TheWindowWritesTheWorkbookAndCloses) {
    account(QStringLiteral("A1"), QStringLiteral("לקוח ראשון"), 1234.5);
    account(QStringLiteral("A2"), QStringLiteral("בחתך 99"), 20, 99);
    account(QStringLiteral("A3"), QStringLiteral("לקוח שני"), 10);
    QPointer<frmHdpItrot> w = new frmHdpItrot;
    w->OptMiun_Click(4);   // debit, descending
    const QString path = w->cmdExcel_Click();
    // This window keeps its delete-on-close setting. The export closes it, and the pending
    // deletion has to run before the pointer can be seen to be null.
    flushDeletes();
    EXPECT_TRUE(w.isNull());
    ASSERT_EQ(path, QStringLiteral("C:\\kem_win\\itrot_0001_2024.xlsx"));
    ASSERT_EQ(ui.opened.size(), 1);
    const QString host = HostPath(path);
    // An .xlsx file is a zip archive: numbers stand in the worksheet entry, while texts are kept
    // in the shared strings and number formats in the styles.
    const QByteArray sheet = ZipEntry(host, "xl/worksheets/sheet1.xml");
    const QByteArray strings = ZipEntry(host, "xl/sharedStrings.xml");
    const QByteArray styles = ZipEntry(host, "xl/styles.xml");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(sheet.contains("rightToLeft=\"1\""));
    EXPECT_TRUE(QString::fromUtf8(strings).contains(QStringLiteral("עסק לבדיקה שנת 2024 פרוט יתרות לקוחות")));
    EXPECT_TRUE(QString::fromUtf8(strings).contains(QStringLiteral("לקוח ראשון")));
    EXPECT_FALSE(QString::fromUtf8(strings).contains(QStringLiteral("בחתך 99")));
    EXPECT_TRUE(styles.contains("#,##0.00"));
    // The largest debit first: row 3 of the workbook holds the first account.
    EXPECT_TRUE(sheet.contains("<c r=\"H3\""));
    EXPECT_TRUE(sheet.contains("<v>1234.5</v>"));
}

TEST_F(ItrotExportTest, AWorkbookTheDesktopCannotOpenSaysWhereItWasWritten) {
    account(QStringLiteral("A1"), QStringLiteral("לקוח ראשון"), 1234.5);
    ui.desktopOpens = false;
    // Taken beforehand, so that the check counts only the beep of this export.
    const int beeps = ui.beeps;
    QPointer<frmHdpItrot> w = new frmHdpItrot;
    const QString path = w->cmdExcel_Click();
    flushDeletes();
    // Failing to open the workbook does not undo the export: the path is still returned, and the
    // message names it.
    ASSERT_EQ(path, QStringLiteral("C:\\kem_win\\itrot_0001_2024.xlsx"));
    EXPECT_EQ(ui.lastText(), QStringLiteral("הגיליון נשמר בקובץ C:\\kem_win\\itrot_0001_2024.xlsx\r\nלא נמצאה תוכנה לפתיחתו"));
    EXPECT_EQ(ui.beeps, beeps + 1);
}

// The contact file and the workbook are written into the shared folder and
// then handed to the desktop's program. Another station user's file put
// under the name the moment it lands (renamed over it, or written into it)
// is never what the desktop is handed, and the user is told.
TEST_F(ItrotExportTest, AnotherUsersFileUnderTheExportsNameAsItLandsIsNeverOpened) {
    account(QStringLiteral("A1"), QStringLiteral("לקוח ראשון"), 1234.5);
    const QString his = HostPath(QStringLiteral("C:\\his.file"));
    const struct {
        // Names the case in a failure message.
        const char* what;
        QString landing;
        std::function<void(frmHdpItrot&)> act;
    } cases[] = {
        {"the contact file", QStringLiteral("C:\\kem_win\\contact.csv"), [](frmHdpItrot& w) { w.cmdCreateCSV_Click(); }},
        {"the workbook", QStringLiteral("C:\\kem_win\\itrot_0001_2024.xlsx"), [](frmHdpItrot& w) { w.cmdExcel_Click(); }},
    };
    for (const auto& c : cases)
        for (const HisTurn how : {HisTurn::RenamedOver, HisTurn::WrittenInto}) {
            // Four combinations run through the same checks, so a failure must say which one it
            // was.
            SCOPED_TRACE(std::string(c.what) + (how == HisTurn::RenamedOver ? ", renamed over" : ", written into"));
            // Written anew for each combination, because a rename uses the file up.
            QFile f(his);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("his file");
            f.close();
            // Takes away the result of the previous round, so the export's name is free when the
            // file lands.
            QFile::remove(HostPath(c.landing));
            ui.shown.clear();
            ui.opened.clear();
            ui.copies.clear();
            QPointer<frmHdpItrot> w = new frmHdpItrot;
            // The contact export can leave the window open and the workbook export closes it, so
            // the window is kept alive in both cases and deleted by hand below.
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->OptMiun_Click(0);
            {
                // The arranged interference applies only within this block, around the export
                // itself.
                KeptCountedCalls kept;
                const QString landing = HostPath(c.landing);
                // The folder is passed with a trailing slash, and the file name with a leading
                // one, as it is cut from the last slash on.
                WhenItLands(QFile::encodeName(HostPath(QStringLiteral("C:\\kem_win"))) + '/',
                            QFile::encodeName(landing.mid(landing.lastIndexOf(u'/'))), QFile::encodeName(his), how);
                c.act(*w);
            }
            flushDeletes();
            delete w.data();
            // Without this check the test could pass merely because the other file was never put
            // in place.
            ASSERT_EQ(gHisTurns, 1) << "his file was put under the name as it landed";
            EXPECT_TRUE(ui.opened.isEmpty()) << ui.opened.join(u' ').toStdString();
            EXPECT_TRUE(ui.copies.isEmpty());
            bool told = false;
            // Searches all the messages shown, since the notice need not be the last one.
            for (const MsgBoxRequest& box : ui.shown) told = told || box.text.contains(NotAsWrittenText(c.landing));
            EXPECT_TRUE(told) << ui.lastText().toStdString();
            QFile::remove(his);
        }
}
