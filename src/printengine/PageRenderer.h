#pragma once
// Draws one page of a finished print job onto a QPainter: the preview's page
// picture, the printer, a PDF or a JPEG picture all go through here, so what
// the preview shows is what prints.
//
// The surface is in twips: text positions are measured from the RIGHT edge
// of the page (a text is placed by its right edge and runs leftwards), Y
// from the top; shapes and pictures are placed from the left edge. Texts are
// measured at 1440 dots per inch (PrintSurface), as the recorder measured
// them, whatever the device.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "printengine/PrintRecords.h"
#include "printengine/SpoolJob.h"

class QPainter;

namespace kem {

// The term the search found, overprinted in magenta on its page.
struct SearchMark {
    int item = 0;            // item number of the hit
    QString term;            // T
    QString joined;          // J, the text (or run of one-character texts) searched
    int position = 1;        // 1-based position of T in J
    bool englishTyping = false; // the text runs left to right
};

// One drawing operation, for tests and for anyone checking a page.
struct DrawOp {
    enum Kind { Text, Line, Box, Circle, Picture } kind = Text;
    int item = 0;            // item number, 0 for the background
    QString text;            // texts; picture: the file name
    QRectF rect;             // surface twips from the top left (text: its box)
    QString fontFamily;
    double fontSize = 0;     // points
    bool bold = false;
    QColor color;
    double penWidth = 0;     // shapes: the pen's width in surface twips
};

// What a drawing of a page leaves behind for the window and the engine.
struct RenderResult {
    float startCurX = 0, endCurX = 0;          // StartCurX, EndCurX of the last text
    float previewExtentMin = 0, previewExtentMax = 0; // measuring pass
    float pageExtentMin = 0, pageExtentMax = 0;
    float surfaceScaleWidth = 0;               // SW the page was drawn at
    QString pictureFileOnPage;                 // last fitted picture file (kind 21) met
    bool savePageSeen = false;                 // margins are to be taken again
    bool engineCurXSet = false;                // CurX after a text between two X or a picture
    float engineCurX = 0;
    bool fromSavedPicture = false;             // the page was shown from its saved picture
    int itemsDrawn = 0;
};

struct RenderOptions {
    double scale = 1.0 / 15.0;  // device units per twip (1/15: a 96-dpi screen)
    QPointF offset;             // device position of the surface's top left corner
    double zoom = 1.0;          // PreviewZoom; the printer passes 1 unless printing at the preview's zoom
    bool blackAndWhite = false; // preview: texts black; printer: everything black but &H404040
    bool forPrinter = false;    // the printer's rules (shifts, rule ends, spread, fitted pictures)
    bool measureOnly = false;   // centring pass: nothing painted, no shifts, extents gathered
    bool fillBackground = false;
    QColor background;          // the surface's back colour (also behind opaque texts)
    bool pictureMessages = false; // missing or broken picture files are told (the preview)
    const SearchMark* search = nullptr;
    RenderResult* result = nullptr;
    std::vector<DrawOp>* drawLog = nullptr;
    // The range drawn instead of the page's own (ShowPageInPreview with
    // tfRangeGiven); 0 = the page's items.
    int firstItem = 0, lastItem = 0;
};

class PageRenderer {
public:
    explicit PageRenderer(const SpoolJob& job);
    ~PageRenderer();

    const SpoolJob& job() const { return job_; }
    int pageCount() const { return job_.pageCount(); }
    // Pages by position, 1 = the job's first page.
    QSizeF pageSizeTwips(int page) const;
    bool landscape(int page) const { return job_.landscape(page); }
    // The surface at a zoom: the width grows by the zoom, the height never
    // shrinks below the page's (footers keep their Y).
    QSizeF surfaceSizeTwips(int page, double zoom) const;

    void renderPage(int page, QPainter& painter, const RenderOptions& opt) const;
    // The measuring pass of page centring: nothing is painted.
    RenderResult measurePage(int page, double zoom) const;
    // The page as a picture at opt.scale (offset ignored), filled with the
    // background when asked.
    QImage renderImage(int page, const RenderOptions& opt) const;

private:
    friend class PageDrawing;
    const QImage* picture(const QString& file) const;
    // Whether the picture is one the job wrote itself whose name holds
    // another file now (it is not drawn).
    bool notAsWritten(const QString& file) const { return notAsWritten_.count(file) > 0; }

    const SpoolJob& job_;
    mutable std::map<QString, QImage> pictures_;
    mutable std::set<QString> notAsWritten_;
};

// Twips per pixel of a picture file (96 pixels to the inch, as the picture
// box reports them).
inline constexpr double kPictureTwipsPerPixel = 15.0;

} // namespace kem
