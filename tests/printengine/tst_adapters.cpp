// The report adapters around the engine.
#include <cstring>

#include <gtest/gtest.h>

#include "platform/RecordFile.h"
#include "printengine/PrintText.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"
#include "shared/optionflags.h"
#include "shared/printlink.h"
#include "shared/settingsfiles.h"
#include "support/BusinessFile.h"
#include "support/Spool.h"

using namespace kem;

namespace {

class AdapterTest : public ::testing::Test {
protected:
    AdapterTest() {
        SetDefaultPrinterProbe([](PrinterProbeResult&) { return false; });
        TiloPrintEngine::ResetRunWarnings();
        std::memset(&gRecHagdarotKll, 0, sizeof gRecHagdarotKll);
        gRecHagdarotKll.flags.clear();
        gHadpasaMode = 0;
    }
    ~AdapterTest() override {
        PrintEngine().Unload();
        gPrintForm = nullptr;
        SetZevaOptionHandler({});
        SetDefaultPrinterProbe({});
        gHagdarotFile.close();
    }

    TiloPrintEngine& e() { return PrintEngine(); }
    std::vector<RecPrintItem> items() { return test::SpoolItems(); }
    // Year settings on disk with one style entry.
    void yearSettings(int style, const QString& name, float size) {
        std::memset(&gRecHgdrWin, 0, sizeof gRecHgdrWin);
        gRecHgdrWin.fiscalYearEnd.set(QStringLiteral("3112"));
        gRecHgdrWin.fontName[style - 1].set(name);
        gRecHgdrWin.fontSize[style - 1] = size;
        gRecHgdrWin.fontBold[style - 1] = kRecTrue;
        gRecHgdrWin.fontColor[style - 1] = 0x00FF00;
        gHagdarotFile.open(gMismachPath + QStringLiteral("hgdr_WIN"), int(sizeof(RecHgdrWin)));
        gHagdarotFile.write(1, gRecHgdrWin);
        ReadHagdarotRecord(); // as the year's opening reads it
    }
    RecHgdrWin storedYearSettings() {
        RecHgdrWin w;
        gHagdarotFile.read(1, w);
        return w;
    }

    test::BusinessFile book;
    test::ScriptedInteraction ui;
};

} // namespace

TEST_F(AdapterTest, OpenPrintPreviewAppliesTheStationSettings) {
    struct Case { std::int16_t zoom; char lastPrinter; std::int16_t index; };
    for (const Case c : {Case{0, ' ', 8}, Case{4, '1', 8}, Case{1, ' ', 5}, Case{10, '1', 14}}) {
        gRecHagdarotKll.numbers[0] = c.zoom;
        SetOptionFlag(gRecHagdarotKll, KllFlag::LastPrinter, QChar(c.lastPrinter));
        OpenPrintPreview();
        ASSERT_EQ(gPrintForm, &e());
        EXPECT_EQ(e().gZoom(), c.index) << c.zoom;
        EXPECT_EQ(e().LastPrinterFlag, c.lastPrinter == '1');
        EXPECT_TRUE(e().HebrewMode);
        EXPECT_TRUE(e().gHeader());
        EXPECT_EQ(e().ReduceTwips, 567.f);
        EXPECT_EQ(e().gFontName(), QStringLiteral("David"));
        EXPECT_EQ(e().gCurrentY(), e().gtTopMargin());
        EXPECT_EQ(e().ApplicationPath, QStringLiteral("C:\\kem_win"));
    }
    e().Unload();
    gRecHagdarotKll.numbers[0] = 1;
    OpenPlainPrintPreview();
    EXPECT_EQ(e().gZoom(), 8);
    EXPECT_FALSE(e().gHeader());
    EXPECT_EQ(e().gFontName(), QStringLiteral("David"));
    EXPECT_NE(GetReportPrintLink(), nullptr);
}

