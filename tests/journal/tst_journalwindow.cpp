// The journal window: entry months and their lock, the rows loaded into the
// grid, the row save and its allocation-number frame, closing.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include <cstring>

#include <QLineEdit>
#include <QListWidget>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>

#include "JournalFixture.h"
#include "journal/Hakzaa.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/cp1255.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/windowregistry.h"
#include "masterdata/frmIL.h"
#include "support/OtherStation.h"
#include "support/ScriptedModals.h"
#include <QScopeGuard>

using namespace kem;
using namespace kem::test;

namespace {

// JournalCol names a column by meaning and w.col() turns it into the grid's own column number, so
// the tests do not depend on the order of the columns. Row 0 holds the titles; journal lines start
// at row 1.
QString Cell(frmTakTash& w, int row, JournalCol c) { return w.grid()->TextMatrix(row, w.col(c)); }

// One cell, in column 3, stands for the colour of the whole row.
QColor Back(frmTakTash& w, int row) { return w.grid()->Cell(CellProp::BackColor, row, 3).value<QColor>(); }

// n movements of entry months 1 to 4, a quarter each; the month pointers
// and the first draft record (the first movement of month 4) are stored.
void FourMonths(JournalFixture& f, int n) {
    // The month comes from integer division: with n = 40, i = 0..9 fall in month 1 and i = 30..39
    // in month 4, so the months start at records 1, 11, 21 and 31 and the first draft is 31. n
    // must be a multiple of four. With n = 6 month 2 would really start at record 3 while its
    // stored pointer would say 2. Amounts are 100 + i, so a total tells which records were
    // counted.
    std::vector<RecKlt> recs;
    for (int i = 0; i < n; ++i) {
        const int m = 1 + i * 4 / n;
        recs.push_back(Klt(QStringLiteral("10%1%2").arg(m, 2, 10, QChar('0')).arg(gShnatMas), m, 1, 100 + i, 0));
    }
    f.addMovements(recs);
    for (int m = 1; m <= 4; ++m) f.setMonthFirst(m, (m - 1) * n / 4 + 1);
    f.setFirstDraft(3 * n / 4 + 1);
}

} // namespace

TEST(JournalMonths, AnEmptyJournalAsksForAMonthAndLocksFromItsFirstRecord) {
    JournalFixture f;
    frmTakTash w;
    w.Load();
    ASSERT_EQ(f.ui.shown.size(), 1);
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("נא בחר חודש קליטה ברשימה שתיפתח"));
    ASSERT_FALSE(w.monthList()->isHidden());
    ASSERT_EQ(w.monthList()->count(), 12);
    EXPECT_EQ(w.monthList()->item(0)->text(), QStringLiteral("קליטת נתונים לחודש 01"));
    EXPECT_GE(w.monthList()->height(), TwipsToPixels(2455)); // at least, and room for its twelve months
    // The grid takes no edit while the list waits.
    bool cancel = false;
    emit w.grid()->BeforeEdit(0, w.col(kJcPratim), cancel);
    EXPECT_TRUE(cancel);

    // The argument is a position in the list, not a month. An empty journal lists all twelve
    // months, so position 2 is month 3. The choice stores record 1 both as the first draft and as
    // the month's first record, since the next free record of an empty journal is 1.
    w.lstHodeshKlitaClick(2);
    EXPECT_EQ(f.ui.shown.size(), 1); // no last month: nothing asked
    EXPECT_TRUE(w.monthList()->isHidden());
    EXPECT_EQ(gFirstDraftRecord, 1);
    EXPECT_EQ(f.mam(1).special44(), 1);
    EXPECT_EQ(f.mam(3).monthFirstRecord(), 1);
    // The title row and one blank draft row, already numbered 1 and dated with day 01 of the
    // chosen month.
    ASSERT_EQ(w.grid()->Rows(), 2);
    EXPECT_EQ(Cell(w, 1, kJcRecord), QStringLiteral("1"));
    EXPECT_EQ(Cell(w, 1, kJcYom), QStringLiteral("01"));
    EXPECT_EQ(Cell(w, 1, kJcHodesh), QStringLiteral("03"));
    EXPECT_EQ(Cell(w, 1, kJcShana), QStringLiteral("2024"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("קליטת הכנסות והוצאות לחודש ") + MonthName(3) +
                                   QStringLiteral(", שנת מס 2024"));
    EXPECT_EQ(w.grid()->Row(), 1);
    EXPECT_EQ(w.grid()->Col(), w.col(kJcYom));
}

TEST(JournalMonths, ANewMonthAfterFourLocksEveryRecord) {
    JournalFixture f;
    FourMonths(f, 500);
    // Answers are used up in the order they are queued, so they must be there before Load() asks
    // its two questions.
    f.ui.answer(kMsgNo);  // not the last month again
    f.ui.answer(kMsgYes); // a new one
    frmTakTash w;
    w.Load();
    ASSERT_EQ(f.ui.shown.size(), 2);
    EXPECT_TRUE(f.ui.shown[0].text.startsWith(QStringLiteral("קליטה אחרונה בוצעה בחודש ") + MonthName(4)));
    EXPECT_TRUE(w.newMonthPending());
    // After month 4 the list offers 5 to 12, so position 0 is now month 05 and not month 01.
    ASSERT_EQ(w.monthList()->count(), 8);
    EXPECT_EQ(w.monthList()->item(0)->text(), QStringLiteral("קליטת נתונים לחודש 05"));
    EXPECT_EQ(w.monthList()->height(), TwipsToPixels(1855));
    EXPECT_EQ(w.grid()->Rows(), 1); // nothing loaded while the list waits

    w.lstHodeshKlitaClick(0);
    // The new month starts at the record after the last one, 500 + 1. The first draft moves there
    // from 376, which makes the records of month 4 permanent as well.
    EXPECT_EQ(gFirstDraftRecord, 501);
    EXPECT_EQ(gMonthFirstRecord, 501);
    EXPECT_EQ(f.mam(1).special44(), 501);
    EXPECT_EQ(f.mam(5).monthFirstRecord(), 501);
    // One title row, 500 records and the blank row for record 501. With the whole journal loaded,
    // row number and record number are the same.
    ASSERT_EQ(w.grid()->Rows(), 502);
    EXPECT_EQ(Cell(w, 500, kJcRecord), QStringLiteral("500"));
    EXPECT_EQ(Cell(w, 501, kJcRecord), QStringLiteral("501"));
    EXPECT_EQ(Back(w, 501), QColor(255, 0, 0));
    EXPECT_EQ(Back(w, 400), w.grid()->BackColor()); // permanent: the grid's own background
}

