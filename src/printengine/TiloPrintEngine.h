#pragma once
// The print engine: every report drives it like a printer. A job starts
// (StartTiloPrintPreview), fonts and positions are set in twips from the
// right edge of the page, texts, rules, shapes and pictures are placed,
// pages are broken (printPage) and the job ends (printLastPage). Each
// drawing call becomes one 512-byte item of the spool tilo.rpt, which is
// this user's own (see SpoolItemFile); tilo.dfn in the working folder keeps
// the station's print settings.
//
// This class holds the whole job state and the recording side. The preview
// window (frmTiloPP1RTL) sits on top of it: it registers a PrintPreviewHost
// that shows the window, draws pages and runs the output, and reads the
// state below. There is one engine for the program (PrintEngine()).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/RecordFile.h"
#include "platform/WrittenFile.h"
#include "printengine/ByRef.h"
#include "printengine/HotRowTable.h"
#include "printengine/PrintRecords.h"
#include "printengine/PrintSurface.h"

class QFile;

namespace kem {
class FileRewrite;
}

namespace kem {

class TiloPrintEngine;

// The host path of tilo.rpt of this user's jobs at the current station: in
// a folder of the station in this user's own private folder (0700, hers),
// which no other station user reaches. The items are the program's own
// record of a job, read back by the preview and the output: another user
// who could write them would name what they read. Empty when no private
// folder could be had.
QString SpoolItemFile();

// What the preview window does for the engine. Registered by the preview;
// while none is registered a job is recorded and left in the spool.
class PrintPreviewHost {
public:
    virtual ~PrintPreviewHost() = default;
    // Shows the engine window without waiting for it (the job openers).
    virtual void showEngineWindow(TiloPrintEngine& engine) = 0;
    // The page indicator (cmdShowDafCaption, cmdShowDafVisible) changed.
    virtual void showFormattingPage(TiloPrintEngine& engine) = 0;
    // Draws page ShownPage at PreviewZoom.
    virtual void showPageInPreview(TiloPrintEngine& engine) = 0;
    // Centres pages CenterFromPage..CenterToPage.
    virtual void centerAllPages(TiloPrintEngine& engine) = 0;
    // The job has ended and its first page is shown: page pictures when
    // asked for, the toolbar, then printing at once when
    // tfPrintWithoutPreview, else the focus to the page.
    virtual void jobReady(TiloPrintEngine& engine) = 0;
    // A new job is about to replace what the window shows. When that is an
    // original that has reached no printer and no PDF file, the window asks
    // as every way out of it does, and waits while the user prints it.
    virtual void settlePendingOriginal(TiloPrintEngine&) {}
};
void SetPrintPreviewHost(PrintPreviewHost* host);
PrintPreviewHost* CurrentPrintPreviewHost();

// The printer while pages are replayed onto it (PrintingToPrinter 2); the
// printer output sets it.
class EnginePrinter {
public:
    virtual ~EnginePrinter() = default;
    virtual bool isLandscape() const = 0;
    virtual void setLandscape(bool landscape) = 0;
    // Scale mode twips, scale left 0, and the logical page size.
    virtual void setTwipsScale(float scaleWidth, float scaleHeight) = 0;
    virtual float height() const = 0;        // twips
    virtual float scaleWidth() const = 0;
    virtual float scaleHeight() const = 0;
};

// The default printer as the job start probes it: false when there is none
// or it faults. Sizes in twips, of the paper and of its printable area.
struct PrinterProbeResult {
    QString deviceName;
    float width = 0, height = 0, printableWidth = 0, printableHeight = 0;
};
using PrinterProbe = std::function<bool(PrinterProbeResult&)>;
// Replaces the probe (tests); an empty function restores the system one.
void SetDefaultPrinterProbe(PrinterProbe probe);

class TiloPrintEngine final {
public:
    TiloPrintEngine();
    TiloPrintEngine(const TiloPrintEngine&) = delete;
    TiloPrintEngine& operator=(const TiloPrintEngine&) = delete;

    // ---- Job start -------------------------------------------------------
    void StartTiloPrintPreview(ByRef<QString> APPPATH, bool tSaveBmpAsJpg);
    void fxDefaultMargins(float lMargin, float rMargin, float tMargin, float bMargin);
    void stMarginAsDefault(float zLeftMargin, float zRightMargin, float zTopMargin, float zBottomMargin);
    // The four margin lists select these indexes (hundredths of a cm).
    void SetMarginsFromCombos();
    // A selection of the zoom list (0..18), as the list's handler runs it.
    void SelectZoomEntry(int index);
    // Closes both spool files.
    void CloseSpoolFiles();
    // The window's unload: the spool files are closed and every field takes
    // its first value again, as a window loaded anew has it.
    void Unload();

