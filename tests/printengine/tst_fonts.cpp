// Fonts of the engine: the names, sizes and colours a surface refuses, and
// measuring at a fixed resolution.
#include <cmath>
#include "EngineFixture.h"
#include "printengine/PrintSurface.h"

using namespace kem;
using kem::test::EngineTest;

TEST_F(EngineTest, UnknownFontNameWarnsOnceAndFallsBack) {
    start();
    // A good name comes first, so that the surfaces have a font to keep when the next one is
    // refused.
    e->sFontName(QStringLiteral("David"));
    e->sFontName(QStringLiteral("NoSuchFace"));
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("קבעת שם פונט NoSuchFace שאינו חוקי\r\n")));
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("MS Sans Serif בשלב זה שם הפונט ישונה ל")));
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(e->LastWarningAnswer, QStringLiteral("1"));
    EXPECT_EQ(e->gFontName(), QStringLiteral("MS Sans Serif"));
    // Items carry the fallback name; the surfaces keep the font they had.
    e->printText(QStringLiteral("x"), 1);
    EXPECT_EQ(items().back().FontName.trimmed(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(e->PIC.fontName(), QStringLiteral("David"));

    // After the first warning, further unknown names in the job are replaced without a message or
    // a beep.
    e->sFontName(QStringLiteral("Another Unknown"));
    EXPECT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(e->gFontName(), QStringLiteral("MS Sans Serif"));
}

TEST_F(EngineTest, EmptyFontNameWarningInEnglish) {
    QString path = QStringLiteral("C:\\kem_win");
    // Started directly instead of through start(), with false as the last argument; the font name
    // warning then comes in English. The empty name shows as a run of blanks before the full stop.
    e->StartTiloPrintPreview(path, false);
    e->sFontName(QString());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("You defined illegal FontName            .\r\n"
                                            "That FontName, for now changed to MS Sans Serif.\r\n"
                                            "Please contact your software supplier."));
}

TEST_F(EngineTest, FontNameWithBlanks) {
    start();
    e->sFontName(QStringLiteral("  David  "));
    // The getter gives the name back as it was set, blanks included. The item holds it trimmed and
    // then filled up to 25 characters: 5 for David and 20 blanks.
    EXPECT_EQ(e->gFontName(), QStringLiteral("  David  "));
    e->printText(QStringLiteral("x"), 1);
    EXPECT_EQ(items().back().FontName.str(), QStringLiteral("David") + QString(20, QChar(' ')));
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(EngineTest, RefusedFontSizeBecomes12) {
    start();
    e->sFontSize(0);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("קבעת גודל פונט שאינו חוקי\r\nבשלב זה גודל הפונט ישונה ל 12")));
    EXPECT_EQ(e->gFontSize(), 12.f);
    e->printText(QStringLiteral("x"), 1);
    EXPECT_EQ(items().back().FontSize, 12.f);
    // A size that is too large is refused like 0 and becomes 12 too, but without a second message.
    // A refusal doesn't stick: the 10.5 set next is taken as it is.
    e->sFontSize(5000);
    EXPECT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(e->gFontSize(), 12.f);
    e->sFontSize(10.5f);
    e->printText(QStringLiteral("x"), 1);
    EXPECT_EQ(items().back().FontSize, 10.5f);
}

TEST_F(EngineTest, IllegalColourTwice) {
    start();
    e->sForeColor(255);
    // One more than 0xFFFFFF, the largest plain colour value. After the refusal the getter says
    // black, while the surfaces and the items printed from them still have the 255 set before.
    e->sForeColor(0x01000000);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("You defined illegal ForeColor.\r\nThat ForeColor, for now changed to black.\r\n"
                                            "Please contact your software supplier."));
    EXPECT_EQ(e->gForeColor(), 0);
    e->printText(QStringLiteral("x"), 1);
    EXPECT_EQ(items().back().ForeColor, 255); // the surfaces keep their colour
    // After the first warning there is no other, and this time the getter returns the value as it
    // was given instead of 0.
    e->sForeColor(-5);
    EXPECT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(e->gForeColor(), -5);
    // A system colour is a colour.
    e->sForeColor(std::int32_t(0x80000008u));
    EXPECT_EQ(e->PIC.foreColor(), std::int32_t(0x80000008u));
}

