// The annual settings and remark lines of the profit and loss report.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "ReportFixture.h"
#include "platform/Controls.h"
#include "reports/PnlReport.h"
#include "reports/RvSettings.h"
#include "reports/frmHagdarotShnatiRV.h"
#include "reports/frmKltRemark.h"
#include "shared/optionflags.h"

using namespace kem;
using namespace kem::test;

namespace {

// Fixture for tests that carry the annual report settings along their whole path: from a
// RecHgdrWin record to the boxes and back, through the settings and remark windows into record 1
// of gHagdarotFile, and on into a printed report. The conversion tests work on a local copy of
// gRecHgdrWin. The window and report tests use the global itself, so what they set there has to be
// in place before the window is built or the report is loaded.
class RvSettingsTest : public ReportTest {};

// Builds the press on the stack and sends it directly, so the handlers have finished when Key
// returns. The key goes to w whether or not w holds the focus.
void Key(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

} // namespace

TEST_F(RvSettingsTest, BoxesFromTheRecordAndBack) {
    struct Case {
        char titleOn;
        char lines;
        std::int16_t spacing;
        bool titleChecked;
        int linesPos, spacingPos;
    };
    // Title flags other than '1' count as off. A blank lines flag gives position 0, while '7' and
    // a spacing of 9 fall outside their lists and give -1, no selection.
    for (const Case c : {Case{'2', '0', 0, false, 0, 0}, Case{' ', '4', 7, false, 4, 7}, Case{'1', ' ', 9, true, 0, -1},
                         Case{'0', '7', 3, false, -1, 3}}) {
        RecHgdrWin w = gRecHgdrWin;
        SetOptionFlag(w, HgdrFlag::RvTitleOn, QChar(c.titleOn));
        SetOptionFlag(w, HgdrFlag::RvLinesToCurrency, QChar(c.lines));
        w.rvListChoice = c.spacing;
        w.fiscalYearEnd.clear();
        // Reading also tidies the record: a title flag of '2' or blank is '0' in w afterwards,
        // before anything is written back.
        const RvSettingsBoxes b = RvSettingsFromRecord(w);
        EXPECT_EQ(b.chkKoteretRV, c.titleChecked) << c.titleOn;
        EXPECT_EQ(OptionFlag(w, HgdrFlag::RvTitleOn), c.titleChecked ? QChar('1') : QChar('0'));
        EXPECT_EQ(b.cboRevahim1, c.linesPos) << c.lines;
        EXPECT_EQ(b.cboRevahim2, c.spacingPos) << c.spacing;
        // An empty year end in the record is offered as 31 December.
        EXPECT_EQ(b.mskDateSiumRV, QStringLiteral("31-12"));
        // A list left without a value adds nothing in the report.
        RvSettingsToRecord(b, w);
        EXPECT_EQ(RvLinesToCurrency(w), c.linesPos < 0 ? 0 : c.linesPos);
        // The two lists store "no selection" differently: the lines flag then reads as 0, but the
        // spacing keeps -1, so a stored 9 comes back as -1.
        EXPECT_EQ(w.rvListChoice, c.spacingPos);
        EXPECT_EQ(w.fiscalYearEnd.str(), QStringLiteral("3112"));
    }
    RecHgdrWin w = gRecHgdrWin;
    SetOptionFlag(w, HgdrFlag::RvTitleOn, QChar('1'));
    w.rvText.clear();
    EXPECT_EQ(RvTitleInUse(w), QString());   // the report keeps "דוח רווח והפסד"
    w.rvText.set(QStringLiteral("  דוח שנתי  "));
    EXPECT_EQ(RvTitleInUse(w), QStringLiteral("דוח שנתי"));
}

TEST_F(RvSettingsTest, AYearEndMustBeARealDay) {
    EXPECT_TRUE(RvYearEndValid(QStringLiteral("30-06"), 2024));
    // The year decides for 29 February: accepted in 2024, a leap year, and refused in 2023.
    EXPECT_TRUE(RvYearEndValid(QStringLiteral("29-02"), 2024));
    EXPECT_FALSE(RvYearEndValid(QStringLiteral("29-02"), 2023));
    EXPECT_FALSE(RvYearEndValid(QStringLiteral("31-04"), 2024));
    EXPECT_FALSE(RvYearEndValid(QStringLiteral("00-12"), 2024));
    EXPECT_FALSE(RvYearEndValid(QStringLiteral("15-13"), 2024));
    // An underscore is a place left unfilled in the entry, so a half-typed day is refused too.
    EXPECT_FALSE(RvYearEndValid(QStringLiteral("3_-12"), 2024));
}

TEST_F(RvSettingsTest, EscapeStoresTheSettingsAndTheYearEnd) {
    // The window deletes itself once closed. The QPointer turns null at that moment, which is how
    // the test sees that the close went through.
    QPointer<frmHagdarotShnatiRV> w = new frmHagdarotShnatiRV;
    w->show();
    EXPECT_EQ(w->mskDateSiumRV->Text(), QStringLiteral("31-12"));
    EXPECT_FALSE(w->txtKoteretRV->isEnabled());
    w->chkKoteretRV->setChecked(true);
    EXPECT_TRUE(w->txtKoteretRV->isEnabled());
    w->txtKoteretRV->setText(QStringLiteral("  דוח רווח שנתי "));
    w->cboRevahim1->setCurrentIndex(4);
    w->cboRevahim2->setCurrentIndex(2);
    w->chkHdpRemark->setChecked(true);
    w->chkRevahKoteret->setChecked(true);
    w->mskDateSiumRV->setText(QStringLiteral("30-06"));
    // Escape goes to a list inside the window, not to the window, so closing has to work from a
    // child field.
    Key(w->cboRevahim1, Qt::Key_Escape);
    flushDeletes();
    EXPECT_TRUE(w.isNull());

    // Read back from the file, not from gRecHgdrWin, to show that closing wrote the record. List
    // position 4 is stored as the character '4', position 2 as a plain number.
    RecHgdrWin stored{};
    gHagdarotFile.read(1, stored);
    EXPECT_EQ(stored.rvText.trimmed(), QStringLiteral("דוח רווח שנתי"));
    EXPECT_EQ(OptionFlag(stored, HgdrFlag::RvTitleOn), QChar('1'));
    EXPECT_EQ(OptionFlag(stored, HgdrFlag::RvLinesToCurrency), QChar('4'));
    EXPECT_EQ(stored.rvListChoice, 2);
    EXPECT_TRUE(RvPrintsRemarks(stored));
    EXPECT_EQ(OptionFlag(stored, HgdrFlag::ReportSpacingLine), QChar('1'));
    EXPECT_EQ(stored.fiscalYearEnd.str(), QStringLiteral("3006"));
    // The record holds day and month alone; the global date gets the tax year added, 3006 becoming
    // 30/06/2024.
    EXPECT_EQ(gFiscalYearEnd, QStringLiteral("30/06/2024"));
}

TEST_F(RvSettingsTest, AnImpossibleYearEndKeepsTheWindowOpen) {
    QPointer<frmHagdarotShnatiRV> w = new frmHagdarotShnatiRV;
    w->show();
    w->mskDateSiumRV->setText(QStringLiteral("31-02"));
    w->close();
    flushDeletes();
    // Has to stop the test here, because the lines below use the window again. The refused date
    // must also leave the record at 3112.
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("תאריך סיום דוח רווח והפסד אינו תאריך חוקי")));
    EXPECT_EQ(gRecHgdrWin.fiscalYearEnd.str(), QStringLiteral("3112"));
    w->mskDateSiumRV->setText(QStringLiteral("28-02"));
    w->close();
    flushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(gRecHgdrWin.fiscalYearEnd.str(), QStringLiteral("2802"));
}