TEST(JournalMonths, ASmallRowSettingShowsOnlyTheNewMonth) {
    JournalFixture f;
    FourMonths(f, 500);
    // The journal's 500 records exceed this setting of 300, so the load is cut down to the entry
    // month. Row 1 then holds record 501, and a row number can no longer be used as a record
    // number.
    gRecHgdrWin.maxForTaktash.set(QStringLiteral("300"));
    f.ui.answer(kMsgNo);
    f.ui.answer(kMsgYes);
    frmTakTash w;
    w.Load();
    w.lstHodeshKlitaClick(0);
    ASSERT_EQ(w.grid()->Rows(), 2);
    EXPECT_EQ(Cell(w, 1, kJcRecord), QStringLiteral("501"));
    EXPECT_EQ(Back(w, 1), QColor(255, 0, 0));
}

TEST(JournalMonths, SkippingAMonthIsAskedAndNoKeepsTheList) {
    JournalFixture f;
    FourMonths(f, 40);
    f.ui.answer(kMsgNo);
    f.ui.answer(kMsgYes);
    frmTakTash w;
    w.Load();
    // Queued only now, because Load() has used the first two answers. The list starts at month 5,
    // so position 2 is month 7 and passes over 5 and 6.
    f.ui.answer(kMsgNo); // do not skip
    w.lstHodeshKlitaClick(2);
    // The expected text begins with the Unicode left-to-right mark and the question mark, ahead of
    // the Hebrew words.
    EXPECT_EQ(f.ui.lastText(), QString(QChar(0x200E)) + QStringLiteral("?") + QStringLiteral("הינך מדלג על חודש, האם להמשיך"));
    EXPECT_FALSE(w.monthList()->isHidden());
    // Refusing leaves the stored first draft where FourMonths put it, 3 * 40 / 4 + 1 = 31. Only
    // the second click, answered with yes, moves the start to record 41.
    EXPECT_EQ(f.mam(1).special44(), 31);
    f.ui.answer(kMsgYes);
    w.lstHodeshKlitaClick(2);
    EXPECT_EQ(f.mam(7).monthFirstRecord(), 41);
    EXPECT_EQ(gKlitaMonthText, QStringLiteral("07"));
}

TEST(JournalMonths, TheLastMonthContinuesOnYesAndDecemberWithoutAQuestion) {
    {
        JournalFixture f;
        FourMonths(f, 40);
        f.ui.answer(kMsgYes);
        frmTakTash w;
        w.Load();
        EXPECT_EQ(f.ui.shown.size(), 1);
        EXPECT_EQ(gKlitaMonth, 4);
        // The title row, 40 records and the blank draft row. Continuing a month leaves the first
        // draft at 31, so rows 31 to 40 stay drafts: red on the month's first record, the light
        // colour on the later ones, and the grid's own background up to row 30.
        EXPECT_EQ(w.grid()->Rows(), 42);
        EXPECT_EQ(gFirstDraftRecord, 31);
        EXPECT_EQ(Back(w, 31), QColor(255, 0, 0)); // the month's first record
        EXPECT_EQ(Back(w, 35), QColor(255, 255, 192));
        EXPECT_EQ(Back(w, 30), w.grid()->BackColor());
        // The month's totals: forty income movements of 100 + i, those of
        // month 4 (i = 30..39) counted.
        EXPECT_EQ(w.totalKollelText(1), QStringLiteral("1,345.00"));
    }
    {
        // A single December line. No month can follow it, so there is no choice to put to the
        // user, and the window goes straight on with month 12.
        JournalFixture f;
        f.addMovements({Klt(QStringLiteral("01122024"), 12, 1, 5)});
        f.setMonthFirst(12, 1);
        frmTakTash w;
        w.Load();
        EXPECT_TRUE(f.ui.shown.isEmpty());
        EXPECT_EQ(gKlitaMonth, 12);
    }
}

// A month is known by its lines: December opened and left empty is not the
// last month, so the next entry asks about November again and offers December.
TEST(JournalMonths, AnEmptyDecemberIsNotTheLastMonth) {
    JournalFixture f;
    std::vector<RecKlt> recs;
    for (int m = 1; m <= 11; ++m)
        recs.push_back(Klt(QStringLiteral("10%1%2").arg(m, 2, 10, QChar('0')).arg(gShnatMas), m, 1, 100 + m, 0));
    f.addMovements(recs);
    for (int m = 1; m <= 11; ++m) f.setMonthFirst(m, m);
    f.setFirstDraft(11);
    const QString november = MonthName(11);
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry == 0 ? "December opened" : "December opened again, still empty");
        f.ui.shown.clear();
        f.ui.answer(kMsgNo);  // not November again
        f.ui.answer(kMsgYes); // November is locked
        // The window lives for one pass only, so the second pass sees just what the first one left
        // in the files and the program's globals. Both passes must ask the same two questions,
        // which proves that opening December did not make it the last month.
        frmTakTash w;
        w.Load();
        ASSERT_EQ(f.ui.shown.size(), 2);
        EXPECT_TRUE(f.ui.shown[0].text.startsWith(QStringLiteral("קליטה אחרונה בוצעה בחודש ") + november));
        EXPECT_TRUE(f.ui.shown[1].text.contains(QStringLiteral("חודש ") + november + QStringLiteral(" יינעל")));
        // November is month 11, so December is the one month left to offer, at position 0.
        ASSERT_EQ(w.monthList()->count(), 1);
        EXPECT_EQ(w.monthList()->item(0)->text(), QStringLiteral("קליטת נתונים לחודש 12"));
        w.lstHodeshKlitaClick(0);
        EXPECT_EQ(gKlitaMonth, 12);
        w.close(); // nothing typed
    }
    EXPECT_EQ(gKltFile.count(), 11);
}

TEST(JournalMonths, RemindersOfTheChosenMonthAreAnnounced) {
    JournalFixture f;
    // The array is indexed by the month number itself, while the click below takes a list
    // position: element 3 and position 2 both mean month 3.
    gTizkorotMonths[3] = true;
    frmTakTash w;
    w.Load();
    test::ScriptedModals modals;
    // The reminders dialog opens inside the click, so its scripted answer has to be registered
    // first.
    modals.expect(QStringLiteral("frmTizkorot"), [](QDialog*) {});
    w.lstHodeshKlitaClick(2);
    EXPECT_TRUE(f.ui.lastText().startsWith(QStringLiteral("קיימות תזכורות לחודש 3 של שנת המס הנוכחית.")));
}