TEST_F(EngineTest, StoredFlagsAreNotApplied) {
    start();
    // Strikethru and transparent are only remembered for their getters; the item is recorded with
    // strikethru off and transparent on whatever was set. Bold and underline do reach the item.
    e->sFontStrikethru(true);
    e->sFontTransparent(false);
    EXPECT_TRUE(e->gFontStrikethru());
    EXPECT_FALSE(e->gFontTransparent());
    e->sFontbold(true);
    e->sFontunderline(true);
    e->printText(QStringLiteral("x"), 1);
    const RecPrintItem r = items().back();
    EXPECT_EQ(r.FontStrikethru, kRecFalse);
    EXPECT_EQ(r.FontTransparent, kRecTrue);
    EXPECT_EQ(r.FontBold, kRecTrue);
    EXPECT_EQ(r.FontUnderline, kRecTrue);
}

TEST(PrintSurface, MeasuresInTwipsAtAFixedResolution) {
    PrintSurface s;
    ASSERT_TRUE(s.setFontName(QStringLiteral("Arial")));
    ASSERT_TRUE(s.setFontSize(12));
    // Liberation Sans, metric-compatible with Arial: 2048 units to the em,
    // "a" 1139 units; 12 points are 240 twips.
    EXPECT_NEAR(s.textWidth(QStringLiteral("a")), 240.0 * 1139 / 2048, 0.5);
    // Widths must add up without rounding each letter to whole pixels, which would make the error
    // grow with the length of the text.
    EXPECT_NEAR(s.textWidth(QStringLiteral("aaaa")), 4 * s.textWidth(QStringLiteral("a")), 0.5);
    ASSERT_TRUE(s.setFontSize(24));
    EXPECT_NEAR(s.textWidth(QStringLiteral("a")), 480.0 * 1139 / 2048, 1.0);
    // At 24 points the em is 480 twips, and a line must be somewhat taller than that.
    const double h = s.lineHeight();
    EXPECT_GT(h, 480.0);
    EXPECT_LT(h, 700.0);
    // print moves only along the line; newLine goes back to X 0 and adds one line height to Y,
    // which started at 0.
    s.CurrentX = 100;
    s.print(QStringLiteral("a"));
    EXPECT_GT(s.CurrentX, 100.f);
    s.newLine();
    EXPECT_EQ(s.CurrentX, 0.f);
    EXPECT_FLOAT_EQ(s.CurrentY, float(h));
    // A refused value returns false and leaves the surface as it was, so the size is still 24
    // afterwards.
    EXPECT_FALSE(s.setFontName(QStringLiteral("NoSuchFace")));
    EXPECT_FALSE(s.setFontSize(-1));
    EXPECT_FALSE(s.setForeColor(0x01000000));
    EXPECT_EQ(s.fontSize(), 24.f);
}

// A text measured again takes its width in the font of the moment: after a
// change of size, weight or face and back, and on another surface.
TEST(PrintSurface, ATextMeasuredAgainTakesTheWidthOfItsFontOfTheMoment) {
    // Hebrew, Latin letters and digits together, so the width covers more than one script.
    const QString text = QStringLiteral("חשבונית Invoice 4001 of 15/06/2026");
    PrintSurface s;
    ASSERT_TRUE(s.setFontName(QStringLiteral("Arial")));
    ASSERT_TRUE(s.setFontSize(10));
    const double plain = s.textWidth(text);
    ASSERT_GT(plain, 0);
    s.setFontBold(true);
    const double bold = s.textWidth(text);
    EXPECT_GT(bold, plain);
    ASSERT_TRUE(s.setFontSize(20));
    // Twice the size gives twice the width, within 2 percent of the smaller width. A width kept
    // from size 10 would miss this by far.
    EXPECT_NEAR(s.textWidth(text), 2 * bold, 0.02 * bold);
    ASSERT_TRUE(s.setFontName(QStringLiteral("Courier New")));
    const double bold20 = 2 * bold;
    const double mono = s.textWidth(text);
    // The face alone has changed since the last measurement. A difference above 5 percent shows
    // that the width of the Arial text wasn't used again.
    EXPECT_GT(std::fabs(mono - bold20), 0.05 * bold20);
    // A blank at the end counts towards the width.
    EXPECT_GT(s.textWidth(text + QStringLiteral(" ")), mono);
    s.setFontBold(false);
    ASSERT_TRUE(s.setFontName(QStringLiteral("Arial")));
    ASSERT_TRUE(s.setFontSize(10));
    // Exactly equal, not just near: the same text in the same font must give the same number
    // however many fonts came between.
    EXPECT_EQ(s.textWidth(text), plain);
    // A second surface reaches the same font by other steps, with the size set before the weight,
    // and must arrive at the same width.
    PrintSurface other;
    ASSERT_TRUE(other.setFontName(QStringLiteral("Arial")));
    ASSERT_TRUE(other.setFontSize(20));
    other.setFontBold(true);
    EXPECT_NEAR(other.textWidth(text), 2 * bold, 0.02 * bold);
}
