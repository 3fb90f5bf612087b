// Page numbers of a table of contents, written into the placeholders as the
// chapters end.
#include "EngineFixture.h"
#include "printengine/PrintText.h"

using namespace kem;
using kem::test::EngineTest;

namespace {

// One printed book and the page ranges expected in its contents. The first placeholder stands for
// the contents themselves, so a book with two chapters needs three.
struct ContentsCase {
    const char* name;
    // The first range is then left blank, but it still uses up its placeholder; the chapters keep
    // their places.
    bool dontNumberFirst;
    // Moves all numbers: with 0 the contents take pages 0 and 1, and a three-page chapter after
    // them takes 2-4. The zero isn't printed, so the contents show "1" and not "0-1".
    std::int16_t firstPageNumber;
    std::vector<int> chapters;   // pages of each chapter
    int placeholders;
    bool printPageAfterLast;     // the last chapter ends with printPage
    std::vector<const char*> expected;
};

class ContentsTest : public EngineTest, public ::testing::WithParamInterface<ContentsCase> {
protected:
    // Records the contents on two pages (one placeholder line each), then
    // the chapters, as the printed help book does.
    void record(const ContentsCase& c) {
        start();
        e->fxNumberOfFirstPage(c.firstPageNumber);
        e->sDontPrintFirstlineOfContent(c.dontNumberFirst);
        e->sFontName(QStringLiteral("David"));
        e->sFontSize(12);
        e->fxParameterOfContent(2500, 6000, false);
        // The page break after the first line is what makes the contents two pages long, so at
        // least one placeholder is needed for the expected numbers to hold.
        for (int i = 0; i < c.placeholders; ++i) {
            e->sCurrentX(800);
            e->printText(QStringLiteral("פרק %1").arg(i + 1), 1);
            e->printPagenumberOfContent(2);
            if (i == 0) e->printPage(); // the contents run over two pages
        }
        e->printPage();
        for (std::size_t ch = 0; ch < c.chapters.size(); ++ch) {
            // A break point closes the range before it. The first one ends the contents and fills
            // "1-2"; with chapters of three and four pages the second fills "3-5". It has to come
            // before the new chapter's first text.
            e->fxBreakPointForContent();
            for (int p = 0; p < c.chapters[ch]; ++p) {
                e->printText(QStringLiteral("תוכן"), 2);
                // True only on the final page of the final chapter. Whether printPage follows that
                // page must not change the last range.
                const bool last = ch + 1 == c.chapters.size() && p + 1 == c.chapters[ch];
                if (!last || c.printPageAfterLast) e->printPage();
            }
        }
        // No further chapter follows to close the last one, so this call does it, and it has to
        // run before the job is ended.
        e->fxBreakPointForContent();
        e->printLastPage();
    }
    QStringList placeholderTexts() const {
        QStringList t;
        for (const RecPrintItem& r : items())
            if (r.Special == SpecialContentsPageNo) t << TrimBlanks(r.Text.str());
        return t;
    }
};

} // namespace

TEST_P(ContentsTest, ChapterRanges) {
    const ContentsCase& c = GetParam();
    record(c);
    QStringList expected;
    for (const char* s : c.expected) expected << QString::fromUtf8(s);
    EXPECT_EQ(placeholderTexts(), expected);
}

// A chapter of one page shows a single number, "3" and not "3-3". When chapters outnumber
// placeholders, the ranges left over are dropped: three chapters with two placeholders fill only
// "1-2" and "3-5".
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentsTest,
    ::testing::Values(
        ContentsCase{"TwoChapters", false, 1, {3, 4}, 3, true, {"1-2", "3-5", "6-9"}},
        ContentsCase{"LastChapterEndsAtJobEnd", false, 1, {3, 4}, 3, false, {"1-2", "3-5", "6-9"}},
        ContentsCase{"FirstLineNotNumbered", true, 1, {3, 4}, 3, true, {"", "3-5", "6-9"}},
        ContentsCase{"OnePageChapter", false, 1, {1, 4}, 3, true, {"1-2", "3", "4-7"}},
        ContentsCase{"MoreChaptersThanPlaceholders", false, 1, {3, 4, 2}, 2, true, {"1-2", "3-5"}},
        ContentsCase{"CoverNumberedZero", false, 0, {3, 4}, 3, true, {"1", "2-4", "5-8"}}),
    [](const ::testing::TestParamInfo<ContentsCase>& i) { return std::string(i.param.name); });

TEST_F(EngineTest, ContentsNumbersCentredUnderTheColumnInTheirOwnFont) {
    start();
    e->sFontName(QStringLiteral("David"));
    e->sFontSize(9);
    e->sFontbold(true);
    e->fxParameterOfContent(2500, 6000, true);
    e->printText(QStringLiteral("מבוא"), 1);
    e->printPagenumberOfContent(2);
    e->printPage();
    e->sFontbold(false);
    e->sFontSize(14);
    // The number is filled in here, when the current font is already David 14 without bold, but it
    // has to be measured in the 9 point bold of its placeholder.
    e->fxBreakPointForContent();
    e->printText(QStringLiteral("שורה ראשונה"), 2);
    e->printText(QStringLiteral("שורה שנייה"), 2);
    e->printLastPage();

    // Held in a variable because the pointers taken in the loop point into it.
    const std::vector<RecPrintItem> v = items();
    const RecPrintItem* placeholder = nullptr;
    std::vector<const RecPrintItem*> chapter;
    for (const RecPrintItem& r : v) {
        if (r.Special == SpecialContentsPageNo) placeholder = &r;
        if (r.Kind == KindTextNewLine && r.Page == 2) chapter.push_back(&r);
    }
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(TrimBlanks(placeholder->Text.str()), QStringLiteral("1"));
    PrintSurface m;
    m.setFontName(QStringLiteral("David"));
    m.setFontSize(9);
    m.setFontBold(true);
    // The column starts at 2500 - 300 = 2200 and is 6000 + 600 = 6600 wide, and the number is
    // centred in it. A number 100 wide would start at 2200 + 6500 / 2 = 5450.
    const double expectedX = (2500 - 300) + ((6000 + 600) - m.textWidth(QStringLiteral("1"))) / 2.0;
    EXPECT_NEAR(placeholder->X, expectedX, 0.01);
    // The fill measures on a surface of its own: the chapter keeps its font.
    ASSERT_EQ(chapter.size(), 2u);
    EXPECT_EQ(chapter[1]->FontSize, 14.f);
    EXPECT_EQ(chapter[1]->FontBold, kRecFalse);
}

TEST_F(EngineTest, JobStartForgetsTheContentsOfTheLastJob) {
    start();
    e->fxParameterOfContent(2500, 6000, true);
    e->printPagenumberOfContent(2);
    e->printPage();
    e->fxBreakPointForContent();
    e->printText(QStringLiteral("א"), 2);
    e->printLastPage();
    // The new job must begin with no placeholders and no open range. Anything left over could make
    // its first break point fill in numbers for contents it doesn't have.
    start();
    EXPECT_FALSE(e->ContentsPresent);
    EXPECT_TRUE(e->ContentsItems.empty());
    EXPECT_EQ(e->ContentsFilled, 0);
    EXPECT_EQ(e->SectionFirstPage, 0);
    EXPECT_FALSE(e->ContentsCenter);
    // A break point without placeholders writes nothing.
    e->fxBreakPointForContent();
    e->printText(QStringLiteral("ב"), 2);
    EXPECT_EQ(e->ContentsFilled, 0);
}
