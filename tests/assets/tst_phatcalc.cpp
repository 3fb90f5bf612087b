// The year's depreciation of an asset and the look-ups of the price-index
// table.
#include "AssetFixture.h"
#include "assets/MadadTable.h"
#include "assets/PhatCalc.h"

using namespace kem;
using namespace kem::test;

namespace {

// Pins the arithmetic of a tax year on two routes: CalcPhat takes the records and a year, while
// CalcPhatShnati works on the shared gRecRnp and gRecPht buffers and leaves its dates and rate in
// globals. ToRnp and ToPht turn one test asset into the two records. The look-up tests replace two
// years of the index with made-up figures, so the digits of a result tell which month was read.
struct CalcCase {
    const char* name;
    Asset asset;
    std::int32_t amount;
    const char* start;
    const char* end;
};

// Dates go in as ddmmyyyy; an empty one means not sold, or no separate date of first use.
Asset A(std::int32_t cost, float rate, const char* bought, std::int32_t accum = 0, std::int32_t forced = 0,
        const char* sold = "", const char* used = "") {
    Asset a;
    a.cost = cost;
    a.rate = rate;
    a.bought = QString::fromLatin1(bought);
    a.accum = accum;
    a.forced = forced;
    a.sold = QString::fromLatin1(sold);
    a.used = QString::fromLatin1(used);
    return a;
}

// The amount is cost × rate × days / days in the year, both end days counted, rounded and held to
// what is left to depreciate. From 15 March there are 292 days, so 10000 × 10% × 292 / 365 = 800.
// A half goes to the even number: 100.5 gives 100, 101.5 gives 102. The limit holds for negative
// rows too: -2000 less -1900 leaves -100.
TEST(CalcPhat, YearOfDepreciation) {
    // Tax year 2021 (365 days).
    const CalcCase cases[] = {
        {"bought in the year: 292 of 365 days", A(10000, 10, "15032021"), 800, "15/03/2021", "31/12/2021"},
        {"bought on 1 January: the whole year", A(10000, 10, "01012021"), 1000, "01/01/2021", "31/12/2021"},
        {"earlier asset sold on 31 December: the whole year", A(10000, 10, "05052015", 0, 0, "31122021"), 1000,
         "01/01/2021", "31/12/2021"},
        {"earlier asset sold on 30 December: 364 days", A(10000, 10, "05052015", 0, 0, "30122021"), 997,
         "01/01/2021", "30/12/2021"},
        {"earlier asset sold on 1 January: one day", A(10000, 10, "05052015", 0, 0, "01012021"), 3,
         "01/01/2021", "01/01/2021"},
        {"half to even, down", A(1005, 10, "01012010"), 100, "01/01/2021", "31/12/2021"},
        {"half to even, up", A(1015, 10, "01012010"), 102, "01/01/2021", "31/12/2021"},
        {"cut to the remaining cost", A(1000, 10, "01012010", 950), 50, "01/01/2021", "31/12/2021"},
        {"forced amount whatever the rate", A(1000, 10, "01012010", 0, 300), 300, "01/01/2021", "31/12/2021"},
        {"forced amount cut to the remaining cost", A(1000, 10, "01012010", 900, 300), 100, "01/01/2021",
         "31/12/2021"},
        {"forced amount above the cost takes what is left", A(1000, 10, "01012010", 0, 1001), 1000, "01/01/2021",
         "31/12/2021"},
        {"reducing row cut at its negative cost", A(-2000, 10, "01012010", -1900), -100, "01/01/2021",
         "31/12/2021"},
        {"fully depreciated", A(1000, 10, "01012010", 1000), 0, "01/01/2021", "31/12/2021"},
        {"first use after the tax year", A(1000, 10, "01012021", 0, 0, "", "01022022"), 0, "", "31/12/2021"},
        {"first use in the year counts from it", A(3650, 10, "01012019", 0, 0, "", "01072021"), 184, "01/07/2021",
         "31/12/2021"},
    };
    for (const CalcCase& c : cases) {
        const PhatYear r = CalcPhat(ToRnp(c.asset), ToPht(c.asset), 2021);
        EXPECT_EQ(r.amount, c.amount) << c.name;
        EXPECT_EQ(r.startDate, QString::fromLatin1(c.start)) << c.name;
        EXPECT_EQ(r.endDate, QString::fromLatin1(c.end)) << c.name;
    }
}

TEST(CalcPhat, RateOfAPartYearAndTheDatesLeft) {
    Asset a = A(10000, 10, "15032021");
    PhatYear r = CalcPhat(ToRnp(a), ToPht(a), 2021);
    // The rate returned is the share for the period and not the yearly rate: 10 × 292 / 365 = 8.
    EXPECT_FLOAT_EQ(r.rate, float(10.0 * 292 / 365));
    EXPECT_EQ(r.origStartDate, QStringLiteral("15/03/2021"));

    // A leap year divides by its 366 days: 1 January to 31 December 2024 is
    // the whole rate; to 29 September 273 days.
    a = A(10000, 10, "05052015", 0, 0, "31122024");
    r = CalcPhat(ToRnp(a), ToPht(a), 2024);
    EXPECT_FLOAT_EQ(r.rate, 10.0f);
    EXPECT_EQ(r.amount, 1000);
    // The original start stays the purchase date, even where the period itself starts on 1 January
    // of the tax year.
    EXPECT_EQ(r.origStartDate, QStringLiteral("05/05/2015"));
    a = A(10000, 10, "05052015", 0, 0, "29092024");
    r = CalcPhat(ToRnp(a), ToPht(a), 2024);
    EXPECT_FLOAT_EQ(r.rate, float(10.0 * 273 / 366));
    EXPECT_EQ(r.amount, 746);

    // The end-of-use date ends the period when it falls in the year.
    a = A(3650, 10, "01012010");
    RecRnp rnp = ToRnp(a);
    // Set on the record because A() has no argument for it. With a cost of 3650 at 10% a day is
    // worth exactly 1, so the amount reads as a count of days.
    rnp.datesiyum.set(QStringLiteral("30062021"));
    r = CalcPhat(rnp, ToPht(a), 2021);
    EXPECT_EQ(r.endDate, QStringLiteral("30/06/2021"));
    EXPECT_EQ(r.amount, 181); // 181 days, both ends counted
}

// A suite of its own, since GoogleTest does not allow TEST and TEST_F under one suite name.
class CalcGlobals : public AssetTest {};

TEST_F(CalcGlobals, CalcPhatShnatiWorksOnTheBuffers) {
    const Asset a = A(10000, 10, "15032024");
    gRecRnp = ToRnp(a);
    gRecPht = ToPht(a);
    std::int32_t amount = -1;
    CalcPhatShnati(amount);
    EXPECT_EQ(amount, 798); // 292 days over the 366 of a leap year
    EXPECT_EQ(gPhatStartDate, QStringLiteral("15/03/2024"));
    EXPECT_EQ(gPhatEndDate, QStringLiteral("31/12/2024"));
    EXPECT_EQ(gPhatOrigStartDate, QStringLiteral("15/03/2024"));
    EXPECT_FLOAT_EQ(gPhatRate, float(10.0 * 292 / 366));
}

// The table is opened first, and the two years are then written over its shipped figures. 2020
// runs from 2000.5 to 2011.5 and 2021 from 3000.4 to 3011.4, so the thousands give the year and
// the rest the month.
class MadadLookups : public AssetTest {
protected:
    void SetUp() override {
        OpenMadadTable();
        RecMadad y2020{}, y2021{};
        for (int m = 0; m < 12; ++m) {
            // November's 2010.5 tells the roundings apart: away from zero gives 2011, half to even
            // would give 2010.
            y2020.month[m] = 2000 + m + 0.5;   // halves go away from zero
            y2021.month[m] = 3000 + m + 0.4;
        }
        WriteMadadYear(2020, y2020);
        WriteMadadYear(2021, y2021);
    }
};

// Up to the 14th the known index is that of two months back, from the 15th that of the month
// before, also across the turn of the year: 10 January 2021 reads November 2020. A month without a
// figure gives 0 and no message.
TEST_F(MadadLookups, KnownIndexOnADate) {
    struct {
        const char* date;
        double index;
    } cases[] = {
        {"14032021", 3000},   // January 2021
        {"15032021", 3001},   // February 2021
        {"10012021", 2011},   // November 2020 (2010.5 → 2011)
        {"20012021", 2012},   // December 2020
        {"20022021", 3000},   // January 2021
        {"01022021", 2012},   // December 2020
        {"15012022", 3011},   // December 2021
        {"15031989", 0},      // a month not in the table
    };
    for (const auto& c : cases) EXPECT_EQ(GetMadadYadua(QString::fromLatin1(c.date)), c.index) << c.date;
    EXPECT_TRUE(ui.shown.isEmpty());
}

// Eight spaces and a year of 0000 both count as no date: the result is 0 and the table gains no
// record.
TEST_F(MadadLookups, MissingDateReadsNothing) {
    const std::int32_t count = gMadadFile.count();
    EXPECT_EQ(GetMadadYadua(QStringLiteral("        ")), 0);
    EXPECT_EQ(GetMadadYadua(QStringLiteral("15030000")), 0);
    EXPECT_EQ(GetMadadPrevMonth(QStringLiteral("        ")), 0);
    EXPECT_TRUE(gCancelAction);
    EXPECT_EQ(gMadadFile.count(), count);
}

// Goes back one calendar month: 5 January gives December, where GetMadadYadua would still give
// November. A missing figure returns 0, sets gCancelAction, shows one message and beeps.
TEST_F(MadadLookups, PreviousMonthAndTheMessageWhenMissing) {
    EXPECT_EQ(GetMadadPrevMonth(QStringLiteral("05012021")), 2012);   // December 2020
    EXPECT_FALSE(gCancelAction);
    EXPECT_EQ(GetMadadPrevMonth(QStringLiteral("05082021")), 3006);   // July 2021
    EXPECT_TRUE(ui.shown.isEmpty());

    EXPECT_EQ(GetMadadPrevMonth(QStringLiteral("05081989")), 0);
    EXPECT_TRUE(gCancelAction);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), MadadNotUpdatedMessage());
    EXPECT_EQ(ui.beeps, 1);
}

// The limit is on the size, whatever the sign: below 0.009 the check gives -1 and a message, while
// 0.009 itself passes with 0 and in silence.
TEST_F(MadadLookups, NotZeroCheck) {
    EXPECT_EQ(CheckMadadNotZero(0.0089), -1);
    EXPECT_EQ(CheckMadadNotZero(-0.0089), -1);
    EXPECT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(CheckMadadNotZero(0.009), 0);
    EXPECT_EQ(CheckMadadNotZero(-0.009), 0);
    EXPECT_EQ(CheckMadadNotZero(15805362), 0);
    EXPECT_EQ(ui.shown.size(), 2);
}

} // namespace
