// The item recorder, text placement and spreadsheet tags.
#include "EngineFixture.h"
#include "printengine/PrintText.h"

using namespace kem;
using kem::test::EngineTest;
using kem::test::Kinds;

// Line end 2 yields two items from one call, the text and then a row marker, behind the
// orientation item that the job start has already recorded.
TEST_F(EngineTest, TextWithNewLineRecordsItsRowMarker) {
    start();
    e->printText(QStringLiteral("abc"), 2);
    std::vector<RecPrintItem> v = items();
    // Stops the test on a wrong item list, since the checks below index v[1] and v[2] directly.
    ASSERT_EQ(kinds(), (Kinds{KindOrientation, KindTextNewLine, KindSheetRow}));
    // Text fields come back padded with blanks to their full width, so trailing blanks are cut
    // before comparing.
    EXPECT_EQ(RTrimBlanks(text(v[1])), QStringLiteral("abc"));
    // Marks are one-character fields: a blank means not set, "1" means set. The second half of the
    // test shows the set form of this one.
    EXPECT_EQ(v[1].NoSheetMark.str(), QStringLiteral(" "));
    EXPECT_EQ(v[1].Orientation.str(), QStringLiteral("0"));
    EXPECT_EQ(v[1].Page, 1);
    EXPECT_EQ(v[1].Charset, 177);
    EXPECT_EQ(v[1].SavePageMark.str(), QStringLiteral("0"));
    EXPECT_EQ(v[2].RowMark.str(), QStringLiteral("1"));
    EXPECT_EQ(v[2].Orientation.str(), QStringLiteral("0"));
    EXPECT_TRUE(v[2].Text.isBlank());
    EXPECT_EQ(v[2].Page, 1);

    // Asked for ahead of the text, this suppresses the row marker: the list grows from 3 items to
    // 4, not 5, and the text itself carries the mark.
    e->sDontDoExcel();
    e->printText(QStringLiteral("abc"), 2);
    v = items();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[3].Kind, KindTextNewLine);
    EXPECT_EQ(v[3].NoSheetMark.str(), QStringLiteral("1"));
    // The list has one entry more than there are items. Items are numbered from 1, as in
    // ReadItem(2) for v[1] further down, so the highest item number is still a valid index.
    EXPECT_EQ(e->ItemPageEnd.size(), std::size_t(e->ItemCount) + 1);
}

// Of the line ends in the table only 2 gives kind 2. The rest, a negative and a very large one
// among them, fall back to kind 1 and are not refused.
TEST_F(EngineTest, ItemKindFromTheLineEnd) {
    start();
    struct Case { std::int32_t entr; std::int16_t kind; };
    const Case cases[] = {{1, 1}, {2, 2}, {7, 1}, {-3, 1}, {12, 1}, {19, 1}, {94, 1}, {99, 1}, {5000, 1}};
    for (const Case& c : cases) {
        const std::int32_t before = e->ItemCount;
        // Set anew in each round because a new line uses it up. Without it the round with line end
        // 2 would also record a row marker, and the count would rise by two.
        e->sDontDoExcel();
        e->printText(QStringLiteral("t"), c.entr);
        ASSERT_EQ(e->ItemCount, before + 1) << c.entr;
        EXPECT_EQ(items().back().Kind, c.kind) << c.entr;
    }
    // 0: a new line alone; 93: nothing at all.
    const float y = e->gCurrentY();
    // Baseline for both special line ends below: neither may change the count, though 0 still
    // moves the position to the start of a lower line.
    const std::int32_t before = e->ItemCount;
    e->sDontDoExcel();
    e->printText(QStringLiteral("abc"), 0);
    EXPECT_EQ(e->ItemCount, before);
    EXPECT_GT(e->gCurrentY(), y);
    EXPECT_EQ(e->gCurrentX(), 0.f);
    const float y2 = e->gCurrentY();
    // X is moved off 0 first; the new line before left it there, so an unchanged 0 would not show
    // whether 93 resets X.
    e->sCurrentX(500);
    e->printText(QStringLiteral("abc"), 93);
    EXPECT_EQ(e->ItemCount, before);
    EXPECT_EQ(e->gCurrentY(), y2);
    EXPECT_EQ(e->gCurrentX(), 500.f);
}