    // ---- Character set ---------------------------------------------------
    void stCharset(ByRef<std::int32_t> Chrset);
    std::int32_t gtCharset() const { return ItemBuffer.Charset; }

    // ---- Text placement --------------------------------------------------
    int printText(const QString& TXT, std::int32_t Entr);
    int JumpToNextLine();
    void centerIT(const QString& TXT, std::int32_t Entr);
    void RightIT(const QString& TXT, std::int32_t Entr);
    void LeftIT(const QString& TXT, std::int32_t Entr, bool JustCompute = false, ByRef<float> gCurX = 0.0f);
    void AlignToProportionalPointFromLM(const QString& TXT, float CentimeterSpaceFromLeftMargin, std::int32_t Entr);
    void centerMixedLanguages(const QString& TXT);
    void SpecialCenter(float startxPoint, float endxPoint, const QString& TXT, std::int32_t Entr,
                       ByRef<float> startyPoint, float endyPoint, std::int16_t EndpointOfLeftspread);
    void SpreadTextToLeft(const QString& TXT, std::int32_t Entr);
    void PrintTextBeforeLasttextprinted(const QString& pfontName, float pFontSize, bool pfontbold,
                                        bool pfontunderline, bool pfontitalic, std::int32_t pForeColor,
                                        const QString& TXT, std::int32_t Entr);
    void fStartReshoomaSpread();
    void fEndReshoomaSpread(float Wdth, float sngMekademPrisa);

    // ---- Fonts, positions, measurement -----------------------------------
    float gCurrentX() const { return CurX; }
    void sCurrentX(float New_currentx);
    float gCurrentY() const { return CurY; }
    void sCurrentY(float New_currenty);
    float gTextWidth(const QString& str) const { return float(MeasureSurface->textWidth(str)); }
    float gTextHeight(const QString& str) const { return float(MeasureSurface->textHeight(str)); }
    float gtStartCurX() const { return StartCurX; }
    float gtEndCurX() const { return EndCurX; }
    bool gtAfterPage() const { return tfAfterPage; }
    void stAfterPage(bool New_gtAfterPage) { tfAfterPage = New_gtAfterPage; }

    void sFontName(const QString& New_FontName);
    QString gFontName() const { return FontNameAsSet; }
    void sFontSize(float New_FontSize);
    float gFontSize() const { return FontSizeCur; }
    void sFontbold(bool New_Fontbold);
    bool gFontbold() const { return FontBoldCur; }
    void sFontitalic(bool New_Fontitalic);
    bool gFontitalic() const { return FontItalicCur; }
    void sFontunderline(bool New_Fontunderline);
    bool gFontunderline() const { return FontUnderlineCur; }
    void sForeColor(std::int32_t New_ForeColor);
    std::int32_t gForeColor() const { return ForeColorCur; }
    void sFontStrikethru(bool New_FontStrikethru) { FontStrikethruCur = New_FontStrikethru; }
    bool gFontStrikethru() const { return FontStrikethruCur; }
    void sFontTransparent(bool New_FontTransparent) { FontTransparentCur = New_FontTransparent; }
    bool gFontTransparent() const { return FontTransparentCur; }

    void sDontConsiderForCenter(bool New_DontConsiderForCenter) { DontConsiderForCenterFlag = New_DontConsiderForCenter; }
    bool gDontConsiderForCenter() const { return DontConsiderForCenterFlag; }
    void fxProporional_currenty(std::int32_t PROP) { ProportionalY = std::int16_t(PROP); }
    void sMvZero() { MvZeroFlag = true; }
    void sDontPrintNumberPage(bool New_dontPrintNumberPage) { DontPrintNumberPage = New_dontPrintNumberPage; }
    bool gDontPrintNumberPage() const { return DontPrintNumberPage; }
    void fxNumberOfFirstPage(std::int16_t x) { FirstPageNumber = x; }
    void fxreduceTwips(float SZ) { ReduceTwips = SZ < 0 ? 0.0f : SZ; }
    void sLastPrinter() { LastPrinterFlag = true; }
    QString fxfontNameNumberpage();
    float fxFontSizeNumberpage();
    std::int32_t fxForeColorNumberpage();
    bool fxFontBoldNumberpage();