// Every title of the journal grid is whole at the grid's own font, at the
// window's default size.
TEST(JournalGrid, EveryTitleIsWhole) {
    JournalFixture f;
    frmTakTash w;
    w.show();
    VsGrid* g = w.grid();
    for (int c = 0; c < g->Cols(); ++c) {
        if (g->ColHidden(c)) continue;
        const QString title = g->TextMatrix(0, c);
        // Column widths are kept in twips and font measures in pixels, so the width is converted
        // before the two are compared. The title must fit with 4 pixels to spare.
        const int needed = QFontMetrics(g->gridModel()->cellFont(0, c)).horizontalAdvance(title);
        EXPECT_GE(TwipsToPixels(g->ColWidth(c)), needed + 4) << title.toStdString();
    }
    // And each shows whole at the window's own size: no column lies past the
    // grid's edge, to be scrolled to.
    int columns = 0;
    // columnWidth() is Qt's own width in pixels, so the sum can be compared with the viewport
    // directly. Hidden columns are left out because they take no room.
    for (int c = 0; c < g->Cols(); ++c)
        if (!g->ColHidden(c)) columns += g->columnWidth(c);
    EXPECT_LE(columns, g->viewport()->width());
    EXPECT_LE(g->geometry().right(), w.width());
}

TEST(JournalGrid, ALargeJournalShowsItsEntryMonthOnly) {
    for (const char* setting : {"9999", "100"}) {
        JournalFixture f;
        std::vector<RecKlt> recs;
        // Records 1 to 119 belong to month 5 and 120 to 150 to month 6, which makes 31 records in
        // the entry month.
        for (int i = 1; i <= 150; ++i) recs.push_back(Klt(QStringLiteral("05062024"), i < 120 ? 5 : 6, 2, i));
        f.addMovements(recs);
        f.setMonthFirst(5, 1);
        f.setMonthFirst(6, 120);
        f.setFirstDraft(120);
        gRecHgdrWin.maxForTaktash.set(QString::fromLatin1(setting));
        f.ui.answer(kMsgYes);
        frmTakTash w;
        w.Load();
        const bool whole = QString::fromLatin1(setting) == QStringLiteral("9999");
        // Under the limit of 9999 the grid holds 1 title + 150 records + 1 blank row = 152. Over
        // the limit of 100 it holds 1 + 31 + 1 = 33. The blank row is record 151 in both cases,
        // and the red first record of the month sits at row 120 or at row 1.
        ASSERT_EQ(w.grid()->Rows(), whole ? 152 : 33);
        EXPECT_EQ(Cell(w, 1, kJcRecord), whole ? QStringLiteral("1") : QStringLiteral("120"));
        EXPECT_EQ(Cell(w, w.lastRow(), kJcRecord), QStringLiteral("151"));
        EXPECT_EQ(Back(w, whole ? 120 : 1), QColor(255, 0, 0));
    }
}

TEST(JournalGrid, RecordsAreShownAsTheirCells) {
    JournalFixture f;
    f.addCustomers(3);
    // Record a carries its reference only in the old field, and its type fields hold stored
    // letters that the grid shows as digits: Y becomes 2 and X becomes 1. Record b points to
    // account 0, which is no account, and is added three times to show that the fault is reported
    // once.
    RecKlt a = Klt(QStringLiteral("07022024"), 2, 1, 1170, 170, 3, QStringLiteral("ח"));
    a.asmachta.clear();
    a.asmachtaOld.set(QStringLiteral("123"));
    a.soogreshooma.set(QStringLiteral("Y"));
    a.soogmam.set(QStringLiteral("X"));
    a.bruto874.set(QStringLiteral("  1000.50"));
    a.soogmismach = 4;
    RecKlt b = Klt(QStringLiteral("08022024"), 2, 0, 10);
    b.soogreshooma.clear();
    f.addMovements({a, b, b, b});
    f.setMonthFirst(2, 1);
    f.ui.answer(kMsgYes);
    frmTakTash w;
    w.Load();
    EXPECT_EQ(Cell(w, 1, kJcAsmachta), QStringLiteral("123"));
    // Read back from the journal file, not from the grid: loading a row also writes the moved
    // reference to its record.
    EXPECT_EQ(f.klt(1).asmachta.trimmed(), QStringLiteral("123")); // the reference moved into its new field
    EXPECT_EQ(Cell(w, 1, kJcSoogReshooma), QStringLiteral("2"));
    EXPECT_EQ(Cell(w, 2, kJcSoogReshooma), QStringLiteral("0"));
    EXPECT_EQ(Cell(w, 1, kJcSoogmam), QStringLiteral("1"));
    EXPECT_EQ(Cell(w, 1, kJcKod), QStringLiteral("100"));
    EXPECT_EQ(Cell(w, 1, kJcMisparSoogPeula), QStringLiteral("1"));
    EXPECT_EQ(Cell(w, 1, kJcMisparlk), QStringLiteral("3"));
    // TextDisplay gives what the user sees after formatting, and Cell() gives the raw cell text.
    EXPECT_EQ(w.grid()->TextDisplay(1, w.col(kJcDbcr)), QStringLiteral("ח"));
    EXPECT_EQ(w.grid()->TextDisplay(1, w.col(kJcSchoomKollelMam)), QStringLiteral("1,170.00"));
    EXPECT_EQ(Cell(w, 1, kJcBruto874), QStringLiteral("1000.50"));
    EXPECT_EQ(Cell(w, 1, kJcSoogMismach), QStringLiteral("4"));
    EXPECT_EQ(Cell(w, 2, kJcMisparlk), QString());
    // Three movements without an account: one message for the whole load.
    int faulty = 0;
    for (const MsgBoxRequest& m : f.ui.shown) faulty += m.text.contains(QStringLiteral("חל שיבוש"));
    EXPECT_EQ(faulty, 1);
    EXPECT_EQ(w.grid()->Rows(), 6);
}