// The first new line records nothing and clears the flag in doing so, so the second one records
// its row marker again. Code that needs several lines without markers has to set the flag for
// each.
TEST_F(EngineTest, NewLineAfterDontDoExcelWritesNoMarker) {
    start();
    e->sDontDoExcel();
    e->JumpToNextLine();
    EXPECT_EQ(kinds(), Kinds{KindOrientation});
    EXPECT_FALSE(e->DontDoExcelFlag);
    e->JumpToNextLine();
    EXPECT_EQ(kinds(), (Kinds{KindOrientation, KindSheetRow}));
}

// Tags are set before a text and go into the next item recorded, then fall back to their defaults.
// With the orientation item at v[0], texts "a" to "d" are v[1] to v[4] and the sheet start is
// v[5].
TEST_F(EngineTest, SpreadsheetTagsAreOneShot) {
    start();
    e->sTurExcel(3, false, 0, 0, 2);
    e->printText(QStringLiteral("a"), 1);
    e->sTurExcel(4, true, 2, 5, 0);
    e->printText(QStringLiteral("b"), 1);
    e->printText(QStringLiteral("c"), 1);
    e->sOnlyExcel();
    e->sMvZero();
    e->printText(QStringLiteral("d"), 1);
    e->fxNumberOfExcelSheet(2, QStringLiteral("גיליון"), 7);
    const std::vector<RecPrintItem> v = items();
    EXPECT_EQ(v[1].TurExcel, 3);
    EXPECT_EQ(v[1].AlignExcel, 2);
    // The second argument of sTurExcel decides the merge: false leaves the mark blank, true writes
    // "1" together with the first and last column, here 2 and 5.
    EXPECT_EQ(v[1].MergeMark.str(), QStringLiteral(" "));
    EXPECT_EQ(v[2].TurExcel, 4);
    EXPECT_EQ(v[2].MergeMark.str(), QStringLiteral("1"));
    EXPECT_EQ(v[2].MergeFirstCol, 2);
    EXPECT_EQ(v[2].MergeLastCol, 5);
    // No tag was set before "c", so its column and merge range must be back at 0. Values left over
    // from "b" would merge cells that were never asked for.
    EXPECT_EQ(v[3].TurExcel, 0);
    EXPECT_EQ(v[3].MergeMark.str(), QStringLiteral(" "));
    EXPECT_EQ(v[3].MergeLastCol, 0);
    EXPECT_EQ(v[4].OnlySheetMark.str(), QStringLiteral("1"));
    EXPECT_EQ(v[4].MvZero.str(), QStringLiteral("1"));
    EXPECT_EQ(v[3].OnlySheetMark.str(), QStringLiteral(" "));
    // The sheet start takes the short path: blank orientation, nothing drawn.
    const RecPrintItem& s = v[5];
    EXPECT_EQ(s.Kind, KindSheetStart);
    EXPECT_EQ(RTrimBlanks(text(s)), QStringLiteral("גיליון"));
    EXPECT_EQ(s.SheetNo, 2);
    EXPECT_EQ(s.MaxTurExcel, 7);
    EXPECT_EQ(s.RowMark.str(), QStringLiteral("1"));
    EXPECT_EQ(s.Orientation.str(), QStringLiteral(" "));
    // Read through the class and not through e: the highest column is not tied to one engine
    // object.
    EXPECT_EQ(TiloPrintEngine::gtMaxTurExcel(), 7);
    e->JumpToNextLine_ForExcel1();
    EXPECT_EQ(items().back().Kind, KindSheetRowForce);
}

