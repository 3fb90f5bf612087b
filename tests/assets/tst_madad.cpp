// The price-index table: the shipped and the user's figures, the window that
// enters a year's months, and the printout of the table.
#include <algorithm>

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

#include "AssetFixture.h"
#include "assets/MadadTable.h"
#include "assets/frmMadad.h"
#include "platform/DriveMap.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

using namespace kem;
using namespace kem::test;

namespace {

// Exercises the table through its file functions and through the window, reading results back from
// the stored records. The fixture pins gToday first so that the list of years is known; open()
// then shows the window, and type() and leave() stand in for the keyboard. Boxes are numbered from
// 1 while RecMadad counts months from 0, so box(5) goes with month[4].
class Madad : public AssetTest {
protected:
    // The window offers this year and the three before it: a today past the
    // shipped months keeps the window's tests on months the user types.
    Madad() {
        gToday = QStringLiteral("15062031");
        thisYear = ProgramToday().year();
    }
    ~Madad() override {
        delete w;
        gToday.clear();
    }
    RecMadad year(int y) {
        RecMadad r{};
        ReadMadadYear(y, r);
        return r;
    }
    frmMadad* open() {
        w = new frmMadad;
        // The destructor deletes the window, so one that freed itself on close() would be deleted
        // twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
    QLineEdit* box(int i) const { return w->findChild<QLineEdit*>(QStringLiteral("txtMadad%1").arg(i)); }
    QComboBox* years() const { return w->findChild<QComboBox*>(QStringLiteral("cboShana")); }
    void type(int i, const QString& text) {
        box(i)->setText(text);
        // setText() does not emit textEdited, which Qt keeps for the user's own typing, so the
        // signal is sent by hand.
        emit box(i)->textEdited(text);
    }
    void leave(int i) {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(box(i), &out);
    }
    frmMadad* w = nullptr;
    int thisYear = 0;
};

// A figure from either file goes into a month that is still empty. November 1993 keeps the typed
// 123 although the shipped file gives 15805361.66 and the user's file 9, while January 2027, empty
// until then, takes 2900.5.
TEST_F(Madad, ShippedFigureFillsTheTableWithoutReplacingTypedValues) {
    ASSERT_FALSE(ShippedMadadFile().isEmpty());
    OpenMadadTable();
    EXPECT_DOUBLE_EQ(year(1993).month[10], 15805361.66);

    RecMadad typed = year(1993);
    typed.month[10] = 123;
    WriteMadadYear(1993, typed);
    file.drive().writeFile(UserMadadFile(), "# added by the user\n2027 1 2900.5\n2027 13 1\nxx 2 3\n1993 11 9\n");
    // The files are merged in on opening, so the table is closed and opened again to take in the
    // new user file.
    gMadadFile.close();
    OpenMadadTable();
    EXPECT_DOUBLE_EQ(year(1993).month[10], 123);
    EXPECT_DOUBLE_EQ(year(2027).month[0], 2900.5);
    // Two of the five lines count, 2027/1 and 1993/11; the remark, month 13 and the year xx are
    // passed over without stopping the read.
    EXPECT_EQ(ReadMadadText(HostPath(UserMadadFile())).size(), 2);
}

TEST_F(Madad, TheShippedIndexRunsFrom1990ToOctober2026InTheBaseOfSeptember1951) {
    const QList<MadadEntry> e = ReadMadadText(ShippedMadadFile());
    // The 36 full years 1990 to 2025 make 432 months and ten of 2026 make 442, so the last entry,
    // i = 441, is year 1990 + 36 and month 1 + 9.
    ASSERT_EQ(e.size(), 442);
    // One line a month, with no month missing.
    for (int i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].year, 1990 + i / 12) << i;
        EXPECT_EQ(e[i].month, 1 + i % 12) << i;
    }
    struct Known {
        int year, month;
        double value;
    };
    const Known known[] = {
        {1993, 11, 15805361.66},   // 251.3 (base 1987): the index the pre-1994 adjustment uses
        {1997, 1, 21880815.64},    // 143.7 (base 1993)
        {2006, 12, 28149252.33},   // 102.9 (base 2002)
        {2026, 5, 40575415.60},    // 104.8 (base 2024)
    };
    for (const Known& k : known) {
        const auto it = std::find_if(e.begin(), e.end(),
                                     [&](const MadadEntry& m) { return m.year == k.year && m.month == k.month; });
        ASSERT_NE(it, e.end()) << k.year;
        EXPECT_DOUBLE_EQ(it->value, k.value) << k.year << "/" << k.month;
    }
    OpenMadadTable();
    EXPECT_DOUBLE_EQ(year(2020).month[0], 34074871.95);
    for (double v : year(1989).month) EXPECT_EQ(v, 0);   // months no table gave stay empty
    EXPECT_EQ(year(2026).month[10], 0);
}

// Zero and negative values show as an empty box, yet text without digits cleans to 0.00 and only
// empty text stays empty. Cleaning drops the thousands comma and ends the number at a second
// point, so 12.3.4 becomes 12.30.
TEST(MadadBoxes, ShownAndCleanedValues) {
    EXPECT_EQ(MadadBoxText(0), QString());
    EXPECT_EQ(MadadBoxText(-3), QString());
    EXPECT_EQ(MadadBoxText(1234.5), QStringLiteral("1234.50"));
    EXPECT_EQ(CleanMadadText(QStringLiteral("1,234.5")), QStringLiteral("1234.50"));
    EXPECT_EQ(CleanMadadText(QStringLiteral("12.3.4")), QStringLiteral("12.30"));
    EXPECT_EQ(CleanMadadText(QStringLiteral("abc")), QStringLiteral("0.00"));
    EXPECT_EQ(CleanMadadText(QString()), QString());
}

