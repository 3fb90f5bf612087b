/*
 * Checks the number, text and date helpers mostly by tables of inputs and expected results:
 * reading a number out of text, rounding, laying amounts out by masks, and turning dates between
 * record, screen and year-first forms. Two rounding rules stand side by side. Conversions to whole
 * numbers send a half to the even neighbour, while decimal rounding and the masks send it away
 * from zero. The tests are independent of one another; the one that changes the program's date and
 * the computer's date puts both back at its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <QDate>

#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/runtime.h"

using namespace kem;

// Blanks are skipped even inside a number, so "1 234" gives 1234 and " - 5" gives -5, but a comma
// ends it, so "1,234" gives 1. E and D both begin an exponent, and one without digits is dropped:
// "1e+" gives 1. Text with no number at its front gives 0, and so does one too large for a double,
// such as "1e999".
TEST(Val, LeadingNumberOfText) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"", 0},           {"abc", 0},         {"  42", 42},        {"\t7x", 7},        {"12abc", 12},
        {"-5", -5},        {"+5", 5},          {" - 5", -5},        {"1 234", 1234},    {"1,234", 1},
        {"3.25", 3.25},    {".5", 0.5},        {"5.", 5},           {"1.2.3", 1.2},     {".", 0},
        {"-", 0},          {"--5", 0},         {"1.5e3", 1500},     {"2D2", 200},       {"1e", 1},
        {"1e+", 1},        {"4e-1x", 0.4},     {"0012", 12},        {"1e999", 0},       {"x12", 0},
        {"  0007 ", 7},    {"17.0%", 17},      {"12/02/2013", 12},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("5 שקל")), 5);
}

TEST(WholeNumbers, HalvesGoToEven) {
    struct Case {
        double value;
        double rounded;
    };
    // 0.49999999999999994 guards against rounding by adding 0.5 and cutting: that sum is already
    // 1.0 in a double, so the result would be 1 instead of 0.
    const Case cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},     {-0.5, 0},     {-1.5, -2}, {-2.5, -2},
        {2.4, 2},   {2.6, 3},   {-2.6, -3}, {2.675, 3},   {0.49999999999999994, 0},  {1234.5, 1234},
        {1235.5, 1236},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
    EXPECT_EQ(*CIntRound(2.5), 2);
    EXPECT_EQ(*CLngRound(-1.5), -2);
    // 100001.5 is beyond 16 bits, so this half can be tried on the long conversion only.
    EXPECT_EQ(*CLngRound(100001.5), 100002);
}

// The range is checked after rounding: 32767.4 becomes 32767 and fits, while 32767.5 goes to the
// even 32768 and gives no value. A caller has to test the result before dereferencing it, as NaN
// gives no value either.
TEST(WholeNumbers, OverflowIsReportedNotWrapped) {
    EXPECT_EQ(*CIntRound(32767.4), 32767);
    EXPECT_EQ(*CIntRound(-32768.5), -32768); // the half goes to the even -32768
    EXPECT_FALSE(CIntRound(32767.5).has_value());
    EXPECT_FALSE(CIntRound(32768).has_value());
    EXPECT_FALSE(CIntRound(-32769).has_value());
    EXPECT_FALSE(CIntRound(std::nan("")).has_value());
    EXPECT_EQ(*CLngRound(2147483647.0), 2147483647);
    EXPECT_FALSE(CLngRound(2147483647.5).has_value());
    EXPECT_FALSE(CLngRound(-2147483649.0).has_value());
    // This variant gives a plain number, so a caller cannot tell an overflow from a true 0.
    EXPECT_EQ(CLngRoundOr0(5e12), 0);
}

// The half is judged on the decimal digits, not on the binary value: 1.005 is stored slightly
// below 1.005, yet has to give 1.01. The comparison is exact, so 0.1 + 0.2 must come back as the
// very double that 0.3 is.
TEST(RoundDecimals, HalvesAwayFromZeroOnTheDecimalForm) {
    struct Case {
        double value;
        double rounded;
    };
    const Case cases[] = {
        {2.345, 2.35},  {-2.345, -2.35}, {1.005, 1.01},  {0.125, 0.13},  {-5.505, -5.51},
        {2.344, 2.34},  {117, 117},      {0.1 + 0.2, 0.3}, {1.1 * 3, 3.3}, {999.995, 1000},
        {-0.004, 0},    {1234.5678, 1234.57},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundAmount2(c.value), c.rounded) << c.value;
    // With no decimals a half still goes away from zero, so 2.5 gives 3 here and 2 from
    // RoundHalfEven.
    EXPECT_EQ(RoundDecimals(2.5, 0), 3);
    EXPECT_EQ(RoundDecimals(-2.5, 0), -3);
    EXPECT_EQ(RoundDecimals(1.23456, 3), 1.235);
}

// A "0" shows its digit even when it is not needed, a "#" before the point only when it is: 0.5 is
// "0.50" under "#,##0.00" but ".50" under "#,###.#0". The sign is decided after rounding, so
// -0.001 shows as "0.00" and -0.4 under "#,###" as empty text.
TEST(Format, AmountMasks) {
    struct Case {
        double value;
        const char* mask;
        const char* text;
    };
    const Case cases[] = {
        // Amounts: two decimals always, the tenths "#" shown because a "0" follows.
        {1234.5, "#,##0.#0", "1,234.50"},
        {0, "#,##0.#0", "0.00"},
        {1.05, "#,##0.#0", "1.05"},
        {0.25, "#,##0.#0", "0.25"},
        {-1234.5, "#,##0.#0", "-1,234.50"},
        {1234567.891, "#,##0.#0", "1,234,567.89"},
        {999.995, "#,##0.#0", "1,000.00"},
        {2.345, "#,##0.#0", "2.35"},
        {-2.345, "#,##0.#0", "-2.35"},
        {-0.001, "#,##0.#0", "0.00"},
        {117, "##0.#0", "117.00"},
        {-5.5, "##0.#0", "-5.50"},
        {0.25, "##0.#0", "0.25"},
        {1234.5, "##0.#0", "1234.50"},
        {1234.5, "#,##0.00", "1,234.50"},
        {0.5, "#,##0.00", "0.50"},
        {1234.5, "#,,##0.#0", "1,234.50"},
        {1234.5, "#,###.#0", "1,234.50"},
        {0.5, "#,###.#0", ".50"},
        {0, "#,###.#0", ".00"},
        {1234.5, "#,##0.0", "1,234.5"},
        {1234.25, "#,##0.0", "1,234.3"},
        {1234, "#,##0.0#", "1,234.0"},
        {1234.56, "#,##0.0#", "1,234.56"},
        // Whole amounts.
        {1234.5, "#,##0", "1,235"},
        {-1234.5, "#,##0", "-1,235"},
        {0, "#,##0", "0"},
        {0.4, "#,##0", "0"},
        {1234567, "#,###", "1,234,567"},
        {999, "#,###", "999"},
        {0, "#,###", ""},
        {0.4, "#,###", ""},
        {-0.4, "#,###", ""},
        {-1234, "#,###", "-1,234"},
        {2.5, "#", "3"},
        {0, "#", ""},
        {-2.5, "0", "-3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromUtf8(c.mask)), QString::fromUtf8(c.text)) << c.value << " " << c.mask;
}

// A number too long for its mask is not cut: 123 under "00" stays "123". A percent sign multiplies
// by 100 first, so 0.175 gives "17.50%", and a comma after the last digit place divides by 1000,
// so 1234567 gives "1,235". Digits fill the places from the right around literals, which is how
// 12345678 becomes "12-34-5678". The point stays even with no decimals after it: "12.".
TEST(Format, FixedWidthAndPercentMasks) {
    struct Case {
        double value;
        const char* mask;
        const char* text;
    };
    const Case cases[] = {
        {5, "00", "05"},          {123, "00", "123"},        {7, "0000", "0007"},
        {12345, "0000", "12345"}, {2.345, "0.00", "2.35"},   {2.344, "0.00", "2.34"},
        {0.125, "0.00", "0.13"},  {-0.125, "0.00", "-0.13"}, {1.5, "#0.##", "1.5"},
        {1.256, "#0.##", "1.26"}, {12, "#0.##", "12."},      {0.5, "#0.##", "0.5"},
        {17.5, "#0.#0", "17.50"}, {3.14159, "#0.##0", "3.142"}, {0.005, "#.00%", ".50%"},
        {1, "#.00%", "100.00%"},  {0.175, "#.00%", "17.50%"}, {1234567, "#,##0,", "1,235"},
        {12.345, "#0.#0-", "12.35-"}, {1234, "\"₪ \"#,##0", "₪ 1,234"}, {5, "\\#0", "#5"},
        {12345678, "##-##-####", "12-34-5678"}, {42, "-00000000000000", "-00000000000042"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromUtf8(c.mask)), QString::fromUtf8(c.text)) << c.value << " " << c.mask;
}

// The second section serves negative numbers and brings its own sign or brackets, so -5.5 gives
// "(5.50)" with no minus added. The third serves zero. An empty mask falls back to the plain
// number text.
TEST(Format, Sections) {
    EXPECT_EQ(Format(-5.5, "0.00;(0.00)"), "(5.50)");
    EXPECT_EQ(Format(5.5, "0.00;(0.00)"), "5.50");
    EXPECT_EQ(Format(-5.5, "0.00;"), "-5.50");             // empty section: the first one, with a sign
    EXPECT_EQ(Format(0, "#,##0;-#,##0;\"אפס\""), "אפס");
    EXPECT_EQ(Format(-3, "#,##0;-#,##0;\"אפס\""), "-3");
    EXPECT_EQ(Format(1234.5, ""), "1234.5");
    // Padding goes on the left up to the width: "1,234.50" has 8 characters, so width 10 adds two
    // blanks. A text longer than the width comes out whole.
    EXPECT_EQ(FormatRight(1234.5, "#,##0.#0", 10), "  1,234.50");
    EXPECT_EQ(FormatRight(1234567.5, "#,##0.#0", 5), "1,234,567.50");
}

// Fifteen significant digits are kept, which hides the binary tail of 0.1 + 0.2. A 15-digit whole
// number is still written plainly, while 1.5e20 takes an exponent.
TEST(NumberText, PlainAndExponentForms) {
    EXPECT_EQ(NumberText(0), "0");
    EXPECT_EQ(NumberText(3), "3");
    EXPECT_EQ(NumberText(-0.25), "-0.25");
    EXPECT_EQ(NumberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(NumberText(123456789012345.0), "123456789012345");
    EXPECT_EQ(NumberText(1.5e20), "1.5E+20");
    EXPECT_EQ(NumberText(1e-20), "1E-20");
}

TEST(AmountText, ThousandsAndAlwaysTwoDecimals) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {3000, "3,000.00"},      {1234.5, "1,234.50"},   {0, "0.00"},           {-0.004, "0.00"},
        {0.005, "0.01"},         {2.675, "2.68"},        {-1234.5, "-1,234.50"}, {999.995, "1,000.00"},
        {1234567.891, "1,234,567.89"}, {12, "12.00"},    {0.1 + 0.2, "0.30"},
    };
    for (const Case& c : cases) EXPECT_EQ(AmountText(c.value), QString::fromLatin1(c.text)) << c.value;
    EXPECT_EQ(kAmountTextMask, QStringLiteral("#,##0.#0"));
}

// Amounts of whole agorot take short cuts through NumberText, Val and
// RoundAmount2; over amounts, running sums of them and values between agorot
// the results are those of the 15 significant digits.
TEST(NumberText, AmountsReadWriteAndRoundAsTheirFifteenDigits) {
    // A fixed seed gives the same values in each run, so a failure can be repeated.
    std::uint64_t seed = 12345;
    const auto next = [&seed] {
        // The multiplication wraps, which is well defined for unsigned numbers. The low bits of
        // such a generator repeat after short periods, so the shift drops 11 of them.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 11;
    };
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        const double scale = std::pow(10.0, double(next() % 14)); // agorot up to 10^13
        const double agorot = std::floor(double(next() % 1000000) / 1000000 * scale);
        const double amount = (i % 3 == 0 ? -agorot : agorot) / 100;
        sum += amount;
        // Moves the amount slightly off a whole agora, so that values which are not whole agorot
        // are tried as well.
        const double between = amount * 1.000000123;
        for (const double v : {amount, sum, between, sum / 7}) {
            const double m = std::fabs(v);
            const QString text = NumberText(v);
            char fifteen[40];
            std::snprintf(fifteen, sizeof fifteen, "%.15g", v);
            // Only this range is held to the printf text; reading back and rounding are checked
            // for all four values.
            if (m >= 0.01 && m < 1e13) ASSERT_EQ(text, QString::fromLatin1(fifteen)) << v;
            ASSERT_EQ(Val(text), text.toDouble()) << qPrintable(text);
            const double r = RoundAmount2(v), slow = RoundDecimals(v, 2);
            // The signs are compared separately because 0 and -0 are equal under ==.
            ASSERT_TRUE(r == slow && std::signbit(r) == std::signbit(slow)) << v;
        }
    }
    EXPECT_EQ(NumberText(-0.0), "0");
    EXPECT_EQ(NumberText(0.07), "0.07");
    EXPECT_EQ(NumberText(-1234.5), "-1234.5");
    EXPECT_EQ(NumberText(9999999999999.99), "9999999999999.99");
    EXPECT_DOUBLE_EQ(RoundAmount2(2.675), 2.68); // 2.67499999... in binary, 2.675 in 15 digits
    EXPECT_DOUBLE_EQ(RoundAmount2(-0.125), -0.13);
}

// Blanks around a record date are ignored, and a screen date may use slashes or dashes and
// one-digit days and months.
TEST(Dates, RecordAndScreenTexts) {
    EXPECT_EQ(DateFromDdmmyyyy("29022012"), QDate(2012, 2, 29));
    EXPECT_EQ(DateFromDdmmyyyy(" 01012013 "), QDate(2013, 1, 1));
    EXPECT_EQ(DdmmyyyyFromDate(QDate(2013, 2, 1)), "01022013");
    EXPECT_EQ(DateFromScreen("01/02/2013"), QDate(2013, 2, 1));
    EXPECT_EQ(DateFromScreen("1-2-2013"), QDate(2013, 2, 1));
    EXPECT_EQ(ScreenFromDate(QDate(2013, 2, 1)), "01/02/2013");
    EXPECT_EQ(DateFromYyyymmdd("20130201"), QDate(2013, 2, 1));
    EXPECT_EQ(YyyymmddFromDate(QDate(2013, 2, 1)), "20130201");
    EXPECT_EQ(DdmmyyyyToScreen("31122012"), "31/12/2012");
    EXPECT_EQ(ScreenToDdmmyyyy("31/12/2012"), "31122012");
    EXPECT_EQ(DdmmyyyyToYyyymmdd("31122012"), "20121231");
}

TEST(Dates, TodayIsTheProgramsDateElseTheComputersOne) {
    // Both dates are shared by the whole test program, so they are kept here and restored at the
    // end. The checks between are EXPECT, which go on after a failure, so the restoring lines are
    // still reached.
    const QDate before = ComputerDate();
    const QString programToday = gToday;
    SetComputerDateForTests(QDate(2013, 2, 1));
    EXPECT_EQ(ComputerDdmmyyyy(), "01022013");
    gToday.clear();
    EXPECT_EQ(ProgramToday(), QDate(2013, 2, 1));
    gToday = QStringLiteral("31122012");
    EXPECT_EQ(ProgramToday(), QDate(2012, 12, 31));
    gToday = programToday;
    SetComputerDateForTests(before);
}

// A date has to be a real calendar day as well as of the right form: 31/02/2013 fails, and
// 29/02/2013 fails because 2013 is no leap year. Screen dates need a four-digit year and nothing
// after it. Converting an invalid date to text gives empty text, so failure passes through the
// text-to-text helpers too.
TEST(Dates, InvalidInputGivesInvalidDateOrEmptyText) {
    for (const char* t : {"", "        ", "31022013", "00000000", "1234567", "123456789", "ab012013", "32012013",
                          "01132013", "0101-013"})
        EXPECT_FALSE(DateFromDdmmyyyy(t).isValid()) << t;
    for (const char* t : {"", "31/02/2013", "01/01/13", "__/__/____", "1/2/2013x", "2013/02/01", "29/02/2013"})
        EXPECT_FALSE(DateFromScreen(t).isValid()) << t;
    EXPECT_FALSE(DateFromYyyymmdd("20130230").isValid());
    EXPECT_EQ(DdmmyyyyFromDate(QDate()), "");
    EXPECT_EQ(ScreenFromDate(QDate()), "");
    EXPECT_EQ(YyyymmddFromDate(QDate()), "");
    EXPECT_EQ(DdmmyyyyToScreen("31022013"), "");
    EXPECT_EQ(ScreenToDdmmyyyy("31/02/2013"), "");
    EXPECT_EQ(DdmmyyyyToYyyymmdd("        "), "");
}