// X counts from the right edge of the page to the right edge of the text. So a right-aligned text
// has X equal to the right margin, and a left-aligned one has the page width less the left margin
// and its own width.
TEST_F(EngineTest, PositionsOfAlignedTexts) {
    start();
    const float L = e->gtLeftMargin(), R = e->gtRightMargin(), SW = e->gScaleWidth();
    e->sFontName(QStringLiteral("David"));
    e->sFontSize(12);
    // The texts recorded from here on end with 1, which keeps the line, so the first of them must
    // still carry this Y.
    const float y0 = e->MeasureSurface->CurrentY; // the top margin, from the job start

    e->RightIT(QStringLiteral("ימין"), 1);
    RecPrintItem r = items().back();
    EXPECT_FLOAT_EQ(r.X, 850.5f);
    EXPECT_EQ(r.Align, AlignRight);
    EXPECT_EQ(r.NoCenter, 1);
    EXPECT_EQ(r.Y, y0);
    EXPECT_FLOAT_EQ(e->gtStartCurX(), 850.5f);
    EXPECT_FLOAT_EQ(e->gtEndCurX(), 850.5f + e->gTextWidth(QStringLiteral("ימין")));

    // The width is that of the bare word, although the call below passes blanks on both sides:
    // centring goes by the trimmed text, while the recorded text keeps its leading blanks.
    const float w = e->gTextWidth(QStringLiteral("מרכז"));
    ASSERT_GT(w, 0.f);
    e->centerIT(QStringLiteral("   מרכז  "), 1);
    r = items().back();
    EXPECT_FLOAT_EQ(r.X, R + (SW - L - R - w) / 2);
    EXPECT_EQ(r.NoCenter, 0);
    EXPECT_FLOAT_EQ(e->gtLastStartCurxCenter(), r.X);
    EXPECT_EQ(RTrimBlanks(text(r)), QStringLiteral("   מרכז"));

    e->LeftIT(QStringLiteral(" שמאל "), 1);
    r = items().back();
    EXPECT_FLOAT_EQ(r.X, SW - L - e->gTextWidth(QStringLiteral("שמאל")));
    EXPECT_EQ(r.NoCenter, 1);

    // The distance from the left margin is 567 for each centimetre, so 2 cm take 1134 off X
    // besides the margin and the trimmed text's width.
    e->AlignToProportionalPointFromLM(QStringLiteral("  2 ס\"מ  "), 2, 1);
    r = items().back();
    EXPECT_FLOAT_EQ(r.X, e->gPrWidth() - L - e->gTextWidth(QStringLiteral("2 ס\"מ")) - 567 * 2);
    EXPECT_EQ(r.Align, AlignCmFromLeftMargin);
    EXPECT_FLOAT_EQ(r.CmFromLeftMargin, 2.f);

    // Only computing: nothing recorded, the untrimmed width from the page width.
    const std::int32_t n = e->ItemCount;
    // The result comes back through this last argument; recording calls leave it out.
    float x = 0;
    e->LeftIT(QStringLiteral("abc "), 1, true, x);
    EXPECT_EQ(e->ItemCount, n);
    EXPECT_FLOAT_EQ(x, e->gPrWidth() - L - e->gTextWidth(QStringLiteral("abc ")));

    // Mixed-language lines and the picture code are left to the renderers.
    e->sCurrentX(1234);
    // No centre is worked out here: the item keeps the current X of 1234, and only its alignment
    // code says that it is to be centred.
    e->centerMixedLanguages(QStringLiteral("abc אבג"));
    r = items().back();
    EXPECT_EQ(r.Align, AlignCenterMixed);
    EXPECT_EQ(r.X, 1234.f);
    // NextAlign is set directly, without one of the aligning methods. printText records this code
    // as AlignAsIs, and does the same with 9 below.
    e->NextAlign = AlignPictureCenter;
    e->printText(QStringLiteral("x"), 1);
    EXPECT_EQ(items().back().Align, AlignAsIs);
    e->NextAlign = 9;
    e->printText(QStringLiteral("x"), 1);
    EXPECT_EQ(items().back().Align, AlignAsIs);
}

// The recorded X and the measured one differ on purpose: the item holds -300, while the engine
// goes on as if the text began at the right margin, so the next X is that margin plus the text's
// width.
TEST_F(EngineTest, NegativeXIsKeptAndMeasuredFromTheRightMargin) {
    start();
    e->sCurrentX(-300);
    e->printText(QStringLiteral("abc"), 1);
    EXPECT_EQ(items().back().X, -300.f);
    EXPECT_FLOAT_EQ(e->gtStartCurX(), e->gtRightMargin());
    EXPECT_FLOAT_EQ(e->gCurrentX(), e->gtRightMargin() + e->gTextWidth(QStringLiteral("abc")));
}

