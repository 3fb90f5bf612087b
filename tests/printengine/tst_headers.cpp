// Repeated page headers and the page breaks that print them.
#include "EngineFixture.h"
#include "printengine/PrintText.h"

using namespace kem;
using kem::test::EngineTest;

namespace {

// Covers the repeated page header and the two break checks that bring it out. The parameterised
// cases put the cursor on or next to a limit and see whether checkMin1 or checkMin2 ends the page.
// The later tests fill header entries, then call PrintHeader directly or let a break print it, and
// compare the recorded items and the cursor before and after. start() has to come first, because
// it clears header texts and fonts that were set earlier.
struct BreakCase {
    const char* name;
    int member;        // 1 checkMin1, 2 checkMin2
    int line;          // 0 MinPageBreakY - ReduceTwips, 1 MinPageBreakY, 2 PageNumberLineY
    float delta;       // twips added to that line
    bool breaks;
};

class HeaderBreakTest : public EngineTest, public ::testing::WithParamInterface<BreakCase> {};

std::vector<RecPrintItem> OnPage(const std::vector<RecPrintItem>& v, int page) {
    std::vector<RecPrintItem> out;
    for (const RecPrintItem& r : v)
        if (r.Page == page) out.push_back(r);
    return out;
}

} // namespace

TEST_P(HeaderBreakTest, BreaksOnlyPastTheLimit) {
    const BreakCase& c = GetParam();
    start();
    e->printText(QStringLiteral("שורה"), 2);
    // With the fresh-job values (MinPageBreakY 12624.5, ReduceTwips 1000) case 0 starts from
    // 11624.5, one thousand twips higher than case 1.
    const float base = c.line == 0 ? e->MinPageBreakY - e->ReduceTwips
                                   : (c.line == 1 ? e->MinPageBreakY : e->PageNumberLineY);
    // The position is set outright after the text, so the height of the printed line has no part
    // in the result.
    e->sCurrentY(base + c.delta);
    // checkMin1 breaks anywhere beyond its limit. checkMin2 breaks only strictly between
    // MinPageBreakY and PageNumberLineY: with the line at 14424.5, a cursor at 14423.5 breaks,
    // while 14424.5 and anything deeper do not.
    if (c.member == 1) e->checkMin1();
    else e->checkMin2();
    EXPECT_EQ(e->PageCount, c.breaks ? 1 : 0);
}

// GoogleTest needs case names that are unique and made of letters, digits or underscores, so a new
// name must follow that.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderBreakTest,
    ::testing::Values(BreakCase{"Min1AtTheLimit", 1, 0, 0, false}, BreakCase{"Min1OneTwipDeeper", 1, 0, 1, true},
                      BreakCase{"Min2AtTheBreakLine", 2, 1, 0, false}, BreakCase{"Min2JustBelowIt", 2, 1, 1, true},
                      BreakCase{"Min2JustAboveThePageNumber", 2, 2, -1, true},
                      BreakCase{"Min2AtThePageNumberLine", 2, 2, 0, false},
                      BreakCase{"Min2BelowThePageNumberLine", 2, 2, 100, false}),
    [](const ::testing::TestParamInfo<BreakCase>& i) { return std::string(i.param.name); });

TEST_F(EngineTest, EmptyHeaderPrintsNothingButCountsAsContent) {
    start();
    e->sHeader(true);
    e->printText(QStringLiteral("א"), 2);
    e->printPage();
    // Counted after the page end, so that only records added by PrintHeader itself could change
    // the number.
    const std::size_t before = items().size();
    ASSERT_TRUE(e->gtAfterPage());
    e->PrintHeader();
    EXPECT_EQ(items().size(), before);
    EXPECT_EQ(e->gCuryAfterPrintingHeader(), e->gCurrentY());
    EXPECT_FALSE(e->gtAfterPage());
}

TEST_F(EngineTest, UnknownAlignmentStillMakesItsLines) {
    start();
    e->sHeader(true);
    e->fxNameHeader(1, QStringLiteral("כותרת"));
    e->fxAlignHeader(1, 5);
    // Only the lines before are set here. The single line after and the 12 points are what start()
    // gives a header entry.
    e->fxLinesBeforeHeader(1, 2);
    e->sFontName(QStringLiteral("MS Sans Serif"));
    e->sFontSize(10);
    e->sCurrentY(2000);
    const float y0 = e->gCurrentY();
    const std::size_t before = items().size();
    e->PrintHeader();
    // Two lines before in the report's font, one after in the header's
    // 12 points; no item and no spreadsheet row.
    PrintSurface m;
    // A separate surface measures the same font, so the expected height follows the installed font
    // instead of a fixed number.
    m.setFontName(QStringLiteral("MS Sans Serif"));
    m.setFontSize(10);
    const double linesBefore = 2 * m.lineHeight();
    m.setFontSize(12);
    EXPECT_NEAR(e->gCuryAfterPrintingHeader(), y0 + linesBefore + m.lineHeight(), 0.5);
    EXPECT_EQ(items().size(), before);
}