TEST_F(AdapterTest, BrokenStyleEntryIsRepairedAndSaved) {
    struct Case { const char* name; float size; bool repaired; };
    const Case cases[] = {{"Arial", 61, true}, {"Arial", 60, false}, {"Arial", 0, true},
                          {"   ", 10, true},   {"Miriam", 11, false}};
    for (const Case& c : cases) {
        yearSettings(7, QString::fromLatin1(c.name), c.size);
        OpenPlainPrintPreview();
        SetPrintStyle(7);
        const RecHgdrWin w = storedYearSettings();
        if (c.repaired) {
            EXPECT_EQ(w.fontName[6].trimmed(), QStringLiteral("david")) << c.name << c.size;
            EXPECT_EQ(w.fontSize[6], 12.f);
            EXPECT_EQ(w.fontBold[6], kRecFalse);
            EXPECT_EQ(w.fontColor[6], 0);
            EXPECT_EQ(e().gFontName(), QStringLiteral("david"));
            EXPECT_EQ(e().gFontSize(), 12.f);
            EXPECT_FALSE(e().gFontbold());
        } else {
            EXPECT_EQ(w.fontName[6].trimmed(), QString::fromLatin1(c.name));
            EXPECT_EQ(w.fontSize[6], c.size);
            EXPECT_EQ(e().gFontSize(), c.size);
            EXPECT_TRUE(e().gFontbold());
            EXPECT_EQ(e().gForeColor(), 0x00FF00);
        }
        gHagdarotFile.close();
    }
    // A name never written (character 0) is broken too.
    yearSettings(2, QStringLiteral("x"), 10);
    gRecHgdrWin.fontName[1].bytes[0] = 0;
    SetPrintStyle(2);
    EXPECT_EQ(storedYearSettings().fontName[1].trimmed(), QStringLiteral("david"));
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(AdapterTest, DocumentColourOptions) {
    yearSettings(3, QStringLiteral("Arial"), 12);
    gRecHgdrWin.fontColor[2] = 255;
    OpenPlainPrintPreview();
    struct Case { std::int16_t mode; int zeva; bool original; std::int32_t colour; };
    const Case cases[] = {
        {1, 1, true, 255}, {1, 1, false, 255}, {1, 0, true, 255}, {1, 0, false, 0},
        {1, 2, true, 0},   {1, 2, false, 0},   {2, 2, false, 255}, {0, 2, true, 255},
    };
    for (const Case& c : cases) {
        gHadpasaMode = c.mode;
        gPrintingOriginal = c.original;
        SetZevaOptionHandler([z = c.zeva] { return z; });
        SetPrintStyle(3);
        EXPECT_EQ(e().gForeColor(), c.colour) << c.mode << c.zeva << c.original;
    }
}

TEST_F(AdapterTest, ReportHeader) {
    gPreparedBy = QStringLiteral("בוצע ע\"י משרד");
    gCreditLine = QStringLiteral("שורת קרדיט");
    gTikName = QStringLiteral("העסק");
    gShnatMas = QStringLiteral("2024");
    gFirstDraftRecord = 0;
    OpenPrintPreview();
    PrintReportHeader(2, QString(), false);
    std::vector<RecPrintItem> v = items();
    ASSERT_GE(v.size(), 10u);
    EXPECT_TRUE(v[1].Text.str().startsWith(gPreparedBy + QStringLiteral("    תאריך הדפסה:")));
    EXPECT_TRUE(v[1].Text.str().contains(QStringLiteral("   שעת הדפסה:")));
    EXPECT_EQ(v[1].FontName.trimmed(), QStringLiteral("arial"));
    EXPECT_EQ(v[1].FontSize, 8.f);
    EXPECT_EQ(v[1].X, e().gtRightMargin());
    EXPECT_EQ(v[2].Kind, KindSheetRow);
    EXPECT_EQ(TrimBlanks(v[3].Text.str()), gCreditLine);
    EXPECT_EQ(v[5].Kind, KindCharRuleNewLine);
    EXPECT_EQ(v[5].Text.str().left(1), QString(QChar(0x2013)));
    EXPECT_EQ(v[5].Special, SpecialRuleAcross);
    EXPECT_EQ(TrimBlanks(v[6].Text.str()), QStringLiteral("מס' תיק במערכת: 0001"));
    EXPECT_EQ(v[6].FontSize, 12.f);
    EXPECT_EQ(v[6].ForeColor, 255);
    EXPECT_EQ(v[6].FontUnderline, kRecTrue);
    EXPECT_EQ(v[6].X, e().gtRightMargin());
    EXPECT_EQ(TrimBlanks(v[7].Text.str()), QStringLiteral("שם התיק: העסק"));
    EXPECT_FLOAT_EQ(v[7].X, v[6].X + e().gTextWidth(v[6].Text.str().trimmed()) + 400);
    EXPECT_EQ(TrimBlanks(v[8].Text.str()), QStringLiteral("שנת המס: 2024"));
    EXPECT_EQ(v[9].Kind, KindSheetRow);
    EXPECT_EQ(v.size(), 10u);
    EXPECT_EQ(e().gForeColor(), 0);

    // With a title: the file line in 10, the title centred in 12 bold underlined red.
    gFirstDraftRecord = 57;
    OpenPrintPreview();
    PrintReportHeader(2, QStringLiteral("כרטיס"), true);
    v = items();
    EXPECT_EQ(v[6].FontSize, 10.f);
    const auto title = std::find_if(v.begin(), v.end(), [](const RecPrintItem& r) {
        return TrimBlanks(r.Text.str()) == QStringLiteral("כרטיס");
    });
    ASSERT_NE(title, v.end());
    EXPECT_EQ(title->Align, AlignCenter);
    EXPECT_EQ(title->FontSize, 12.f);
    EXPECT_EQ(title->FontBold, kRecTrue);
    EXPECT_EQ(title->ForeColor, 255);
    const auto note = std::find_if(v.begin(), v.end(), [](const RecPrintItem& r) {
        return r.Text.str().startsWith(QStringLiteral("***** כל התנועות ממספר 57 הינן שורות טיוטה"));
    });
    ASSERT_NE(note, v.end());
    EXPECT_EQ(note->FontSize, 10.f);
    EXPECT_EQ(note->ForeColor, 255);

    // Kind 1: no file line and no draft note.
    OpenPrintPreview();
    PrintReportHeader(1, QStringLiteral("כרטיס"), true);
    EXPECT_EQ(items().size(), 6u);
}

TEST_F(AdapterTest, JournalGuard) {
    CheckKltHasData();
    EXPECT_TRUE(gCancelAction);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא קיימים נתונים"));
    EXPECT_EQ(ui.beeps, 1);
    book.write(QStringLiteral("klt"), QByteArray(256, ' '));
    gKltFile.close();
    CheckKltHasData();
    EXPECT_FALSE(gCancelAction);
    EXPECT_EQ(ui.shown.size(), 1);
}

TEST_F(AdapterTest, PageBreakBeforeThePageNumberLine) {
    OpenPrintPreview();
    const float line = e().gCurrentYofPageNumber();
    float reserve = 0;
    e().printText(QStringLiteral("a"), 1);
    e().sCurrentY(line - 500);
    NewPageIfNeeded(reserve);
    EXPECT_EQ(reserve, 500.f);
    EXPECT_EQ(e().PageEndCount, 0);
    e().sCurrentY(line - 499.5f);
    NewPageIfNeeded(0.f);
    EXPECT_EQ(e().PageEndCount, 1);
    EXPECT_EQ(e().gCurrentY(), e().gtTopMargin());
}

TEST_F(AdapterTest, SmallNotesParenthesesAndEmptyLines) {
    OpenPrintPreview();
    e().sFontSize(11);
    e().sFontbold(true);
    e().sCurrentY(5000);
    PrintSmallNote(10, 5000, QStringLiteral("הערה"));
    const RecPrintItem note = items().back();
    EXPECT_EQ(note.Y, 4970.f);
    EXPECT_EQ(note.FontSize, 8.f);
    EXPECT_EQ(note.FontBold, kRecFalse);
    EXPECT_EQ(e().gCurrentY(), 5000.f);
    EXPECT_EQ(e().gFontSize(), 10.f);

    e().sCurrentX(3000);
    BackByParen();
    EXPECT_FLOAT_EQ(e().gCurrentX(), 3000 - e().gTextWidth(QStringLiteral("(")));

    const std::int32_t n = e().ItemCount;
    PrintEmptyLines(0, 0);
    EXPECT_EQ(e().gFontSize(), 10.f);
    EXPECT_EQ(e().ItemCount, n);
    e().sFontbold(true);
    PrintEmptyLines(2, 0);
    EXPECT_EQ(e().gFontSize(), 14.f);
    EXPECT_FALSE(e().gFontbold());
    EXPECT_EQ(e().ItemCount, n + 2); // a row marker per line
    PrintEmptyLines(1, 9);
    EXPECT_EQ(e().gFontSize(), 14.f);
}

TEST_F(AdapterTest, SharedRoutinesDriveTheEngineThroughTheLink) {
    yearSettings(1, QStringLiteral("Miriam"), 13);
    SetOptionFlag(gRecHgdrWin, HgdrFlag::ReportSpacingLine, QChar('1'));
    OpenPrintPreview();
    const float y = e().gCurrentY();
    ReportSpacingLine();
    EXPECT_GT(e().gCurrentY(), y);
    EXPECT_EQ(e().gFontName(), QStringLiteral("Miriam"));
    EXPECT_EQ(e().gFontSize(), 13.f);
}