// Record fields have fixed widths, 25 characters for the font name and 180 for the text. A shorter
// value is padded, as the 22-character name here gets 3 blanks, and a longer one is cut.
TEST_F(EngineTest, FieldsCutToTheirWidth) {
    start();
    e->sFontName(QStringLiteral("Liberation Sans Narrow"));
    e->printText(QString(200, QChar('a')), 1);
    const RecPrintItem r = items().back();
    EXPECT_EQ(r.FontName.str(), QStringLiteral("Liberation Sans Narrow   "));
    EXPECT_EQ(text(r), QString(180, QChar('a')));
    // Written straight into the member so that a name longer than the field reaches the recorder:
    // 30 characters go in and 25 are stored.
    e->FontNameCur = QString(30, QChar('f'));
    e->printText(QStringLiteral("b"), 1);
    EXPECT_EQ(items().back().FontName.str(), QString(25, QChar('f')));
}

// The item packs its positions into the text field: 100 characters of text, then four
// right-aligned numbers of 10 characters each for start X, end X, start Y and end Y, then 40
// blanks to fill up the 180.
TEST_F(EngineTest, TextBetweenTwoX) {
    start();
    float y = 0;
    const float curY = e->gCurrentY();
    // y is passed as a variable because the call writes to it: 0 stands for the current Y, and the
    // Y used is handed back.
    e->SpecialCenter(1000, 5000, QStringLiteral("  בין  "), 2, y, 2500, 3);
    EXPECT_EQ(y, curY); // the caller's 0 became the current Y
    const std::vector<RecPrintItem> v = items();
    ASSERT_EQ(v.size(), 3u);
    const RecPrintItem& r = v[1];
    EXPECT_EQ(r.Kind, KindTextBetweenNewLine);
    EXPECT_EQ(v[2].Kind, KindSheetRow);
    const QString t = text(r);
    EXPECT_EQ(t.left(100), FitText(QStringLiteral("בין"), 100));
    EXPECT_EQ(t.mid(100, 10), QStringLiteral("      1000"));
    EXPECT_EQ(t.mid(110, 10), QStringLiteral("      5000"));
    EXPECT_EQ(t.mid(120, 10), FitText(SingleText(curY), 10));
    EXPECT_EQ(t.mid(130, 10), QStringLiteral("      2500"));
    EXPECT_EQ(t.mid(140), QString(40, QChar(' ')));
    EXPECT_EQ(r.EndpointOfLeftspread, 3);
    // Measured on the text fitted to 100 characters, as it is stored, not on the bare word. The
    // space to centre it in is 5000 - 1000 = 4000, counted from the start X.
    const float w = e->p1.textWidth(FitText(QStringLiteral("בין"), 100));
    EXPECT_FLOAT_EQ(r.X, 1000 + (4000 - w) / 2);

    // The renderers read it back with mode 8.
    e->ReadItem(2);
    e->ProcessGraphicItem(8);
    EXPECT_EQ(e->GraphStartX, 1000.f);
    EXPECT_EQ(e->GraphEndX, 5000.f);
    EXPECT_EQ(e->GraphEndY, 2500.f);
    EXPECT_EQ(e->NextText, QStringLiteral("בין"));

    // An empty text records nothing and keeps the four positions.
    const QString kept = e->BetweenStartX;
    e->SpecialCenter(7000, 9000, QStringLiteral("   "), 1, 400.f, 0, 0);
    EXPECT_EQ(e->ItemCount, 3);
    EXPECT_EQ(e->BetweenStartX, kept);
}

// Y is stored as the distance above the page number line and is at least 500. Standing on the line
// gives a distance of 0, which is raised to 500; standing 800 above it is kept as 800. The
// engine's own Y moves to match.
TEST_F(EngineTest, YRelativeToThePageNumberLine) {
    start();
    const float line = e->gCurrentYofPageNumber();
    e->sCurrentY(line);
    e->fxProporional_currenty(1);
    e->printText(QStringLiteral("a"), 1);
    RecPrintItem r = items().back();
    EXPECT_EQ(r.Y, 500.f);
    EXPECT_EQ(r.YFromPageNumberLine, 1);
    EXPECT_FLOAT_EQ(e->gCurrentY(), line - 500);

    e->sCurrentY(line - 800);
    e->fxProporional_currenty(1);
    e->printText(QStringLiteral("b"), 1);
    r = items().back();
    EXPECT_EQ(r.Y, 800.f);
    EXPECT_FLOAT_EQ(e->gCurrentY(), line - 800);
    // The request holds for one item, so "c" goes back to an ordinary Y.
    e->printText(QStringLiteral("c"), 1);
    EXPECT_EQ(items().back().YFromPageNumberLine, 0);
}