    // ---- Spreadsheet tags -------------------------------------------------
    void sTurExcel(std::int32_t New_TurExcel, bool tfMergeColsExcel, std::int16_t iStartColMerge,
                   std::int16_t iLastColMerge, std::int16_t iAlignhExcel);
    void sDontDoExcel() { DontDoExcelFlag = true; }
    void sOnlyExcel() { OnlyExcelFlag = true; }
    void NextLineExcel() { AddRowMarker(KindSheetRow); }
    void JumpToNextLine_ForExcel1() { AddRowMarker(KindSheetRowForce); }
    void fxNumberOfExcelSheet(std::int16_t NumberSheet, const QString& TitleSheet, std::int16_t MaxTur);
    void fxMisparTurimExcelForSave(std::int16_t MisparTurimExcel) { SheetColumnsForSave = MisparTurimExcel; }
    static std::int16_t gtMaxTurExcel() { return MaxTurExcelGlobal; }

    // ---- Pages and job end -------------------------------------------------
    void printPage();
    void printLastPage();
    std::int32_t gtPageNumber() const { return PageEndCount; }
    std::int32_t gtNumberOfPages() const { return PageCount + 1; }
    std::int16_t gtNumberOfFirstPage() const { return FirstPageNumber; }

    // ---- Orientation and geometry -------------------------------------------
    void stPrinterPortrait(bool tfSavePortrait);
    void stPrinterLandscape(bool tfSaveLandscape);
    std::int16_t gtPrinterOrientation() const { return PageOrientation; }
    float gtLeftMargin() const { return LeftMargin; }
    float gtRightMargin() const { return RightMargin; }
    float gtTopMargin() const { return TopMargin; }
    float gtBottomMargin() const { return BottomMargin; }
    float gPrWidth() const { return PageWidth; }
    void sPrWidth(float New_gtPrWidth) { PageWidth = New_gtPrWidth; }
    float gPrHeight() const { return PageHeight; }
    void sPrHeight(float New_gtPrHeight) { PageHeight = New_gtPrHeight; }
    float gPrWidth_Net() const { return NetWidth; }
    void sPrWidth_Net(float New_gtPrWidth_Net) { NetWidth = New_gtPrWidth_Net; }
    float gPrHeight_Net() const { return NetHeight; }
    void sPrHeight_Net(float New_gtPrHeight_Net) { NetHeight = New_gtPrHeight_Net; }
    float gScaleWidth() const { return SurfaceScaleWidth; }
    void sScaleWidth(float New_ScaleWidth) { SurfaceScaleWidth = New_ScaleWidth; }
    float gScaleHeight() const { return SurfaceScaleHeight; }
    void sScaleHeight(float New_ScaleHeight) { SurfaceScaleHeight = New_ScaleHeight; }
    float gCurrentYofPageNumber() const { return PageNumberLineY; }
    // Kept for callers; the page-number line follows the orientation only.
    void sCurrentYofPageNumber(float New_CurrentYofPageNumber) { RequestedPageNumberLineY = New_CurrentYofPageNumber; }
    std::int16_t gZoom() const { return ZoomIndex; }
    void sZoom(std::int16_t New_Zoom);
    std::int32_t gBackColor() const { return BackColor; }