TEST_F(EngineTest, HeaderRepeatsOnTheNewPage) {
    start();
    e->sHeader(true);
    e->fxNameHeader(1, QStringLiteral("  דוח מכירות  "));
    e->fxfontNameHeader(1, QStringLiteral(" David "));
    e->fxFontSizeHeader(1, 14);
    e->fxfontboldHeader(1, true);
    e->fxForeColorHeader(1, 0x0000FF);
    e->fxAlignHeader(1, 2);
    // 45 is the character code of '-', which is looked for below at the start of the rule's text.
    e->fxPrintingCharsHeader(500, 10000, 45, 0, 2, 0, 2);
    e->fxNameAnyHeader(1, QStringLiteral("סודי"));
    e->fxCurXAnyHeader(1, 500);
    e->fxCurYAnyHeader(1, 300);
    e->fxAlignAnyHeader(1, 0);
    e->sFontName(QStringLiteral("David"));
    e->sFontSize(10);
    e->printText(QStringLiteral("שורה"), 2);
    // This is ReduceTwips below the line checkMin1 compares with, so the break is certain while
    // ReduceTwips is above zero.
    e->sCurrentY(e->MinPageBreakY);
    e->checkMin1();
    ASSERT_EQ(e->PageCount, 1);

    // Kept in a local vector because title, rule and free point into it until the end of the test.
    const std::vector<RecPrintItem> page2 = OnPage(items(), 2);
    const RecPrintItem* title = nullptr;
    const RecPrintItem* rule = nullptr;
    const RecPrintItem* free = nullptr;
    for (const RecPrintItem& r : page2) {
        if (TrimBlanks(r.Text.str()) == QStringLiteral("דוח מכירות")) title = &r;
        if (r.Kind == KindCharRuleNewLine) rule = &r;
        if (TrimBlanks(r.Text.str()) == QStringLiteral("סודי")) free = &r;
    }
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Align, AlignCenter);
    EXPECT_EQ(title->FontName.trimmed(), QStringLiteral("David"));
    EXPECT_EQ(title->FontSize, 14.f);
    EXPECT_EQ(title->FontBold, kRecTrue);
    EXPECT_EQ(title->ForeColor, 0x0000FF);
    EXPECT_EQ(title->NoSheetMark.at(0), QChar('1'));
    EXPECT_EQ(title->Y, e->TopMargin);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->Text.str().at(0), QChar('-'));
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->X, 500.f);
    EXPECT_EQ(free->Y, 300.f);
    // The page goes on below the header lines, in plain black.
    EXPECT_EQ(e->gCurrentY(), e->gCuryAfterPrintingHeader());
    EXPECT_GT(e->gCurrentY(), e->TopMargin);
    // The header was bold and coloured; neither may carry over into the text that follows.
    EXPECT_FALSE(e->gFontbold());
    EXPECT_EQ(e->gForeColor(), 0);
    EXPECT_FALSE(e->gtAfterPage());
}

// sHeader is not called, so a header text alone must neither print nor move the cursor.
TEST_F(EngineTest, HeaderOffPrintsNothing) {
    start();
    e->fxNameHeader(1, QStringLiteral("כותרת"));
    const std::size_t before = items().size();
    const float y = e->gCurrentY();
    e->PrintHeader();
    EXPECT_EQ(items().size(), before);
    EXPECT_EQ(e->gCurrentY(), y);
}

TEST_F(EngineTest, JobStartResetsHeadersButKeepsTheirPlaces) {
    start();
    e->fxNameHeader(3, QStringLiteral("x"));
    e->fxCurXHeader(3, 1234);
    e->fxEnterAfterHeader(3, 4);
    e->fxfontNameHeader(3, QStringLiteral("David"));
    e->fxNameAnyHeader(2, QStringLiteral("y"));
    e->fxCurYAnyHeader(2, 700);
    e->fxNameHeader(31, QStringLiteral("outside the table"));
    // A second start() on the same engine plays the next job: the positions 1234 and 700 stay,
    // while the 4 lines after fall back to 1.
    start();
    EXPECT_TRUE(e->HeaderText[3].isEmpty());
    EXPECT_EQ(e->HeaderCurX[3], 1234.f);
    EXPECT_EQ(e->HeaderEnterAfter[3], 1);
    EXPECT_EQ(e->HeaderFontName[3], QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(e->HeaderFontSize[3], 12.f);
    EXPECT_TRUE(e->AnyHeaderText[2].isEmpty());
    EXPECT_EQ(e->AnyHeaderCurY[2], 700);
}
