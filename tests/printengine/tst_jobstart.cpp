// Spool records, spool files and the job start.
#include <cstddef>
#include <cstring>

#include <QFile>

#include "EngineFixture.h"
#include "printengine/Charset.h"
#include "printengine/PrintText.h"
#include "printengine/printglobals.h"

using namespace kem;
using kem::test::EngineTest;

// Checks the byte offsets of the spool and definition records, the small text and character set
// helpers, and what start() does to an engine. The engine tests put a definitions file, a printer
// probe or option values in place, call start(), and then compare the engine's fields and the
// files on the drive. Definitions and probe have to be set before start(), which takes margins,
// colour choice and printer state from them. Several tests start twice on one engine to tell
// values that survive a job from values that are reset.
TEST(PrintRecords, FieldOffsetsFollowTheFileLayout) {
    EXPECT_EQ(offsetof(RecPrintItem, FontName), 2u);
    EXPECT_EQ(offsetof(RecPrintItem, FontSize), 27u);
    EXPECT_EQ(offsetof(RecPrintItem, ForeColor), 41u);
    EXPECT_EQ(offsetof(RecPrintItem, X), 45u);
    EXPECT_EQ(offsetof(RecPrintItem, Text), 53u);
    EXPECT_EQ(offsetof(RecPrintItem, Kind), 233u);
    EXPECT_EQ(offsetof(RecPrintItem, CenterShiftPreview), 249u);
    EXPECT_EQ(offsetof(RecPrintItem, Charset), 263u);
    EXPECT_EQ(offsetof(RecPrintItem, EndpointOfLeftspread), 279u);
    EXPECT_EQ(offsetof(RecPrintItem, Orientation), 282u);
    EXPECT_EQ(offsetof(RecPrintItem, SheetNo), 293u);
    EXPECT_EQ(offsetof(RecPrintItem, SavePageMark), 299u);
    EXPECT_EQ(offsetof(RecPrintItem, Reserved), 300u);
    EXPECT_EQ(offsetof(RecPrintDefs, DefsName), 200u);
    EXPECT_EQ(offsetof(RecPrintDefs, DefsLong), 410u);
    EXPECT_EQ(offsetof(RecPrintDefs, DefsMargin), 610u);
    EXPECT_EQ(offsetof(RecPrintDefs, BlackWhiteOnly), 1010u);
    EXPECT_EQ(offsetof(RecPrintDefs, DefsLongName), 1024u);
    EXPECT_EQ(offsetof(RecPrintDefs, DefsReserved), 1524u);
}