    // ---- Option members ------------------------------------------------------
    void fxPageNumber(const QString& pfontName, float pFontSize, bool pfontbold, bool pfontunderline,
                      bool pfontitalic, std::int32_t pForeColor);
    void PrintingLineAbovePagenumber(const QString& CharforPrintingTheLine);
    void stfPrintFooter1(bool New_tfPrintFooter1);
    bool gtfPrintFooter1() const { return tfPrintFooter1; }
    void sDontPrintFooter1(bool New_DontPrintFooter1) { DontPrintFooter1 = New_DontPrintFooter1; }
    bool gDontPrintFooter1() const { return DontPrintFooter1; }
    void Footer1Right(std::int16_t kdOneToFour, const QString& TXT, const QString& R1fontName, float R1FontSize,
                      bool R1fontbold, bool R1fontitalic, bool R1fontunderline, std::int32_t R1ForeColor);
    void sPrintPageNumberInSavedFile(bool v) { PrintPageNumberInSavedFile = v; }
    bool gPrintPageNumberInSavedFile() const { return PrintPageNumberInSavedFile; }
    void fxFromDafToDaf(float crX, float crY, float Fontsize);
    void tfCenterPages(bool CN) { tfCenterPagesFlag = CN; }
    void sDontPrintNumberPage_IfOnly1Page() { DontPrintNumberPageIfOnly1Page = true; }
    void fxHscrollValue(std::int32_t AL) { HscrollValue = std::int16_t(AL == 4 ? 0 : AL); }
    void fxPrintWithoutPreview(bool tfPrintWithoutPreview_, std::int32_t QL);
    bool tfYeshPrinter() const { return PrinterExists; }
    // Asks the printer layer again whether a printer is installed, for a
    // choice of printer that opens after the job started (a printer may have
    // been installed or removed since); the page keeps the job start's size.
    void RecheckPrinter();
    void fxForcePrint(const QString& txForcePrint, std::int16_t sSoogForce);
    void sCloseAfterPrintingToPrinter() { CloseAfterPrintingFlag = true; }
    bool gCloseAfterPrintingToPrinter() const { return CloseAfterPrintingFlag; }
    void tfPrintBlackWhite(bool BlackWhite) { BlackWhiteFlag = BlackWhite; }
    void ColorAsIs() { ColorAsIsFlag = true; }
    void DisablePrint() { PrintButtonsDisabled = true; }
    void SetNamePdfFile(const QString& DirrF, const QString& PdfFlName, const QString& DirrF1);
    void DoHdpPdf() { PrintLinkedPdfFlag = true; }
    void DoHdpBitmap() { HdpBitmapFlag = true; }
    void DoHdpWord() { HdpWordFlag = true; }
    void DoHdpExcel() { HdpExcelFlag = true; }
    void fxZihooiHevra(const QString& ZH) { ZihooiHevra = ZH; }
    float gtLastStartCurxCenter() const { return LastStartCurxCenter; }
    float gtRightColPic1() const { return PicRightCol; }
    float gtLeftColPic1() const { return PicLeftCol; }
    // The repeated page header is on for the job (its lines are defined and
    // printed by the header members).
    void sHeader(bool New_Header) { HeaderEnabled = New_Header; }
    bool gHeader() const { return HeaderEnabled; }

    // ---- Graphics and pictures ---------------------------------------------
    void printBox(float bStartCurX, float bStartCurY, float bEndCurX, float bEndCurY, std::int32_t bFillColor,
                  std::int32_t bDrawStyle, std::int32_t bDrawMode, ByRef<std::int16_t> bDrawWidth,
                  std::int32_t bFillStyle, std::int32_t AL, const QString& txtInsideBox);
    void printLine(float lStartCurX, float lStartCurY, float lEndCurX, float lEndCurY, std::int32_t lColor,
                   std::int32_t lDrawMode, std::int32_t lDrawStyle, ByRef<std::int16_t> lDrawWidth, std::int32_t AL);
    void printCircle(float CenterPointOfCurX, float CenterPointOfCury, std::int32_t cFillColor,
                     std::int32_t cDrawStyle, std::int32_t cDrawMode, ByRef<std::int16_t> cDrawWidth,
                     std::int32_t cFillStyle, float CRadius, std::int32_t AL, std::int32_t cColor,
                     float StartRadians, float EndRadians, const QString& txtInsideCircle, float AspectRatio);
    void fxPrintingChars(float startTwipsPoint, float endTwipsPoint, std::int16_t ASCIICode, std::int32_t DR,
                         ByRef<std::int32_t> Entr, ByRef<std::int32_t> cKind);
    void fxPrintingCharsHeader(float startTwipsPoint, float endTwipsPoint, std::int16_t ASCIICode,
                               std::int32_t DR, std::int32_t Entr, std::int32_t cKind, std::int16_t NumberOfHeader);
    void printPicture(const QString& txtFileBitmap, std::int32_t ALH, std::int32_t ALV);
    void printPicFitToPage(const QString& TxtFileName, float sCry);
    // The same of a picture this job wrote itself (a page of a form drawn
    // on a canvas): the renderers draw it as it was written, never what its
    // name in the shared folder holds when they come to it.
    void printPicFitToPage(const WrittenFile& picture, float sCry);
    void SetBackgroundPictureFile(const QString& FileName, bool tfAtEnd);
    void PrintKishur(const QString& TxtFileName);
    void Check_Width_Height_Pic(const QString& gNamePic, float& gWidthPic, float& gHeightPic) const;
    // One operation on the graphic parameter set and the item buffer: 1 unpack
    // a shape, 2 pack it, 4 unpack a character rule, 8 unpack a text between
    // two X. The drawing modes (3, 5, 6, 7) belong to the surfaces that draw.
    void ProcessGraphicItem(std::int16_t mode);

    // ---- Clickable rows --------------------------------------------------------
    void fxCurxMaxTur(std::int16_t fMaxTur) { HotColumnCount = fMaxTur; }
    void fxCurxTur(std::int16_t NumTur, std::int16_t sStartCurxTur, std::int16_t sEndCurxTur);
    void stCurYmousemove(std::int16_t code, std::int16_t column);
    void ShowXYinPreview() { XYMode = true; }

