// The vehicle-expense adjustment: the computation, the window's entries in
// the vehicle file and the printout.
#include <algorithm>

#include <QComboBox>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>

#include "AssetFixture.h"
#include "assets/VehicleAdjustment.h"
#include "assets/frmHatamatRechev.h"
#include "support/PageTexts.h"

using namespace kem;
using namespace kem::test;

namespace {

// Checks the split of a vehicle's yearly expenses into a recognised and a non-recognised part,
// first as plain functions and then through the window, its record file and the printed pages. The
// window tests follow one path: write the register, open() the files and the window, choose() an
// asset, enter() its figures, then read the labels, gRc1File or the spooled texts. The register
// must be written before open(), since the chooser is filled from it. The expected figures belong
// to tax year 2024.
TEST(VehicleRules, SharesAndAdjustments) {
    EXPECT_FLOAT_EQ(VehicleShare(QStringLiteral("1")), 0.45f);
    EXPECT_FLOAT_EQ(VehicleShare(QStringLiteral("4")), 0.9f);
    EXPECT_FLOAT_EQ(VehicleShare(QStringLiteral("8")), 0.775f);
    EXPECT_EQ(VehicleSharePercent(QStringLiteral("8")), QStringLiteral("77.5"));
    EXPECT_FALSE(IsVehicleKind(QStringLiteral("0")));
    EXPECT_FALSE(IsVehicleKind(QStringLiteral(" ")));

    VehicleAdjustment a = AdjustVehicle(10000, 0, 3000, VehicleShare(QStringLiteral("1")));
    EXPECT_EQ(a.excess, 7000);
    EXPECT_EQ(a.share, 4500);
    // The larger of excess and share is recognised: the excess of 10000 - 3000 = 7000 beats the
    // share of 4500, and the remaining 3000 is not recognised. With kind 4 below, the share of
    // 9000 wins and leaves 1000.
    EXPECT_EQ(a.recognised, 7000);
    EXPECT_EQ(a.nonRecognised, 3000);
    a = AdjustVehicle(10000, 0, 3000, VehicleShare(QStringLiteral("4")));
    EXPECT_EQ(a.share, 9000);
    EXPECT_EQ(a.nonRecognised, 1000);
    // Employee value at or above the usage value: nothing adjusted.
    EXPECT_TRUE(AdjustVehicle(10000, 3000, 3000, 0.45f).employee);
    EXPECT_TRUE(AdjustVehicle(10000, 4000, 3000, 0.45f).employee);
    // Usage value above the total: the share is recognised.
    a = AdjustVehicle(5000, 0, 8000, 0.45f);
    // The excess stops at 0 instead of becoming -3000, so the share decides: 5000 * 0.45 = 2250,
    // leaving 2750.
    EXPECT_EQ(a.excess, 0);
    EXPECT_EQ(a.recognised, 2250);
    EXPECT_EQ(a.nonRecognised, 2750);
    // 4.5 (held as 4.4999998) gives 4.
    EXPECT_EQ(AdjustVehicle(10, 0, 1, 0.45f).share, 4);
    EXPECT_EQ(VehicleSlot(2024, 2024), 1);
    // A slot is the tax year less the purchase year plus 1. Purchase in 1999 gives 26, which is
    // past the last slot; purchase in 2000 gives 25, which still exists.
    EXPECT_FALSE(SlotExists(VehicleSlot(2024, 1999)));
    EXPECT_TRUE(SlotExists(VehicleSlot(2024, 2000)));
}

class Vehicles : public AssetTest {
protected:
    // The fixture owns the window. open() turns off deletion on close, so this is the one place
    // that frees it, and a test that opens no window deletes a null pointer, which is harmless.
    ~Vehicles() override { delete w; }
    Asset car(const char* kind, const char* bought = "01012022") {
        Asset a;
        a.name = QStringLiteral("רכב %1").arg(QString::fromLatin1(kind));
        a.vehicle = QString::fromLatin1(kind);
        a.bought = QString::fromLatin1(bought);
        // A cost of 100000 at 15 percent gives 15000 of depreciation for a full year, the base of
        // the depreciation figures expected below.
        a.cost = 100000;
        a.rate = 15;
        return a;
    }
    frmHatamatRechev* open() {
        gPhatMode = 0;
        OpenFileRnp();
        OpenPhatFiles();
        w = new frmHatamatRechev;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
    void choose(int asset) {
        // Starts at 1 to pass over the prompt in item 0. The number is compared with its padding
        // to four places, so asset 1 does not match asset 11, whose item ends in two spaces and
        // not three.
        for (int i = 1; i < w->chooser()->count(); ++i)
            if (w->chooser()->itemText(i).endsWith(QString::number(asset).leftJustified(4, QChar(' ')))) {
                w->chooser()->setCurrentIndex(i);
                w->cboChooseRechev_Click(i);
                return;
            }
        ADD_FAILURE() << "vehicle " << asset << " not listed";
    }
    // Fills the boxes: variable, fixed, employee value, odometers, usage value.
    void enter(int variable, int fixed, int employee, int usage) {
        w->box(0)->setText(QString::number(variable));
        w->TXT_Enter(0);
        w->box(1)->setText(QString::number(fixed));
        w->TXT_Enter(1);
        w->box(2)->setText(QString::number(employee));
        w->box(3)->setText(QStringLiteral("50000"));
        w->box(4)->setText(QStringLiteral("30000"));
        w->box(5)->setText(QString::number(usage));
        // The employee value and the odometers get no TXT_Enter of their own; they are picked up
        // from their boxes by the time this last call has stored the entry. Keep the usage value
        // last.
        w->TXT_Enter(5);
    }
    frmHatamatRechev* w = nullptr;
};

TEST_F(Vehicles, ChooserListsTheVehiclesOfTheYear) {
    Asset sold = car("1");
    sold.sold = QStringLiteral("01062023");
    Asset plain = car("0");
    writeRegister({car("1"), plain, sold, car("4")});
    open();
    // The prompt and assets 1 and 4 make three items. Asset 2 has kind 0, which is no vehicle, and
    // asset 3 was sold in 2023, before the tax year.
    ASSERT_EQ(w->chooser()->count(), 3);
    EXPECT_EQ(w->chooser()->itemText(0), QStringLiteral("נא בחר רכב"));
    EXPECT_TRUE(w->chooser()->itemText(1).endsWith(QStringLiteral("מס' נכס 1   ")));
    EXPECT_TRUE(w->chooser()->itemText(2).endsWith(QStringLiteral("מס' נכס 4   ")));
}

TEST_F(Vehicles, WindowAndPrintoutUseTheShareOfTheKind) {
    Asset one = car("1"), four = car("4");
    one.cost = four.cost = 0;           // no depreciation: the total is the expenses
    writeRegister({one, four});
    open();
    choose(1);
    enter(6000, 4000, 0, 3000);
    EXPECT_EQ(w->value(4)->text(), QStringLiteral("10000"));
    EXPECT_EQ(w->value(5)->text(), QStringLiteral("7000"));
    EXPECT_EQ(w->value(6)->text(), QStringLiteral("4500"));
    EXPECT_EQ(w->value(9)->text(), QStringLiteral("3000"));
    choose(2);
    enter(6000, 4000, 0, 3000);
    EXPECT_EQ(w->value(6)->text(), QStringLiteral("9000"));
    EXPECT_EQ(w->value(9)->text(), QStringLiteral("1000"));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LBL_6"))->text(), QStringLiteral("90% מהוצאות הרכב בפועל"));
    // Each vehicle has its own record, so entering the second did not overwrite the first.
    ASSERT_EQ(gRc1File.count(), 2);

    w->cmdHadpasa_Click();
    EXPECT_EQ(w->chooser()->currentIndex(), 0);
    const QStringList all = spoolTexts();
    EXPECT_TRUE(all.contains(QStringLiteral("45% מהוצאות הרכב בפועל:")));
    EXPECT_TRUE(all.contains(QStringLiteral("90% מהוצאות הרכב בפועל:")));
    EXPECT_TRUE(all.contains(QStringLiteral("3,000")));
    EXPECT_TRUE(all.contains(QStringLiteral("1,000")));
    // The summary adds up the non-recognised parts of both vehicles: 3,000 + 1,000.
    EXPECT_TRUE(all.contains(QStringLiteral("סך הכל הוצאות רכב לא מוכרות: 4,000")));
    EXPECT_TRUE(all.contains(QStringLiteral("סך הכל כלי רכב: 2")));
}

// The depreciation the adjustment counts is the year's, for the days the car
// served: bought on 1 March 2024, 306 days of the 366, 12,541.
TEST_F(Vehicles, ACarBoughtInTheYearCountsTheDaysItServed) {
    writeRegister({car("1", "01032024")});
    open();
    choose(1);
    // 15000 * 306 / 366 = 12540.98, shown rounded to a whole number.
    EXPECT_EQ(w->value(11)->text(), QStringLiteral("12541"));
}

TEST_F(Vehicles, EntriesAreSavedInTheYearsSlotAndFoundAgain) {
    writeRegister({car("2", "15032023")});
    open();
    choose(1);
    EXPECT_EQ(w->value(2)->text(), QStringLiteral("15/03/2023"));
    const QString depreciation = w->value(11)->text();
    EXPECT_EQ(depreciation, QStringLiteral("15000"));
    // An empty usage value is refused with a message and nothing reaches the file.
    w->box(5)->clear();
    w->TXT_Enter(5);
    EXPECT_EQ(ui.lastText(), QStringLiteral("נא לרשום שווי שימוש של הרכב לפי תקנות מס הכנסה"));
    EXPECT_EQ(gRc1File.count(), 0);
    enter(100, 200, 0, 5000);
    ASSERT_EQ(gRc1File.count(), 1);
    RecRc1 r{};
    gRc1File.read(1, r);
    EXPECT_EQ(r.assetNumber, 1);
    EXPECT_EQ(r.variableExpenses[1], 100);          // slot 2: the second year of the vehicle
    EXPECT_EQ(r.annualDepreciation[1], 15000);
    EXPECT_EQ(r.regulationUsageValue[1], 5000);
    // Box 4 is the opening odometer reading; box 3, filled with 50000, comes before it in the
    // window.
    EXPECT_EQ(r.odometerStart[1], 30000);
    EXPECT_EQ(r.variableExpenses[0], 0);

    // Going back to the prompt first makes the next choose() load the figures from the file.
    w->cboChooseRechev_Click(0);
    choose(1);
    EXPECT_EQ(w->box(0)->text(), QStringLiteral("100"));
    EXPECT_EQ(w->box(5)->text(), QStringLiteral("5000"));
    enter(150, 200, 0, 5000);
    // Entering figures again for the same vehicle updates its record and adds none.
    EXPECT_EQ(gRc1File.count(), 1);
}

TEST_F(Vehicles, AVehicleOutsideItsFirst25YearsIsNotWritten) {
    writeRegister({car("1", "01011990")});
    open();
    choose(1);
    // Purchase in 1990 gives slot 35, beyond the 25 a record holds. The message comes on choosing,
    // and later entries are not stored.
    EXPECT_EQ(ui.lastText(), SlotOutsideMessage());
    enter(100, 200, 0, 5000);
    EXPECT_EQ(gRc1File.count(), 0);
}

TEST_F(Vehicles, EmployeeVehicleIsNotAdjusted) {
    Asset a = car("1");
    a.cost = 0;
    writeRegister({a});
    open();
    choose(1);
    // The employee value equals the usage value, which is enough to count as an employee's
    // vehicle; the non-recognised part is then 0, not 3000.
    enter(6000, 4000, 3000, 3000);
    EXPECT_EQ(w->value(9)->text(), QStringLiteral("0"));
    EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("LBL_3"))->isHidden());
    w->cmdHadpasa_Click();
    EXPECT_TRUE(spoolTexts().contains(QStringLiteral("(רכב צמוד לעובד)")));
}

