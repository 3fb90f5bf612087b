// The drawing rules of every item kind, for the preview, the printer and the
// picture outputs.
#include "printengine/PageRenderer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>

#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/Pictures.h"
#include "platform/WrittenFile.h"
#include "printengine/PrintGraphics.h"
#include "printengine/PrintSurface.h"
#include "printengine/PrintText.h"
#include "printengine/RuleLayout.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr double kPrinterSpreadFactor = 1.0752193;
// An inch is 1440 twips or 2.54 cm, which makes 566.9 twips to the centimetre, rounded here.
constexpr double kTwipsPerCm = 567.0;

QColor FromRgb(std::int32_t c) {
    const std::uint32_t u = std::uint32_t(c);
    // Red is in the lowest byte, so 0x0000FF is pure red. The unsigned cast turns negative colours
    // into large numbers, which this test catches as well.
    if (u > 0xFFFFFFu) return QColor(0, 0, 0); // a system colour: window text
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

// Characters from (1-based) position, count characters, of a packed text.
QString Cols(const QString& text, int from, int count) { return text.mid(from - 1, count); }
// Packed numbers sit in fixed columns counted from 1: ColVal(t, 11, 10) reads characters 11 to 20.
// Columns past the end of a short text come out empty, and Val gets that empty string.
double ColVal(const QString& text, int from, int count) { return Val(Cols(text, from, count)); }

Qt::PenStyle PenStyleOf(int drawStyle) {
    switch (drawStyle) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    // Covers 0, unknown values and 6; shape tells 6 apart again by giving its pen a mitre join.
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle BrushStyleOf(int fillStyle) {
    switch (fillStyle) {
    case 0: return Qt::SolidPattern;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::BDiagPattern; // upward diagonal
    case 5: return Qt::FDiagPattern; // downward diagonal
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    // Style 1 and unknown values leave the inside of a shape unpainted.
    default: return Qt::NoBrush;
    }
}

QPainter::CompositionMode CompositionOf(int drawMode) {
    switch (drawMode) {
    // Raster operations combine the pen with what is already on the surface, so the result depends
    // on the items drawn before. Qt applies them just on paint engines that support them.
    case 6: return QPainter::RasterOp_NotDestination;        // invert
    case 7: return QPainter::RasterOp_SourceXorDestination;  // xor pen
    case 9: return QPainter::RasterOp_SourceAndDestination;  // mask pen
    case 15: return QPainter::RasterOp_SourceOrDestination;  // merge pen
    default: return QPainter::CompositionMode_SourceOver;    // copy pen
    }
}

// The saved picture of a page: <current folder>\temp\pic_page<n>.bmp.
QString SavedPagePicture(int pageNumber) {
    QString folder = CurrentFolder();
    if (!folder.endsWith(QChar('\\'))) folder += QChar('\\');
    return folder + QStringLiteral("temp\\pic_page") + QString::number(pageNumber) + QStringLiteral(".bmp");
}

} // namespace

// One drawing of a range of items: the surface state of the renderer while
// it replays them.
class PageDrawing {
public:
    // Measuring drops the painter, so a non-null painter_ means that something is really painted.
    // The replay itself is the same in both cases, which keeps measured positions in step with
    // drawn ones.
    PageDrawing(const PageRenderer& r, int page, QPainter* painter, const RenderOptions& opt)
        : r_(r), job_(r.job_), opt_(opt), painter_(opt.measureOnly ? nullptr : painter), page_(page) {
        g_ = job_.geometry(page);
        z_ = opt.zoom > 0 ? opt.zoom : 1.0;
        L_ = g_.leftMargin;
        R_ = g_.rightMargin;
        T_ = g_.topMargin;
        B_ = g_.bottomMargin;
        // The printer's surface is the paper; the preview's grows with the zoom.
        SW_ = opt.forPrinter ? g_.scaleWidth : float(g_.scaleWidth * z_);
        SH_ = g_.scaleHeight;
        res_.surfaceScaleWidth = SW_;
        // The minimums start at the full width so that the first tracked X replaces them. A page
        // that tracks nothing keeps these starting values.
        res_.previewExtentMin = SW_;
        res_.pageExtentMin = g_.pageScaleWidth;
        singlePage_ = job_.pageCount() == 1;
    }

    RenderResult run();

private:
    using Items = std::vector<RecPrintItem>;

    bool measuring() const { return opt_.measureOnly; }
    bool zoomed() const { return z_ != 1.0; }
    float shiftOf(const RecPrintItem& rec) const;
    void setItemFont(const RecPrintItem& rec);
    void track();
    QFont paintFont() const;
    void drawTextAt(float x, float y, const QString& text, int item, const QColor& color, bool opaque);
    void drawText(const QString& text, int item);
    void logShape(DrawOp::Kind kind, int item, const QString& text, const QRectF& rect, const QColor& color,
                  double penWidth = 0);

    void drawItem(const Items& items, std::size_t& k);
    void texts(const RecPrintItem& rec, int n);
    void textBetween(const RecPrintItem& rec, int n);
    void mixedLine(const Items& items, std::size_t& k);
    void charRule(const RecPrintItem& rec, int n);
    void shape(const RecPrintItem& rec, int n);
    void pictureItem(const RecPrintItem& rec, int n);
    void pictureFile(const RecPrintItem& rec, int n);
    void paintImage(const QImage& img, const QRectF& rect, int item, const QString& name);
    bool savedPagePicture(int pageNumber, QPointF at);
    void highlight();

    const PageRenderer& r_;
    const SpoolJob& job_;
    // Held by reference, so the options must outlive the drawing; renderPage and measurePage keep
    // both within one call.
    const RenderOptions& opt_;
    QPainter* painter_;
    int page_;
    PageGeometry g_;
    double z_ = 1;
    // The margins are kept unzoomed and are multiplied where they are used, while SW_ already
    // holds the zoom for the preview.
    float L_ = 0, R_ = 0, T_ = 0, B_ = 0, SW_ = 0, SH_ = 0;
    // The centring shift of the current item. It has to be set before setItemFont, which adds it
    // to the X.
    float S_ = 0;
    bool singlePage_ = false;
    bool stopPage_ = false;
    // The target width of the last spread line on the printer. It outlives its item because
    // textBetween needs it to follow that line's new end.
    float printerSpreadWidth_ = 0;
    bool counts_ = false; // the item widens the measured extents
    PrintSurface s_;
    QColor color_ = QColor(0, 0, 0);
    RenderResult res_;
    // The search hit as the page placed it.
    bool hitSeen_ = false;
    float hitX_ = 0, hitY_ = 0;
    RecPrintItem hitItem_{};
};

float PageDrawing::shiftOf(const RecPrintItem& rec) const {
    // A measurement must see the recorded positions; with an earlier shift in them, centring a
    // page twice would give a different result. An item with a negative X has no position to
    // shift, and texts puts it at the right margin.
    if (measuring() || rec.X < 0) return 0;
    if (!opt_.forPrinter) return rec.CenterShiftPreview;
    return zoomed() ? rec.CenterShiftZoomed : rec.CenterShiftPrinter;
}

void PageDrawing::setItemFont(const RecPrintItem& rec) {
    // An attribute the surface refuses ends the step; the rest keep what
    // the item before left.
    if (!s_.setFontName(TrimBlanks(rec.FontName.str()))) return;
    s_.Charset = rec.Charset;
    // Every Y follows the zoom, the page-number footer's too, so that the
    // footer stays at the foot of the page drawn and not of the view.
    s_.CurrentY = float(rec.Y * z_);
    if (!s_.setForeColor(rec.ForeColor)) return;
    // Black and white turns text black with one exception: on the printer the colour 0x404040 is
    // kept.
    if (opt_.blackAndWhite)
        color_ = opt_.forPrinter && rec.ForeColor == 0x404040 ? FromRgb(rec.ForeColor) : QColor(0, 0, 0);
    else
        color_ = FromRgb(rec.ForeColor);
    s_.setFontBold(rec.FontBold != 0);
    s_.setFontItalic(rec.FontItalic != 0);
    s_.setFontUnderline(rec.FontUnderline != 0);
    s_.setFontStrikethru(rec.FontStrikethru != 0);
    s_.setFontTransparent(rec.FontTransparent != 0);
    const bool rule = rec.Kind == KindCharRule || rec.Kind == KindCharRuleNewLine;
    // On the printer a character rule keeps its recorded font size, while other kinds grow with
    // the zoom.
    const double size = opt_.forPrinter && rule ? double(rec.FontSize) : rec.FontSize * z_;
    if (!s_.setFontSize(size)) return;
    // The shift is already in surface twips and is therefore added after the zoom: X 1000 at zoom
    // 1.5 with a shift of 200 gives 1700.
    s_.CurrentX = float(rec.X * z_ + S_);
}

// Called before and after a text is printed, so that both of its ends enter the extents: a text
// 2000 wide at 500 widens them to 500..2500. Outside measuring, and for items with counts_ off, it
// does nothing.
void PageDrawing::track() {
    if (!measuring() || !counts_) return;
    const float x = s_.CurrentX;
    res_.previewExtentMin = std::min(res_.previewExtentMin, x);
    res_.pageExtentMin = std::min(res_.pageExtentMin, x);
    res_.previewExtentMax = std::max(res_.previewExtentMax, x);
    res_.pageExtentMax = std::max(res_.pageExtentMax, x);
}

QFont PageDrawing::paintFont() const {
    QFont f = s_.qfont();
    // One logical unit is one twip: a point is 20 of them on any device.
    const int dpi = painter_ && painter_->device() ? painter_->device()->logicalDpiY() : 96;
    // Qt multiplies points by dpi / 72 to get device units, and the factor 72 / dpi cancels that.
    // A 10 point font at 96 dpi is set to 150 points, which comes out as 200 units, that is 200
    // twips.
    f.setPointSizeF(double(s_.fontSize()) * 20.0 * 72.0 / double(dpi > 0 ? dpi : 96));
    return f;
}

void PageDrawing::drawTextAt(float x, float y, const QString& text, int item, const QColor& color, bool opaque) {
    if (measuring() || text.isEmpty()) return;
    const double w = s_.textWidth(text);
    // Both sizes come from the surface's own measuring, not from the painter, so the box does not
    // depend on the output device.
    const double h = s_.lineHeight();
    // X is the distance of the text's right edge from the surface's right edge.
    const QRectF box(double(SW_) - double(x) - w, double(y), w, h);
    ++res_.itemsDrawn;
    if (painter_) {
        // Text that is not transparent wipes its box first, in the page background when one is
        // filled and otherwise in white.
        if (opaque) painter_->fillRect(box, opt_.fillBackground ? opt_.background : QColor(Qt::white));
        painter_->setFont(paintFont());
        painter_->setPen(color);
        // The room is wider than the box by one line height on the left, while the right edge
        // stays put. AlignAbsolute is needed because renderPage sets a right-to-left layout, under
        // which Qt would turn AlignRight into left alignment.
        const QRectF room(box.left() - h, box.top(), box.width() + h, h);
        painter_->drawText(room, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                           text);
    }
    // The log is filled without a painter too, so a drawing can be examined that was not painted.
    if (opt_.drawLog) {
        DrawOp op;
        op.kind = DrawOp::Text;
        op.item = item;
        op.text = text;
        op.rect = box;
        op.fontFamily = s_.qfont().family();
        op.fontSize = s_.fontSize();
        op.bold = s_.fontBold();
        op.color = color;
        opt_.drawLog->push_back(op);
    }
}

// A text at the current position; the current X moves on by its width.
void PageDrawing::drawText(const QString& text, int item) {
    drawTextAt(s_.CurrentX, s_.CurrentY, text, item, color_, !s_.fontTransparent());
    // Printing on the surface comes after the drawing because it moves the current X. It also runs
    // while measuring, when drawTextAt returns at once, and this is how track gets the text's far
    // end.
    s_.print(text);
}

void PageDrawing::logShape(DrawOp::Kind kind, int item, const QString& text, const QRectF& rect, const QColor& color,
                           double penWidth) {
    ++res_.itemsDrawn;
    if (!opt_.drawLog) return;
    DrawOp op;
    op.kind = kind;
    op.item = item;
    op.text = text;
    op.rect = rect;
    op.color = color;
    op.penWidth = penWidth;
    opt_.drawLog->push_back(op);
}

// Replays the items of the page in spool order. Later items build on state left by earlier ones,
// such as the current position, the font and the ends of the last text, so the order cannot be
// changed and items cannot be skipped freely.
RenderResult PageDrawing::run() {
    const JobSettings& js = job_.settings();
    const int pageNumber = job_.pageNumber(page_);
    // A page kept as a picture shows that picture alone.
    if (!opt_.forPrinter && js.jobEnded && pageNumber >= 0 && std::size_t(pageNumber) < js.pageSaveMark.size() &&
        js.pageSaveMark[std::size_t(pageNumber)]) {
        res_.fromSavedPicture = true;
        savedPagePicture(pageNumber, QPointF(0, 0));
        return res_;
    }
    // Background painted behind the page.
    if (!js.backgroundPictureFile.isEmpty() && js.backgroundAtEnd && !measuring()) {
        if (const QImage* img = r_.picture(js.backgroundPictureFile)) {
            const double pw = img->width() * kPictureTwipsPerPixel, ph = img->height() * kPictureTwipsPerPixel;
            // The printer stretches the background to a fixed frame, while the preview centres it
            // at its own size. It is painted before the items so that they lie on top.
            if (opt_.forPrinter)
                paintImage(*img, QRectF(500, 0, 10700, 15600), 0, js.backgroundPictureFile);
            else
                paintImage(*img, QRectF((SW_ - pw) / 2, (SH_ - ph) / 2, pw, ph), 0, js.backgroundPictureFile);
        }
    }
    const int first = opt_.firstItem > 0 ? opt_.firstItem : job_.firstItem(page_);
    // A firstItem above 0 selects an explicit range of spool items instead of the whole page;
    // drawItem and mixedLine use the same test to number their items.
    const int last = opt_.firstItem > 0 ? opt_.lastItem : job_.lastItem(page_);
    const Items items = job_.readItems(first, last);
    // drawItem takes k by reference because a mixed line uses up several items at once.
    for (std::size_t k = 0; k < items.size() && !stopPage_; ++k) drawItem(items, k);
    // Drawn last so that no item of the page covers the mark.
    if (opt_.search && hitSeen_) highlight();
    return res_;
}

void PageDrawing::drawItem(const Items& items, std::size_t& k) {
    const RecPrintItem& rec = items[k];
    const int n = (opt_.firstItem > 0 ? opt_.firstItem : job_.firstItem(page_)) + int(k);
    // Noted ahead of the early returns below, so that even an item that is not drawn sets it.
    // pictureItem reads it to place the pictures that follow.
    if (rec.SavePageMark.at(0) == QChar('1')) res_.savePageSeen = true;
    // Orientation markers: the page's geometry is the one in force when it begins.
    if (rec.Kind == KindOrientation) return;
    if (rec.OnlySheetMark.at(0) == QChar('1') || rec.Kind == KindSheetRow || rec.Kind == KindLinkedFileName) return;
    if (rec.Special == SpecialPageNumber && singlePage_ && job_.settings().dontPrintNumberIfOnly1Page) return;
    // The printer shows a page kept as a picture from its first picture item on.
    if (opt_.forPrinter && rec.Kind == KindPicture && rec.SavePageMark.at(0) == QChar('1')) {
        savedPagePicture(page_, QPointF(283, 283)); // the item's own page field is 16-bit
        stopPage_ = true;
        return;
    }
    S_ = shiftOf(rec);
    // Items aligned by margin or centre find their place by themselves and would distort the
    // measured extents, so just those at their recorded X count.
    counts_ = rec.NoCenter != 1 && rec.Align == AlignAsIs;
    setItemFont(rec);
    // Replaces the Y that setItemFont has set: here Y counts upwards from the page-number line.
    // With the line at 15000 and a Y of 300 the item stands at 14700 before the zoom.
    if (rec.YFromPageNumberLine == 1) s_.CurrentY = float((g_.pageNumberLineY - rec.Y) * z_);

    // Alignment; the printer places by its paper and unzoomed margins.
    const double mz = opt_.forPrinter ? 1.0 : z_;
    const QString text = rec.Text.str();
    switch (rec.Align) {
    case AlignRight:
        // X is a distance from the right edge, so the right margin is itself the position.
        s_.CurrentX = float(R_ * mz);
        break;
    case AlignCenter: {
        const double w = s_.textWidth(TrimBlanks(text));
        // On a surface of 12000 with a left margin of 600 and a right one of 1000, a text 2400
        // wide gets 1000 + (12000 - 600 - 1000 - 2400) / 2 = 5000, which leaves 4000 free on both
        // sides between the margins.
        s_.CurrentX = float(R_ * mz + (SW_ - L_ * mz - R_ * mz - w) / 2.0);
        break;
    }
    case AlignLeft:
        // The text's width is taken off so that its left edge, not its right one, meets the left
        // margin.
        s_.CurrentX = float(SW_ - L_ * mz - s_.textWidth(RTrimBlanks(text)));
        break;
    case AlignCmFromLeftMargin:
        // Taking the centimetres off the distance from the right edge moves the text to the right,
        // away from the left margin.
        s_.CurrentX = float(SW_ - L_ - s_.textWidth(RTrimBlanks(text)) - rec.CmFromLeftMargin * kTwipsPerCm);
        break;
    case AlignCenterMixed:
        // Other kinds with this alignment go on to the switch below and keep the X from
        // setItemFont.
        if (rec.Kind == KindText || rec.Kind == KindTextNewLine) {
            mixedLine(items, k);
            return;
        }
        break;
    default:
        break;
    }

    switch (rec.Kind) {
    case KindText:
    case KindTextNewLine:
        texts(rec, n);
        break;
    case KindTextBetween:
    case KindTextBetweenNewLine:
        textBetween(rec, n);
        break;
    case KindPicture:
        pictureItem(rec, n);
        break;
    case KindCharRule:
    case KindCharRuleNewLine:
        // With another alignment the rule is skipped altogether, its line feed included.
        if (rec.Align == AlignAsIs || rec.Align == AlignPictureCenter || rec.Align == 5) charRule(rec, n);
        break;
    case KindBox:
    case KindLine:
    case KindCircle:
        shape(rec, n);
        break;
    case KindPictureFile:
        pictureFile(rec, n);
        break;
    default:
        break;
    }
}

void PageDrawing::texts(const RecPrintItem& rec, int n) {
    QString line = RTrimBlanks(rec.Text.str());
    // 1. A position left of nothing starts at the right margin.
    if (s_.CurrentX < 0) s_.CurrentX = R_;
    else track();
    // 2.
    if (rec.Special == SpecialBeforeLastText) {
        // Puts this text in front of the one before it, 100 twips apart. If that one started at
        // 5000 and this is 1200 wide, it starts at 3700 and ends at 4900. The new start is stored,
        // so several such texts can follow one another.
        s_.CurrentX = float(res_.startCurX - s_.textWidth(line) - 100.0);
        res_.startCurX = s_.CurrentX;
    } else {
        res_.startCurX = s_.CurrentX;
    }
    // 3. A spread line wide enough is justified to its target.
    if (rec.Special == SpecialSpread) {
        track();
        const double target = opt_.forPrinter ? rec.SpreadWidth * kPrinterSpreadFactor : rec.SpreadWidth * z_;
        // Stored even when the line turns out too short to be justified, since textBetween works
        // from the target and not from the width reached.
        if (opt_.forPrinter) printerSpreadWidth_ = float(target);
        // SpreadFactor is the share of the target a line must already fill: with a target of 8000
        // and a factor of 0.7 a line under 5600 stays as it is and is not pulled apart.
        if (target * rec.SpreadFactor <= s_.textWidth(line))
            line = JustifyLine(line, target, [this](const QString& t) { return s_.textWidth(t); });
    }
    // The place is taken before drawText moves the X, and after justification and alignment have
    // settled it.
    if (opt_.search && opt_.search->item == n) {
        hitSeen_ = true;
        hitX_ = s_.CurrentX;
        hitY_ = s_.CurrentY;
        hitItem_ = rec;
    }
    drawText(line, n);
    if (rec.Special == SpecialSpread) track();
    // 5.
    res_.endCurX = s_.CurrentX;
    track();
    if (rec.Kind == KindTextNewLine) s_.newLine();
}

void PageDrawing::textBetween(const RecPrintItem& rec, int n) {
    const QString packed = rec.Text.str();
    // The text fills columns 1 to 100; from 101 on come two X and two Y values of ten columns
    // each.
    const QString text = TrimBlanks(Cols(packed, 1, 100));
    double x1 = ColVal(packed, 101, 10) * z_ + S_;
    double x2 = ColVal(packed, 111, 10) * z_ + S_;
    const double y1 = ColVal(packed, 121, 10) * z_;
    const double y2 = ColVal(packed, 131, 10) * z_;
    // On the printer a spread line is wider than recorded, and an item tied to its end has to move
    // along. A SpreadWidth of 8000 has a target of about 8601.8, so both X values move by about
    // 601.8.
    if (opt_.forPrinter && printerSpreadWidth_ > 0 && rec.SpreadWidth > 0 && rec.EndpointOfLeftspread != 0) {
        const double d = double(printerSpreadWidth_) - double(rec.SpreadWidth);
        x1 += d;
        x2 += d;
    }
    const double w = s_.textWidth(text);
    // Between 1000 and 5000 a text 1000 wide starts at 2500. A text wider than the gap gives a
    // negative rest and overhangs both ends equally.
    s_.CurrentX = float(x1 + (x2 - x1 - w) / 2.0);
    track();
    // Centred in height just for a usable pair of Y values; otherwise the text stays at its
    // recorded Y.
    if (y2 > 0 && y1 >= 0 && y2 > y1) s_.CurrentY = float(s_.CurrentY + (y2 - y1 - s_.textHeight(text)) / 2.0);
    res_.startCurX = s_.CurrentX;
    drawText(text, n);
    res_.endCurX = s_.CurrentX;
    res_.engineCurXSet = true;
    res_.engineCurX = s_.CurrentX;
    track();
}

void PageDrawing::mixedLine(const Items& items, std::size_t& k) {
    // The line: this item up to the first that ends a line.
    std::size_t end = k;
    while (end < items.size() && items[end].Kind != KindTextNewLine) ++end;
    // When the range ends without a line end, the line runs to its last item.
    if (end >= items.size()) end = items.size() - 1;
    const int base = (opt_.firstItem > 0 ? opt_.firstItem : job_.firstItem(page_));
    double total = 0;
    // The first pass adds up the widths. The font is set for each item because parts of the line
    // may differ in font and size, and the total must be known before the first part can be
    // placed.
    for (std::size_t j = k; j <= end; ++j) {
        S_ = shiftOf(items[j]);
        setItemFont(items[j]);
        if (items[j].Kind == KindText || items[j].Kind == KindTextNewLine)
            total += s_.textWidth(RTrimBlanks(items[j].Text.str()));
    }
    // On a surface of 12000 with margins of 1000 and parts adding up to 4000, the line starts at
    // (12000 - 2000 - 4000) / 2 + 1000 = 4000.
    const float start = float((SW_ - L_ - R_ - total) / 2.0 + R_);
    float x = start;
    for (std::size_t j = k; j <= end; ++j) {
        S_ = shiftOf(items[j]);
        setItemFont(items[j]);
        if (items[j].YFromPageNumberLine == 1) s_.CurrentY = float((g_.pageNumberLineY - items[j].Y) * z_);
        // setItemFont has just put the X back to the recorded one, so the running position must be
        // set after it for the parts to join up.
        s_.CurrentX = x;
        drawText(RTrimBlanks(items[j].Text.str()), base + int(j));
        x = s_.CurrentX;
    }
    res_.startCurX = start;
    res_.endCurX = x;
    s_.newLine();
    // The loop in run adds one more, which continues with the item after the line. Without this
    // the parts would be drawn again.
    k = end;
}

void PageDrawing::charRule(const RecPrintItem& rec, int n) {
    const QString packed = rec.Text.str();
    if (packed.isEmpty()) return;
    const QString ch = packed.left(1);
    // Column 1 holds the character to repeat, column 2 the direction, and columns 11 to 15 and 16
    // to 20 the two ends.
    const bool vertical = CLngRoundOr0(ColVal(packed, 2, 1)) != 0;
    const double start = ColVal(packed, 11, 5);
    const double stop = ColVal(packed, 16, 5);
    // The printer stops 20 twips before the end, the preview 10.
    const double slack = opt_.forPrinter ? 10.0 : 0.0;
    if (vertical) {
        // The rule stands at the item's X; its two points are Y values.
        const float column = float(RoundHalfEven(s_.CurrentX));
        const double end = stop * z_;
        const double from = start * z_;
        // The step is 50 twips less than the line height, so that neighbouring characters close up
        // into one stroke.
        const double step = s_.lineHeight() - 50.0;
        const int count = RuleRepeatCount(from, end - slack, step);
        double y = from;
        // drawTextAt is used directly because drawText would move the X after each character and
        // break the column.
        for (int i = 0; i < count; ++i, y += step) drawTextAt(column, float(y), ch, n, color_, false);
        s_.CurrentX = column;
        s_.CurrentY = float(y);
    } else {
        s_.CurrentX = float(start * z_ + S_);
        const QChar c = ch.at(0);
        if (c == QChar('*') || c == QChar('-') || c == QChar(0x2013) || c == QChar('=')) {
            // The fixed size must be set before the character's width is measured below, since the
            // number of repeats depends on it.
            s_.setFontSize(8);
        } else if (c == QChar(0x00AF)) {
            s_.setFontSize(10);
            s_.setFontBold(true);
        }
        double from = s_.CurrentX, end = stop * z_ + S_;
        if (rec.Special == SpecialRuleAcross) {
            from = R_;
            end = SW_ - L_;
        } else if (rec.Special == SpecialRuleUnderText) {
            // Takes the ends left by the last text, so the text has to come before its rule in the
            // spool. After a mixed line they span the whole line.
            from = res_.startCurX;
            end = res_.endCurX;
        }
        const double w = s_.textWidth(ch);
        const int count = RuleRepeatCount(from, end - slack, w);
        s_.CurrentX = float(from);
        // The rule goes out as one string in a single call, which leaves the current X at its end.
        if (count > 0) drawText(QString(count, c), n);
    }
    if (rec.Kind == KindCharRuleNewLine) s_.newLine();
}

void PageDrawing::shape(const RecPrintItem& rec, int n) {
    const QString t = rec.Text.str();
    // Mode 1: the parameters, scaled by the zoom.
    float x1 = float(ColVal(t, 1, 10) * z_), y1 = float(ColVal(t, 11, 10) * z_);
    // For a circle the first pair is the centre, and the radius has a field of its own further on.
    float x2 = float(ColVal(t, 21, 10) * z_), y2 = float(ColVal(t, 31, 10) * z_);
    const int drawWidth = std::max(1, CLngRoundOr0(ColVal(t, 41, 5)));
    std::int32_t fillColor = CLngRoundOr0(ColVal(t, 46, 10));
    const int drawStyle = CLngRoundOr0(ColVal(t, 56, 2));
    const int drawMode = CLngRoundOr0(ColVal(t, 58, 2));
    const int fillStyle = CLngRoundOr0(ColVal(t, 60, 2));
    float radius = float(ColVal(t, 62, 5) * z_);
    // The angles are in radians. They and the aspect are ratios of the shape and so do not follow
    // the zoom.
    const double a1 = ColVal(t, 67, 5), a2 = ColVal(t, 72, 5), aspect = ColVal(t, 77, 5);
    std::int32_t color = CLngRoundOr0(ColVal(t, 82, 10));
    const QString caption = TrimBlanks(Cols(t, 93, 60));
    const bool circle = rec.Kind == KindCircle;
    // Sizes beyond the page draw nothing more of it but cost the painter
    // dearly: the radius and the coordinates stay within a few pages of the
    // page, the pen within the page.
    const float page = std::max({SW_, SH_, 1.0f});
    const float reach = 4 * page;
    // A value that is not a finite number becomes 0. With a page side of 17000 the others are held
    // to -68000..85000.
    auto within = [reach, page](float v) { return std::isfinite(v) ? std::clamp(v, -reach, reach + page) : 0.0f; };
    radius = std::isfinite(radius) ? std::clamp(radius, 0.0f, reach) : 0.0f;
    // Modes 6/7: X from the left edge by the alignment.
    ShapeDrawingX(rec.Align, circle, SW_, L_, R_, radius, x1, x2);
    // Limited after the alignment step, because that step works out X values of its own.
    x1 = within(x1);
    x2 = within(x2);
    y1 = within(y1);
    y2 = within(y2);
    // Taken before the black and white step below, which therefore changes the outline and leaves
    // the fill colour alone.
    const QColor fill = FromRgb(fillColor);
    if (opt_.forPrinter && opt_.blackAndWhite) {
        fillColor = 0;
        color = 0;
    }
    // A circle has a separate outline colour; boxes and lines are outlined in the fill colour.
    const QColor outline = FromRgb(circle ? color : fillColor);
    // A pen width is in pixels of the screen: 15 twips each.
    QPen pen(outline, std::min<double>(drawWidth * kPictureTwipsPerPixel, page), PenStyleOf(drawStyle));
    if (drawStyle == 6) pen.setJoinStyle(Qt::MiterJoin);
    const QBrush brush(BrushStyleOf(fillStyle) == Qt::NoBrush ? QBrush() : QBrush(fill, BrushStyleOf(fillStyle)));
    QRectF logRect;
    if (painter_) {
        // Paired with the restore after the switch, so that the drawing mode and pen of this shape
        // do not carry over to later items.
        painter_->save();
        painter_->setCompositionMode(CompositionOf(drawMode));
        painter_->setPen(pen);
    }
    switch (rec.Kind) {
    case KindBox: {
        // Shapes count X from the left edge and texts from the right, so the shift that is added
        // to a text is subtracted here to move both the same way. Normalising allows the corners
        // to be given in either order.
        logRect = QRectF(QPointF(x1 - S_, y1), QPointF(x2 - S_, y2)).normalized();
        if (painter_) {
            painter_->setBrush(brush);
            painter_->drawRect(logRect);
        }
        break;
    }
    case KindLine:
        // Not normalised, since that would turn a rising line into a falling one.
        logRect = QRectF(QPointF(x1 - S_, y1), QPointF(x2 - S_, y2));
        if (painter_) painter_->drawLine(QPointF(x1 - S_, y1), QPointF(x2 - S_, y2));
        break;
    default: {
        double rx = radius, ry = radius;
        // The radius is the longer half-axis: a radius of 1000 gives 1000 by 500 at an aspect of
        // 0.5 and 500 by 1000 at 2. An aspect of 0 or less draws a true circle.
        if (aspect > 0) {
            if (aspect < 1) ry = radius * aspect;
            else rx = radius / aspect;
        }
        logRect = QRectF(x1 - S_ - rx, y1 - ry, 2 * rx, 2 * ry);
        if (painter_) {
            painter_->setBrush(brush);
            // Equal angles mean no arc was asked for, so the full outline is drawn.
            if (aspect > 0 && a1 != a2) {
                // Angles run counter-clockwise from three o'clock; a negative
                // one also draws the radius to it.
                const double s1 = std::fabs(a1), s2 = std::fabs(a2);
                double span = s2 - s1;
                // An arc that passes three o'clock has its end below its start: from 4.71 to 1.57
                // the difference is -3.14, and a full turn makes it 3.14.
                if (span < 0) span += 2 * M_PI;
                // Qt takes angles in sixteenths of a degree, so a quarter turn is 90 * 16 = 1440.
                const int start16 = int(std::lround(s1 * 180.0 / M_PI * 16.0));
                const int span16 = int(std::lround(span * 180.0 / M_PI * 16.0));
                if (a1 < 0 || a2 < 0) painter_->drawPie(logRect, start16, span16);
                else painter_->drawArc(logRect, start16, span16);
            } else {
                painter_->drawEllipse(logRect);
            }
        }
        break;
    }
    }
    if (painter_) painter_->restore();
    logShape(rec.Kind == KindBox ? DrawOp::Box : rec.Kind == KindLine ? DrawOp::Line : DrawOp::Circle, n, caption,
             logRect, outline, pen.widthF());
    // The caption, in the item's font, staying on the line.
    if (caption.isEmpty() || rec.Kind == KindLine) return;
    const double cw = s_.textWidth(caption), ch = s_.textHeight(caption);
    if (rec.Kind == KindBox) {
        const double w = std::fabs(x2 - x1);
        const double e = SW_ - std::max(x1, x2);
        // Turns the left-based box into a distance from the right edge. For a box from 2000 to
        // 6000 on a surface of 12000, e is 6000 and a caption 1000 wide starts at 7500. A caption
        // wider than the box starts at its right side and runs out on the left.
        s_.CurrentX = float(cw > w ? e + S_ : e + S_ + (w - cw) / 2.0);
        s_.CurrentY = float(y1 + (y2 - y1) / 2.0 - ch / 2.0);
    } else {
        const double c = SW_ - x1;
        s_.CurrentX = float(cw > 2.0 * radius ? c + S_ : c + S_ - radius + (2.0 * radius - cw) / 2.0);
        s_.CurrentY = float(y1 - ch / 2.0);
    }
    drawText(caption, n);
}

void PageDrawing::paintImage(const QImage& img, const QRectF& rect, int item, const QString& name) {
    if (measuring()) return;
    if (painter_) painter_->drawImage(rect, img);
    logShape(DrawOp::Picture, item, name, rect, QColor());
}

bool PageDrawing::savedPagePicture(int pageNumber, QPointF at) {
    const QString file = SavedPagePicture(pageNumber);
    const QImage* img = r_.picture(file);
    // A missing or unreadable file draws nothing, and the caller goes on without a message.
    if (!img) return false;
    paintImage(*img, QRectF(at, QSizeF(img->width() * kPictureTwipsPerPixel, img->height() * kPictureTwipsPerPixel)),
               0, file);
    return true;
}

void PageDrawing::pictureItem(const RecPrintItem& rec, int n) {
    const QString packed = rec.Text.str();
    const QString name = TrimBlanks(Cols(packed, 1, 100));
    const QImage* img = r_.picture(name);
    if (!img) return; // the file is gone since it was recorded
    const double pw = img->width() * kPictureTwipsPerPixel, ph = img->height() * kPictureTwipsPerPixel;
    // The drawn size: its own at 100 %; at other zooms the area grows by the
    // zoom, each side by its square root. The stored size is in hundredths
    // of a millimetre.
    double dw = pw, dh = ph;
    if (zoomed()) {
        // 2540 hundredths of a millimetre are one inch, or 1440 twips.
        const double W = ColVal(packed, 101, 10) * 1440.0 / 2540.0;
        const double H = ColVal(packed, 111, 10) * 1440.0 / 2540.0;
        // A missing stored size falls back to the picture's own, which also keeps zero out of the
        // divisions below.
        const double w0 = W > 0 ? W : pw, h0 = H > 0 ? H : ph;
        const double A = w0 * h0 * z_;
        // A picture of 2000 by 1000 at zoom 4 has its area multiplied by 4 and comes out as 4000
        // by 2000, with its proportions kept.
        dw = std::sqrt(w0 * A / h0);
        dh = h0 * dw / w0;
    }
    double top = s_.CurrentY;
    // The vertical alignment replaces the recorded Y; other values keep it.
    switch (rec.PicVAlign) {
    case 1: top = T_; break;
    case 2: top = (SH_ - B_ - T_ - dh) / 2.0 + T_; break;
    case 3: top = SH_ - B_ - dh; break;
    default: break;
    }
    const double curX = s_.CurrentX;
    double left = 0;
    bool corner = false;
    switch (rec.Align) {
    case AlignRight: left = SW_ - R_ - dw; break;
    case AlignCenter: left = zoomed() ? (SW_ - L_ - R_ - dw) / 2.0 + L_ : (SW_ - dw) / 2.0; break;
    case AlignLeft: left = L_; break;
    case AlignAsIs:
        // At 100 %, once a page has shown a save mark, its pictures go to the right edge at a
        // fixed height instead of their recorded place.
        if (!zoomed() && res_.savePageSeen) {
            left = SW_ - dw;
            top = 283.5;
            corner = true;
        } else {
            // Converts the distance from the right edge into the left edge that the painter needs.
            left = SW_ - curX - dw;
        }
        break;
    default:
        return;
    }
    paintImage(*img, QRectF(left, top, dw, dh), n, name);
    // Hands back the picture's far side as the new X, so that what follows can continue beside it.
    // Pictures in the corner, aligned or zoomed ones leave that X alone.
    if (rec.Align == AlignAsIs && !corner && !zoomed()) {
        res_.engineCurXSet = true;
        res_.engineCurX = float(RoundHalfEven(curX) + pw);
    }
}

void PageDrawing::pictureFile(const RecPrintItem& rec, int n) {
    const QString name = TrimBlanks(rec.Text.str().left(100));
    // Set before the checks, so the result names the file even when it is not drawn.
    res_.pictureFileOnPage = name;
    // The name comes back out of the spool: only a picture of the data
    // folder is drawn.
    if (!name.isEmpty() && !IsInDataRoot(StoredName(name))) {
        if (opt_.pictureMessages) {
            Beep();
            MsgBoxRequest req;
            req.text = QStringLiteral("קובץ תמונה ששמו") + kCrLf + name + kCrLf +
                       QStringLiteral("אינו בתיקיית הנתונים ולכן לא יודפס");
            ShowMsgBox(req);
        }
        return;
    }
    // Checked ahead of loading, because picture answers a missing file and a broken one alike with
    // null, and the two have different messages.
    if (!FileExists(name)) {
        if (opt_.pictureMessages) {
            Beep();
            MsgBoxRequest req;
            req.text = QStringLiteral("קובץ תמונה ששמו") + kCrLf + name + kCrLf + QStringLiteral("אינו קיים ולכן לא יודפס");
            ShowMsgBox(req);
        }
        return;
    }
    const QImage* img = r_.picture(name);
    if (!img) {
        if (opt_.pictureMessages) {
            Beep();
            MsgBoxRequest req;
            req.title = ProgramTitle();
            // picture has to run first: it is what enters a changed file among those notAsWritten
            // reports.
            req.text = r_.notAsWritten(name)
                           ? NotAsWrittenText(name) + kCrLf + QStringLiteral("ולכן התמונה לא תודפס.")
                           : QStringLiteral("נא שים לב!") + kCrLf + QStringLiteral("קובץ התמונה להלן שביקשת להציג") + kCrLf +
                                 name + kCrLf + QStringLiteral("אינו קובץ חוקי של תמונה ולכן לא יודפס.");
            ShowMsgBox(req);
        }
        return;
    }
    const double pw = img->width() * kPictureTwipsPerPixel, ph = img->height() * kPictureTwipsPerPixel;
    const double y = rec.Y;
    // On the printer, and for pictures too large for the page, the picture is stretched to a fixed
    // width and down to 15600: with a Y of 600 it becomes 15000 high, whatever its proportions.
    if (opt_.forPrinter || pw > 12500 || ph > 15000)
        paintImage(*img, QRectF(500, y, 10700, 15600 - y), n, name);
    else
        paintImage(*img, QRectF(500, y, pw, ph), n, name);
}

void PageDrawing::highlight() {
    const SearchMark& m = *opt_.search;
    S_ = shiftOf(hitItem_);
    // Later items have changed the surface's font since the hit was drawn, and the widths below
    // must be measured in the hit's own.
    setItemFont(hitItem_);
    const QString& J = m.joined;
    const int p = std::max(1, m.position);
    double offset;
    // The offset is measured from the right. For left-to-right text that is what follows the term:
    // in "abcdef" with "cd" at position 3 it is the width of "cdef" less that of "cd", thus of
    // "ef". Otherwise it is the width of what comes before the term.
    if (m.englishTyping) offset = s_.textWidth(J.mid(p - 1)) - s_.textWidth(m.term);
    else offset = s_.textWidth(J.left(p - 1));
    // Drawn without wiping the box, so the coloured term lies over the text already there.
    drawTextAt(float(hitX_ + offset), hitY_, m.term, m.item, QColor(255, 0, 255), false);
}

// ---- PageRenderer --------------------------------------------------------------

PageRenderer::PageRenderer(const SpoolJob& job) : job_(job) {}
PageRenderer::~PageRenderer() = default;

QSizeF PageRenderer::pageSizeTwips(int page) const {
    const PageGeometry g = job_.geometry(page);
    return QSizeF(g.scaleWidth, g.scaleHeight);
}

QSizeF PageRenderer::surfaceSizeTwips(int page, double zoom) const {
    const PageGeometry g = job_.geometry(page);
    const double z = zoom > 0 ? zoom : 1.0;
    // The width follows the zoom both ways, but the height does not fall below the paper's: at
    // zoom 0.5 the surface is half as wide and just as high.
    return QSizeF(g.scaleWidth * z, g.scaleHeight * std::max(1.0, z));
}

// Each name is loaded once, and a failure is stored as a null image, so a bad file is not read
// again for the next item or page. The pointer leads into this store; the caller does not own it.
const QImage* PageRenderer::picture(const QString& file) const {
    if (file.isEmpty()) return nullptr;
    auto it = pictures_.find(file);
    if (it == pictures_.end()) {
        const auto& made = job_.settings().madePictures;
        if (const auto own = made.find(file); own != made.end()) {
            // A picture the job wrote itself: as it was written, or none.
            const std::optional<QByteArray> bytes = ReadBackWrittenBytes(own->second);
            // errno is read right after the call that sets it, before another call can change it.
            if (!bytes && errno == ESTALE) notAsWritten_.insert(file);
            it = pictures_.emplace(file, bytes ? DecodePicture(*bytes) : QImage()).first;
        } else {
            // Names read out of the spool and the job's settings lead only
            // into the data folder, no link followed.
            it = pictures_.emplace(file, ReadPictureFile(StoredName(file))).first;
        }
    }
    return it->second.isNull() ? nullptr : &it->second;
}

void PageRenderer::renderPage(int page, QPainter& painter, const RenderOptions& opt) const {
    // A page out of range leaves the painter and the caller's result untouched.
    if (page < 1 || page > pageCount()) return;
    const QSizeF size = opt.forPrinter ? pageSizeTwips(page) : surfaceSizeTwips(page, opt.zoom);
    painter.save();
    // Moved before scaling, so the offset is in the painter's own units and not in twips.
    painter.translate(opt.offset);
    painter.scale(opt.scale, opt.scale);
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF surface(QPointF(0, 0), size);
    // Intersecting keeps a clip the caller has set.
    painter.setClipRect(surface, Qt::IntersectClip);
    if (opt.fillBackground) painter.fillRect(surface, opt.background);
    PageDrawing d(*this, page, &painter, opt);
    const RenderResult res = d.run();
    painter.restore();
    if (opt.result) *opt.result = res;
}

RenderResult PageRenderer::measurePage(int page, double zoom) const {
    RenderOptions opt;
    opt.zoom = zoom;
    // Also makes shiftOf answer 0, so the extents are those of the recorded positions.
    opt.measureOnly = true;
    if (page < 1 || page > pageCount()) return {};
    PageDrawing d(*this, page, nullptr, opt);
    return d.run();
}

QImage PageRenderer::renderImage(int page, const RenderOptions& opt) const {
    const QSizeF size = opt.forPrinter ? pageSizeTwips(page) : surfaceSizeTwips(page, opt.zoom);
    // Rounded up so that a part of a pixel at the edge is not lost, and at least 1 because an
    // image without size cannot be painted on.
    const int w = std::max(1, int(std::ceil(size.width() * opt.scale)));
    const int h = std::max(1, int(std::ceil(size.height() * opt.scale)));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(opt.fillBackground ? opt.background : QColor(Qt::white));
    QPainter painter(&img);
    RenderOptions o = opt;
    // The image holds just this page, so an offset meant for a larger surface would push it out of
    // the picture.
    o.offset = QPointF(0, 0);
    renderPage(page, painter, o);
    // The painter must let go of the image before it is returned.
    painter.end();
    return img;
}

} // namespace kem