TEST(JournalGrid, TheTotalsSkipAccountTypesOutsideOneToSeven) {
    JournalFixture f;
    // A movement names its account by position in this list, and the totals go by the account's
    // type, the first value. Account 3 has type 6, so its 50 shows in total 6; account 6 has type
    // 4, so its VAT of 4 shows in total 4. The 900 on account 5, of type 8, must appear nowhere.
    f.writeIndex({IndAccount("1", "100"), IndAccount("2", "200"), IndAccount("6", "600", 0), IndAccount("7", "700", 0),
                  IndAccount("8", "888"), IndAccount("4", "400")});
    f.addMovements({Klt(QStringLiteral("01032024"), 3, 1, 117, 17), Klt(QStringLiteral("01032024"), 3, 2, 234, 34),
                    Klt(QStringLiteral("01032024"), 3, 3, 50, 5), Klt(QStringLiteral("01032024"), 3, 4, 70, 7),
                    Klt(QStringLiteral("01032024"), 3, 5, 900, 9), Klt(QStringLiteral("01032024"), 3, 6, 40, 4)});
    f.setMonthFirst(3, 1);
    f.ui.answer(kMsgYes);
    frmTakTash w;
    w.Load();
    EXPECT_EQ(w.totalKollelText(1), QStringLiteral("117.00"));
    EXPECT_EQ(w.totalMamText(1), QStringLiteral("17.00"));
    EXPECT_EQ(w.totalKollelText(2), QStringLiteral("234.00"));
    EXPECT_EQ(w.totalMamText(4), QStringLiteral("4.00"));
    EXPECT_EQ(w.totalKollelText(6), QStringLiteral("50.00"));
    EXPECT_EQ(w.totalKollelText(7), QStringLiteral("70.00"));
    EXPECT_EQ(w.totalKollelText(5), QStringLiteral("0.00"));
}

// A month of a transaction account of 1,170, a receipt of 100 by cheque with
// 17 withheld, 500 in cash, a private income of 300 and a private expense of
// 200, and a cheque of 400 paid to a supplier: "הכנסות פרטיות" shows the
// 300 and "הוצאות פרטיות" the 200; the built-in accounts the documents
// post to (transaction accounts, the cash box, the tax withheld, cheques
// paid) are neither.
TEST(JournalGrid, ThePrivateTotalsTakeNoBuiltInAccount) {
    JournalFixture f;
    f.addCustomers(2);
    f.writeIndex({IndAccount("1", "100"), IndAccount("6", "600", 0), IndAccount("7", "700", 0)});
    // The gSysAcc numbers are globals read while the movements below are being built, so they must
    // be found first. The check that follows makes sure the built-in accounts come after the three
    // written here; otherwise the movements on accounts 1, 2 and 3 would test nothing.
    FindSystemIndexAccounts();
    ASSERT_GT(gSysAccIska, 3);
    const QString d = QStringLiteral("10052024");
    f.addMovements({Klt(d, 5, gSysAccIska, 1170, 0, 1, QStringLiteral("ח")),
                    Klt(d, 5, gSysAccKupa, 100, 0, 1, QStringLiteral("ז")),
                    Klt(d, 5, gSysAccMasMakor, 17, 0, 1, QStringLiteral("ז")),
                    Klt(d, 5, gSysAccKupa, 500, 0, 2, QStringLiteral("ז")),
                    Klt(d, 5, 2, 300, 0, 0, QStringLiteral(" ")),
                    Klt(d, 5, 3, 200, 0, 0, QStringLiteral(" ")),
                    Klt(d, 5, gSysAccTashlumShek, 400, 0, 2, QStringLiteral("ח")),
                    Klt(d, 5, 1, 117, 17, 1, QStringLiteral("ח"))});
    f.setMonthFirst(5, 1);
    f.ui.answer(kMsgYes);
    frmTakTash w;
    w.Load();
    // Exactly the 300 on account 2. Any built-in account counted as private would add its own
    // amount, such as 1,170 or 400, to one of these two totals.
    EXPECT_EQ(w.totalKollelText(6), QStringLiteral("300.00"));
    EXPECT_EQ(w.totalKollelText(7), QStringLiteral("200.00"));
    EXPECT_EQ(w.totalKollelText(1), QStringLiteral("117.00"));
}

TEST(JournalNavigation, TheRowNumberBoxRefusesNumbersOutsideTheJournal) {
    JournalFixture f;
    FourMonths(f, 40);
    f.ui.answer(kMsgYes);
    frmTakTash w;
    w.Load();
    w.cmdFindTnuaClick();
    EXPECT_FALSE(w.tnuaBox()->isHidden());
    // The journal has 40 records. 41 is the number of the blank row being entered, and it is
    // refused just like 0.
    for (const char* text : {"0", "41"}) {
        w.tnuaBox()->setText(QString::fromLatin1(text));
        // The handler takes the key by reference and can change it, so each try starts with a
        // fresh variable.
        int key = kKeyReturn;
        w.txtTnuaKeyPress(key);
        EXPECT_EQ(f.ui.lastText(), QStringLiteral("מספר התנועה שרשמת אינו חוקי"));
        EXPECT_FALSE(w.tnuaBox()->isHidden());
    }
    int letter = 'a';
    w.txtTnuaKeyPress(letter);
    // Setting the key to 0 swallows it: the letter never reaches the box.
    EXPECT_EQ(letter, 0);
    w.tnuaBox()->setText(QStringLiteral("20"));
    int key = kKeyReturn;
    w.txtTnuaKeyPress(key);
    EXPECT_TRUE(w.tnuaBox()->isHidden());
}

// ---- The row save ------------------------------------------------------------------

namespace {

// The 256 bytes of a journal record put together field by field from the
// layout, apart from the record type.
struct KltBytes {
    QByteArray b = QByteArray(256, '\0');
    void text(int offset, int width, const QString& t) {
        // The text is cut to its field after conversion to code page 1255, where a Hebrew letter
        // is one byte, and then filled up with spaces. Replacing exactly `width` bytes keeps the
        // record at 256 and every later offset in place.
        QByteArray v = ToCp1255(t).left(width);
        v.append(QByteArray(width - v.size(), ' '));
        b.replace(offset, width, v);
    }
    // memcpy is used because the offsets, such as 39 and 47, are not aligned for their types.
    // Callers name the type explicitly, since a bare 0 would be written as a four-byte int and run
    // into the next field.
    template <class T> void num(int offset, T v) { std::memcpy(b.data() + offset, &v, sizeof v); }
};

// The window in a new entry month `month` of an empty journal, with five
// customers.
void NewMonth(JournalFixture& f, frmTakTash& w, int month) {
    // The window must not have been loaded yet, and the journal must be empty, because month - 1
    // is the right position only in a list that starts at month 1. Messages of the opening are
    // dropped at the end, so a test can count those of its own save.
    f.addCustomers(5);
    w.Load();
    w.lstHodeshKlitaClick(month - 1);
    f.ui.shown.clear();
}

} // namespace

