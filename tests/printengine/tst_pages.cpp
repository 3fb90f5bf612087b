// Pages of a job, the job end, the page orientation and clickable rows.
#include "EngineFixture.h"
#include "printengine/SpoolJob.h"
#include "printengine/PrintText.h"

using namespace kem;
using kem::test::EngineTest;
using kem::test::Kinds;

namespace {

// The page-number footers of a spool, in order.
QStringList Footers(const std::vector<RecPrintItem>& v) {
    QStringList f;
    for (const RecPrintItem& r : v)
        if (r.Special == SpecialPageNumber) f << TrimBlanks(r.Text.str());
    return f;
}

// A preview that records what the engine asked of it.
struct RecordingHost : PrintPreviewHost {
    // Calls are kept in order, so a test can compare the whole sequence at once. The page
    // indicator is kept apart and holds only its latest state.
    QStringList calls;
    QString indicator;
    void showEngineWindow(TiloPrintEngine&) override { calls << QStringLiteral("window"); }
    // A hidden indicator is stored as an empty string, so a test can tell "hidden" from a caption
    // left over.
    void showFormattingPage(TiloPrintEngine& e) override { indicator = e.cmdShowDafVisible ? e.cmdShowDafCaption : QString(); }
    // ShownPage is read at the moment of the call, because the engine may change it later.
    void showPageInPreview(TiloPrintEngine& e) override { calls << QStringLiteral("page %1").arg(e.ShownPage); }
    void centerAllPages(TiloPrintEngine& e) override {
        calls << QStringLiteral("center %1-%2").arg(e.CenterFromPage).arg(e.CenterToPage);
    }
    void jobReady(TiloPrintEngine&) override { calls << QStringLiteral("ready"); }
};

} // namespace