    // ---- Table of contents -----------------------------------------------------
    // The contents are recorded first, each line ending in an empty
    // placeholder; every chapter starts with fxBreakPointForContent, and the
    // chapter's page range is written into its placeholder once it has ended.
    void fxParameterOfContent(float ColP, float wdthTitleContent, bool SpecialCenterContent);
    void printPagenumberOfContent(std::int32_t Entr);
    void fxBreakPointForContent() { ContentsBreakPoint = true; }
    void sDontPrintFirstlineOfContent(bool New_DontPrintFirstlineOfContent) {
        DontPrintFirstlineOfContent = New_DontPrintFirstlineOfContent;
    }
    bool gDontPrintFirstlineOfContent() const { return DontPrintFirstlineOfContent; }

    // ---- Repeated page headers ---------------------------------------------------
    // Up to 30 header lines in the flow of the page and 20 free header texts,
    // printed again on every page that checkMin1/checkMin2 open. X is 1..30
    // (1..20 for the free ones); another X changes nothing.
    void fxNameHeader(std::int16_t X, const QString& TXT);
    void fxfontNameHeader(std::int16_t X, const QString& TXT);
    void fxFontSizeHeader(std::int16_t X, float KD);
    void fxfontboldHeader(std::int16_t X, bool KD);
    void fxfontunderlineHeader(std::int16_t X, bool KD);
    void fxfontitalicHeader(std::int16_t X, bool KD);
    void fxForeColorHeader(std::int16_t X, std::int32_t KD);
    void fxEnterAfterHeader(std::int16_t X, std::int16_t KD);
    void fxLinesBeforeHeader(std::int16_t X, std::int16_t KD);
    void fxAlignHeader(std::int16_t X, std::int32_t AL);
    void fxKindOfHeader(std::int16_t X, std::int32_t AL);
    void fxCurXHeader(std::int16_t X, float New_HeaderCurX);
    void fxNameAnyHeader(std::int16_t X, const QString& TXT);
    void fxfontNameAnyHeader(std::int16_t X, const QString& TXT);
    void fxFontSizeAnyHeader(std::int16_t X, float KD);
    void fxfontboldAnyHeader(std::int16_t X, bool KD);
    void fxfontunderlineAnyHeader(std::int16_t X, bool KD);
    void fxfontitalicAnyHeader(std::int16_t X, bool KD);
    void fxForeColorAnyHeader(std::int16_t X, std::int32_t KD);
    void fxAlignAnyHeader(std::int16_t X, std::int32_t AL);
    void fxKindOfAnyHeader(std::int16_t X, std::int32_t AL);
    void fxCurXAnyHeader(std::int16_t X, std::int32_t New_AnyHeaderCurX);
    void fxCurYAnyHeader(std::int16_t X, std::int32_t New_AnyHeaderCurY);
    void PrintHeader();
    void checkMin1();
    void checkMin2();
    float gCuryAfterPrintingHeader() const { return CurYAfterHeader; }

    // ---- Print command file --------------------------------------------------------
    // SavePrint names a file that the window's unload fills with the job as
    // two-character command lines (WritePrintCommands); ReadPrint replays
    // such a file into the job being recorded.
    void SavePrint(const QString& FileName, bool& Cancel);
    void DontSavePrint() { CommandFileOn = false; }
    void ReadPrint(const QString& FileName, std::int32_t kindOfcurrenty, bool DontCentertheline);
    void ReadPrint_FindMisparTurimExcel(const QString& FileName);
    void WritePrintCommands();

    // ---- Page pictures -----------------------------------------------------------
    // Requests for pictures of the pages, saved when the job ends
    // (SaveJobPagePictures, PagePictures.h).
    void SavePagesAsBitmaps(const QString& FileName, bool saveAllPages, std::int32_t fromPage,
                            std::int32_t toPage, const QString& Fldr, bool SaveSomePicture);
    void SavePagesAsJpg(const QString& sFolderJpgFile, const QString& sNameJpgFile) {
        JpegFolder = sFolderJpgFile;
        JpegName = sNameJpgFile;
    }
    void SaveThisPageAsBitmap() {
        SavePageRequest = true;
        SavePageFlag = true;
    }

    // ---- Spool access for readers ----------------------------------------------
    // Reads item n into ItemBuffer; false when n lies outside 1..ItemCount.
    bool ReadItem(std::int32_t n);
    void WriteItem(std::int32_t n, const RecPrintItem& rec);
    // Writes the definitions record (record 1 of tilo.dfn) from Defs.
    void WriteDefs();