TEST(JournalSave, AForcedVatRowBecomesItsRecordByteForByte) {
    JournalFixture f;
    frmTakTash w;
    NewMonth(f, w, 3);
    w.putLine(1, TypedLine(w, 1));
    // The row is filled by putLine and not by typing, so the test marks it as changed itself. A
    // successful save clears the flag again.
    gDirty = true;
    w.AddNewGridRow(); // the cursor leaves the row
    EXPECT_TRUE(f.ui.shown.isEmpty());
    ASSERT_EQ(gKltFile.count(), 1);
    EXPECT_FALSE(gDirty);

    KltBytes e;
    e.text(0, 8, QStringLiteral("15032024"));
    e.text(8, 1, QStringLiteral("1"));
    e.text(9, 30, QStringLiteral("מכירה"));
    e.num<std::int16_t>(39, 0);
    e.text(41, 6, QString());
    e.num<std::int16_t>(47, 5);
    e.text(49, 1, QStringLiteral("ח"));
    e.num<double>(50, 1170);
    e.num<double>(58, 170);
    e.num<std::int16_t>(66, 3);
    e.num<std::int16_t>(69, 1);
    e.text(119, 2, QString());
    // Byte 121 (the registration letter) and bytes 68 and 83..118 are never
    // set for a new row: they stay zero.
    e.text(122, 11, QString());
    e.text(133, 9, QStringLiteral("123"));
    // A row that was not asked for an allocation number holds thirty '0' characters here, not zero
    // bytes and not spaces.
    e.text(142, 30, QString(30, QChar('0')));
    e.text(172, 84, QString());
    // The bytes come from the file itself, so the comparison does not go through the record type
    // that wrote them.
    const QByteArray got = f.book.read(QStringLiteral("klt"));
    ASSERT_EQ(got.size(), 256);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(got[i], e.b[i]) << "byte " << i;
    EXPECT_EQ(w.totalKollelText(1), QStringLiteral("1,170.00"));
}

TEST(JournalSave, AMoveWithinTheRowWritesNothing) {
    JournalFixture f;
    frmTakTash w;
    NewMonth(f, w, 3);
    w.putLine(1, TypedLine(w, 1));
    gDirty = true;
    // Only the column changes. The save belongs to leaving the row, and the row is still
    // incomplete in principle while the cursor stays on it.
    w.grid()->Select(1, w.col(kJcKod));
    EXPECT_EQ(gKltFile.count(), 0);
}

TEST(JournalSave, APermanentRowKeepsWhatItDoesNotOwn) {
    JournalFixture f;
    f.addCustomers(5);
    RecKlt stored = Klt(QStringLiteral("03022024"), 2, 1, 500, 50, 0, QStringLiteral(" "), QStringLiteral("9"));
    // These three fields must come through the save unchanged: the first because the row may not
    // alter it in month 2, the other two because the line put back below does not set them.
    stored.soogmam.set(QStringLiteral("1"));
    stored.nextLkh = 7;
    stored.chequeNumber.set(QStringLiteral("777"));
    f.addMovements({stored});
    f.setMonthFirst(2, 1);
    f.ui.answer(kMsgNo);
    f.ui.answer(kMsgYes);
    frmTakTash w;
    w.Load();
    w.lstHodeshKlitaClick(0); // month 3: record 1 is permanent
    // Row 1 has to be the current row before it is changed, because the save is set off by the
    // cursor going from it to row 2.
    w.grid()->Select(1, w.col(kJcPratim));
    JournalLine l = w.lineAt(1);
    l[kJcPratim] = QStringLiteral("מתוקן");
    l[kJcAsmachta] = QStringLiteral("55");
    l[kJcSoogReshooma] = QStringLiteral("3");
    l[kJcMisparlk] = QStringLiteral("2");
    l[kJcDbcr] = QStringLiteral("ח"); // the customer of a sale
    l[kJcYom] = QStringLiteral("04");
    l[kJcSchoomKollelMam] = QStringLiteral("999");
    l[kJcSchoomMam] = QStringLiteral("99");
    l[kJcSoogmam] = QStringLiteral("0");
    w.putLine(1, l);
    gDirty = true;
    w.grid()->Select(2, w.col(kJcYom));
    const RecKlt r = f.klt(1);
    EXPECT_EQ(r.pratim.trimmed(), QStringLiteral("מתוקן"));
    EXPECT_EQ(r.asmachta.trimmed(), QStringLiteral("55"));
    // The grid's digit is turned back into the stored letter: 3 becomes C.
    EXPECT_EQ(r.soogreshooma.str(), QStringLiteral("C"));
    EXPECT_EQ(r.misparlk, 2);
    EXPECT_EQ(r.dbcr.str(), QStringLiteral("ח"));
    // Only the day was changed, from 03 to 04; month and year stay those of the record.
    EXPECT_EQ(r.date.str(), QStringLiteral("04022024"));
    EXPECT_EQ(r.schoomkollelmam, 500); // month 2: the amount is not the row's
    EXPECT_EQ(r.schoommam, 50);
    EXPECT_EQ(r.soogmam.str(), QStringLiteral("1"));
    EXPECT_EQ(r.chodesh, 2);
    EXPECT_EQ(r.nextLkh, 7);
    EXPECT_EQ(r.chequeNumber.trimmed(), QStringLiteral("777"));
}

