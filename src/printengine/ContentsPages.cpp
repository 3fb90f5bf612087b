// Page numbers of a table of contents: the contents lines carry empty
// placeholder items, and each chapter's page range is written into its
// placeholder as soon as the next chapter starts (or the job ends).
#include "printengine/PrintText.h"
#include "printengine/TiloPrintEngine.h"

namespace kem {

void TiloPrintEngine::fxParameterOfContent(float ColP, float wdthTitleContent, bool SpecialCenterContent) {
    ContentsColumnX = ColP;
    ContentsTitleWidth = wdthTitleContent;
    ContentsCenter = SpecialCenterContent;
}

void TiloPrintEngine::printPagenumberOfContent(std::int32_t Entr) {
    NextSpecial = SpecialContentsPageNo;
    NextText.clear();
    NextKind = Entr;
    AddPrintItem();
    ContentsPresent = true;
}

// Closes the section that ended with the last closed page.
void TiloPrintEngine::FillContentsPageNumbers() {
    ContentsBreakPoint = false;
    if (SectionFirstPage == 0) SectionFirstPage = FirstPageNumber == 0 ? 1 : FirstPageNumber;
    SectionLastPage = PageEndCount + FirstPageNumber - 1;
    const int k = ++ContentsFilled;
    if (!(k == 1 && DontPrintFirstlineOfContent)) {
        if (k > int(ContentsItems.size())) return;
        const std::int32_t n = ContentsItems[std::size_t(k - 1)];
        RecPrintItem r;
        ItemFile.read(n, r);
        const QString text = SectionFirstPage == SectionLastPage
                                 ? QString::number(SectionFirstPage)
                                 : QString::number(SectionFirstPage) + QChar('-') + QString::number(SectionLastPage);
        r.Text.set(text);
        r.X = ContentsColumnX;
        if (ContentsCenter) {
            // Measured in the placeholder's own font, on a surface of its own
            // so that the recording font stays as the report set it.
            PrintSurface m;
            m.setFontName(TrimBlanks(r.FontName.str()));
            m.setFontSize(r.FontSize);
            m.setFontBold(r.FontBold != 0);
            m.setFontUnderline(r.FontUnderline != 0);
            m.setFontItalic(r.FontItalic != 0);
            r.X = float((ContentsColumnX - 300) + ((ContentsTitleWidth + 600) - m.textWidth(text)) / 2.0);
        }
        ItemFile.write(n, r);
    }
    SectionFirstPage = SectionLastPage + 1;
}

} // namespace kem