    // Tests: a new program run as far as the warn-once messages go.
    static void ResetRunWarnings();

    // =========================================================================
    // Job state. The preview, the renderers and the output read and write it.
    // =========================================================================

    // Spool files and items.
    const QString ItemFileName = QStringLiteral("tilo.rpt");
    const QString DefsFileName = QStringLiteral("tilo.dfn");
    RecordFile ItemFile;
    RecordFile DefsFile;
    RecPrintDefs Defs = BlankPrintDefs();
    RecPrintItem ItemBuffer = BlankPrintItem();
    std::int32_t ItemCount = 0;
    std::int32_t LastItemNo = 0;
    std::int32_t PageCount = 0;
    std::vector<std::int16_t> ItemPageEnd;   // [n] for items 1..ItemCount; [0] unused
    std::vector<std::int32_t> PageLastItem;  // [k] for pages 1..PageEndCount; [0] unused

    // Surfaces: the hidden measuring picture, the preview page picture.
    PrintSurface PIC;
    PrintSurface p1;
    PrintSurface* MeasureSurface = &PIC;

    // Position.
    float CurX = 0, CurY = 0;
    bool tfAfterPage = false;
    float StartCurX = 0, EndCurX = 0, LastStartCurxCenter = 0;

    // Next item.
    std::int32_t NextKind = 0;
    QString NextText;
    std::int16_t NextAlign = 0;
    std::int16_t NextSpecial = 0;
    std::int16_t NextNoCenter = 0;
    bool DontConsiderForCenterFlag = false;
    std::int16_t NextFooterMark = 0;
    std::int16_t NextNotInSavedFile = 0;
    std::int16_t NextPicVAlign = 0;
    std::int16_t ProportionalY = 0;
    float NextCm = 0;
    std::int16_t EndpointOfLeftspread = 0;
    bool MvZeroFlag = false;
    bool DontDoExcelFlag = false;
    bool OnlyExcelFlag = false;
    std::int16_t NextTurExcel = 0;
    std::int16_t NextAlignExcel = 0;
    QChar NextRowMark = QChar(' ');
    QChar NextMergeMark = QChar(' ');
    std::int16_t NextMergeFirstCol = 0;
    std::int16_t NextMergeLastCol = 0;
    bool SavePageFlag = false;
    bool ContentsBreakPoint = false;
    bool BackgroundPicturePending = false;
    bool GraphicReady = false;
    float SpreadWidthCur = 0;
    std::int32_t SpreadBlockFirst = 1;
    std::int32_t CharsetCur = 0;
    QString BetweenStartX, BetweenEndX, BetweenStartY, BetweenEndY;
    bool NextFontGiven = false;          // PrintTextBeforeLasttextprinted
    QString NextFontName;

    // Fonts as set.
    QString FontNameAsSet = QStringLiteral("MS Sans Serif");
    QString FontNameCur = QStringLiteral("MS Sans Serif");
    float FontSizeCur = 8.25f;
    bool FontBoldCur = false, FontItalicCur = false, FontUnderlineCur = false;
    bool FontStrikethruCur = false, FontTransparentCur = true;
    std::int32_t ForeColorCur = 0;
    QString LastWarningAnswer;
    bool LastPrinterFlag = false;
    // Stored page-number attributes that the four fx...Numberpage members clear.
    QString NumberPageFontName;
    float NumberPageFontSize = 0;
    std::int32_t NumberPageForeColor = 0;
    bool NumberPageFontBold = false;

    // Job options.
    bool HebrewMode = false;
    QString ApplicationPath;
    bool SaveBmpAsJpgMode = false;
    bool PrinterExists = false;
    QString CloseButtonToolTip = QStringLiteral("Close Print Preview Control");
    std::array<float, 4> DefaultMargin{1.5f, 1.5f, 1.5f, 3.5f}; // left, right, top, bottom cm
    bool DontPrintNumberPage = false;
    std::int16_t FirstPageNumber = 0;    // 1 from the first job start
    float ReduceTwips = 1000;
    bool MeasureMode = false;
    bool CenterRequest = false;
    bool tfCenterPagesFlag = false;
    std::int32_t CenterFromPage = 0, CenterToPage = 0;
    bool JobEnded = false;
    bool SavedFileNoPageNumbers = false;
    std::int16_t PrintingToPrinter = 1;
    EnginePrinter* Printer = nullptr;
    bool HeaderEnabled = false;
    bool BlackWhiteFlag = false;
    bool ColorAsIsFlag = false;
    bool NoColorChecked = false;         // chkNoncolor of the printer panel
    std::int16_t DuplexChoice = 2;       // optDuplex index
    bool ForcePrintPending = false;
    QString ForcePrintText;
    std::int16_t ForcePrintKind = 0;
    bool CloseAfterPrintingFlag = false;
    bool DontPrintNumberPageIfOnly1Page = false;
    bool PrintButtonsDisabled = false;
    bool PrintLinkedPdfFlag = false;
    bool HdpBitmapFlag = false, HdpWordFlag = false, HdpExcelFlag = false;
    QString ZihooiHevra;
    QString SecondPdfFolder;
    bool tfSearchStarted = false;
    bool tfPrintWithoutPreview = false;
    std::int16_t PrintQualityIndex = 0;
    std::int16_t HscrollValue = 0;