TEST(JournalSave, APermanentRowTakesOnlyTheEditsItWillKeep) {
    JournalFixture f;
    f.addMovements({Klt(QStringLiteral("03012024"), 1, 1, 500), Klt(QStringLiteral("03022024"), 2, 1, 600)});
    f.setMonthFirst(1, 1);
    f.setMonthFirst(2, 2);
    f.ui.answer(kMsgNo);
    f.ui.answer(kMsgYes);
    frmTakTash w;
    w.Load();
    w.lstHodeshKlitaClick(0);
    f.ui.shown.clear();
    const auto refused = [&](int row, JournalCol c) {
        bool cancel = false;
        // The signal is emitted by hand and the handler answers through the reference, so the
        // answer is in `cancel` as soon as emit returns.
        emit w.grid()->BeforeEdit(row, w.col(c), cancel);
        return cancel;
    };
    EXPECT_FALSE(refused(1, kJcSchoomKollelMam)); // month 1: written back
    EXPECT_FALSE(refused(1, kJcKod));
    // A refused cell matches a field that the save of a permanent row leaves alone. If the grid
    // accepted the edit, the user would see a new amount that never reaches the file. Text cells
    // of the same row stay open because they are written.
    EXPECT_TRUE(refused(2, kJcSchoomKollelMam)); // month 2: it would not be
    EXPECT_TRUE(refused(2, kJcKod));
    EXPECT_TRUE(refused(2, kJcSoogmam));
    EXPECT_TRUE(refused(2, kJcSchoomMam));
    EXPECT_FALSE(refused(2, kJcPratim));
    EXPECT_TRUE(f.ui.shown.isEmpty());

    // On the month-1 row the amount and the account are the row's.
    w.grid()->Select(1, w.col(kJcPratim));
    JournalLine l = w.lineAt(1);
    l[kJcSchoomKollelMam] = QStringLiteral("450");
    l[kJcMisparIndex] = QStringLiteral("2");
    w.putLine(1, l);
    gDirty = true;
    // Rows 1 and 2 are the stored records and row 3 is the blank one of month 3; going there
    // leaves row 1 and saves it.
    w.grid()->Select(3, w.col(kJcYom));
    EXPECT_EQ(f.klt(1).schoomkollelmam, 450);
    EXPECT_EQ(f.klt(1).misparindex, 2);
}

TEST(JournalSave, TheAllocationNumberIsAskedByTheMovementsDate) {
    JournalFixture f(2026);
    frmTakTash w;
    NewMonth(f, w, 2);
    JournalLine l = TypedLine(w, 1);
    l[kJcSchoomKollelMam] = QStringLiteral("14040");
    // 14,040 - 2,040 = 12,000, over the 10,000 in force in February 2026, so the save stops
    // halfway. The row stays dirty and the grid is locked until the frame is answered; the confirm
    // button then finishes the write and takes the cursor on to row 2.
    l[kJcSchoomMam] = QStringLiteral("2040"); // 12,000 before VAT
    w.putLine(1, l);
    gDirty = true;
    w.AddNewGridRow();
    ASSERT_FALSE(w.hakzaaFrame()->isHidden());
    EXPECT_EQ(gKltFile.count(), 0); // nothing written until the frame answers
    EXPECT_TRUE(gDirty);
    EXPECT_FALSE(w.grid()->isEnabled());
    EXPECT_TRUE(w.hakzaaBox()->text().isEmpty());
    w.hakzaaBox()->setText(QStringLiteral("123456789"));
    w.cmdIshoorMisparHakzaaClick();
    EXPECT_TRUE(w.hakzaaFrame()->isHidden());
    EXPECT_TRUE(w.grid()->isEnabled());
    EXPECT_FALSE(gDirty);
    ASSERT_EQ(gKltFile.count(), 1);
    EXPECT_EQ(f.klt(1).misparHakzaa.trimmed(), QStringLiteral("123456789"));
    EXPECT_EQ(f.klt(1).schoomkollelmam, 14040);
    EXPECT_EQ(w.grid()->Row(), 2);
}

TEST(JournalSave, AnAllocationNumberHasNineDigits) {
    const QString refusal = QStringLiteral("מספר ההקצאה שרשמת אינו חוקי\r\nמספר הקצאה הוא בן 9 ספרות");
    struct Case {
        const char* typed;
        bool accepted;
        const char* stored;
    } cases[] = {
        {"123456789012", false, ""}, {"12345678", false, ""}, {"12345678X", false, ""}, {"1234 5678", false, ""},
        {" 123456789 ", true, "123456789"}, {"", true, ""},
    };
    for (const Case& c : cases) {
        JournalFixture f(2026);
        frmTakTash w;
        NewMonth(f, w, 2);
        JournalLine l = TypedLine(w, 1);
        l[kJcSchoomKollelMam] = QStringLiteral("14040");
        l[kJcSchoomMam] = QStringLiteral("2040");
        w.putLine(1, l);
        gDirty = true;
        w.AddNewGridRow();
        ASSERT_FALSE(w.hakzaaFrame()->isHidden()) << c.typed;
        w.hakzaaBox()->setText(QString::fromLatin1(c.typed));
        w.cmdIshoorMisparHakzaaClick();
        if (c.accepted) {
            EXPECT_TRUE(w.hakzaaFrame()->isHidden()) << c.typed;
            EXPECT_TRUE(f.ui.shown.isEmpty()) << c.typed;
            ASSERT_EQ(gKltFile.count(), 1) << c.typed;
            EXPECT_EQ(f.klt(1).misparHakzaa.trimmed(), QString::fromLatin1(c.stored)) << c.typed;
            continue;
        }
        // Refused: the frame stays, nothing is written, the number can be
        // corrected.
        EXPECT_FALSE(w.hakzaaFrame()->isHidden()) << c.typed;
        EXPECT_EQ(gKltFile.count(), 0) << c.typed;
        ASSERT_EQ(f.ui.shown.size(), 1) << c.typed;
        EXPECT_EQ(f.ui.lastText(), refusal) << c.typed;
        EXPECT_EQ(w.hakzaaBox()->text(), QString::fromLatin1(c.typed));
        // The same frame and the same pending row are used again, which shows that a refusal loses
        // neither of them.
        w.hakzaaBox()->setText(QStringLiteral("987654321"));
        w.cmdIshoorMisparHakzaaClick();
        EXPECT_TRUE(w.hakzaaFrame()->isHidden());
        ASSERT_EQ(gKltFile.count(), 1);
        EXPECT_EQ(f.klt(1).misparHakzaa.trimmed(), QStringLiteral("987654321"));
    }
}