TEST_F(Vehicles, ThreeVehiclesPrintTwoAPageAndTheSummary) {
    std::vector<Asset> cars = {car("1"), car("2"), car("5")};
    for (Asset& c : cars) c.cost = 0;
    writeRegister(cars);
    open();
    for (int n = 1; n <= 3; ++n) {
        choose(n);
        enter(1000 * n, 0, 0, 100);
    }
    w->cmdHadpasa_Click();
    // Two vehicles fill the first page; the third shares the second page with the summary, and the
    // header is repeated there.
    EXPECT_EQ(pages(), 2);
    const QString header = QStringLiteral("התאמת הוצאות רכב לשנת המס 2024 - נספח לדו\"ח התאמה למס הכנסה");
    EXPECT_TRUE(spoolTexts(1).contains(header));
    EXPECT_TRUE(spoolTexts(2).contains(header));
    EXPECT_TRUE(spoolTexts(2).contains(QStringLiteral("סך הכל כלי רכב: 3")));
    EXPECT_TRUE(spoolTexts().contains(QStringLiteral("אופנוע שסיווגו L3")));
}

// Every amount of the printout stands clear of its label, the long labels
// of the left half included, on the page as the preview draws it.
TEST_F(Vehicles, NoAmountRunsIntoItsLabel) {
    Asset one = car("1");
    one.cost = 0;
    writeRegister({one});
    open();
    choose(1);
    // The total is 20041, so the excess over 10000 is 10,041, an amount the search below can tell
    // from the others.
    enter(16041, 4000, 0, 10000);
    w->cmdHadpasa_Click();
    QImage page;
    const std::vector<DrawOp> texts = DrawnTexts(1, &page);
    if (!qEnvironmentVariableIsEmpty("KEM_PAGE_PICTURES")) page.save(qEnvironmentVariable("KEM_PAGE_PICTURES") + "/vehicle.png");
    const DrawOp* excess = DrawnText(texts, QStringLiteral("10,041"));
    // The pointer is dereferenced further down, so the test has to stop here when the amount was
    // not drawn.
    ASSERT_TRUE(excess) << "the excess over the usage value";
    int amounts = 0;
    for (const DrawOp& a : texts) {
        if (!a.text.contains(QRegularExpression(QStringLiteral("^[0-9,]+$")))) continue;
        ++amounts;
        for (const DrawOp& b : texts)
            if (&a != &b) EXPECT_FALSE(RunInto(a, b)) << a.text.toStdString() << " runs into " << b.text.toStdString();
    }
    // Guards against a pattern that matches nothing, which would let the loop above pass without
    // comparing a single pair.
    EXPECT_GE(amounts, 8);
    // The long label is printed whole, over two lines.
    std::vector<const DrawOp*> lines; // the left half's labels beside the amount and above it
    for (const DrawOp& t : texts)
        if (t.rect.top() < excess->rect.bottom() - 60 && t.rect.top() > excess->rect.top() - 400 &&
            t.rect.left() > excess->rect.right() && t.rect.right() < 5669.75)
            lines.push_back(&t);
    // Drawing order need not be reading order, so the pieces are sorted from top to bottom before
    // they are joined.
    std::sort(lines.begin(), lines.end(), [](const DrawOp* a, const DrawOp* b) { return a->rect.top() < b->rect.top(); });
    QStringList words;
    for (const DrawOp* t : lines) words << t->text.trimmed();
    EXPECT_EQ(words.join(QChar(' ')), QStringLiteral("עודף הוצאות רכב מעל שווי השימוש לעיל:"));
}

TEST_F(Vehicles, EmptyVehicleFilePrintsNothing) {
    writeRegister({car("1")});
    open();
    w->cmdHadpasa_Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("אין נתונים"));
    // No print window was opened, as no vehicle has an entry although the register lists one.
    EXPECT_EQ(gPrintForm, nullptr);
}

} // namespace