    // Spreadsheet.
    std::int16_t SheetNoNext = 0;
    QString SheetTitleNext;
    static std::int16_t MaxTurExcelGlobal;
    std::int16_t SheetColumnsForSave = 0;

    // Pages.
    // Page counts and numbers are 32-bit: a ledger card or a year's book can
    // pass 32,767 pages (the items' own page field stays 16-bit on disk).
    std::int32_t PageEndCount = 0;
    // Items drawn on the page being recorded (not its background picture nor
    // an orientation marker): a last page with any is never dropped, whatever
    // its current position.
    std::int32_t ItemsOnPage = 0;
    bool LastPageFlag = false;
    std::int32_t LastPageIndex = 0;
    std::int32_t ShownPage = 0;
    QChar LineAboveChar = QChar(' ');
    QString PageNumberFontName;
    float PageNumberFontSize = 0;
    bool PageNumberFontBold = false, PageNumberFontUnderline = false, PageNumberFontItalic = false;
    std::int32_t PageNumberForeColor = 0;
    bool tfPrintFooter1 = false;
    bool DontPrintFooter1 = false;
    std::array<QString, 5> Footer1Text, Footer1FontName;   // [1..4]
    std::array<float, 5> Footer1FontSize{};
    std::array<bool, 5> Footer1FontBold{}, Footer1FontItalic{}, Footer1FontUnderline{};
    std::array<std::int32_t, 5> Footer1ForeColor{};
    bool PrintPageNumberInSavedFile = false;
    bool FromPageToPage = false;
    float PageOfPagesX = 0, PageOfPagesY = 0, PageOfPagesFontSize = 0;
    std::vector<std::int32_t> PageOfPagesItem;   // [k] for page positions
    bool SavePageRequest = false;
    std::vector<bool> PageSaveMark;              // by page number
    QString FormattingPageText = QStringLiteral("עיצוב דף ");
    QString PageListPrefix = QStringLiteral("דף מספר ");
    QStringList PageList;                        // cboPage
    int PageListIndex = -1;
    bool PageListGuard = true;
    QString cmdShowDafCaption;
    bool cmdShowDafVisible = false;
    std::int32_t LastBackgroundItem = 0;
    float PictureTopY = 0;

    // Table of contents (filled by the contents members).
    bool ContentsPresent = false;
    std::vector<std::int32_t> ContentsItems;
    std::int16_t ContentsFilled = 0;
    std::int32_t SectionFirstPage = 0, SectionLastPage = 0;
    float ContentsColumnX = 0;
    float ContentsTitleWidth = 0;
    bool ContentsCenter = false;
    bool DontPrintFirstlineOfContent = false;

    // Repeated page headers, [1..30] and free headers [1..20].
    std::array<QString, 31> HeaderText, HeaderFontName;
    std::array<float, 31> HeaderFontSize{}, HeaderCurX{};
    std::array<bool, 31> HeaderFontBold{}, HeaderFontUnderline{}, HeaderFontItalic{};
    std::array<std::int32_t, 31> HeaderForeColor{};
    std::array<std::int16_t, 31> HeaderAlign{}, HeaderKind{}, HeaderLinesBefore{}, HeaderEnterAfter{};
    std::array<QString, 21> AnyHeaderText, AnyHeaderFontName;
    std::array<float, 21> AnyHeaderFontSize{};
    std::array<bool, 21> AnyHeaderFontBold{}, AnyHeaderFontUnderline{}, AnyHeaderFontItalic{};
    std::array<std::int32_t, 21> AnyHeaderForeColor{};
    std::array<std::int16_t, 21> AnyHeaderAlign{}, AnyHeaderKind{}, AnyHeaderCurX{}, AnyHeaderCurY{};
    float CurYAfterHeader = 0;