TEST(PrintText, FitTextAndSingleText) {
    // Short text is filled with blanks on the left up to the width, and long text loses its end.
    EXPECT_EQ(FitText(QStringLiteral("abc"), 5), QStringLiteral("  abc"));
    EXPECT_EQ(FitText(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(FitText(QStringLiteral("abcd"), 4), QStringLiteral("abcd"));
    struct Case { float v; const char* text; };
    // Numbers carry no zero before the decimal point and at most seven significant digits, so
    // 12345678 turns into the exponent form.
    const Case cases[] = {{12345.5f, "12345.5"}, {0.5f, ".5"},      {-0.25f, "-.25"},     {850.5f, "850.5"},
                          {3000.f, "3000"},      {0.f, "0"},         {1234.567f, "1234.567"}, {-7.f, "-7"},
                          {12345678.f, "1.234568E+07"}};
    for (const Case& c : cases) EXPECT_EQ(SingleText(c.v), QLatin1String(c.text)) << c.v;
    // The cut counts characters and knows nothing of numbers: the first five of "1234.567" end in
    // the bare point.
    EXPECT_EQ(FitText(SingleText(1234.567f), 5), QStringLiteral("1234."));
}

TEST(Charset, CodePagesAndStandardSets) {
    EXPECT_EQ(CharsetFromCodePage(QStringLiteral("1255")), 177);
    EXPECT_EQ(CharsetFromCodePage(QStringLiteral("1251")), 204);
    EXPECT_EQ(CharsetFromCodePage(QStringLiteral("874")), 0);
    // The code page must match exactly. A leading blank or a decimal part gives 0, the same answer
    // as for a page without a set of its own.
    EXPECT_EQ(CharsetFromCodePage(QStringLiteral(" 1255")), 0);
    EXPECT_EQ(CharsetFromCodePage(QStringLiteral("1255.0")), 0);
    EXPECT_EQ(TextBeforeNul(QStringLiteral("1255") + QChar(0) + QStringLiteral("  ")), QStringLiteral("1255"));
    // Without a NUL the text comes back whole, blanks included; nothing is trimmed.
    EXPECT_EQ(TextBeforeNul(QString(16, QChar(' '))), QString(16, QChar(' ')));
    for (int ok : {0, 1, 2, 163, 177, 255}) EXPECT_TRUE(IsStandardCharset(ok)) << ok;
    // The standard sets are a list and not a range: 76 and 131 lie between the accepted 2 and 163
    // and still fail.
    for (int bad : {3, 76, 131, 300, -1}) EXPECT_FALSE(IsStandardCharset(bad)) << bad;
}

TEST_F(EngineTest, FreshJobInAnEmptyFolder) {
    start();
    const std::vector<RecPrintItem> v = items();
    // One item record takes 512 bytes, so the new file holds exactly the orientation marker.
    EXPECT_EQ(QFile(SpoolItemFile()).size(), 512);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Kind, KindOrientation);
    EXPECT_EQ(v[0].Orientation.str(), QStringLiteral("1"));
    EXPECT_EQ(e->ItemCount, 1);

    const QByteArray dfn = drive.readFile(QStringLiteral("C:\\kem_win\\tilo.dfn"));
    ASSERT_EQ(dfn.size(), 2048);
    RecPrintDefs d;
    std::memcpy(&d, dfn.constData(), sizeof d);
    EXPECT_EQ(d.DefsInt1[0], 1);
    EXPECT_EQ(d.DefsInt1[1], 0);
    EXPECT_EQ(d.DefsLong[0], 13237495);
    const double margins[4] = {1.5, 1.5, 1.5, 3.5};
    double at610[4];
    // Copied bytewise because offset 610 is not a multiple of eight, so a double there cannot be
    // read through a plain pointer. It also checks the place in the file independently of the
    // struct.
    std::memcpy(at610, dfn.constData() + 610, sizeof at610);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(at610[i], margins[i]);
    EXPECT_EQ(d.DefsMargin[4], 0.0);
    EXPECT_EQ(dfn.at(1010), '0');
    EXPECT_EQ(dfn.mid(1024, 500), QByteArray(500, ' '));
    EXPECT_EQ(dfn.mid(200, 210), QByteArray(210, ' '));
    EXPECT_FALSE(e->NoColorChecked);

    // The margins in twips from the lists.
    EXPECT_FLOAT_EQ(e->gtLeftMargin(), 850.5f);
    // 567 twips make one centimetre: 1.5 x 567 = 850.5, and the bottom margin is 3.5 x 567 =
    // 1984.5.
    EXPECT_FLOAT_EQ(e->gtRightMargin(), 850.5f);
    EXPECT_FLOAT_EQ(e->gtTopMargin(), 850.5f);
    EXPECT_FLOAT_EQ(e->gtBottomMargin(), 1984.5f);
    EXPECT_FLOAT_EQ(e->gCurrentYofPageNumber(), 14424.5f);
    // The break line lies 1800 twips above the page number line: 14424.5 - 1800 = 12624.5.
    EXPECT_FLOAT_EQ(e->MinPageBreakY, 12624.5f);
    EXPECT_FALSE(e->tfYeshPrinter());
    EXPECT_EQ(e->gtPrinterOrientation(), 1);
}

TEST_F(EngineTest, ExistingDefinitionsStayAndANewJobEmptiesTheItemFile) {
    RecPrintDefs d = BlankPrintDefs();
    d.DefsMargin[0] = 0;
    d.DefsMargin[1] = 0;
    d.DefsMargin[2] = 4;
    d.DefsMargin[3] = 4;
    d.BlackWhiteOnly.set(QStringLiteral("1"));
    d.DefsLongName[0].set(QStringLiteral("Laser"));
    drive.writeFile(QStringLiteral("C:\\kem_win\\tilo.dfn"), QByteArray(reinterpret_cast<const char*>(&d), sizeof d));
    {
        // Seven records' worth of junk stand for an earlier job; any of it left over would show up
        // as items of the new one.
        QFile old(SpoolItemFile());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(512 * 7, 'x'));
    }

    start();
    // The index counts hundredths of the margin value, so 4 gives 400, and in twips 4 x 567 =
    // 2268.
    EXPECT_EQ(e->MarginIndex, (std::array<int, 4>{0, 0, 400, 400}));
    EXPECT_FLOAT_EQ(e->gtTopMargin(), 2268.f);
    EXPECT_TRUE(e->NoColorChecked);
    // An existing definitions file is read and left byte for byte as it was; defaults are written
    // only when there is none.
    EXPECT_EQ(drive.readFile(QStringLiteral("C:\\kem_win\\tilo.dfn")),
              QByteArray(reinterpret_cast<const char*>(&d), sizeof d));
    e->printText(QStringLiteral("first job"), 2);
    e->printLastPage();

    // A second job on the same engine: only its own orientation marker.
    e->fxNumberOfFirstPage(5);
    start();
    EXPECT_EQ(kinds(), test::Kinds{KindOrientation});
    EXPECT_EQ(e->PageCount, 0);
    // A first page number set between jobs holds for the next one. Zero does not: the test of the
    // reset options sets 0 and finds 1 after start().
    EXPECT_EQ(e->gtNumberOfFirstPage(), 5);
    EXPECT_FALSE(e->JobEnded);
}