TEST(JournalSave, CancellingTheAllocationFrameStillWritesTheRow) {
    JournalFixture f(2026);
    frmTakTash w;
    NewMonth(f, w, 7);
    JournalLine l = TypedLine(w, 1);
    l[kJcYom] = QStringLiteral("15");
    l[kJcSchoomKollelMam] = QStringLiteral("7080");
    l[kJcSchoomMam] = QStringLiteral("1080"); // 6,000 before VAT after 1 June 2026
    w.putLine(1, l);
    gDirty = true;
    w.AddNewGridRow();
    ASSERT_FALSE(w.hakzaaFrame()->isHidden());
    w.cmdBitulMisparHakzaaClick();
    ASSERT_EQ(gKltFile.count(), 1);
    // Cancelling declines the number, not the movement: the record is written with a blank field.
    EXPECT_TRUE(f.klt(1).misparHakzaa.isBlank());
}

TEST(JournalSave, SmallAndVatFreeDraftsAreWrittenAtOnce) {
    struct Case {
        int year, month;
        const char *amount, *vat;
    } cases[] = {
        {2026, 2, "7020", "1020"},   // 6,000 before VAT in February 2026
        {2026, 2, "30000", "0"},     // no VAT
        {2024, 4, "40000", "5000"},  // before the rule began
    };
    for (const Case& c : cases) {
        JournalFixture f(c.year);
        frmTakTash w;
        NewMonth(f, w, c.month);
        JournalLine l = TypedLine(w, 1);
        l[kJcSchoomKollelMam] = QString::fromLatin1(c.amount);
        l[kJcSchoomMam] = QString::fromLatin1(c.vat);
        w.putLine(1, l);
        gDirty = true;
        w.AddNewGridRow();
        EXPECT_TRUE(w.hakzaaFrame()->isHidden()) << c.amount;
        ASSERT_EQ(gKltFile.count(), 1);
        EXPECT_EQ(f.klt(1).misparHakzaa.str(), QString(30, QChar('0')));
    }
}

TEST(JournalSave, ThresholdsFollowTheDateOfTheMovement) {
    struct Case {
        QDate date;
        double amount;
        bool needed;
    } cases[] = {
        {QDate(2026, 2, 15), 12000, true},
        {QDate(2026, 7, 15), 6000, true},
        {QDate(2026, 2, 15), 6000, false},
        {QDate(2026, 5, 31), 10000, false},
        {QDate(2026, 6, 1), 5000.01, true},
        {QDate(2025, 12, 31), 20000, false},
        {QDate(2025, 1, 1), 20000.01, true},
        {QDate(2024, 5, 4), 30000, false},
        {QDate(2024, 5, 5), 25000.01, true},
        {QDate(2023, 12, 1), 1e6, false},
        {QDate(), 1e6, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HakzaaNeeded(true, c.date, c.amount, 1), c.needed) << c.date.toString().toStdString();
        // Never for a purchase or a line without VAT.
        EXPECT_FALSE(HakzaaNeeded(false, c.date, c.amount, 1)) << c.date.toString().toStdString();
        EXPECT_FALSE(HakzaaNeeded(true, c.date, c.amount, 0)) << c.date.toString().toStdString();
    }
}

// ---- Leaving and closing ----------------------------------------------------------

TEST(JournalSave, AnUnfinishedNewRowIsRefusedThenDroppedInSight) {
    JournalFixture f;
    f.addMovements({Klt(QStringLiteral("03032024"), 3, 1, 10)});
    f.setMonthFirst(3, 1);
    f.ui.answer(kMsgYes);
    frmTakTash w;
    w.Load();
    w.show();
    const int last = w.lastRow();
    ASSERT_EQ(last, 2);
    JournalLine l = w.lineAt(last);
    // The row has a code and an account but no details. The first attempt to leave puts the cursor
    // back on the missing details; the second lets it go and empties the row, so nothing of it
    // reaches the file.
    l[kJcKod] = QStringLiteral("100");
    l[kJcMisparIndex] = QStringLiteral("1");
    w.putLine(last, l);
    gDirty = true;
    f.ui.shown.clear();
    w.grid()->Select(1, w.col(kJcYom));
    EXPECT_EQ(w.grid()->Row(), last); // refused, silently, on the details
    EXPECT_EQ(w.grid()->Col(), w.col(kJcPratim));
    EXPECT_TRUE(f.ui.shown.isEmpty());
    w.grid()->Select(1, w.col(kJcYom));
    EXPECT_EQ(w.grid()->Row(), 1);
    EXPECT_TRUE(Cell(w, last, kJcKod).isEmpty()); // what it held is gone
    EXPECT_EQ(gKltFile.count(), 1);
}

TEST(JournalClose, ClosingSavesTheFirstAndTheLastRow) {
    JournalFixture f;
    f.addCustomers(5);
    f.addMovements({Klt(QStringLiteral("03032024"), 3, 1, 10)});
    f.setMonthFirst(3, 1);
    f.setFirstDraft(1);
    {
        f.ui.answer(kMsgYes);
        auto* w = new frmTakTash;
        w->Load();
        w->show();
        JournalLine l = w->lineAt(1);
        l[kJcPratim] = QStringLiteral("ראשונה");
        w->putLine(1, l);
        // The cursor stays on the changed row until the window closes, so the close itself has to
        // save it. The second part does the same with the blank last row, which becomes record 2.
        w->grid()->Select(1, w->col(kJcPratim));
        gDirty = true;
        EXPECT_TRUE(w->close());
        EXPECT_EQ(f.klt(1).pratim.trimmed(), QStringLiteral("ראשונה"));
    }
    {
        f.ui.answer(kMsgYes);
        auto* w = new frmTakTash;
        w->Load();
        w->show();
        const int last = w->lastRow();
        w->putLine(last, TypedLine(*w, last));
        w->grid()->Select(last, w->col(kJcSchoomKollelMam));
        gDirty = true;
        EXPECT_TRUE(w->close());
        ASSERT_EQ(gKltFile.count(), 2);
        EXPECT_EQ(f.klt(2).schoomkollelmam, 1170);
        EXPECT_TRUE(f.link.calls.contains(QStringLiteral("BackToMainMenu")));
    }
}

// The unfinished new row at the end (no code, or no details) is not saved
// when the window closes: one click on the close button closes it, and the
// journal keeps what it had.
TEST(JournalClose, AnUnfinishedNewRowDoesNotHoldTheWindowOpen) {
    JournalFixture f;
    f.addMovements({Klt(QStringLiteral("03032024"), 3, 1, 10)});
    f.setMonthFirst(3, 1);
    f.setFirstDraft(1);
    f.ui.answer(kMsgYes);
    auto* w = new frmTakTash;
    w->Load();
    w->show();
    const int last = w->lastRow();
    JournalLine l = w->lineAt(last);
    // Only an amount is entered, so code and details are both missing. Unlike a cursor move,
    // closing does not send the user back to the row first.
    l[kJcSchoomKollelMam] = QStringLiteral("500");
    w->putLine(last, l);
    w->grid()->Select(last, w->col(kJcSchoomKollelMam));
    gDirty = true;
    f.ui.shown.clear();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(f.ui.shown.isEmpty());
    EXPECT_EQ(gKltFile.count(), 1);
    EXPECT_TRUE(f.link.calls.contains(QStringLiteral("BackToMainMenu")));
    // gDirty is a global that outlives the window, so it is put back before the next test.
    gDirty = false;
}

