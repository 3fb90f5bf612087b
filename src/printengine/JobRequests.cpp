// What every job start clears of the table of contents, the repeated
// headers, the print command file and the page picture requests.
#include "printengine/TiloPrintEngine.h"

namespace kem {

void TiloPrintEngine::ResetOutputRequests() {
    // Table of contents.
    ContentsPresent = false;
    ContentsItems.clear();
    ContentsFilled = 0;
    SectionFirstPage = SectionLastPage = 0;
    ContentsColumnX = 0;
    ContentsCenter = false;
    // Header lines and free headers; their X (and the free Y) stay.
    for (std::size_t x = 1; x < HeaderText.size(); ++x) {
        HeaderText[x].clear();
        HeaderFontName[x] = QStringLiteral("MS Sans Serif");
        HeaderFontSize[x] = 12;
        HeaderFontBold[x] = HeaderFontUnderline[x] = HeaderFontItalic[x] = false;
        HeaderForeColor[x] = 0;
        HeaderAlign[x] = 0;
        HeaderKind[x] = 0;
        HeaderLinesBefore[x] = 0;
        HeaderEnterAfter[x] = 1;
    }
    for (std::size_t x = 1; x < AnyHeaderText.size(); ++x) {
        AnyHeaderText[x].clear();
        AnyHeaderFontName[x] = QStringLiteral("MS Sans Serif");
        AnyHeaderFontSize[x] = 12;
        AnyHeaderFontBold[x] = AnyHeaderFontUnderline[x] = AnyHeaderFontItalic[x] = false;
        AnyHeaderForeColor[x] = 0;
        AnyHeaderAlign[x] = 0;
        AnyHeaderKind[x] = 0;
    }
    // Print command file: a file left open by an earlier job is closed.
    CloseCommandFiles();
    CommandFileOn = false;
    CommandFileName.clear();
    // Page pictures.
    BitmapRequested = false;
    BitmapFolder.clear();
    PicturePageMode = false;
    JpegFolder.clear();
    JpegName.clear();
}

} // namespace kem