TEST_F(EngineTest, EmptyJobIsOnePageNumberedOne) {
    start();
    e->printLastPage();
    const std::vector<RecPrintItem> v = items();
    // Even with nothing printed the job holds two items, and the page number is the second.
    ASSERT_EQ(v.size(), 2u);
    const RecPrintItem& f = v[1];
    EXPECT_EQ(TrimBlanks(f.Text.str()), QStringLiteral("-1-"));
    EXPECT_EQ(f.Kind, KindText);
    EXPECT_EQ(f.Special, SpecialPageNumber);
    EXPECT_EQ(f.FooterMark, kFooterMark);
    EXPECT_EQ(f.NoCenter, 1);
    EXPECT_EQ(f.NotInSavedFile, -1);
    EXPECT_EQ(f.Y, 500.f);
    EXPECT_EQ(f.YFromPageNumberLine, 1);
    EXPECT_EQ(f.FontName.trimmed(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(f.FontSize, 14.f);
    EXPECT_EQ(f.FontBold, kRecTrue);
    // The index counts from 0, so 0 means one page.
    EXPECT_EQ(e->LastPageIndex, 0);
    EXPECT_EQ(e->PageList, QStringList{QStringLiteral("דף מספר 1")});
    // Entry 0 is a fixed 0, so page p runs from entry p-1 plus 1 to entry p. Here page 1 holds
    // items 1 to 2.
    EXPECT_EQ(e->PageLastItem, (std::vector<std::int32_t>{0, 2}));
    EXPECT_TRUE(e->JobEnded);
    EXPECT_EQ(e->gtPageNumber(), 1);
    EXPECT_EQ(e->gtNumberOfPages(), 1);
}

TEST_F(EngineTest, FootersOnEveryPageFillersOnAllButTheLast) {
    RecordingHost host;
    // The host is a local object, so it must be taken out again before the test returns, or the
    // engine would be left with a dangling pointer.
    SetPrintPreviewHost(&host);
    start();
    for (int page = 1; page <= 3; ++page) {
        e->printText(QStringLiteral("line %1").arg(page), 2);
        if (page == 3) {
            // While page 3 is still open the count is 3. Once the job has ended the same call
            // gives 1, as checked below.
            EXPECT_EQ(e->gtNumberOfPages(), 3);
        }
        if (page < 3) e->printPage();
    }
    // The caption names the page just finished, not the one now open: the second break closed page
    // 2 and opened page 3.
    EXPECT_EQ(host.indicator, QStringLiteral("עיצוב דף 2"));
    e->printLastPage();
    SetPrintPreviewHost(nullptr);

    const std::vector<RecPrintItem> v = items();
    EXPECT_EQ(Footers(v), (QStringList{QStringLiteral("-1-"), QStringLiteral("-2-"), QStringLiteral("-3-")}));
    std::vector<std::int32_t> fillers;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Item numbers count from 1 and the vector from 0, hence the i + 1.
        if (v[i].Kind == KindNone && v[i].Y == kPageEndFillerY) fillers.push_back(std::int32_t(i + 1));
    }
    // Three pages have two fillers, as the last page is closed without one.
    ASSERT_EQ(fillers.size(), 2u);
    EXPECT_EQ(e->ItemPageEnd[std::size_t(fillers[0])], -1);
    EXPECT_EQ(e->ItemPageEnd[std::size_t(fillers[1])], -1);
    // The page index ends a page at its footer; the filler follows it.
    EXPECT_EQ(e->PageLastItem, (std::vector<std::int32_t>{0, fillers[0] - 1, fillers[1] - 1, std::int32_t(v.size())}));
    // fillers[0] counts from 1, so index fillers[0] - 1 is the filler itself and index fillers[0]
    // the item after it. The filler still carries the page it closes, though the page index leaves
    // it out.
    EXPECT_EQ(v[std::size_t(fillers[0]) - 1].Page, 1);
    EXPECT_EQ(v[std::size_t(fillers[0])].Page, 2);
    EXPECT_EQ(v.back().Page, 3);
    EXPECT_EQ(e->LastPageIndex, 2);
    EXPECT_EQ(e->PageList.size(), 3);
    EXPECT_EQ(e->gtPageNumber(), 3);
    EXPECT_EQ(e->gtNumberOfPages(), 1);
    // The first page is shown once, not once per page, and "ready" comes last. There is no
    // centring call because none was asked for.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("page 1"), QStringLiteral("ready")}));
    EXPECT_TRUE(host.indicator.isEmpty());
}

TEST_F(EngineTest, EmptyLastPageIsDropped) {
    start();
    e->printText(QStringLiteral("a"), 2);
    e->printPage();
    e->printPage(); // twice in a row: one break
    e->printText(QStringLiteral("b"), 2);
    // This break opens a third page that gets no text. Ending the job must take it away again,
    // footer and list entry included.
    e->printPage();
    e->printLastPage();
    EXPECT_EQ(Footers(items()), (QStringList{QStringLiteral("-1-"), QStringLiteral("-2-")}));
    EXPECT_EQ(e->LastPageIndex, 1);
    EXPECT_EQ(e->PageList, (QStringList{QStringLiteral("דף מספר 1"), QStringLiteral("דף מספר 2")}));
    // A page break after the end does nothing.
    const std::int32_t n = e->ItemCount;
    e->printPage();
    EXPECT_EQ(e->ItemCount, n);
}

// A landscape page followed by a portrait one of one line: the portrait
// page's top margin lies lower than the landscape line it starts at.
TEST_F(EngineTest, AOneLinePageAfterALandscapePageIsKept) {
    start();
    e->stPrinterLandscape(true);
    for (int i = 0; i < 3; ++i) e->printText(QStringLiteral("רוחב %1").arg(i), 2);
    e->printPage();
    // The switch comes after the break, so it applies to the new page. The top margin goes from
    // 300 in landscape to 850.5 in portrait, and one line of text must be enough to keep the page.
    e->stPrinterPortrait(true);
    e->printText(QStringLiteral("שורה אחרונה"), 2);
    e->printLastPage();
    EXPECT_EQ(e->LastPageIndex, 1);
    EXPECT_EQ(e->PageList.size(), 2);
    SpoolJob job = SpoolJob::FromEngine(*e);
    ASSERT_EQ(job.pageCount(), 2);
    bool found = false;
    // Pages and items of the spool both count from 1, and lastItem is included in the page.
    for (int n = job.firstItem(2); n <= job.lastItem(2); ++n) {
        RecPrintItem r;
        job.readItem(n, r);
        if (r.Text.str().trimmed() == QStringLiteral("שורה אחרונה")) found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(EngineTest, FirstPageNumberZeroAndSuppressedNumbers) {
    start();
    // Set after start() and before the first break, so page 1 of the job is numbered 0 and the
    // next one 1.
    e->fxNumberOfFirstPage(0);
    e->printText(QStringLiteral("a"), 2);
    e->printPage();
    e->printText(QStringLiteral("b"), 2);
    e->printLastPage();
    EXPECT_EQ(Footers(items()), (QStringList{QStringLiteral("-0-"), QStringLiteral("-1-")}));
    EXPECT_EQ(e->PageList.front(), QStringLiteral("דף מספר 0"));

    // A new job goes back to numbering from 1, as the caption after the first break shows.
    start();
    e->sDontPrintNumberPage(true);
    e->printText(QStringLiteral("a"), 2);
    e->printPage();
    EXPECT_EQ(e->cmdShowDafCaption, QStringLiteral("עיצוב דף 1"));
    e->printText(QStringLiteral("b"), 2);
    e->printLastPage();
    EXPECT_TRUE(Footers(items()).isEmpty());
    // Leaving out the numbers doesn't change the page count: two pages, index 1.
    EXPECT_EQ(e->LastPageIndex, 1);
}

TEST_F(EngineTest, PageOfPagesAndFooterLines) {
    start();
    // Position 2000, 15000 and font size 9 must reach the mark of every page unchanged, as checked
    // in the loop over the items.
    e->fxFromDafToDaf(2000, 15000, 9);
    e->stfPrintFooter1(true);
    e->Footer1Right(1, QStringLiteral("ימני"), QStringLiteral("Arial"), 8, false, false, false, 0);
    e->Footer1Right(2, QStringLiteral("שמאלי"), QStringLiteral("Arial"), 0, false, false, false, 0);
    for (int page = 1; page <= 3; ++page) {
        e->printText(QStringLiteral("x"), 2);
        if (page < 3) e->printPage();
    }
    e->printLastPage();
    QStringList marks;
    int rights = 0;
    for (const RecPrintItem& r : items()) {
        const QString t = TrimBlanks(r.Text.str());
        // The page marks are told from other items by their first word. Each names the total, so
        // even page 1 says 3, a number known only when the job ends.
        if (t.startsWith(QStringLiteral("דף "))) {
            marks << t;
            EXPECT_EQ(r.X, 2000.f);
            EXPECT_EQ(r.Y, 15000.f);
            EXPECT_EQ(r.FontSize, 9.f);
        }
        if (t == QStringLiteral("ימני")) {
            ++rights;
            EXPECT_EQ(r.FooterMark, kFooterMark);
            EXPECT_EQ(r.YFromPageNumberLine, 1);
            EXPECT_EQ(r.X, e->gtRightMargin());
        }
    }
    EXPECT_EQ(marks, (QStringList{QStringLiteral("דף 1 מתוך 3"), QStringLiteral("דף 2 מתוך 3"), QStringLiteral("דף 3 מתוך 3")}));
    // The footer line is set once before the first page and must be repeated on each of the three.
    EXPECT_EQ(rights, 3);
    // No footer lines once they are switched off; on again with stfPrintFooter1.
    e->sDontPrintFooter1(true);
    EXPECT_TRUE(e->gDontPrintFooter1());
    e->stfPrintFooter1(true);
    EXPECT_FALSE(e->gDontPrintFooter1());
}

TEST_F(EngineTest, RuleAbovePageNumber) {
    start();
    e->PrintingLineAbovePagenumber(QStringLiteral("_x"));
    e->printLastPage();
    const std::vector<RecPrintItem> v = items();
    // One item more than an empty job: the rule is recorded just before the page number.
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1].Kind, KindCharRule);
    EXPECT_EQ(v[1].Special, SpecialRuleAcross);
    // Two characters were passed, but the rule has to start with the first of them.
    EXPECT_EQ(v[1].Text.str().left(1), QStringLiteral("_"));
    EXPECT_EQ(v[1].FooterMark, kFooterMark);
    EXPECT_EQ(v[1].YFromPageNumberLine, 1);
    EXPECT_GT(v[1].Y, 50.f);
    EXPECT_EQ(v[2].Special, SpecialPageNumber);
    // An empty string leaves a blank as the rule character.
    e->PrintingLineAbovePagenumber(QString());
    EXPECT_EQ(e->LineAboveChar, QChar(' '));
}

TEST_F(EngineTest, CentringAndPageIndicatorGoThroughThePreview) {
    RecordingHost host;
    SetPrintPreviewHost(&host);
    start();
    e->tfCenterPages(true);
    e->printText(QStringLiteral("a"), 2);
    e->printPage();
    e->printText(QStringLiteral("b"), 2);
    e->printLastPage();
    SetPrintPreviewHost(nullptr);
    // Centring is asked for once, for the whole range of pages, after the first page is shown and
    // before the job is reported ready.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("page 1"), QStringLiteral("center 1-2"), QStringLiteral("ready")}));
}

TEST_F(EngineTest, OrientationAndGeometry) {
    start();
    e->printText(QStringLiteral("portrait"), 2);
    e->printPage();
    e->stPrinterLandscape(true);
    // The page-number line lies 1000 below the lowest Y at which a page may break: 10704 against
    // 9704.
    EXPECT_FLOAT_EQ(e->gCurrentYofPageNumber(), 10704.f);
    EXPECT_FLOAT_EQ(e->MinPageBreakY, 9704.f);
    EXPECT_FLOAT_EQ(e->gtTopMargin(), 300.f);
    EXPECT_FLOAT_EQ(e->gtBottomMargin(), 0.f);
    EXPECT_FLOAT_EQ(e->gCurrentY(), 300.f);
    EXPECT_FLOAT_EQ(e->gScaleWidth(), 16354.f);
    EXPECT_FLOAT_EQ(e->gScaleHeight(), 11685.f);
    // In landscape p1.ScaleHeight and gScaleHeight() differ, 11424 against 11685, so one can't
    // stand in for the other.
    EXPECT_FLOAT_EQ(e->p1.ScaleHeight, 11424.f);
    EXPECT_FLOAT_EQ(e->gPrWidth(), 16833.54f);
    EXPECT_FLOAT_EQ(e->gPrHeight(), 11904.f);
    EXPECT_EQ(e->gtPrinterOrientation(), 2);
    // The switch is recorded as an item of its own on page 2, so page 1 stays portrait when the
    // spool is read back.
    const RecPrintItem marker = items().back();
    EXPECT_EQ(marker.Kind, KindOrientation);
    EXPECT_EQ(marker.Orientation.str(), QStringLiteral("2"));
    EXPECT_EQ(marker.Page, 2);
    // A centred text uses the landscape width.
    e->centerIT(QStringLiteral("wide"), 2);
    // The text ends its line, so a row marker follows it and the text is the last item but one.
    // Two margins of 850.5 leave 16354 - 1701 = 14653; the text width comes off that and half the
    // rest is added to the right margin.
    EXPECT_FLOAT_EQ(items()[std::size_t(e->ItemCount) - 2].X,
                    e->gtRightMargin() + (16354 - 2 * 850.5f - e->gTextWidth(QStringLiteral("wide"))) / 2);
    e->stPrinterLandscape(true);
    EXPECT_EQ(items().back().Orientation.str(), QStringLiteral("2"));

    e->printPage();
    // Going back must restore every portrait value, not just the orientation.
    e->stPrinterPortrait(true);
    EXPECT_FLOAT_EQ(e->gCurrentYofPageNumber(), 14424.5f);
    EXPECT_FLOAT_EQ(e->gtTopMargin(), 850.5f);
    EXPECT_FLOAT_EQ(e->gtBottomMargin(), 1984.5f);
    EXPECT_FLOAT_EQ(e->gScaleWidth(), 11424.f);
    EXPECT_FLOAT_EQ(e->gPrHeight(), 16834.f);
    EXPECT_EQ(items().back().Orientation.str(), QStringLiteral("1"));
    // Without recording, the switch records nothing.
    const std::int32_t n = e->ItemCount;
    e->stPrinterLandscape(false);
    EXPECT_EQ(e->ItemCount, n);
}

TEST_F(EngineTest, ZoomIndexRange) {
    start();
    // Neither value is taken over: after 19 and -1 the index still reads 8.
    e->sZoom(19);
    e->sZoom(-1);
    EXPECT_EQ(e->gZoom(), 8);
    e->sZoom(5);
    EXPECT_EQ(e->gZoom(), 5);
    EXPECT_FLOAT_EQ(e->PreviewZoom, 0.7f);
}

TEST_F(EngineTest, ClickableRowsAreMarkedByBand) {
    start();
    e->fxCurxMaxTur(2);
    // Column 1 spans 5000 to 6100. The refused column after it must leave this entry as it is.
    e->fxCurxTur(1, 5000, 6100);
    e->fxCurxTur(36, 1, 2); // outside the columns: refused
    EXPECT_EQ(e->HotColumnStart[1], 5000);
    e->sCurrentY(3000);
    e->sFontSize(10);
    // With 1 as the second argument the line stays open and no row marker follows, unlike the call
    // with 2 further down.
    e->printText(QStringLiteral("1,234.00"), 1);
    // The code goes to the text printed last, so this call has to come right after it.
    e->stCurYmousemove(17, 1);
    // The text height is scaled by 1440/2540 and rounded, so a height of 254 gives 144. The band
    // includes both ends: 3000 and 3000 + d answer 17, while 2999 and 3001 + d answer 0.
    const int d = int(std::nearbyint(e->p1.textHeight(QStringLiteral("1,234.00")) * 1440.0 / 2540.0));
    EXPECT_EQ(e->HotRows.code(1, 1, 3000), 17);
    EXPECT_EQ(e->HotRows.code(1, 1, 3000 + d), 17);
    EXPECT_EQ(e->HotRows.code(1, 1, 3001 + d), 0);
    EXPECT_EQ(e->HotRows.code(1, 1, 2999), 0);
    // Changing either of the first two arguments finds nothing, so the mark holds for that one
    // pair alone.
    EXPECT_EQ(e->HotRows.code(1, 2, 3000), 0);
    EXPECT_EQ(e->HotRows.code(2, 1, 3000), 0);
    // A text that ends its line: the row marker after it is passed over.
    e->sCurrentY(5000);
    e->printText(QStringLiteral("9,876.00"), 2);
    ASSERT_EQ(items().back().Kind, KindSheetRow);
    e->stCurYmousemove(19, 1);
    EXPECT_EQ(e->HotRows.code(1, 1, 5000), 19);
    // An item at Y 0 marks nothing.
    e->sCurrentY(0);
    e->printText(QStringLiteral("top"), 1);
    e->stCurYmousemove(18, 1);
    EXPECT_EQ(e->HotRows.code(1, 1, 0), 0);
}

TEST_F(EngineTest, BackgroundPictureOnEveryPage) {
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    ASSERT_TRUE(img.save(drive.host(QStringLiteral("C:\\kem_win\\back.png")), "PNG"));
    start();
    e->SetBackgroundPictureFile(QStringLiteral("C:\\kem_win\\back.png"), false);
    // The picture takes up no room: the job still counts as being at the top of a page, and the
    // first text starts at the top margin.
    EXPECT_TRUE(e->gtAfterPage());
    EXPECT_EQ(e->gCurrentY(), e->gtTopMargin());
    e->printText(QStringLiteral("a"), 2);
    e->printPage();
    e->printText(QStringLiteral("b"), 2);
    // This break starts a third page and paints its background, but no text follows, so the page
    // is dropped when the job ends.
    e->printPage();
    e->printLastPage();
    std::vector<std::int32_t> pictures;
    const std::vector<RecPrintItem> v = items();
    // The picture of the dropped page is turned into an orientation item that keeps its file name
    // as text. Looking for KindPicture alone would find two items, not three.
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i].Kind == KindPicture || (v[i].Kind == KindOrientation && TrimBlanks(v[i].Text.str()).startsWith(QStringLiteral("C:"))))
            pictures.push_back(std::int32_t(i + 1));
    ASSERT_EQ(pictures.size(), 3u);
    // The one at the top of the page that was never filled draws nothing.
    EXPECT_EQ(v[std::size_t(pictures[2]) - 1].Kind, KindOrientation);
    EXPECT_EQ(v[std::size_t(pictures[2]) - 1].Orientation.str(), QStringLiteral("0"));
    EXPECT_EQ(v[std::size_t(pictures[0]) - 1].Kind, KindPicture);
    EXPECT_EQ(v[std::size_t(pictures[1]) - 1].Page, 2);
    EXPECT_EQ(e->LastPageIndex, 1);
    // An empty name paints nothing; a missing file warns.
    e->SetBackgroundPictureFile(QString(), true);
    // The flag is taken over even though the name is empty.
    EXPECT_TRUE(e->BackgroundAtEnd);
    e->SetBackgroundPictureFile(QStringLiteral("C:\\kem_win\\none.png"), false);
    // One box in all, so the empty name before it raised none.
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("C:\\kem_win\\none.png שם הקובץ")));
}