TEST(JournalClose, ARefusedRowKeepsTheWindowOpen) {
    JournalFixture f;
    f.addMovements({Klt(QStringLiteral("03032024"), 3, 1, 10)});
    f.setMonthFirst(3, 1);
    f.setFirstDraft(1);
    f.ui.answer(kMsgYes);
    frmTakTash w;
    w.Load();
    w.show();
    JournalLine l = w.lineAt(1);
    // This is a stored record, not the new row at the end. Dropping the change in silence would
    // hide that the record was not updated, so blank details stop the close and the message says
    // what is missing.
    l[kJcPratim] = QStringLiteral(" ");
    w.putLine(1, l);
    w.grid()->Select(1, w.col(kJcPratim));
    gDirty = true;
    EXPECT_FALSE(w.close());
    EXPECT_EQ(f.ui.lastText(), QStringLiteral("נא רשום פרטים בשורה"));
    EXPECT_TRUE(w.isVisible());
    gDirty = false;
}

TEST(JournalClose, ADamagedLayoutRestoresTheDefaultsAndCloses) {
    JournalFixture f;
    FourMonths(f, 40);
    f.ui.answer(kMsgYes);
    QStringList items;
    SetMenuItemRunner([&](const QString& item) {
        items << item;
        return true;
    });
    auto* w = new frmTakTash;
    w->Load();
    w->show();
    // The grid is made far too small to be usable, and the damage is noticed when the window is
    // next activated. sendEvent delivers at once, so the menu command and the close have already
    // happened when it returns.
    w->grid()->resize(3, 3);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(w, &activate);
    // The runner holds a reference to the local `items`, so it must be removed before this test
    // ends.
    SetMenuItemRunner({});
    EXPECT_EQ(items, QStringList{QStringLiteral("mnuRestoreForms")});
    EXPECT_TRUE(f.ui.lastText().startsWith(QStringLiteral("קיים שיבוש בגודל הטופס ותכולתו")));
    EXPECT_FALSE(w->isVisible());
}

TEST(JournalClose, F1AsksForHelpAndF10Closes) {
    JournalFixture f;
    FourMonths(f, 40);
    f.ui.answer(kMsgYes);
    auto* w = new frmTakTash;
    w->Load();
    w->show();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // The keys are sent to the grid, where the user's focus normally is, and must still work for
    // the window as a whole.
    QApplication::sendEvent(w->grid(), &f1);
    EXPECT_TRUE(f.link.calls.contains(QStringLiteral("ShowContextHelp 0")));
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QApplication::sendEvent(w->grid(), &f10);
    EXPECT_FALSE(w->isVisible());
}

// RunOtherStation is given this test's name as the text "OtherStationChild.Works", so renaming the
// suite or the test means changing that call as well.
TEST(OtherStationChild, Works) { OtherStationChild(); }

// The journal's "new customer" while another station has added a customer
// since the journal read the index: the card opens on a new account, not on
// the other station's, and saving it keeps both (the other station's
// customer was shown as the new one and overwritten by it).
TEST(JournalNewCustomer, ACustomerAnotherStationAddedMeanwhileIsNotTakenForTheNewOne) {
    JournalFixture f;
    f.addCustomers(3);
    frmTakTash w;
    w.Load();
    RunOtherStation(f.book.drive().root(), OtherStationJob::Customers, 1, "OtherStationChild.Works");
    // An ASSERT that fails inside a helper only leaves the helper, so the caller has to check
    // before going on.
    ASSERT_FALSE(HasFatalFailure());
    bool opened = false, isNew = false;
    QString number, code;
    // The card is read inside the runner, while the dialog surely exists; the results are carried
    // out in locals. The return value 0 equals QDialog::Rejected.
    SetModalRunner([&](QDialog* d) {
        if (auto* card = qobject_cast<frmIL*>(d)) {
            opened = true;
            isNew = card->card().isNew();
            number = card->findChild<QLineEdit*>(QStringLiteral("txtMisparLakoha"))->text();
            code = card->findChild<QLineEdit*>(QStringLiteral("txtKodLakoha"))->text();
        }
        return 0;
    });
    // The runner refers to locals of this test, and a failing ASSERT returns early. The guard
    // removes it on every way out.
    const auto back = qScopeGuard([] { SetModalRunner(nullptr); });
    w.cmdLakuaHadashClick();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(isNew) << "the card shows account " << number.toStdString() << " (" << code.toStdString() << ")";
    // Three customers were here and the other station added a fourth, so the new card must take 5.
    // Showing 4 would mean that the stale count was used.
    EXPECT_EQ(number, QStringLiteral("5"));
    EXPECT_TRUE(code.isEmpty());
}

// Choosing an entry month names the stored lines whose customer and account
// stand on one side of the books (a supplier credited while the expense
// falls), with their month and reference.
TEST(JournalMonths, TheChoiceNamesLinesWhoseTwoSidesAreOne) {
    JournalFixture f;
    f.addCustomers(5);
    f.addMovements({Klt(QStringLiteral("10022024"), 2, 2, -2360, -360, 2, QStringLiteral("ז"), QStringLiteral("502"))});
    f.ui.answer(kMsgNo);  // not the last month again
    f.ui.answer(kMsgYes); // a new one
    frmTakTash w;
    w.Load();
    w.lstHodeshKlitaClick(0);
    QStringList texts;
    for (const auto& m : f.ui.shown) texts << m.text;
    // The messages are joined because the test does not fix which of them names the line, only
    // that one carries its month, reference and record number.
    EXPECT_TRUE(texts.join(QStringLiteral("|")).contains(QStringLiteral("חודש ") + MonthName(2) +
                                                          QStringLiteral(", אסמכתא 502, תנועה מספר 1")))
        << texts.join(QStringLiteral("|")).toStdString();
}
