// The capital gain of form 1399: lines 1 to 16, the components and their
// split between the statutory dates, the inflationary amounts and the
// offsets as the sale record keeps them.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "AssetFixture.h"
#include "assets/CapitalGain.h"
#include "assets/MadadTable.h"
#include "assets/MechiraRecord.h"

using namespace kem;
using namespace kem::test;

namespace {

class Gain : public AssetTest {
protected:
    Gain() {
        OpenMadadTable();
        // The index known on 10.03.2005 is January 2005; on 20.06.2024, May 2024.
        month(2005, 1, 100);
        month(2024, 5, 110);
    }
    void month(int year, int m, double v) {
        RecMadad r{};
        ReadMadadYear(year, r);
        r.month[m - 1] = v;
        WriteMadadYear(year, r);
    }
    GainInputs fixture() const {
        GainInputs in;
        in.sale = 90000;
        in.saleDate = QStringLiteral("20062024");
        in.cost = 100000;
        in.depreciation = 40000;
        in.purchaseDate = QStringLiteral("10032005");
        in.holdingExpenses = 1001;
        in.saleExpenses = 2000;
        return in;
    }
};

TEST_F(Gain, LinesOneToSixteen) {
    GainLines l;
    ASSERT_EQ(ComputeGainLines(fixture(), l), GainError::None);
    EXPECT_EQ(l.saleIndex, 110);
    EXPECT_EQ(l.purchaseIndex, 100);
    EXPECT_EQ(l.line8, 500);
    EXPECT_EQ(l.line9, 60500);
    EXPECT_EQ(l.line16, 27500);
    EXPECT_EQ(l.cost[2].adjusted, 110000);
    EXPECT_EQ(l.cost[3].adjusted, -44000);
    EXPECT_EQ(l.line11, 66000);
    EXPECT_EQ(l.line15, 5500);
    EXPECT_EQ(l.line12, 0);
    EXPECT_EQ(l.saleDate, QStringLiteral("20/06/2024"));

    GainInputs in = fixture();
    in.sale = 60000;
    ASSERT_EQ(ComputeGainLines(in, l), GainError::None);
    EXPECT_EQ(l.line16, -2500);
    EXPECT_EQ(l.line15, 0);
    in = fixture();
    in.sale = 68000;
    in.saleExpenses = 5000;          // line 16 = 2,500, below the inflationary 5,500
    ComputeGainLines(in, l);
    EXPECT_EQ(l.line16, 2500);
    EXPECT_EQ(l.line15, 2500);
    in = fixture();
    in.holdingExpenses = 3;
    ComputeGainLines(in, l);
    EXPECT_EQ(l.line8, 2);
}

TEST_F(Gain, AssetsBoughtBefore1994AreAlsoAdjustedToItsEnd) {
    EXPECT_TRUE(Pre1994(QStringLiteral("30121993")));
    EXPECT_FALSE(Pre1994(QStringLiteral("31121993")));
    EXPECT_FALSE(Pre1994(QStringLiteral("01011994")));
    month(1990, 1, 200000);
    GainInputs in = fixture();
    in.purchaseDate = QStringLiteral("10031990");
    GainLines l;
    ASSERT_EQ(ComputeGainLines(in, l), GainError::None);
    EXPECT_EQ(l.cost[2].adjusted93, 7902681);      // 100,000 x 15,805,361.66 / 200,000
    EXPECT_EQ(l.line12, l.cost[2].adjusted93 + l.cost[3].adjusted93);
}

TEST_F(Gain, ImprovementsPerLineOrSummed) {
    GainInputs in = fixture();
    month(2010, 2, 105);
    for (int i = 0; i < 2; ++i) in.improvements.push_back({10 + i, 5000, 1000, QStringLiteral("20032010")});
    GainLines l;
    ASSERT_EQ(ComputeGainLines(in, l), GainError::None);
    EXPECT_FALSE(l.aggregated);
    EXPECT_EQ(l.cost[4].amount, 4000);
    EXPECT_EQ(l.cost[4].date, QStringLiteral("20/03/2010"));
    EXPECT_EQ(l.cost[4].index, 105);
    EXPECT_EQ(l.cost[4].adjusted, 4190);           // 4,000 x 110 / 105
    EXPECT_EQ(l.cost[5].amount, 4000);
    EXPECT_EQ(l.cost[6].amount, 0);
    EXPECT_EQ(l.line9, 60500 + 8000);

    for (int i = 2; i < 5; ++i) in.improvements.push_back({10 + i, 5000, 1000, QStringLiteral("20032010")});
    ASSERT_EQ(ComputeGainLines(in, l), GainError::None);
    EXPECT_TRUE(l.aggregated);
    EXPECT_EQ(l.cost[4].amount, 20000);
    EXPECT_EQ(l.cost[4].adjusted, 5 * 4190);
    EXPECT_EQ(l.cost[4].date, QString());
    EXPECT_EQ(l.cost[5].amount, 0);

    // An improvement without a known index is refused.
    in.improvements.push_back({20, 1000, 0, QStringLiteral("20031989")});   // before the shipped months
    EXPECT_EQ(ComputeGainLines(in, l), GainError::ImprovementIndexMissing);
    EXPECT_EQ(ui.lastText(), QStringLiteral("טבלת המדדים לא מעודכנת\nנא עדכן את טבלת המדדים"));
}

TEST_F(Gain, MissingIndexOrPurchaseDateStops) {
    GainInputs in = fixture();
    in.purchaseDate = QStringLiteral("10031989");   // before the shipped months
    GainLines l;
    EXPECT_EQ(ComputeGainLines(in, l), GainError::PurchaseIndexMissing);
    in.purchaseDate = QStringLiteral("        ");
    EXPECT_EQ(ComputeGainLines(in, l), GainError::NoPurchaseDate);
}

ComponentInputs Split(std::int32_t gain, const char* bought, const char* sold, int year, bool company = false) {
    ComponentInputs in;
    in.line16 = gain;
    in.line9 = 0;
    in.line11 = 0;
    in.purchaseDate = QString::fromLatin1(bought);
    in.saleDate = QString::fromLatin1(sold);
    in.taxYear = year;
    in.company = company;
    return in;
}

TEST(Components, FourColumnSplitByDays) {
    GainComponents c;
    ASSERT_EQ(ComputeComponents(Split(100000, "01072000", "01072014", 2014), c), SplitError::None);
    EXPECT_TRUE(c.fourColumn);
    EXPECT_EQ(c.d1, 914);
    EXPECT_EQ(c.d2, 3287);
    EXPECT_EQ(c.d3, 912);
    EXPECT_EQ(c.dT, 5113);
    EXPECT_EQ(c.four21, 17876);
    EXPECT_EQ(c.four22, 64287);
    EXPECT_EQ(c.four23, 17837);

    ASSERT_EQ(ComputeComponents(Split(5, "01072011", "03072012", 2012), c), SplitError::None);
    EXPECT_EQ(c.four21, 0);
    EXPECT_EQ(c.four22, 2);
    EXPECT_EQ(c.four23, 2);

    ASSERT_EQ(ComputeComponents(Split(7000, "02012012", "03072014", 2014), c), SplitError::None);
    EXPECT_EQ(c.four23, 7000);
    EXPECT_EQ(c.four21 + c.four22 + c.four24, 0);

    // A loss is split into negative parts.
    ASSERT_EQ(ComputeComponents(Split(-5113, "01072000", "01072014", 2014), c), SplitError::None);
    EXPECT_EQ(c.four21, -914);
    EXPECT_EQ(c.line22, -5113);

    EXPECT_EQ(ComputeComponents(Split(100, "01012012", "01012012", 2012), c), SplitError::SameDay);
    EXPECT_EQ(ComputeComponents(Split(100, "        ", "01012014", 2014), c), SplitError::NoPurchaseDate);
}

TEST(Components, RealGainAndTheThreeColumnLayout) {
    GainComponents c;
    // Line 16 100,000, line 11 - line 9 = 30,000: the real gain is 70,000.
    ComponentInputs in = Split(100000, "01012005", "01072010", 2010);
    in.line9 = 50000;
    in.line11 = 80000;
    ASSERT_EQ(ComputeComponents(in, c), SplitError::None);
    EXPECT_DOUBLE_EQ(c.line20, 70000);
    EXPECT_EQ(c.line22, 70000);      // bought after the determining date
    EXPECT_EQ(c.line21, 0);
    EXPECT_FALSE(c.fourColumn);

    // An individual who bought before 2003 gets the linear split (not nothing).
    in.purchaseDate = QStringLiteral("01072000");
    ASSERT_EQ(ComputeComponents(in, c), SplitError::None);
    EXPECT_EQ(c.d1, 914);
    EXPECT_EQ(c.dT, 3652);
    EXPECT_EQ(c.line21, 17519);   // 70,000 x 914 / 3,652
    EXPECT_EQ(c.line22, 52481);   // 70,000 x 2,738 / 3,652

    // A company takes the whole real gain in line 21, in any year.
    in = Split(100000, "01072000", "01072014", 2014, true);
    ASSERT_EQ(ComputeComponents(in, c), SplitError::None);
    EXPECT_EQ(c.line21, 100000);
    EXPECT_FALSE(c.fourColumn);

    // The index fell: the real gain is capped at the gain.
    in = Split(1000, "01012005", "01072010", 2010);
    in.line9 = 50000;
    in.line11 = 40000;
    ComputeComponents(in, c);
    EXPECT_DOUBLE_EQ(c.line20, 1000);
}

// Line 20a leaves lines 17 (the replaced asset's real gain up to the
// determining date) and 19 (the depletion deduction) out of the split; line
// 21 takes them back over its share, on both layouts, so that the components
// add up to the real gain again and none of it goes untaxed.
TEST(Components, LineTwentyOneTakesBackLinesSeventeenAndNineteen) {
    struct Case {
        const char* what;
        std::int32_t gain;
        const char* bought;
        const char* sold;
        int year;
        double line17, line19;
        std::int32_t line21;
    };
    const Case cases[] = {
        // 60,000 x 914 / 5,113 = 10,725.6, and 40,000 with it.
        {"four columns, bought before 2003", 100000, "01072000", "01072014", 2014, 30000, 10000, 50726},
        {"four columns, bought 2003 to 2011", 100000, "01072005", "01072014", 2014, 30000, 10000, 40000},
        {"four columns, bought after 1.1.2012", 100000, "02012012", "01072014", 2014, 30000, 10000, 40000},
        {"four columns, line 19 alone", 100000, "02012012", "01072014", 2014, 0, 2500, 2500},
        // 60,000 x 914 / 3,652 = 15,016.4, and 40,000 with it.
        {"three columns, bought before 2003", 100000, "01072000", "01072010", 2010, 30000, 10000, 55016},
        {"three columns, bought after 2003", 100000, "01012005", "01072010", 2010, 30000, 10000, 40000},
        // Lines 17 and 19 above the real gain: line 20a is 0 and line 21 is
        // the whole real gain, never more.
        {"four columns, lines 17 and 19 above the gain", 100000, "01072005", "01072014", 2014, 80000, 30000,
         100000},
        {"three columns, lines 17 and 19 above the gain", 100000, "01012005", "01072010", 2010, 80000, 30000,
         100000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ComponentInputs in = Split(k.gain, k.bought, k.sold, k.year);
        in.line17 = k.line17;
        in.line19 = k.line19;
        GainComponents c;
        ASSERT_EQ(ComputeComponents(in, c), SplitError::None);
        EXPECT_DOUBLE_EQ(c.line20, k.gain);
        EXPECT_DOUBLE_EQ(c.line20a, std::max(0.0, k.gain - k.line17 - k.line19));
        if (c.fourColumn) {
            EXPECT_EQ(c.four21, k.line21);
            EXPECT_EQ(c.four21 + c.four22 + c.four23, k.gain);
        } else {
            EXPECT_EQ(c.line21, k.line21);
            EXPECT_EQ(c.line21 + c.line22, k.gain);
        }
    }

    // A loss takes nothing back: lines 17 and 19 never came out of it.
    ComponentInputs loss = Split(-5113, "01072000", "01072014", 2014);
    loss.line17 = 30000;
    loss.line19 = 10000;
    GainComponents c;
    ASSERT_EQ(ComputeComponents(loss, c), SplitError::None);
    EXPECT_EQ(c.four21, -914);
    EXPECT_EQ(c.four21 + c.four22 + c.four23, -5113);
    loss.taxYear = 2010;
    ASSERT_EQ(ComputeComponents(loss, c), SplitError::None);
    EXPECT_EQ(c.line21, 0);
    EXPECT_EQ(c.line22, -5113);

    // A company's line 21 is the whole real gain already.
    ComponentInputs company = Split(100000, "01072000", "01072014", 2014, true);
    company.line17 = 30000;
    company.line19 = 10000;
    ASSERT_EQ(ComputeComponents(company, c), SplitError::None);
    EXPECT_EQ(c.line21, 100000);
}

TEST(Components, InflationaryAmountsStored) {
    const InflationSplit a = SplitInflation(27500, 5500, 0);
    EXPECT_EQ(a.taxable, 0);
    EXPECT_EQ(a.exempt, 5500);
    const InflationSplit b = SplitInflation(1000, 3000, 2000);
    EXPECT_EQ(b.taxable, 1000);
    EXPECT_EQ(b.exempt, 0);
    const InflationSplit c = SplitInflation(-10, 3000, 2000);
    EXPECT_EQ(c.taxable + c.exempt, 0);
}

TEST(Offsets, StoredAtTheirOffsets) {
    RecGra r = BlankRecGra();
    OffsetGrid o{};
    o[0][0] = 100.6;   // section 96, line 21
    o[1][1] = 200;     // capital losses, line 22
    o[2][2] = 300;     // business losses, inflation
    o[1][3] = 400;     // carried inflation deduction, line 22
    StoreThreeColumnOffsets(r, o, false);
    const auto at = [&r](std::size_t offset) {
        std::int32_t v;
        std::memcpy(&v, reinterpret_cast<const char*>(&r) + offset, 4);
        return v;
    };
    EXPECT_EQ(at(795), 101);
    EXPECT_EQ(at(1806), 200);
    EXPECT_EQ(at(1818), 300);
    EXPECT_EQ(at(807), 400);
    StoreThreeColumnOffsets(r, o, true);
    EXPECT_EQ(at(1806), 0);
    EXPECT_EQ(at(807), 0);
    r.kizuzHonLine22 = 50;
    r.kizuzHonLine21 = 25;
    EXPECT_EQ(LoadThreeColumnOffsets(r, true)[0][1], 75);

    std::array<std::array<QString, 3>, 4> texts{};
    texts[1][2] = QStringLiteral("12345678901");
    texts[3][0] = QStringLiteral("ignored");
    StoreFourColumnOffsets(r, texts);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&r) + 1985, 10), QByteArray("1234567890"));
    EXPECT_EQ(LoadFourColumnOffsets(r)[3][0], QString());

    EXPECT_TRUE(OffsetsPass({10000}, {0}));
    EXPECT_FALSE(OffsetsPass({10000}, {-2000}));
    EXPECT_TRUE(OffsetsPass({-3000}, {-15000}));
}

} // namespace