TEST_F(Madad, WindowOffersThisYearAndTheThreeBefore) {
    open();
    ASSERT_EQ(years()->count(), 4);
    // The list runs from the oldest year up: with 2031 pinned, index 0 is 2028 and index 3 is the
    // current year.
    EXPECT_EQ(years()->itemText(0), QString::number(thisYear - 3));
    EXPECT_EQ(years()->currentText(), QString::number(thisYear));
    EXPECT_EQ(w->chosenYear(), thisYear);
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("cmdShmor"))->isEnabled());
}

TEST_F(Madad, TypedValuesAreCleanedAndSavedOnClosing) {
    RecMadad stored{};
    stored.month[1] = 0;
    stored.month[2] = 2999.5;
    WriteMadadYear(thisYear, stored);
    open();
    EXPECT_EQ(box(2)->text(), QString());
    EXPECT_EQ(box(3)->text(), QStringLiteral("2999.50"));
    EXPECT_FALSE(w->changed());

    type(1, QStringLiteral("1,234.5"));
    leave(1);
    EXPECT_EQ(box(1)->text(), QStringLiteral("1234.50"));
    // Emptying a box is an edit too: the stored 2999.5 has to become 0 and not stay as it was.
    type(3, QString());
    leave(3);
    EXPECT_EQ(box(3)->text(), QString());
    EXPECT_TRUE(w->changed());
    w->close();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("המדדים נשמרו"));
    EXPECT_EQ(year(thisYear).month[0], 1234.5);
    EXPECT_EQ(year(thisYear).month[2], 0);
    EXPECT_EQ(menus.back, 1);
}

TEST_F(Madad, ClosingWithoutEditsSavesNothing) {
    open();
    years()->setCurrentIndex(0);
    years()->setCurrentIndex(3);
    // Counted after the two year switches, so a difference below could come only from close().
    const std::int32_t count = gMadadFile.count();
    w->close();
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(gMadadFile.count(), count);
}

TEST_F(Madad, SwitchingYearsAsksForPendingEdits) {
    open();
    type(5, QStringLiteral("77"));
    // The answer is queued first because the question comes up inside setCurrentIndex().
    ui.answer(kMsgYes);
    years()->setCurrentIndex(0);
    // Two messages: the question, which names the year being left, and a second one once the edits
    // are saved. The later No adds just its question, which makes three.
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_TRUE(ui.shown[0].text.contains(QString::number(thisYear)));
    EXPECT_EQ(ui.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(year(thisYear).month[4], 77);
    EXPECT_EQ(w->chosenYear(), thisYear - 3);
    EXPECT_EQ(box(5)->text(), QString());

    // Answered no: the edits are dropped and closing saves nothing.
    type(6, QStringLiteral("55"));
    ui.answer(kMsgNo);
    years()->setCurrentIndex(1);
    EXPECT_FALSE(w->changed());
    w->close();
    EXPECT_EQ(ui.shown.size(), 3);
    EXPECT_EQ(year(thisYear - 3).month[5], 0);
}

TEST_F(Madad, WebButtonOpensThePublishedTable) {
    open();
    w->cmdWWW_Click();
    ASSERT_EQ(ui.opened.size(), 1);
    EXPECT_TRUE(ui.opened[0].startsWith(QStringLiteral("https://www.cbs.gov.il/")));
    EXPECT_TRUE(ui.opened[0].endsWith(QStringLiteral("/he/publications/madad/doclib/2019/price07a/a3_1_h.xls")));
}

TEST_F(Madad, PrintoutRunsTo2015OnPagesFrom1951_1975And1999) {
    gMaxShana2 = 2015;
    OpenMadadTable();
    RecMadad r{};
    r.month[0] = 100;
    // Each write replaces a whole year, shipped months included, and leaves a figure in January
    // alone. The years go on past 2015 to show that the printout stops there.
    for (int y = 1951; y <= 2024; ++y) WriteMadadYear(y, r);
    PrintMadadTable();
    const std::vector<RecPrintItem> items = spool();
    // A page has room for 24 years: 1951 to 1974, 1975 to 1998 and 1999 to 2022. That is why the
    // last heading reaches 2022 although its values end with 2015.
    EXPECT_EQ(pages(), 3);
    const QString title = QStringLiteral("מדד המחירים לצרכן לפי בסיס ספטמבר 1951");
    for (int p = 1; p <= 3; ++p) EXPECT_TRUE(spoolTexts(p).contains(title)) << p;
    EXPECT_TRUE(spoolTexts(1).contains(QStringLiteral("1951")));
    EXPECT_TRUE(spoolTexts(2).contains(QStringLiteral("1975")));
    EXPECT_TRUE(spoolTexts(3).contains(QStringLiteral("1999")));
    EXPECT_TRUE(spoolTexts(3).contains(QStringLiteral("2015")));
    EXPECT_TRUE(spoolTexts(3).contains(QStringLiteral("2022")));   // a year of the block heading
    // One January value per year printed, 1951 to 2015; none after it.
    int values = 0, onPage3 = 0;
    for (const RecPrintItem& it : items) {
        if (!isText(it) || it.Text.trimmed() != QStringLiteral("100.00")) continue;
        ++values;
        onPage3 += it.Page == 3;
    }
    EXPECT_EQ(values, 2015 - 1951 + 1);
    EXPECT_EQ(onPage3, 2015 - 1999 + 1);
    const RecPrintItem* january = findText(items, QStringLiteral("ינואר"));
    ASSERT_NE(january, nullptr);
    EXPECT_FLOAT_EQ(january->X, 700);
}

} // namespace
