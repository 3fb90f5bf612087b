// Pages of a job: closing a page with its page-number footer, opening the
// next, dropping an empty last page and ending the job; the page orientation
// and the page model.
#include <algorithm>

#include "platform/cp1255.h"
#include "printengine/PrintText.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/runtime.h"

namespace kem {

// ---- Page lifecycle ----------------------------------------------------------------

void TiloPrintEngine::printPage() {
    // A page just opened is not closed again, so two calls in a row make one page break, not an
    // empty page.
    if (tfAfterPage) return;
    // Must be cleared before FinishPage, which adds the page-end filler only when this is not the
    // last page.
    LastPageFlag = false;
    FinishPage();
    // Follows FinishPage because the footer records items of its own; only now is ItemCount the
    // last item of the closed page.
    ItemPageEnd[std::size_t(ItemCount)] = -1;
    ++PageCount;
    MeasureSurface->clear();
    if (!BackgroundPictureFile.isEmpty() && !BackgroundAtEnd) {
        BackgroundPicturePending = true;
        printPicture(BackgroundPictureFile, 2, 2);
    }
    // Set after the background picture, so whatever recording it did to the position is undone and
    // text starts at the top margin.
    MeasureSurface->CurrentY = TopMargin;
    CurY = TopMargin;
    CurX = 0;
    MeasureSurface->CurrentX = 0;
    tfAfterPage = true;
    ItemsOnPage = 0;
}

// The caption uses PageEndCount, so FinishPage calls this after raising the count. Without a
// preview host only the two fields change.
void TiloPrintEngine::ShowFormattingPage() {
    cmdShowDafVisible = true;
    cmdShowDafCaption = FormattingPageText + QString::number(PageEndCount);
    if (PrintPreviewHost* host = CurrentPrintPreviewHost()) host->showFormattingPage(*this);
}

// Footer parts are recorded as ordinary items through the same font setters as the page's text, so
// the current font is saved first and put back at the end. PageLastItem is written after the
// footer and before the filler, so the footer belongs to the page and the filler comes after its
// index.
void TiloPrintEngine::FinishPage() {
    PrintSurface& s = *MeasureSurface;
    // 1.
    ++PageEndCount;
    const QString keptSurfaceFont = s.fontName();
    // The surface's font and the engine's two names are kept apart, because a refused name can
    // leave them different.
    const QString keptRecordedFont = FontNameCur;
    const QString keptFontAsSet = FontNameAsSet;
    const float keptSize = s.fontSize();
    const std::int32_t keptColor = s.foreColor();
    // 2. Rule above the page number.
    if (!DontPrintNumberPage && LineAboveChar != QChar(' ')) {
        ProportionalY = 1;
        NextFooterMark = kFooterMark;
        sFontSize(8);
        sFontbold(true);
        sFontunderline(false);
        sForeColor(0);
        static const PrintSurface windowFont; // the engine window's own font
        s.CurrentY = float(PageNumberLineY - windowFont.textWidth(QString(LineAboveChar)) - 50);
        DontConsiderForCenterFlag = true;
        // A character without a cp1255 code is replaced by a question mark, since fxPrintingChars
        // would refuse a negative code with a message.
        const int code = UnicodeToCp1255(LineAboveChar.unicode());
        std::int32_t entr = 1, ckind = 1;
        fxPrintingChars(RightMargin, PageWidth, std::int16_t(code < 0 ? '?' : code), 0, entr, ckind);
    }
    // 3. Page number.
    if (DontPrintNumberPage || SavedFileNoPageNumbers) {
        ShowFormattingPage();
    } else {
        ProportionalY = 1;
        s.CurrentY = PageNumberLineY;
        if (!JobEnded) ShowFormattingPage();
        // PageEndCount starts at 1 for the first page, hence the minus 1: the third page of a job
        // with FirstPageNumber 5 prints -7-.
        const QString text = QStringLiteral("-") + QString::number(PageEndCount + FirstPageNumber - 1) + QStringLiteral("-");
        if (!PageNumberFontName.isEmpty()) {
            sFontName(PageNumberFontName);
            sFontSize(PageNumberFontSize);
            sFontbold(PageNumberFontBold);
            sFontunderline(PageNumberFontUnderline);
            sFontitalic(PageNumberFontItalic);
            sForeColor(PageNumberForeColor);
        } else {
            sFontName(QStringLiteral("MS Sans Serif"));
            sForeColor(0);
            sFontSize(14);
            sFontbold(true);
            sFontunderline(false);
            sFontitalic(false);
        }
        // The Next fields describe the item about to be recorded, so they are set directly before
        // centerIT.
        NextFooterMark = kFooterMark;
        DontConsiderForCenterFlag = true;
        NextNotInSavedFile = PrintPageNumberInSavedFile ? 0 : -1;
        NextSpecial = SpecialPageNumber;
        centerIT(text, 1);
    }
    // 4. Page-of-pages marker, rewritten when the job ends.
    if (FromPageToPage) {
        // A placeholder, since the total is not known yet. Its item number is kept under the
        // page's number, with slot 0 unused, and printLastPage rewrites that item with the full
        // text.
        printText(QStringLiteral("דף"), 1);
        if (PageOfPagesItem.size() <= std::size_t(PageEndCount)) PageOfPagesItem.resize(std::size_t(PageEndCount) + 1, 0);
        PageOfPagesItem[std::size_t(PageEndCount)] = ItemCount;
    }
    // 5.
    if (tfPrintFooter1) PrintFooterLines();
    // 6. The page index.
    PageLastItem.push_back(ItemCount);
    // 7. The font before the footer; bold off.
    s.setFontName(keptSurfaceFont);
    // The names are put back directly, not through sFontName, which would trim the name again and
    // could warn or switch to the fallback.
    p1.setFontName(keptSurfaceFont);
    FontNameCur = keptRecordedFont;
    FontNameAsSet = keptFontAsSet;
    sFontSize(keptSize);
    sForeColor(keptColor);
    sFontbold(false);
    // 8.
    if (!LastPageFlag) AddPageEndFiller();
    // 9.
    const std::size_t marks = std::size_t(std::max<int>(PageEndCount + FirstPageNumber, PageEndCount) + 1);
    // Grows only, and leaves room for the page count as well as the shifted page number. With
    // PageEndCount 3 and FirstPageNumber 5 it holds 9 marks, indexes 0 to 8; the max covers a
    // negative first number.
    if (PageSaveMark.size() < marks) PageSaveMark.resize(marks, false);
    if (SavePageRequest) {
        // A request marks one page, the one being closed, and is then used up.
        PageSaveMark[std::size_t(PageEndCount)] = true;
        SavePageRequest = false;
    }
}

void TiloPrintEngine::PrintFooterLines() {
    if (DontPrintFooter1) return;
    MeasureSurface->CurrentY = PageNumberLineY;
    for (std::size_t i = 1; i <= 4; ++i) {
        NextNotInSavedFile = PrintPageNumberInSavedFile ? 0 : -1;
        const QString text = TrimBlanks(Footer1Text[i]);
        if (text.isEmpty()) continue;
        sFontName(Footer1FontName[i]);
        // A size of 0 or less means no change: the line keeps the size of the page number or of
        // the footer line before it.
        if (Footer1FontSize[i] > 0) sFontSize(Footer1FontSize[i]);
        sFontbold(Footer1FontBold[i]);
        sFontitalic(Footer1FontItalic[i]);
        sFontunderline(Footer1FontUnderline[i]);
        sForeColor(Footer1ForeColor[i]);
        NextFooterMark = kFooterMark;
        ProportionalY = 1;
        switch (i) {
        case 1: case 3: RightIT(text, 1); break;
        case 2: LeftIT(text, 2); break;
        default: LeftIT(text, 1); break;
        }
    }
}

// Closes the last page, fixes the page total, then rewrites items that depended on it before the
// item file is flushed and the host is told. The host may be absent, and each call to it is
// guarded.
void TiloPrintEngine::printLastPage() {
    PrintSurface& s = *MeasureSurface;
    PrintPreviewHost* host = CurrentPrintPreviewHost();
    // Whether the last page holds anything: its position alone can mislead
    // (a portrait page after a landscape one starts above its top margin).
    const bool lastPageUsed = (s.CurrentY > TopMargin && !tfAfterPage) || ItemsOnPage > 0;
    // 2. The last page's footer, also for a job that never broke a page.
    if (lastPageUsed || PageEndCount == 0) {
        // Tells FinishPage to leave out the page-end filler, as no page follows.
        LastPageFlag = true;
        FinishPage();
    }
    // 3. The last chapter of a table of contents.
    if (ContentsPresent && ContentsBreakPoint) FillContentsPageNumbers();
    // 4.
    s.setForeColor(0);
    // 5. An empty last page is dropped.
    LastPageIndex = PageCount;
    // PageCount counts breaks, so it is the last page's index from 0. Two breaks give 2, or 1 if
    // the third page stayed empty. A job with nothing in it would reach -1 and is held at 0,
    // leaving one page in the list.
    if (!lastPageUsed) --LastPageIndex;
    if (LastPageIndex < 0) LastPageIndex = 0;
    // 6, 7. Page list; page-of-pages texts.
    PageList.clear();
    for (int i = 0; i <= LastPageIndex; ++i) {
        PageList.append(PageListPrefix + QString::number(FirstPageNumber + i));
        const std::size_t k = std::size_t(i) + 1;
        // The marker counts from 1 whatever FirstPageNumber is: with FirstPageNumber 5 and five
        // pages, the third is listed as 7 but its marker says 3 of 5.
        if (FromPageToPage && k < PageOfPagesItem.size() && ReadItem(PageOfPagesItem[k])) {
            RecPrintItem r = ItemBuffer;
            r.Text.set(QStringLiteral("דף ") + QString::number(k) + QStringLiteral(" ") + QStringLiteral("מתוך ") +
                       QString::number(LastPageIndex + 1));
            // The placeholder was recorded wherever the footer stood; its real position and size
            // are given only here.
            r.X = PageOfPagesX;
            r.Y = PageOfPagesY;
            r.FontSize = PageOfPagesFontSize;
            WriteItem(PageOfPagesItem[k], r);
        }
    }
    // 8. The first entry selected without drawing.
    PageListGuard = false;
    PageListIndex = PageList.isEmpty() ? -1 : 0;
    PageListGuard = true;
    PageCount = 0;
    // 9. The last background picture (at the top of a page never filled) draws nothing.
    if (!BackgroundPictureFile.isEmpty() && !BackgroundAtEnd && ReadItem(LastBackgroundItem)) {
        RecPrintItem r = ItemBuffer;
        // The item is changed in place rather than removed, so the item numbers held in
        // PageLastItem and PageOfPagesItem still fit.
        r.Kind = KindOrientation;
        r.Orientation.set(QStringLiteral("0"));
        WriteItem(LastBackgroundItem, r);
    }
    // 10. The job's items are all in the file for whoever opens it.
    ItemFile.flush();
    DontDoExcelFlag = true;
    // Set, together with ShownPage, before the host is called, so that it finds a finished job and
    // a valid page to show.
    JobEnded = true;
    ShownPage = FirstPageNumber;
    if (host) host->showPageInPreview(*this);
    // Makes a further printPage return at once, so the finished job does not gain another page.
    tfAfterPage = true;
    cmdShowDafVisible = false;
    if (host) host->showFormattingPage(*this);
    // 11.
    if (tfCenterPagesFlag) {
        // The request covers every closed page and stays noted in the fields even when there is no
        // host to carry it out.
        CenterFromPage = 1;
        CenterToPage = PageEndCount;
        CenterRequest = true;
        if (host) host->centerAllPages(*this);
    }
    // 12. Clickable rows are kept by marked band; every page may carry them.
    if (HotColumnCount > 0) HotRowPages = std::max<std::int32_t>(HotRowPages, PageEndCount);
    // 13 to 16: the preview's.
    if (host) host->jobReady(*this);
}

// ---- Orientation and page model -----------------------------------------------------

void TiloPrintEngine::stPrinterPortrait(bool tfSavePortrait) {
    PageOrientation = 1;
    if (tfSavePortrait) AddOrientationMarker(QChar('1'));
    // Landscape sets BottomMargin to 0, so the saved value is brought back before the footer line
    // is computed from it.
    BottomMargin = SavedBottomMargin;
    float H;
    if (PrintingToPrinter == 2 && Printer) {
        if (Printer->isLandscape()) Printer->setLandscape(false);
        // The scale is set before scaleWidth and scaleHeight are read, since those are reported in
        // it.
        Printer->setTwipsScale(11424, 16354);
        if (SaveBmpAsJpgMode) {
            p1.Height = p1.ScaleHeight = Pic1.ScaleHeight = 11834;
        } else {
            p1.Height = Printer->height() + 425;
            p1.ScaleHeight = Pic1.ScaleHeight = 16354;
        }
        SurfaceScaleWidth = PageScaleWidth = Printer->scaleWidth();
        SurfaceScaleHeight = Printer->scaleHeight();
        H = Printer->height();
    } else {
        if (SaveBmpAsJpgMode) {
            p1.Height = p1.ScaleHeight = Pic1.ScaleHeight = 11834;
        } else {
            p1.Height = 16834;
            p1.ScaleHeight = Pic1.ScaleHeight = 16354;
        }
        p1.Width = Pic1.Width = 11904;
        p1.ScaleWidth = Pic1.ScaleWidth = 11424;
        SurfaceScaleWidth = 11424;
        SurfaceScaleHeight = 16354;
        PageScaleWidth = 11424;
        H = 16834;
    }
    // Example without a printer: H 16834 and a bottom margin of 500 put the page number at 15909,
    // and MinPageBreakY at 14109. The Zoom1 copies keep both values for zoom 1.
    PageNumberLineY = H - BottomMargin - 425;
    MinPageBreakY = PageNumberLineY - 1800;
    PageNumberLineYZoom1 = PageNumberLineY;
    MinPageBreakYZoom1 = MinPageBreakY;
    SetMarginsFromCombos();
    PageWidth = p1.Width;
    PageHeight = p1.Height;
    // The final scale comes from p1 and replaces the values set in the branches; with
    // SaveBmpAsJpgMode the height is therefore 11834, not 16354.
    SurfaceScaleWidth = p1.ScaleWidth;
    SurfaceScaleHeight = p1.ScaleHeight;
    PIC.Width = PageWidth;
    PIC.Height = PageHeight;
    PIC.ScaleWidth = SurfaceScaleWidth;
    PIC.ScaleHeight = SurfaceScaleHeight;
}

// Unlike portrait, this uses fixed margins, 300 above and 0 below, and does not call
// SetMarginsFromCombos.
void TiloPrintEngine::stPrinterLandscape(bool tfSaveLandscape) {
    PageOrientation = 2;
    if (tfSaveLandscape) AddOrientationMarker(QChar('2'));
    if (PrintingToPrinter == 2 && Printer) {
        if (!Printer->isLandscape()) Printer->setLandscape(true);
        Printer->setTwipsScale(16354, 11424);
        PageNumberLineY = Printer->height() - 1200;
    } else {
        p1.ScaleHeight = Pic1.ScaleHeight = 11424;
        p1.Height = Pic1.Height = 11904;
        p1.ScaleWidth = Pic1.ScaleWidth = 16354;
        p1.Width = Pic1.Width = 16834;
        // This is the height of 11904 less 1200, the same distance the printer branch keeps;
        // MinPageBreakY then becomes 9704.
        PageNumberLineY = 10704;
    }
    SurfaceScaleWidth = 16354;
    SurfaceScaleHeight = 11424;
    PageScaleWidth = 16354;
    MinPageBreakY = PageNumberLineY - 1000;
    PageNumberLineYZoom1 = PageNumberLineY;
    MinPageBreakYZoom1 = MinPageBreakY;
    BottomMargin = 0;
    TopMargin = 300;
    // Moves the current position to the new top margin on all three holders; the portrait method
    // sets no position itself.
    sCurrentY(300);
    PageWidth = 16833.54f;
    PageHeight = 11904;
    SurfaceScaleWidth = 16354;
    SurfaceScaleHeight = 11685;
    PIC.Width = 16833.54f;
    PIC.Height = 11904;
    PIC.ScaleWidth = 16354;
    PIC.ScaleHeight = 11685;
}

} // namespace kem