TEST_F(EngineTest, HebrewMarkerAtTheEndOfThePath) {
    struct Case { const char* path; bool hebrew; const char* after; };
    const Case cases[] = {
        {"C:\\kem_wintilotochnot", true, "C:\\kem_win"},
        {"C:\\kem_win", false, "C:\\kem_win"},
        {"C:\\kem_winTILOTOCHNOT", false, "C:\\kem_winTILOTOCHNOT"},
        {"tochnot", false, "tochnot"},
    };
    for (const Case& c : cases) {
        QString path = QString::fromLatin1(c.path);
        // The path is passed as a variable because the call cuts the marker off in place. Only the
        // exact lower-case ending "tilotochnot" counts; "tochnot" alone is left as it is.
        e->StartTiloPrintPreview(path, false);
        EXPECT_EQ(e->HebrewMode, c.hebrew) << c.path;
        EXPECT_EQ(path, QString::fromLatin1(c.after));
        EXPECT_EQ(e->ApplicationPath, QString::fromLatin1(c.after));
        EXPECT_EQ(e->CloseButtonToolTip, c.hebrew ? QStringLiteral("סגור את תוכנית ההדפסות")
                                                  : QStringLiteral("Close Print Preview Control"));
    }
}

TEST_F(EngineTest, JobStartResetsTheOptionsOfThePreviousJob) {
    start();
    gPdfName = QStringLiteral("x.pdf");
    gCloseAfterPrintAsked = true;
    e->fxreduceTwips(-5);
    // A negative reduction is raised to zero, which keeps the limit of checkMin1 from moving below
    // MinPageBreakY.
    EXPECT_EQ(e->ReduceTwips, 0.f);
    e->tfCenterPages(true);
    e->fxCurxMaxTur(2);
    e->fxNumberOfFirstPage(0);
    start();
    EXPECT_TRUE(gPdfName.isEmpty());
    EXPECT_FALSE(gCloseAfterPrintAsked);
    EXPECT_EQ(e->ReduceTwips, 1000.f);
    EXPECT_FALSE(e->tfCenterPagesFlag);
    EXPECT_EQ(e->HotColumnCount, 35);
    EXPECT_EQ(e->gtNumberOfFirstPage(), 1);
    EXPECT_EQ(e->gFontName(), QStringLiteral("MS Sans Serif"));
    // Entry 8 of the zoom list is the one that goes with a preview factor of 1.
    EXPECT_EQ(e->gZoom(), 8);
    EXPECT_TRUE(e->ZoomListArmed);
    EXPECT_FLOAT_EQ(e->PreviewZoom, 1.f);
}