TEST_F(RvSettingsTest, RemarkLinesAreEnteredTenAtATime) {
    // The record counts remark lines from 0 and the window counts its boxes from 1, so
    // rvRemarks[2] appears in txtR[3], without its leading blanks.
    gRecHgdrWin.rvRemarks[2].set(QStringLiteral("  שורה שלוש"));
    frmKltRemark w;
    w.show();
    EXPECT_EQ(w.txtR[3]->text(), QStringLiteral("שורה שלוש"));
    // Return moves on from the box that received the key: from the tenth back to the first, and
    // from 4 to 5 although the focus was then in box 1.
    w.txtR[10]->setFocus();
    Key(w.txtR[10], Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.txtR[1]);
    Key(w.txtR[4], Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.txtR[5]);
    // 75 characters fill a remark line. One more typed character must change nothing and beep
    // once, hence the count taken just before it.
    w.txtR[1]->setText(QString(75, QChar(u'א')));
    w.txtR[1]->setFocus();
    const int beeps = ui.beeps;
    Key(w.txtR[1], Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(w.txtR[1]->text().size(), 75);
    EXPECT_EQ(ui.beeps, beeps + 1);
    w.txtR[7]->setText(QStringLiteral(" הערה שבע  "));
    w.close();
    RecHgdrWin stored{};
    gHagdarotFile.read(1, stored);
    // A remark is trimmed and then padded with blanks to the full 75 characters, so the stored
    // length is the same for short and long text.
    EXPECT_EQ(stored.rvRemarks[6].str(), QStringLiteral("הערה שבע").leftJustified(75, QChar(' ')));
    EXPECT_EQ(stored.rvRemarks[2].trimmed(), QStringLiteral("שורה שלוש"));
    EXPECT_EQ(stored.rvRemarks[0].trimmed().size(), 75);
}

TEST_F(RvSettingsTest, HeadingSpaceAndLinesToTheCurrencyInTheReport) {
    const std::int32_t sales = addInd(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("מכירות"));
    addKlt({1, sales, 1000, 0, kCreditMark});
    SetOptionFlag(gRecHgdrWin, HgdrFlag::RvTitleOn, QChar('1'));
    gRecHgdrWin.rvText.set(QStringLiteral("דוח תוצאות"));
    // Loads and prints a new report on each call, so the flag set just before takes effect, and
    // returns the vertical distance from the VAT remark under the heading down to the first shekel
    // sign.
    const auto titleToShekel = [&] {
        PnlReport r;
        r.load(PnlLayout::Regular);
        PnlPrintOptions o;
        o.fromIndex = 0;
        o.toIndex = 0;
        r.print(o);
        return find(gShekelSign).at(0).y - find(QStringLiteral("(לא כולל מע\"מ)")).at(0).y;
    };
    SetOptionFlag(gRecHgdrWin, HgdrFlag::RvLinesToCurrency, QChar('0'));
    const float none = titleToShekel();
    EXPECT_TRUE(has(QStringLiteral("דוח תוצאות")));
    EXPECT_FALSE(has(QStringLiteral("דוח רווח והפסד")));
    SetOptionFlag(gRecHgdrWin, HgdrFlag::RvLinesToCurrency, QChar('4'));
    const float four = titleToShekel();
    // Four extra lines must push the currency sign down by more than 4 * 250 = 1000 units compared
    // with none.
    EXPECT_GT(four - none, 4 * 250.f);
}
