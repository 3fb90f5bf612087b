// The item recorder: every drawing call of a report ends in AddPrintItem,
// which measures the item on the measuring surface, advances the position and
// writes one record of tilo.rpt. The text members and the spreadsheet tags.
#include <cmath>

#include "printengine/Charset.h"
#include "printengine/PrintText.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/runtime.h"

namespace kem {
namespace {

// A centimetre is 1440 / 2.54 = 566.93 twips, rounded here to 567, so 2 cm count as 1134.
constexpr float kTwipsPerCm = 567.0f;

} // namespace

// The full 32-bit value is tested before it is narrowed, so 65538 becomes plain text and not kind
// 2. Kinds 94, 98 and 99 are not in the list and would turn into text as well; the marker members
// below therefore write their records themselves instead of going through AddPrintItem.
std::int16_t TiloPrintEngine::NormaliseKind(std::int32_t k) {
    switch (k) {
    case 0: case 1: case 2: case 3: case 4: case 11: case 13: case 14: case 15: case 16: case 17:
    case 20: case 21: case 93: case 97:
        return std::int16_t(k);
    default:
        return KindText;
    }
}

// Record numbers start at 1. The number is used up at once, so each caller must go on to write
// that record, and ItemPageEnd grows here to stay in step with ItemCount.
std::int32_t TiloPrintEngine::NextRecordNumber() {
    ++ItemCount;
    LastItemNo = ItemCount;
    ItemPageEnd.push_back(0); // amortised growth: one element per record
    return ItemCount;
}

// Runs only at the end of the full path of AddPrintItem; its early returns leave most of these
// settings waiting for the next item. NextKind, NextText and the font override are not touched, so
// whoever sets them must set or clear them again.
void TiloPrintEngine::ResetNextItemState() {
    ProportionalY = 0;
    NextAlign = 0;
    NextAlignExcel = 0;
    NextPicVAlign = 0;
    NextNoCenter = 0;
    NextSpecial = 0;
    NextFooterMark = 0;
    NextNotInSavedFile = 0;
    NextCm = 0;
    MvZeroFlag = false;
    DontDoExcelFlag = false;
    OnlyExcelFlag = false;
    BackgroundPicturePending = false;
    ContentsBreakPoint = false;
    NextTurExcel = 0;
    NextRowMark = QChar(' ');
    NextMergeMark = QChar(' ');
    NextMergeFirstCol = 0;
    NextMergeLastCol = 0;
}

void TiloPrintEngine::AddPrintItem() {
    PrintSurface& s = *MeasureSurface;
    // 1. Kind.
    const std::int16_t kind = NormaliseKind(NextKind);
    // Leaves before a number is taken, so no record appears and the pending settings stay.
    // AddRowMarker is what writes a record of this kind.
    if (kind == KindSheetSkip) return;
    if (kind == KindLinkedFileName || kind == KindSheetStart) {
        // 12. Short path: nothing is drawn, the position stays.
        const std::int32_t n = NextRecordNumber();
        RecPrintItem& r = ItemBuffer;
        r = BlankPrintItem();
        r.Page = std::int16_t(PageCount + 1);
        r.Text.set(NextText);
        r.TurExcel = 0;
        r.Kind = kind;
        if (kind == KindSheetStart) {
            r.RowMark.set(QStringLiteral("1"));
            r.SheetNo = SheetNoNext;
            r.MaxTurExcel = MaxTurExcelGlobal;
        }
        ItemFile.write(n, r);
        // Only the column and the merge mark are used up here. An alignment or a special kind set
        // beforehand survives and applies to the next item that takes the full path.
        NextTurExcel = 0;
        NextMergeMark = QChar(' ');
        return;
    }
    // 2. Alignment.
    std::int16_t align = NextAlign;
    // Codes outside 0 to 7 fall back to the current position. Code 5 has no name but passes, and
    // ends in the default branch of the alignment step, which has the same effect.
    if (align < 0 || align > 7) align = 0;
    if (align == AlignPictureCenter && kind != KindPicture) align = 0;
    // 3. A new line alone.
    if (kind == KindNone) {
        // Only the surface and the spreadsheet line move on; no record is written. Of the pending
        // settings just DontDoExcelFlag is dropped.
        s.newLine();
        CurY = s.CurrentY;
        CurX = s.CurrentX;
        NextLineExcel();
        DontDoExcelFlag = false;
        return;
    }
    // 4. Refusals.
    if ((kind == KindTextBetween || kind == KindTextBetweenNewLine) && NextText.isEmpty()) return;
    // A rule is made of exactly one character: its packed text starts with it, and the drawing
    // step reads at(0) without checking again. Like the other refusals, this one comes before the
    // record number is taken, so that no gap is left in the file.
    if ((kind == KindCharRule || kind == KindCharRuleNewLine) && NextText.size() != 1) return;
    // The range test relies on box, line and circle having the consecutive values 15, 16 and 17.
    if (kind >= KindBox && kind <= KindCircle && !GraphicReady) return;
    // 5. Record number.
    const std::int32_t n = NextRecordNumber();
    // A reference to the engine's member, not a copy. ProcessGraphicItem gets no record as an
    // argument, so whatever it stores in ItemBuffer is part of the record written at the end.
    RecPrintItem& r = ItemBuffer;
    r = BlankPrintItem();
    r.Page = std::int16_t(PageCount + 1);
    // Taken before anything is drawn, so the new line that may follow the item does not shift its
    // own Y.
    r.Y = s.CurrentY;
    // 6. Font.
    const QString fontName = NextFontGiven ? NextFontName : FontNameCur;
    r.FontName.set(fontName);
    // In Hebrew mode the character set is decided anew for each item, so a symbol font does not
    // affect the item after it. Outside that mode CharsetCur is used as it stands.
    if (HebrewMode) {
        CharsetCur = kCharsetHebrew;
        if (fontName == QLatin1String("Monotype Corsiva")) CharsetCur = kCharsetAnsi;
        else if (fontName == QLatin1String("Webdings")) CharsetCur = kCharsetSymbol;
    }
    r.Charset = CharsetCur;
    r.ForeColor = s.foreColor();
    r.FontBold = ToRecBool(s.fontBold());
    r.FontItalic = ToRecBool(s.fontItalic());
    r.FontUnderline = ToRecBool(s.fontUnderline());
    r.FontSize = s.fontSize();
    r.FontStrikethru = ToRecBool(s.fontStrikethru());
    r.FontTransparent = ToRecBool(s.fontTransparent());
    // 7. Flags.
    r.Kind = kind;
    r.Align = align;
    r.AlignExcel = NextAlignExcel;
    r.PicVAlign = NextPicVAlign;
    r.Special = NextSpecial;
    r.FooterMark = NextFooterMark;
    r.NotInSavedFile = NextNotInSavedFile;
    r.SpreadWidth = SpreadWidthCur;
    r.SpreadFactor = 0;
    r.CmFromLeftMargin = NextCm;
    r.EndpointOfLeftspread = EndpointOfLeftspread;
    // These kinds are placed relative to the margins or to another text, so the tail step marks
    // them as left out of page centring.
    if (NextSpecial == SpecialRuleAcross || NextSpecial == SpecialRuleUnderText || NextSpecial == SpecialBeforeLastText)
        DontConsiderForCenterFlag = true;
    r.MvZero.set(MvZeroFlag ? QStringLiteral("1") : QStringLiteral(" "));
    r.OnlySheetMark.set(OnlyExcelFlag ? QStringLiteral("1") : QStringLiteral(" "));
    r.NoSheetMark.set(DontDoExcelFlag ? QStringLiteral("1") : QStringLiteral(" "));
    // 8. Alignment, computed now; only the mixed-language line is left to the renderers.
    const float L = LeftMargin, R = RightMargin, SW = s.ScaleWidth;
    float x = s.CurrentX;
    switch (align) {
    case AlignRight:
        x = R;
        DontConsiderForCenterFlag = true;
        break;
    case AlignCenter:
        x = float(R + (SW - L - R - s.textWidth(TrimBlanks(NextText))) / 2.0);
        LastStartCurxCenter = x;
        break;
    case AlignLeft:
        x = float(SW - L - s.textWidth(TrimBlanks(NextText)));
        DontConsiderForCenterFlag = true;
        break;
    case AlignCmFromLeftMargin:
        // Each centimetre moves the text away from the left margin, which lowers X. With a page of
        // 12000, a margin of 1000, a width of 2000 and 2 cm, X is 9000 - 1134 = 7866. The text is
        // measured untrimmed here, so the caller trims it.
        x = float(PageWidth - L - s.textWidth(NextText) - kTwipsPerCm * NextCm);
        DontConsiderForCenterFlag = true;
        break;
    default:
        break;
    }
    r.X = x;
    s.CurrentX = x;
    // 9. Y relative to the page-number line.
    if (ProportionalY == 1) {
        if (std::fabs(s.CurrentY - PageNumberLineY) <= 0.09f) s.CurrentY = PageNumberLineY - 500;
        r.Y = PageNumberLineY - s.CurrentY;
        r.YFromPageNumberLine = 1;
    }
    // 10. Drawing by kind.
    switch (kind) {
    case KindText:
    case KindTextNewLine:
        if (s.CurrentX < 0) s.CurrentX = RightMargin;
        StartCurX = s.CurrentX;
        s.print(NextText);
        // Must be read before newLine, which puts X back to 0; StartCurX and EndCurX together span
        // the text just drawn.
        EndCurX = s.CurrentX;
        r.Text.set(NextText);
        if (kind == KindTextNewLine) s.newLine();
        break;
    case KindTextBetween:
    case KindTextBetweenNewLine: {
        // The bounds come back out of the strings that SpecialCenter packed, so they must be set
        // before this kind is used. Between 1000 and 5000 a width of 2000 starts at 1000 + (4000 -
        // 2000) / 2 = 2000. This X replaces the one from the alignment step.
        const QString text100 = FitText(NextText, 100);
        const double sx = Val(BetweenStartX), ex = Val(BetweenEndX);
        x = float(sx + (ex - sx - p1.textWidth(text100)) / 2.0);
        r.X = x;
        s.CurrentX = x;
        StartCurX = x;
        s.print(text100);
        EndCurX = s.CurrentX;
        // One field carries the text and its four bounds, in widths of 100 and four times 10: 140
        // of the 180 characters. A reader has to split it at the same places.
        r.Text.set(text100 + BetweenStartX + BetweenEndX + BetweenStartY + BetweenEndY);
        if (kind == KindTextBetweenNewLine) s.newLine();
        break;
    }
    // X is worked out again from the picture's width, because the alignment step measured
    // NextText. Afterwards the position is the picture's bottom edge, so that later items go below
    // it.
    case KindPicture: {
        if (BackgroundPicturePending) LastBackgroundItem = n;
        const float W = float(Pic1PictureWidth), H = float(Pic1PictureHeight);
        switch (align) {
        case AlignRight: x = SW - W; break;
        case AlignCenter:
        case AlignPictureCenter: x = (SW - W) / 2 - W; break;
        case AlignLeft: x = 0; break;
        default: x = s.CurrentX; break;
        }
        r.X = x;
        s.CurrentX = x;
        s.CurrentY = PictureTopY + H;
        r.Text.set(FitText(NextText, 100) + FitText(QString::number(Pic1PictureWidth), 10) +
                   FitText(QString::number(Pic1PictureHeight), 10));
        break;
    }
    case KindCharRule:
    case KindCharRuleNewLine:
        // Packed parameters: the character, RuleVertical as digits, eight blanks, then start and
        // end in fields of 5.
        r.Text.set(NextText + QString::number(RuleVertical) + QString(8, QChar(' ')) +
                   FitText(SingleText(RuleStartX), 5) + FitText(SingleText(RuleEndX), 5));
        // Changes the record only. The surface keeps its own font size, and that size decides how
        // far the new line below moves.
        r.FontSize = 8;
        if (NextText.at(0) == QChar(0x00AF)) r.FontUnderline = kRecFalse;
        if (kind == KindCharRuleNewLine) s.newLine();
        break;
    case KindBox:
    case KindLine:
    case KindCircle:
        ProcessGraphicItem(2);
        break;
    case KindPictureFile:
        r.Text.set(NextText);
        // Replaces the Y taken at the start, and the surface follows to the same height.
        r.Y = PictureFileY;
        s.CurrentY = PictureFileY;
        break;
    default:
        break;
    }
    // 11. Tail.
    if (DontConsiderForCenterFlag && kind != KindPicture) {
        r.NoCenter = 1;
        DontConsiderForCenterFlag = false;
    } else {
        r.NoCenter = NextNoCenter;
    }
    r.YFromPageNumberLine = ProportionalY;
    r.Centered = 0;
    // Remembers the record number, so that the item can be found again once its page number is
    // known.
    if (NextSpecial == SpecialContentsPageNo) ContentsItems.push_back(n);
    r.Orientation.set(QStringLiteral("0"));
    r.TurExcel = NextTurExcel;
    r.RowMark.setAt(0, NextRowMark);
    r.MergeMark.setAt(0, NextMergeMark);
    r.MergeFirstCol = NextMergeFirstCol;
    r.MergeLastCol = NextMergeLastCol;
    r.MaxTurExcel = 0;
    r.SavePageMark.set(SavePageFlag ? QStringLiteral("1") : QStringLiteral("0"));
    SavePageFlag = false;
    // The record is written once, after all steps have filled it; what follows changes only the
    // engine's own state.
    ItemFile.write(n, r);
    // A background picture gets a record but does not count as content of the page.
    if (!(kind == KindPicture && BackgroundPicturePending)) ++ItemsOnPage;
    if (kind == KindTextNewLine || kind == KindTextBetweenNewLine) NextLineExcel();
    CurY = s.CurrentY;
    CurX = s.CurrentX;
    if (CurY > TopMargin) tfAfterPage = false;
    // Comes after the write, so the item that carries the break point is already in the file.
    if (ContentsPresent && ContentsBreakPoint) FillContentsPageNumbers();
    // Has to stay last, since the steps above still read the pending settings, ContentsBreakPoint
    // among them.
    ResetNextItemState();
}

// Takes a number and a record but goes round AddPrintItem: the position, ItemsOnPage and the
// pending settings stay as they were. AddPrintItem itself writes no record for KindNone, so this
// one has to be written directly.
void TiloPrintEngine::AddPageEndFiller() {
    const std::int32_t n = NextRecordNumber();
    RecPrintItem r = BlankPrintItem();
    r.Kind = KindNone;
    r.Page = std::int16_t(PageCount + 1);
    r.Y = kPageEndFillerY;
    r.Orientation.set(QStringLiteral("0"));
    ItemFile.write(n, r);
}

// While DontDoExcelFlag is set no marker is written, and the flag stays set for the item it was
// meant for. Otherwise the kind goes into the record unchecked, and the column and both marks are
// used up.
void TiloPrintEngine::AddRowMarker(std::int16_t kind) {
    if (DontDoExcelFlag) return;
    const std::int32_t n = NextRecordNumber();
    RecPrintItem r = BlankPrintItem();
    r.Page = std::int16_t(PageCount + 1);
    r.TurExcel = 0;
    r.Orientation.set(QStringLiteral("0"));
    r.RowMark.set(kind == KindSheetSkip ? QStringLiteral(" ") : QStringLiteral("1"));
    r.Kind = kind;
    ItemFile.write(n, r);
    NextTurExcel = 0;
    NextRowMark = QChar(' ');
    NextMergeMark = QChar(' ');
}

// Written directly, because NormaliseKind would turn kind 99 into text. The pending settings are
// left for the next item.
void TiloPrintEngine::AddOrientationMarker(QChar orientation) {
    const std::int32_t n = NextRecordNumber();
    RecPrintItem r = BlankPrintItem();
    r.Kind = KindOrientation;
    r.Page = std::int16_t(PageCount + 1);
    r.Orientation.setAt(0, orientation);
    ItemFile.write(n, r);
}

// ---- Text members --------------------------------------------------------------

void TiloPrintEngine::PlaceText(const QString& TXT, std::int32_t Entr, std::int16_t align) {
    NextText = TXT;
    NextKind = Entr;
    NextAlign = align;
    AddPrintItem();
}

// Does not set an alignment: one left in NextAlign applies, normally 0 since the last full item
// cleared it. The result is 0 in every case.
int TiloPrintEngine::printText(const QString& TXT, std::int32_t Entr) {
    NextText = TXT;
    NextKind = Entr;
    AddPrintItem();
    return 0;
}

int TiloPrintEngine::JumpToNextLine() {
    NextKind = KindNone;
    NextText.clear();
    AddPrintItem();
    return 0;
}

void TiloPrintEngine::centerIT(const QString& TXT, std::int32_t Entr) { PlaceText(TXT, Entr, AlignCenter); }

void TiloPrintEngine::RightIT(const QString& TXT, std::int32_t Entr) { PlaceText(TXT, Entr, AlignRight); }

// With JustCompute only gCurX is written: no record, no movement, no change to the pending
// settings. Without it gCurX is left alone.
void TiloPrintEngine::LeftIT(const QString& TXT, std::int32_t Entr, bool JustCompute, ByRef<float> gCurX) {
    if (JustCompute) {
        gCurX = float(PageWidth - LeftMargin - MeasureSurface->textWidth(TXT));
        return;
    }
    PlaceText(TXT, Entr, AlignLeft);
}

void TiloPrintEngine::AlignToProportionalPointFromLM(const QString& TXT, float CentimeterSpaceFromLeftMargin,
                                                     std::int32_t Entr) {
    NextCm = CentimeterSpaceFromLeftMargin;
    PlaceText(TrimBlanks(TXT), Entr, AlignCmFromLeftMargin);
}

// The alignment step has no case for this code, so the record carries the current X and the
// renderers do the centring.
void TiloPrintEngine::centerMixedLanguages(const QString& TXT) { PlaceText(TXT, KindText, AlignCenterMixed); }

// A startyPoint of 0 means the current line, and the Y chosen is handed back to the caller. Blank
// text leaves the old bounds in place, which does no harm because AddPrintItem refuses empty text
// of these kinds. Entr 2 ends the line; other values do not.
void TiloPrintEngine::SpecialCenter(float startxPoint, float endxPoint, const QString& TXT, std::int32_t Entr,
                                    ByRef<float> startyPoint, float endyPoint, std::int16_t EndpointOfLeftspread_) {
    const QString text = TrimBlanks(TXT);
    if (!text.isEmpty()) {
        if (startyPoint.get() == 0.0f) startyPoint = CurY;
        BetweenStartX = FitText(SingleText(startxPoint), 10);
        BetweenEndX = FitText(SingleText(endxPoint), 10);
        BetweenStartY = FitText(SingleText(startyPoint.get()), 10);
        BetweenEndY = FitText(SingleText(endyPoint), 10);
        // The surface must be moved first, because AddPrintItem takes the record's Y from it.
        MeasureSurface->CurrentY = startyPoint;
    }
    NextKind = Entr == 2 ? KindTextBetweenNewLine : KindTextBetween;
    NextText = text;
    NextAlign = AlignAsIs;
    EndpointOfLeftspread = EndpointOfLeftspread_;
    AddPrintItem();
}

void TiloPrintEngine::SpreadTextToLeft(const QString& TXT, std::int32_t Entr) {
    NextSpecial = SpecialSpread;
    NextKind = Entr;
    NextText = RTrimBlanks(TXT);
    AddPrintItem();
}

// The font is set on the measuring surface and stays in force there after the call. The name
// override covers this one record and is cleared by hand, since ResetNextItemState leaves it alone
// and later records would carry the wrong name.
void TiloPrintEngine::PrintTextBeforeLasttextprinted(const QString& pfontName, float pFontSize, bool pfontbold,
                                                     bool pfontunderline, bool pfontitalic,
                                                     std::int32_t pForeColor, const QString& TXT,
                                                     std::int32_t Entr) {
    PrintSurface& s = *MeasureSurface;
    const QString name = TrimBlanks(pfontName);
    s.setFontName(name);
    s.setFontSize(pFontSize);
    s.setFontBold(pfontbold);
    s.setFontUnderline(pfontunderline);
    s.setFontItalic(pfontitalic);
    s.setForeColor(pForeColor);
    NextFontGiven = true;
    NextFontName = name;
    NextSpecial = SpecialBeforeLastText;
    NextKind = Entr;
    NextText = TXT;
    AddPrintItem();
    NextFontGiven = false;
    NextFontName.clear();
}

// Marks the next record as the first of the block. Its width is known only at the end, so records
// within the block are written with 0.
void TiloPrintEngine::fStartReshoomaSpread() {
    SpreadBlockFirst = ItemCount + 1;
    SpreadWidthCur = 0;
}

// Goes back over the block's records and fills in width and factor. Started at ItemCount 10 and
// ended at 14, it rewrites records 11 to 14; an empty block rewrites none. The width stays current
// for later items until the next block starts.
void TiloPrintEngine::fEndReshoomaSpread(float Wdth, float sngMekademPrisa) {
    SpreadWidthCur = Wdth;
    RecPrintItem r;
    for (std::int32_t n = std::max(SpreadBlockFirst, 1); n <= ItemCount; ++n) {
        ItemFile.read(n, r);
        r.SpreadWidth = Wdth;
        r.SpreadFactor = sngMekademPrisa;
        ItemFile.write(n, r);
    }
}

// ---- Spreadsheet tags ------------------------------------------------------------

void TiloPrintEngine::sTurExcel(std::int32_t New_TurExcel, bool tfMergeColsExcel, std::int16_t iStartColMerge,
                                std::int16_t iLastColMerge, std::int16_t iAlignhExcel) {
    // Tags the next item only, so it must be called before the member that prints it. The merge
    // columns count only together with the merge mark.
    NextAlignExcel = iAlignhExcel;
    NextTurExcel = std::int16_t(New_TurExcel);
    NextRowMark = NextMergeMark = QChar(' ');
    if (tfMergeColsExcel) {
        NextMergeMark = QChar('1');
        NextMergeFirstCol = iStartColMerge;
        NextMergeLastCol = iLastColMerge;
    }
}

// The number and the column count must be in place before AddPrintItem, whose short path copies
// them into the sheet's record. Nothing is drawn.
void TiloPrintEngine::fxNumberOfExcelSheet(std::int16_t NumberSheet, const QString& TitleSheet, std::int16_t MaxTur) {
    SheetNoNext = NumberSheet;
    SheetTitleNext = TitleSheet;
    MaxTurExcelGlobal = MaxTur;
    NextKind = KindSheetStart;
    NextText = TitleSheet;
    AddPrintItem();
}

} // namespace kem
