// Repeated page headers: header lines in the flow of the page and free
// header texts at fixed places, printed again at the top of every page that
// checkMin1 or checkMin2 open.
#include "printengine/PrintText.h"
#include "printengine/TiloPrintEngine.h"

namespace kem {
namespace {

// Header line slots count from 1 to 30, and PrintHeader uses the slot number itself as the table
// index, so entry 0 is never printed.
constexpr int kHeaderLines = 30;
constexpr int kFreeHeaders = 20;

// The range is tested on the signed number before the setters cast it to size_t, where a negative
// slot would become a huge index. A call with a slot outside the range changes nothing and reports
// nothing.
bool LineIndex(std::int16_t X) { return X >= 1 && X <= kHeaderLines; }
bool FreeIndex(std::int16_t X) { return X >= 1 && X <= kFreeHeaders; }

} // namespace

// ---- Header line tables -----------------------------------------------------------

void TiloPrintEngine::fxNameHeader(std::int16_t X, const QString& TXT) {
    if (LineIndex(X)) HeaderText[std::size_t(X)] = TXT;
}
void TiloPrintEngine::fxfontNameHeader(std::int16_t X, const QString& TXT) {
    if (LineIndex(X)) HeaderFontName[std::size_t(X)] = TXT;
}
void TiloPrintEngine::fxFontSizeHeader(std::int16_t X, float KD) {
    if (LineIndex(X)) HeaderFontSize[std::size_t(X)] = KD;
}
void TiloPrintEngine::fxfontboldHeader(std::int16_t X, bool KD) {
    if (LineIndex(X)) HeaderFontBold[std::size_t(X)] = KD;
}
void TiloPrintEngine::fxfontunderlineHeader(std::int16_t X, bool KD) {
    if (LineIndex(X)) HeaderFontUnderline[std::size_t(X)] = KD;
}
void TiloPrintEngine::fxfontitalicHeader(std::int16_t X, bool KD) {
    if (LineIndex(X)) HeaderFontItalic[std::size_t(X)] = KD;
}
void TiloPrintEngine::fxForeColorHeader(std::int16_t X, std::int32_t KD) {
    if (LineIndex(X)) HeaderForeColor[std::size_t(X)] = KD;
}
void TiloPrintEngine::fxEnterAfterHeader(std::int16_t X, std::int16_t KD) {
    if (LineIndex(X)) HeaderEnterAfter[std::size_t(X)] = KD;
}
void TiloPrintEngine::fxLinesBeforeHeader(std::int16_t X, std::int16_t KD) {
    if (LineIndex(X)) HeaderLinesBefore[std::size_t(X)] = KD;
}
// The value is stored without a check: an alignment outside 0..3 is accepted here, and
// PrintHeaderText then prints nothing for that line.
void TiloPrintEngine::fxAlignHeader(std::int16_t X, std::int32_t AL) {
    if (LineIndex(X)) HeaderAlign[std::size_t(X)] = std::int16_t(AL);
}
void TiloPrintEngine::fxKindOfHeader(std::int16_t X, std::int32_t AL) {
    if (LineIndex(X)) HeaderKind[std::size_t(X)] = std::int16_t(AL);
}
void TiloPrintEngine::fxCurXHeader(std::int16_t X, float New_HeaderCurX) {
    if (LineIndex(X)) HeaderCurX[std::size_t(X)] = New_HeaderCurX;
}

// ---- Free header tables --------------------------------------------------------------

void TiloPrintEngine::fxNameAnyHeader(std::int16_t X, const QString& TXT) {
    if (FreeIndex(X)) AnyHeaderText[std::size_t(X)] = TXT;
}
void TiloPrintEngine::fxfontNameAnyHeader(std::int16_t X, const QString& TXT) {
    if (FreeIndex(X)) AnyHeaderFontName[std::size_t(X)] = TXT;
}
void TiloPrintEngine::fxFontSizeAnyHeader(std::int16_t X, float KD) {
    if (FreeIndex(X)) AnyHeaderFontSize[std::size_t(X)] = KD;
}
void TiloPrintEngine::fxfontboldAnyHeader(std::int16_t X, bool KD) {
    if (FreeIndex(X)) AnyHeaderFontBold[std::size_t(X)] = KD;
}
void TiloPrintEngine::fxfontunderlineAnyHeader(std::int16_t X, bool KD) {
    if (FreeIndex(X)) AnyHeaderFontUnderline[std::size_t(X)] = KD;
}
void TiloPrintEngine::fxfontitalicAnyHeader(std::int16_t X, bool KD) {
    if (FreeIndex(X)) AnyHeaderFontItalic[std::size_t(X)] = KD;
}
void TiloPrintEngine::fxForeColorAnyHeader(std::int16_t X, std::int32_t KD) {
    if (FreeIndex(X)) AnyHeaderForeColor[std::size_t(X)] = KD;
}
void TiloPrintEngine::fxAlignAnyHeader(std::int16_t X, std::int32_t AL) {
    if (FreeIndex(X)) AnyHeaderAlign[std::size_t(X)] = std::int16_t(AL);
}
void TiloPrintEngine::fxKindOfAnyHeader(std::int16_t X, std::int32_t AL) {
    if (FreeIndex(X)) AnyHeaderKind[std::size_t(X)] = std::int16_t(AL);
}
// Unlike the X of a header line, which is a float, a free header's X and Y are kept as 16-bit
// whole numbers, so positions have to stay within -32768..32767.
void TiloPrintEngine::fxCurXAnyHeader(std::int16_t X, std::int32_t New_AnyHeaderCurX) {
    if (FreeIndex(X)) AnyHeaderCurX[std::size_t(X)] = std::int16_t(New_AnyHeaderCurX);
}
void TiloPrintEngine::fxCurYAnyHeader(std::int16_t X, std::int32_t New_AnyHeaderCurY) {
    if (FreeIndex(X)) AnyHeaderCurY[std::size_t(X)] = std::int16_t(New_AnyHeaderCurY);
}

// ---- Printing the header ---------------------------------------------------------------

// One header text by its alignment: 0 at the current X, 1 from the right
// margin, 2 centred, 3 ending at the left margin (a free header starts at X
// 0 instead); any other alignment prints nothing.
void TiloPrintEngine::PrintHeaderText(const QString& text, std::int16_t align, bool freeHeader) {
    switch (align) {
    case 0:
        printText(text, 1);
        break;
    case 1:
        sCurrentX(RightMargin);
        printText(text, 1);
        break;
    case 2:
        centerIT(text, 1);
        break;
    case 3:
        sCurrentX(0);
        if (freeHeader) printText(text, 1);
        else LeftIT(text, 1);
        break;
    default:
        break;
    }
}

// Works in two passes over the tables: the header lines move the position down the page, then the
// free texts are placed at their own X and Y without moving the body of the page. The entries
// print in slot order, and the tables are only read, so the same header comes out on the next
// page.
void TiloPrintEngine::PrintHeader() {
    // With the header switched off nothing at all changes, tfAfterPage included.
    if (!HeaderEnabled) return;
    for (std::size_t x = 1; x <= kHeaderLines; ++x) {
        const QString text = TrimBlanks(HeaderText[x]);
        const HeaderRule& rule = HeaderRules[x];
        // A line whose text is blank still prints when it has a rule code above 0. A slot with
        // neither is skipped whole, so its lines before and after take no room.
        if (text.isEmpty() && rule.code <= 0) continue;
        for (int i = 0; i < HeaderLinesBefore[x]; ++i) {
            // The flag is raised again ahead of each line jump and each print, so the loop does
            // not rely on it surviving the call before.
            DontDoExcelFlag = true;
            JumpToNextLine();
        }
        // Set after the blank lines, so that the X applies to the line on which the entry is
        // printed.
        sCurrentX(HeaderCurX[x]);
        sFontName(TrimBlanks(HeaderFontName[x]));
        sFontSize(HeaderFontSize[x]);
        sFontbold(HeaderFontBold[x]);
        sFontunderline(HeaderFontUnderline[x]);
        sFontitalic(HeaderFontItalic[x]);
        sForeColor(HeaderForeColor[x]);
        DontDoExcelFlag = true;
        // The rule wins over the text: when both are set for a slot, the text and its alignment
        // are not used.
        if (rule.code > 0) {
            // Local copies are passed, so the stored rule stays as it is for the next page
            // whatever the call does with its arguments.
            std::int32_t entr = rule.entr, kind = rule.kind;
            fxPrintingChars(rule.startX, rule.endX, rule.code, rule.vertical, entr, kind);
        } else {
            PrintHeaderText(text, HeaderAlign[x], false);
        }
        sFontunderline(false);
        // With 0 here and 0 lines before the next entry, no line jump comes between the two. That
        // is how several entries can share one line.
        for (int i = 0; i < HeaderEnterAfter[x]; ++i) {
            DontDoExcelFlag = true;
            JumpToNextLine();
        }
    }
    // Taken before the free texts, whose own Y values would otherwise be recorded as the end of
    // the header.
    CurYAfterHeader = CurY;
    const float keptX = CurX, keptY = CurY;
    for (std::size_t x = 1; x <= kFreeHeaders; ++x) {
        const QString text = TrimBlanks(AnyHeaderText[x]);
        if (text.isEmpty()) continue;
        // PrintHeaderText replaces this X for alignments 1 and 3, so for those only the Y of the
        // entry counts.
        sCurrentX(AnyHeaderCurX[x]);
        sCurrentY(AnyHeaderCurY[x]);
        sFontName(TrimBlanks(AnyHeaderFontName[x]));
        sFontSize(AnyHeaderFontSize[x]);
        sFontbold(AnyHeaderFontBold[x]);
        sFontunderline(AnyHeaderFontUnderline[x]);
        sFontitalic(AnyHeaderFontItalic[x]);
        sForeColor(AnyHeaderForeColor[x]);
        DontDoExcelFlag = true;
        PrintHeaderText(text, AnyHeaderAlign[x], true);
    }
    // The body goes on where the header lines ended. Bold, underline, italic and colour are reset,
    // but the font name and size of the last printed entry stay in force.
    sCurrentX(keptX);
    sCurrentY(keptY);
    sFontbold(false);
    sFontunderline(false);
    sFontitalic(false);
    sForeColor(0);
    tfAfterPage = false;
}

// Breaks the page early, by ReduceTwips before the limit: with MinPageBreakY 15000 and ReduceTwips
// 567, a Y of 14433 stays on the page and 14434 opens a new one. The page has to be opened before
// the header is printed, or the header would land on the old page.
void TiloPrintEngine::checkMin1() {
    if (CurY > MinPageBreakY - ReduceTwips) {
        printPage();
        PrintHeader();
    }
}

// Breaks only strictly between the two limits: with MinPageBreakY 15000 and PageNumberLineY 15500,
// a Y of 15001 breaks, while 15000 and 15500 do not.
void TiloPrintEngine::checkMin2() {
    if (CurY > MinPageBreakY && CurY < PageNumberLineY) {
        printPage();
        PrintHeader();
    }
}

} // namespace kem