    // Print command file.
    bool CommandFileOn = false;
    QString CommandFileName;
    // While the job is saved: the file's new contents, replacing it whole
    // (crash-safe) once the job's commands are written.
    std::shared_ptr<FileRewrite> CommandFile;
    QString ReplayFileName;
    std::shared_ptr<QFile> ReplayFile;           // open while ReadPrint runs
    float ReplayFontSize = 0;

    // Page picture requests.
    bool BitmapRequested = false;
    QString BitmapFileName;
    QString BitmapFolder;
    bool BitmapAllPages = false;
    std::int32_t BitmapFromPage = 0, BitmapToPage = 0;
    bool PicturePageMode = false;
    QString JpegFolder, JpegName;

    // Geometry.
    float LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
    float SavedLeftMargin = 0, SavedRightMargin = 0, SavedTopMargin = 0, SavedBottomMargin = 0;
    std::array<int, 4> MarginIndex{150, 150, 150, 350};   // cboLeft/Right/Top/BottomMargin
    float PageWidth = 0, PageHeight = 0, NetWidth = 0, NetHeight = 0;
    float SurfaceScaleWidth = 0, SurfaceScaleHeight = 0, PageScaleWidth = 0;
    float PageNumberLineY = 0, MinPageBreakY = 0;
    float PageNumberLineYZoom1 = 0, MinPageBreakYZoom1 = 0;
    float RequestedPageNumberLineY = 0;
    std::int16_t PageOrientation = 0;
    std::int16_t ZoomIndex = 8;
    bool ZoomListArmed = false;
    float PreviewZoom = 1.0f;
    std::int32_t BackColor = kDefaultPreviewBackColor;
    PrintSurface Pic1;                           // picture box pictures are loaded into

    // Graphic parameter set.
    float GraphStartX = 0, GraphStartY = 0, GraphEndX = 0, GraphEndY = 0;
    std::int32_t GraphFillColor = 0;
    std::int16_t GraphDrawStyle = 0, GraphDrawMode = 0, GraphDrawWidth = 1, GraphFillStyle = 0;
    float GraphRadius = 0, GraphStartRadians = 0, GraphEndRadians = 0, GraphAspectRatio = 0;
    std::int32_t GraphColor = 0;
    QString GraphText;
    float RuleStartX = 0, RuleEndX = 0;
    std::int16_t RuleVertical = 0;
    struct HeaderRule {
        float startX = 0, endX = 0;
        std::int16_t code = 0, vertical = 0, entr = 0, kind = 0;
    };
    std::array<HeaderRule, 31> HeaderRules{};    // [1..30]

    // Pictures.
    QString LastBadPictureName;
    float PicLeftCol = 0, PicRightCol = 0;
    QString BackgroundPictureFile;
    bool BackgroundAtEnd = false;
    float PictureFileY = 0;
    // The pictures this job wrote itself, by the name its items hold.
    std::map<QString, WrittenFile> MadePictures;
    QImage Pic1Picture;                          // the picture loaded last
    std::int32_t Pic1PictureWidth = 0, Pic1PictureHeight = 0;  // hundredths of a mm

    // Clickable rows.
    HotRowTable HotRows;
    std::int16_t HotColumnCount = 35;
    std::array<std::int16_t, 36> HotColumnStart{}, HotColumnEnd{};
    std::int32_t HotRowPages = 0;
    bool XYMode = false;
    QString PictureFileOnPage;

private:
    // Recorder.
    void AddPrintItem();
    void ResetNextItemState();
    void AddPageEndFiller();
    void AddRowMarker(std::int16_t kind);
    void AddSheetSkipMarker() { AddRowMarker(KindSheetSkip); }
    void AddOrientationMarker(QChar orientation);
    std::int32_t NextRecordNumber();
    void PlaceText(const QString& TXT, std::int32_t Entr, std::int16_t align);
    static std::int16_t NormaliseKind(std::int32_t kind);

    // Job parts.
    void OpenSpoolFiles();
    void ResetJobState();
    void FinishPage();
    void ShowFormattingPage();
    void PrintFooterLines();
    void MarginsFromDefs();
    void ResetOutputRequests();
    void FillContentsPageNumbers();
    void PrintHeaderText(const QString& text, std::int16_t align, bool freeHeader);
    void CloseCommandFiles();

    // Fonts.
    void ShowWarning(const QString& text);
    QString PackedGraphicText(std::int16_t align) const;
    bool LoadPicture(const QString& file);
    void RecordShape(std::int16_t kind, std::int32_t AL);

    static bool WarnedForeColor;
    static bool WarnedFontName;
    static bool WarnedFontSize;
};

// The one engine of the program.
TiloPrintEngine& PrintEngine();

} // namespace kem
