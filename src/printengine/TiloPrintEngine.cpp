// The engine's job start, spool files, character set, margins and zoom.
#include "printengine/TiloPrintEngine.h"

#include <cmath>
#include <new>

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QScreen>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "printengine/Charset.h"
#include "printengine/PrintText.h"
#include "printengine/PrinterOutput.h"
#include "printengine/printglobals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/publisher.h"

namespace kem {
namespace {

// Not owned, and null when no preview is attached, so it is tested before use.
PrintPreviewHost* gHost = nullptr;
// Left empty, it makes ProbeDefaultPrinter ask the system printer; a probe set here replaces that.
PrinterProbe gProbe;

// Whole records that fit in one megabyte, rounded down.
constexpr std::int32_t kHeldItems = std::int32_t((1 << 20) / sizeof(RecPrintItem));
constexpr float kTwipsPerCm = 567.0f;

// The printer the system prints on (its default, or with no default set its
// first printer), its paper and printable area in twips.
bool SystemPrinterProbe(PrinterProbeResult& out) {
    const QString name = SystemPrinterName();
    if (name.isEmpty()) return false;
    const std::unique_ptr<QPrinter> printer = Printers().open(name);
    if (!printer) return false;
    out.deviceName = name;
    // Size and orientation are set before the layout is read, so the measures are for portrait A4
    // whatever the printer had selected.
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    const QPageLayout layout = printer->pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    // A point is 20 twips, so an A4 sheet of 595 by 842 points gives 11900 by 16840.
    out.width = float(paper.width() * 20.0);
    out.height = float(paper.height() * 20.0);
    out.printableWidth = float(paint.width() * 20.0);
    out.printableHeight = float(paint.height() * 20.0);
    return out.width > 0 && out.height > 0;
}

// The probe in force; a fault of the driver is no printer. A default
// printer named "Fax" does not count.
bool ProbeDefaultPrinter(PrinterProbeResult& out) {
    bool ok = false;
    try {
        ok = gProbe ? gProbe(out) : SystemPrinterProbe(out);
    } catch (...) {
        ok = false;
    }
    // The name test applies to a replaced probe as well, and is case sensitive. On false, out may
    // be partly filled and must not be used.
    return ok && out.deviceName != QLatin1String("Fax");
}

} // namespace

void SetPrintPreviewHost(PrintPreviewHost* host) { gHost = host; }
PrintPreviewHost* CurrentPrintPreviewHost() { return gHost; }
void SetDefaultPrinterProbe(PrinterProbe probe) { gProbe = std::move(probe); }

// Static members live outside the engine object, so they keep their values when Unload rebuilds
// it.
std::int16_t TiloPrintEngine::MaxTurExcelGlobal = 0;
bool TiloPrintEngine::WarnedForeColor = false;
bool TiloPrintEngine::WarnedFontName = false;
bool TiloPrintEngine::WarnedFontSize = false;

// One engine serves the whole program, built on the first call. Callers may keep the reference,
// because Unload rebuilds the engine at the same address.
TiloPrintEngine& PrintEngine() {
    static TiloPrintEngine engine;
    return engine;
}

// Each list starts with a single 0 standing for the time before the first page. The first item of
// the open page is then PageLastItem.back() + 1, which gives 1 for a new job without a special
// case.
TiloPrintEngine::TiloPrintEngine() {
    ItemPageEnd.assign(1, 0);
    PageLastItem.assign(1, 0);
    PageOfPagesItem.assign(1, 0);
}

// The order is fixed: the command file needs the job's state, which is gone once the object is
// destroyed. References held to the engine stay usable, but whatever pointed into its members' old
// contents does not.
void TiloPrintEngine::Unload() {
    // A job being saved is written to its command file before the files close.
    if (CommandFileOn) WritePrintCommands();
    CloseCommandFiles();
    // A window loaded again starts from its first values; the warn-once
    // flags and the sheet's column count belong to the program run.
    this->~TiloPrintEngine();
    new (this) TiloPrintEngine();
}

// After this each of the three warnings can be shown once more; starting another job does not
// bring them back by itself.
void TiloPrintEngine::ResetRunWarnings() {
    WarnedForeColor = WarnedFontName = WarnedFontSize = false;
}

// ---- Spool files -----------------------------------------------------------

QString SpoolItemFile() {
    // One folder for each station's working folder: two stations of one user
    // keep jobs of their own, as in their own folders.
    const QByteArray station = QFile::encodeName(HostPath(CurrentFolder()));
    // The hash turns a path of whatever length and characters into 16 hex digits fit for a folder
    // name. The same working folder gives the same key, so a reader finds the job only while the
    // current folder is the one it was recorded from.
    const QByteArray key = QCryptographicHash::hash(station, QCryptographicHash::Sha1).toHex().left(16);
    const QString folder = OwnPrivateSubfolder(QByteArrayLiteral("spool-") + key);
    // An empty result means the private folder could not be had; OpenSpoolFiles turns that into a
    // path error.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/tilo.rpt");
}

// Files already open are left as they are, so a new job must call CloseSpoolFiles first. The item
// file starts afresh each time it is opened, while the definitions file is kept from job to job
// and filled with defaults only when it is empty.
void TiloPrintEngine::OpenSpoolFiles() {
    if (!ItemFile.isOpen()) {
        const QString spool = SpoolItemFile();
        if (spool.isEmpty()) throw FileError(kErrPathNotFound, ItemFileName);
        // The old spool is removed, not overwritten, since a shorter new job would otherwise leave
        // items of the last one behind its own. If it cannot be deleted the job does not start.
        if (FileHasData(spool)) {
            if (!DeleteFile(spool)) throw FileError(kErrPermissionDenied, ItemFileName);
        }
        // The user's own spool, which no other opener writes: a job writes
        // its items one by one, in order, and they go to the file a megabyte
        // at a time.
        ItemFile.open(spool, int(sizeof(RecPrintItem)), RecordFile::Access::Exclusive);
        ItemFile.holdWrites(kHeldItems);
    }
    if (DefsFile.isOpen()) return;
    DefsFile.open(DefsFileName, int(sizeof(RecPrintDefs)), RecordFile::Access::Shared);
    // Existing definitions are not loaded here; the job start reads record 1 itself once this
    // returns.
    if (DefsFile.length() > 0) return;
    Defs = BlankPrintDefs();
    Defs.BlackWhiteOnly.set(QStringLiteral("0"));
    Defs.DefsInt1[0] = 1;
    // The margins are stored in centimetres in the order left, right, top, bottom, which
    // SpoolJob::Open also relies on.
    for (int i = 0; i < 4; ++i) Defs.DefsMargin[i] = double(DefaultMargin[std::size_t(i)]);
    Defs.DefsLong[0] = kDefaultPreviewBackColor;
    BackColor = kDefaultPreviewBackColor;
    DefsFile.write(1, Defs);
}

void TiloPrintEngine::CloseSpoolFiles() {
    DefsFile.close();
    ItemFile.close();
}

// The definitions are a single record, always number 1. With the file closed, changes stay in
// memory only.
void TiloPrintEngine::WriteDefs() {
    if (DefsFile.isOpen()) DefsFile.write(1, Defs);
}

// The item lands in the shared ItemBuffer and replaces what was there. On false the buffer still
// holds the earlier item, so the result must be tested before the buffer is used.
bool TiloPrintEngine::ReadItem(std::int32_t n) {
    if (n < 1 || n > ItemCount || !ItemFile.isOpen()) return false;
    ItemFile.read(n, ItemBuffer);
    return true;
}

// ItemCount is not changed here, and ReadItem refuses numbers above it, so the caller must count
// an added item. ItemBuffer then mirrors the record just written.
void TiloPrintEngine::WriteItem(std::int32_t n, const RecPrintItem& rec) {
    ItemFile.write(n, rec);
    ItemBuffer = rec;
}

// ---- Job start ---------------------------------------------------------------

void TiloPrintEngine::ResetJobState() {
    // Only what belongs to one job is cleared. FirstPageNumber, the footer texts and the
    // page-number font are not touched here, so values set before the job start pass through this
    // reset, whereas options listed below must be set after it.
    ItemCount = LastItemNo = PageCount = 0;
    PageEndCount = 0;
    ItemsOnPage = 0;
    ItemPageEnd.assign(1, 0);
    PageLastItem.assign(1, 0);
    PageOfPagesItem.assign(1, 0);
    LastPageIndex = 0;
    LastPageFlag = false;
    tfAfterPage = false;
    MeasureMode = CenterRequest = tfCenterPagesFlag = JobEnded = SavedFileNoPageNumbers = false;
    SavePageRequest = false;
    PageSaveMark.clear();
    PageOrientation = 0;
    PrintingToPrinter = 1;
    ReduceTwips = 1000;
    ProportionalY = 0;
    EndpointOfLeftspread = 0;
    BackgroundPicturePending = false;
    LineAboveChar = QChar(' ');
    ContentsPresent = false;
    ContentsItems.clear();
    SheetColumnsForSave = 0;
    BackgroundPictureFile.clear();
    BackgroundAtEnd = false;
    MadePictures.clear();
    LastBackgroundItem = 0;
    LastBadPictureName.clear();
    BlackWhiteFlag = ColorAsIsFlag = false;
    ForcePrintPending = false;
    ForcePrintText.clear();
    LastPrinterFlag = false;
    DontPrintNumberPageIfOnly1Page = false;
    SecondPdfFolder.clear();
    HotColumnCount = 35;
    HotColumnStart.fill(0);
    HotColumnEnd.fill(0);
    HotRows.clear();
    HotRowPages = 0;
    XYMode = false;
    PictureFileOnPage.clear();
    tfSearchStarted = false;
    PreviewZoom = 1.0f;
    // Disarmed so that the first zoom selection of the new job sets the list without redrawing a
    // page that does not exist yet.
    ZoomListArmed = false;
    PageList.clear();
    PageListIndex = -1;
    for (HeaderRule& r : HeaderRules) r.code = 0;
    ResetOutputRequests();
    gCloseAfterPrintAsked = false;
}

// Only the flag is renewed; the page size measured at the job start stays, as items may already be
// placed by it.
void TiloPrintEngine::RecheckPrinter() {
    PrinterProbeResult pr;
    PrinterExists = ProbeDefaultPrinter(pr);
}

// The order of the steps matters. The state is cleared before options are set, the default margins
// stand before the spool files open because a new definitions file is filled from them, and the
// page size is known before the margins because the net width and height are taken from it. The
// portrait call comes last, since it records the first item and needs the open spool, the margins
// and the zeroed counts. A FileError from the spool files leaves the start half done.
void TiloPrintEngine::StartTiloPrintPreview(ByRef<QString> APPPATH, bool tSaveBmpAsJpg) {
    // 1. Character set of the user's locale.
    CharsetCur = CharsetFromCodePage(TextBeforeNul(LocaleAnsiCodePageBuffer()));
    // 2.
    gPdfName.clear();
    gPdfFolder.clear();
    gPdfWritten = {};
    gPdfDocumentName.clear();
    gPdfOriginalPages = 0;
    // 4.
    ResetJobState();
    SaveBmpAsJpgMode = tSaveBmpAsJpg;
    // 5. Twips per pixel of the screen, over 15.
    gPrintScale = gPrintScaleY = 1.0f;
    if (QGuiApplication::instance()) {
        if (const QScreen* s = QGuiApplication::primaryScreen()) {
            // At 96 dots per inch the scale is 1; at 120 it is 0.8, that is 12 twips per pixel
            // over 15. Without a GUI application or a screen it stays 1.
            if (s->logicalDotsPerInchX() > 0) gPrintScale = float(96.0 / s->logicalDotsPerInchX());
            if (s->logicalDotsPerInchY() > 0) gPrintScaleY = float(96.0 / s->logicalDotsPerInchY());
        }
    }
    // 6. The Hebrew marker at the end of the path.
    static const QString kMarker = QStringLiteral("tilotochnot");
    QString& path = APPPATH.get();
    HebrewMode = false;
    CloseButtonToolTip = QStringLiteral("Close Print Preview Control");
    // The marker is cut from the caller's own string, so "D:/Datatilotochnot" comes back as
    // "D:/Data" with HebrewMode on. A later start with that same variable no longer carries the
    // marker.
    if (path.size() >= kMarker.size() && path.right(kMarker.size()) == kMarker) {
        path.chop(kMarker.size());
        HebrewMode = true;
        CloseButtonToolTip = QStringLiteral("סגור את תוכנית ההדפסות") + MakerText(QStringLiteral(" של "));
    }
    // 7.
    ApplicationPath = path;
    FontNameCur = FontNameAsSet = QStringLiteral("MS Sans Serif");
    // 8.
    ResetNextItemState();
    sTurExcel(0, false, 0, 0, 0);
    // 10.
    DefaultMargin = {1.5f, 1.5f, 1.5f, 3.5f};
    // 11. Spool files.
    CloseSpoolFiles();
    OpenSpoolFiles();
    // Read back in both cases, so a file just created and one kept from earlier jobs go through
    // the same path.
    DefsFile.read(1, Defs);
    // 12.
    NoColorChecked = Defs.BlackWhiteOnly.at(0) == QChar('1');
    // 14.
    MeasureMode = false;
    ProportionalY = 0;
    LineAboveChar = QChar(' ');
    // 15.
    PreviewZoom = 1.0f;
    // 17.
    if (FirstPageNumber < 1) FirstPageNumber = 1;
    // 19. Printer probe and the provisional page.
    PrinterProbeResult pr;
    PrinterExists = ProbeDefaultPrinter(pr);
    // These measures are provisional twips for laying out the page. Without a printer fixed sizes
    // are used, so a job can still be recorded and previewed.
    if (PrinterExists) {
        p1.Width = Pic1.Width = pr.width;
        p1.ScaleWidth = Pic1.ScaleWidth = pr.printableWidth;
        p1.Height = pr.height + 425;
        p1.ScaleHeight = Pic1.ScaleHeight = pr.printableHeight;
    } else {
        p1.Width = Pic1.Width = 11952;
        p1.ScaleWidth = Pic1.ScaleWidth = 11150;
        p1.Height = 16848;
        p1.ScaleHeight = Pic1.ScaleHeight = 16171;
    }
    // Placed after both branches so that it overrides either height, and before the margins so
    // that NetHeight follows the shorter page.
    if (SaveBmpAsJpgMode) p1.Height = p1.ScaleHeight = Pic1.ScaleHeight = 11834;
    // 21, 22. Margins from the definitions.
    MarginsFromDefs();
    // Works from the MarginIndex entries just filled and from p1's size, so neither may be set
    // after it.
    SetMarginsFromCombos();
    // 23.
    PageList.clear();
    tfSearchStarted = false;
    ReduceTwips = 1000;
    tfAfterPage = false;
    SavedFileNoPageNumbers = false;
    // 25. The zoom list at 100 %; this first selection only arms the list.
    SelectZoomEntry(8);
    // 26. The measuring picture takes the page picture's size.
    PIC.Width = p1.Width;
    PIC.Height = p1.Height;
    PIC.ScaleWidth = p1.ScaleWidth;
    PIC.ScaleHeight = p1.ScaleHeight;
    PIC.clear();
    MeasureSurface = &PIC;
    ItemCount = 0;
    PageCount = 0;
    // 29.
    PIC.CurrentY = TopMargin;
    PrintingToPrinter = 1;
    DuplexChoice = 2;
    cmdShowDafVisible = true;
    // 30. Portrait, and the job's first item.
    stPrinterPortrait(true);
}

void TiloPrintEngine::MarginsFromDefs() {
    for (int i = 0; i < 4; ++i) {
        const double cm = Defs.DefsMargin[i];
        // List entries are hundredths of a centimetre, so 3.5 cm is entry 350. A value that is not
        // finite goes to 0, as lround has no defined result for it.
        long idx = std::isfinite(cm) ? std::lround(cm / 0.01) : 0;
        // A damaged file has no list entry: the nearest one is taken.
        if (idx < 0) idx = 0;
        if (idx > 400) idx = 400;
        MarginIndex[std::size_t(i)] = int(idx);
    }
}

// Entries 150 and 350 give 850.5 and 1984.5 twips. The Saved copies are the ones
// SpoolJob::FromEngine hands to the renderers, so both sets are written together.
void TiloPrintEngine::SetMarginsFromCombos() {
    auto twips = [](int index) { return float(double(index) * 0.01 * double(kTwipsPerCm)); };
    LeftMargin = SavedLeftMargin = twips(MarginIndex[0]);
    RightMargin = SavedRightMargin = twips(MarginIndex[1]);
    TopMargin = SavedTopMargin = twips(MarginIndex[2]);
    BottomMargin = SavedBottomMargin = twips(MarginIndex[3]);
    // On the 11952 by 16848 page used without a printer, margins of 1.5, 1.5, 1.5 and 3.5 cm leave
    // 10251 by 14013 twips.
    NetWidth = p1.Width - LeftMargin - RightMargin;
    NetHeight = p1.Height - TopMargin - BottomMargin;
}

void TiloPrintEngine::fxDefaultMargins(float lMargin, float rMargin, float tMargin, float bMargin) {
    // Values are centimetres, held to the 0 to 4 range of the margin list. The negated comparison
    // also catches NaN, which becomes 0.
    auto clamp = [](float v) { return !(v >= 0.0f) ? 0.0f : (v > 4.0f ? 4.0f : v); };
    DefaultMargin = {clamp(lMargin), clamp(rMargin), clamp(tMargin), clamp(bMargin)};
}

// Takes twips, not centimetres, and does not limit them. Neither Defs nor MarginIndex changes, so
// the next job start returns to the margins of the definitions file.
void TiloPrintEngine::stMarginAsDefault(float zLeftMargin, float zRightMargin, float zTopMargin,
                                        float zBottomMargin) {
    LeftMargin = SavedLeftMargin = zLeftMargin;
    RightMargin = SavedRightMargin = zRightMargin;
    TopMargin = SavedTopMargin = zTopMargin;
    BottomMargin = SavedBottomMargin = zBottomMargin;
    NetWidth = p1.Width - LeftMargin - RightMargin;
    NetHeight = p1.Height - TopMargin - BottomMargin;
}

// Entries 0 to 18 stand for 20 % to 200 % in steps of 10, so entry 8 is 100 %. The first selection
// after a reset only records the index and arms the list; later ones change PreviewZoom and ask
// the host, if there is one, to redraw.
void TiloPrintEngine::SelectZoomEntry(int index) {
    if (index < 0 || index > 18) return;
    ZoomIndex = std::int16_t(index);
    if (ZoomListArmed) {
        PreviewZoom = float(index * 10 + 20) / 100.0f;
        if (gHost) gHost->showPageInPreview(*this);
    }
    ZoomListArmed = true;
}

void TiloPrintEngine::sZoom(std::int16_t New_Zoom) {
    if (New_Zoom < 0 || New_Zoom > 18) return;
    SelectZoomEntry(New_Zoom);
}

// ---- Character set --------------------------------------------------------------

void TiloPrintEngine::stCharset(ByRef<std::int32_t> Chrset) {
    // A number that is not a standard character set falls back to 0.
    CharsetCur = IsStandardCharset(Chrset) ? std::int32_t(Chrset) : 0;
}

// ---- Options ----------------------------------------------------------------------

void TiloPrintEngine::fxPageNumber(const QString& pfontName, float pFontSize, bool pfontbold,
                                   bool pfontunderline, bool pfontitalic, std::int32_t pForeColor) {
    // Only the name is tidied; size and colour are kept as given.
    PageNumberFontName = pfontName.trimmed();
    PageNumberFontSize = pFontSize;
    PageNumberFontBold = pfontbold;
    PageNumberFontUnderline = pfontunderline;
    PageNumberFontItalic = pfontitalic;
    PageNumberForeColor = pForeColor;
}

void TiloPrintEngine::PrintingLineAbovePagenumber(const QString& CharforPrintingTheLine) {
    // Only the first character counts, so "--" gives a single dash. An empty string gives the
    // blank that each job starts with, which is why this must be called after the job start.
    LineAboveChar = CharforPrintingTheLine.isEmpty() ? QChar(' ') : CharforPrintingTheLine.at(0);
}

// The two flags are opposites and are written together, so neither should be set on its own.
void TiloPrintEngine::stfPrintFooter1(bool New_tfPrintFooter1) {
    tfPrintFooter1 = New_tfPrintFooter1;
    DontPrintFooter1 = !New_tfPrintFooter1;
}

void TiloPrintEngine::Footer1Right(std::int16_t kdOneToFour, const QString& TXT, const QString& R1fontName,
                                   float R1FontSize, bool R1fontbold, bool R1fontitalic, bool R1fontunderline,
                                   std::int32_t R1ForeColor) {
    // The number is used directly as the index, so entry 0 is never written here. A number outside
    // 1 to 4 is ignored and leaves the footers unchanged.
    if (kdOneToFour < 1 || kdOneToFour > 4) return;
    const std::size_t i = std::size_t(kdOneToFour);
    Footer1Text[i] = TXT;
    Footer1FontName[i] = R1fontName;
    Footer1FontSize[i] = R1FontSize;
    Footer1FontBold[i] = R1fontbold;
    Footer1FontItalic[i] = R1fontitalic;
    Footer1FontUnderline[i] = R1fontunderline;
    Footer1ForeColor[i] = R1ForeColor;
}

void TiloPrintEngine::fxFromDafToDaf(float crX, float crY, float Fontsize) {
    // ResetJobState does not clear this request or its position.
    FromPageToPage = true;
    PageOfPagesX = crX;
    PageOfPagesY = crY;
    PageOfPagesFontSize = Fontsize;
}

void TiloPrintEngine::fxPrintWithoutPreview(bool tfPrintWithoutPreview_, std::int32_t QL) {
    tfPrintWithoutPreview = tfPrintWithoutPreview_;
    // A quality outside 0 to 11 becomes 0, so 12 gives 0; the check comes before the cast, which
    // therefore cannot cut off a large number.
    PrintQualityIndex = std::int16_t(QL >= 0 && QL <= 11 ? QL : 0);
}

// The pending flag and the text are cleared at the job start, so this has to be called after it.
void TiloPrintEngine::fxForcePrint(const QString& txForcePrint, std::int16_t sSoogForce) {
    ForcePrintKind = sSoogForce;
    ForcePrintText = txForcePrint;
    ForcePrintPending = true;
}

// The job start blanks these names, so they are set after it. An empty DirrF1 leaves an earlier
// second folder in force instead of clearing it.
void TiloPrintEngine::SetNamePdfFile(const QString& DirrF, const QString& PdfFlName, const QString& DirrF1) {
    gPdfFolder = DirrF;
    gPdfName = PdfFlName;
    if (!DirrF1.isEmpty()) SecondPdfFolder = DirrF1;
}

QString TiloPrintEngine::fxfontNameNumberpage() {
    NumberPageFontName.clear();
    return NumberPageFontName;
}
float TiloPrintEngine::fxFontSizeNumberpage() {
    NumberPageFontSize = 0;
    return NumberPageFontSize;
}
std::int32_t TiloPrintEngine::fxForeColorNumberpage() {
    NumberPageForeColor = 0;
    return NumberPageForeColor;
}
bool TiloPrintEngine::fxFontBoldNumberpage() {
    NumberPageFontBold = false;
    return NumberPageFontBold;
}

// ---- Clickable rows ---------------------------------------------------------------

void TiloPrintEngine::fxCurxTur(std::int16_t NumTur, std::int16_t sStartCurxTur, std::int16_t sEndCurxTur) {
    // Column numbers 0 to 35 are accepted, so both arrays need 36 entries. Others are ignored.
    if (NumTur < 0 || NumTur > 35) return;
    HotColumnStart[std::size_t(NumTur)] = sStartCurxTur;
    HotColumnEnd[std::size_t(NumTur)] = sEndCurxTur;
}

// Makes the row just recorded clickable: the vertical band of its last drawn item is marked under
// the given code and column on page PageCount + 1. It must be called right after the row's items,
// and it overwrites ItemBuffer while looking for them.
void TiloPrintEngine::stCurYmousemove(std::int16_t code, std::int16_t column) {
    HotRowPages = std::max(HotRowPages, PageCount + 1);
    if (column < 0 || column > HotColumnCount) return;
    // The row's last drawn item: a text that ends its line (kind 2) is
    // followed by the spreadsheet's row marker, which is passed over.
    std::int32_t n = ItemCount;
    // The search stops at the open page's first item, so a page holding only row markers marks
    // nothing instead of taking a height from the page before.
    const std::int32_t pageFirst = PageLastItem.empty() ? 1 : PageLastItem.back() + 1;
    while (n >= pageFirst && ReadItem(n) && (ItemBuffer.Kind == KindSheetRow || ItemBuffer.Kind == KindSheetRowForce))
        --n;
    // The loop can also end on a failed read, so the item is read again to be sure that ItemBuffer
    // holds item n.
    if (n < pageFirst || !ReadItem(n)) return;
    const float y = ItemBuffer.Y;
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // positions.
    if (!(y > 0.0f) || RoundHalfEven(y) > 16384) return;
    const int y0 = int(RoundHalfEven(y));
    const double h = p1.textHeight(NextText);
    // The height comes from NextText, not from the item found. A measured height of 400 gives 227,
    // so a row at 1200 is marked from 1200 to 1427.
    const int d = int(RoundHalfEven(h * 1440.0 / 2540.0));
    HotRows.mark(PageCount + 1, column, y0, y0 + d, code);
}

} // namespace kem