TEST_F(EngineTest, PrinterProbe) {
    struct Case { bool ok; const char* name; bool exists; };
    // Only the exact name "Fax" counts as no printer; another case or a longer name is a printer
    // like the rest.
    const Case cases[] = {{true, "Laser", true}, {true, "Fax", false}, {true, "fax", true}, {true, "Fax2", true},
                          {false, "", false}};
    for (const Case& c : cases) {
        // The case is captured by value, since the probe stays installed after this turn of the
        // loop has ended.
        SetDefaultPrinterProbe([c](PrinterProbeResult& r) {
            r.deviceName = QString::fromLatin1(c.name);
            r.width = 11906;
            r.height = 16838;
            r.printableWidth = 11340;
            r.printableHeight = 16272;
            return c.ok;
        });
        start();
        EXPECT_EQ(e->tfYeshPrinter(), c.exists) << c.name;
        // The portrait switch gives the page its final size whatever the printer.
        EXPECT_FLOAT_EQ(e->gPrWidth(), 11904.f);
        EXPECT_FLOAT_EQ(e->gScaleWidth(), 11424.f);
    }
    // Throws an int, which a handler for std::exception alone would let out of start(). A failing
    // probe has to end as "no printer".
    SetDefaultPrinterProbe([](PrinterProbeResult&) -> bool { throw 1; });
    start();
    EXPECT_FALSE(e->tfYeshPrinter());
}

TEST_F(EngineTest, DefaultMarginsAndMarginsAsGiven) {
    start();
    e->fxDefaultMargins(-1, 5, 2, 3);
    // Defaults are held within 0 to 4, so -1 becomes 0 and 5 becomes 4.
    EXPECT_EQ(e->DefaultMargin, (std::array<float, 4>{0, 4, 2, 3}));
    e->stMarginAsDefault(567, 567, 1134, 1701);
    EXPECT_EQ(e->gtLeftMargin(), 567.f);
    EXPECT_EQ(e->gtBottomMargin(), 1701.f);
    // These margins are in twips already and are taken as given: left and right make 567 + 567 =
    // 1134, top and bottom 1134 + 1701 = 2835.
    EXPECT_FLOAT_EQ(e->gPrWidth_Net(), e->p1.Width - 1134);
    EXPECT_FLOAT_EQ(e->gPrHeight_Net(), e->p1.Height - 2835);
    start();
    EXPECT_EQ(e->DefaultMargin, (std::array<float, 4>{1.5f, 1.5f, 1.5f, 3.5f}));
}

TEST_F(EngineTest, CharsetOfTheJob) {
    start();
    std::int32_t cs = 163;
    e->stCharset(cs);
    EXPECT_EQ(e->CharsetCur, 163);
    e->stCharset(300);
    EXPECT_EQ(e->CharsetCur, 0);
    // In Hebrew mode every item is Hebrew, whatever the locale gave.
    e->sFontName(QStringLiteral("Arial"));
    e->printText(QStringLiteral("x"), 1);
    // The job's set is 0 at this point, so 177 comes from Hebrew mode. The two fonts below show
    // that the font name can override even that.
    EXPECT_EQ(e->gtCharset(), 177);
    e->sFontName(QStringLiteral("Webdings"));
    e->printText(QStringLiteral("x"), 1);
    EXPECT_EQ(e->gtCharset(), 2);
    e->sFontName(QStringLiteral("Monotype Corsiva"));
    e->printText(QStringLiteral("x"), 1);
    EXPECT_EQ(e->gtCharset(), 0);

    // Outside Hebrew mode items keep the job's character set.
    QString path = QStringLiteral("C:\\kem_win");
    // A path without the marker switches Hebrew mode off, so the set given next reaches the item.
    e->StartTiloPrintPreview(path, false);
    e->stCharset(204);
    e->printText(QStringLiteral("x"), 1);
    EXPECT_EQ(e->gtCharset(), 204);
}