// The width is not known until the block ends, so fEndReshoomaSpread has to go back and write it
// into items already recorded. Here these are v[3] to v[5]: two texts and the row marker between
// them.
TEST_F(EngineTest, SpreadBlockWidthAndFactor) {
    start();
    e->SpreadTextToLeft(QStringLiteral("before  "), 2);
    e->fStartReshoomaSpread();
    e->SpreadTextToLeft(QStringLiteral("one two three  "), 2);
    e->SpreadTextToLeft(QStringLiteral("four five"), 1);
    e->fEndReshoomaSpread(5000, 1.5f);
    e->SpreadTextToLeft(QStringLiteral("after"), 1);
    const std::vector<RecPrintItem> v = items();
    ASSERT_EQ(v.size(), 7u);
    // Recorded before the block began, so the end of the block must not reach back to it.
    EXPECT_EQ(v[1].SpreadWidth, 0.f);
    EXPECT_EQ(RTrimBlanks(text(v[1])), QStringLiteral("before"));
    EXPECT_EQ(v[1].Special, SpecialSpread);
    for (std::size_t i : {3u, 4u, 5u}) {
        EXPECT_EQ(v[i].SpreadWidth, 5000.f) << i;
        EXPECT_EQ(v[i].SpreadFactor, 1.5f) << i;
    }
    // After the block the width stays at 5000 for later texts but the factor is back at 0, so the
    // two must not be taken as reset together.
    EXPECT_EQ(v[6].SpreadWidth, 5000.f);
    EXPECT_EQ(v[6].SpreadFactor, 0.f);
}

TEST_F(EngineTest, TextBeforeTheLastTextKeepsTheEnginesFont) {
    start();
    e->sFontName(QStringLiteral("David"));
    // This call marks its item as left out of centring without sDontConsiderForCenter being
    // called, and the mark does not pass on to the text after it.
    e->PrintTextBeforeLasttextprinted(QStringLiteral(" Arial "), 9, true, false, true, 255, QStringLiteral("x"), 1);
    e->printText(QStringLiteral("y"), 1);
    const std::vector<RecPrintItem> v = items();
    EXPECT_EQ(v[1].FontName.trimmed(), QStringLiteral("Arial"));
    EXPECT_EQ(v[1].FontSize, 9.f);
    EXPECT_EQ(v[1].ForeColor, 255);
    EXPECT_EQ(v[1].FontItalic, kRecTrue);
    EXPECT_EQ(v[1].Special, SpecialBeforeLastText);
    EXPECT_EQ(v[1].NoCenter, 1);
    // The engine's font name stays; the surface keeps the given font.
    EXPECT_EQ(v[2].FontName.trimmed(), QStringLiteral("David"));
    EXPECT_EQ(v[2].FontSize, 9.f);
    EXPECT_EQ(v[2].NoCenter, 0);
}

// The mark is used up by the first recorded item, which the getter confirms at the end; each
// further text to be left out needs its own call.
TEST_F(EngineTest, DontConsiderForCenterMarksTheNextItemOnly) {
    start();
    e->sDontConsiderForCenter(true);
    e->printText(QStringLiteral("a"), 1);
    e->printText(QStringLiteral("b"), 1);
    const std::vector<RecPrintItem> v = items();
    EXPECT_EQ(v[1].NoCenter, 1);
    EXPECT_EQ(v[2].NoCenter, 0);
    EXPECT_FALSE(e->gDontConsiderForCenter());
}

TEST_F(EngineTest, AfterPageUntilAnItemEndsBelowTheTopMargin) {
    start();
    e->printText(QStringLiteral("a"), 2);
    e->printPage();
    EXPECT_TRUE(e->gtAfterPage());
    e->printText(QStringLiteral("same line"), 1);
    EXPECT_TRUE(e->gtAfterPage());
    e->JumpToNextLine(); // a new line alone records nothing
    EXPECT_TRUE(e->gtAfterPage());
    // The new line had already moved Y down, but the state goes by recorded items. This is the
    // first one below the top margin, so it ends the state.
    e->printText(QStringLiteral("next line"), 1);
    EXPECT_FALSE(e->gtAfterPage());
}
