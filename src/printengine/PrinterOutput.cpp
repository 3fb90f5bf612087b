// Printers, print queues, page ranges and the drawing of a job's pages onto
// a printer or a PDF file through the page renderer.
#include "printengine/PrinterOutput.h"

#include <algorithm>

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FolderSharing.h"
#include "platform/RewriteDevice.h"
#include "printengine/PageRenderer.h"
#include "printengine/PrintSurface.h"
#include "printengine/SpoolJob.h"
#include "shared/mdlFunctions.h"

namespace kem {
namespace {

class SystemPrinters final : public PrinterProvider {
public:
    QStringList printerNames() const override { return QPrinterInfo::availablePrinterNames(); }
    QString defaultPrinterName() const override { return QPrinterInfo::defaultPrinterName(); }
    bool printsInColor(const QString& deviceName) const override {
        const QPrinterInfo info = QPrinterInfo::printerInfo(deviceName);
        if (info.isNull()) return false;
        return info.supportedColorModes().contains(QPrinter::Color);
    }
    std::unique_ptr<QPrinter> open(const QString& deviceName) const override {
        const QPrinterInfo info = QPrinterInfo::printerInfo(deviceName);
        if (info.isNull()) return nullptr;
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
};

// Borrowed, not owned: a provider set here must stay alive until another one or nullptr replaces
// it. Null makes Printers() fall back on its SystemPrinters object.
const PrinterProvider* gProvider = nullptr;
FilePrintRunner gRunner;

// Blocks the caller while the program runs, for 60 seconds at most. The wait also fails when the
// process could not start; either way it is killed and given one more second to end, so that the
// QProcess is not destroyed with its process still running.
bool RunLp(const QString& program, const QStringList& arguments) {
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) return false;
    QProcess p;
    p.start(exe, arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    // The exit status is tested as well, because the exit code of a crashed process means nothing.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A4 in the page's orientation, no margins: the painter's origin is the
// corner of the paper.
QPageLayout A4Layout(bool landscape) {
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// The list of linked files on a sheet of its own.
void DrawLinkedFiles(QPainter& painter, QPagedPaintDevice& device, const std::vector<LinkedFileLine>& files) {
    const int dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 96;
    // The painter is scaled so that one unit is a twip, 1/1440 inch: at 1200 dpi a twip becomes
    // 1200 / 1440 = 0.83 dots. The paper width in points is multiplied by 20 for the same reason.
    const double scale = double(device.logicalDpiX()) / 1440.0;
    const QRectF paper = A4Layout(false).fullRect(QPageLayout::Point);
    const double width = paper.width() * 20.0;
    PrintSurface s;
    s.setFontName(QStringLiteral("arial(hebrew)"));
    double y = 0;
    auto draw = [&](double xFromRight, const QString& text) {
        QFont f = s.qfont();
        // The painter turns points into dots by dpi / 72 and then scales the result, so the size
        // is worked out backwards to come to fontSize * 20 units. For 14 points at 1200 dpi that
        // is 14 * 20 * 72 / 1200 = 16.8 points, or 280 units, which is 14 points on paper.
        f.setPointSizeF(double(s.fontSize()) * 20.0 * 72.0 / double(dpi));
        painter.setFont(f);
        const double w = s.textWidth(text);
        // The right edge falls at width - xFromRight whatever the text's length; the extra line
        // height is slack on the left. AlignAbsolute is needed because the painter's right-to-left
        // direction would otherwise turn AlignRight into left.
        const QRectF box(width - xFromRight - w - s.lineHeight(), y, w + s.lineHeight(), s.lineHeight());
        painter.drawText(box, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                         text);
    };
    painter.save();
    painter.scale(scale, scale);
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.setPen(Qt::black);
    s.setFontSize(14);
    s.setFontBold(true);
    s.setFontUnderline(true);
    draw(0, QStringLiteral("את הדפים הסרוקים שיודפסו בהמשך יש לצרף מתחת לדפי ניירות העבודה כמפורט להלן"));
    s.setFontUnderline(false);
    y += s.lineHeight();
    s.setFontSize(12);
    for (const LinkedFileLine& l : files) {
        y += s.lineHeight();
        draw(1400, QStringLiteral("שם קובץ ") + l.file);
        draw(7300, QStringLiteral("מתחת לדף ") + l.page.trimmed());
        y += s.lineHeight();
    }
    painter.restore();
}

} // namespace

bool IsTiloPdfName(const QString& deviceName) {
    return deviceName.trimmed().toLower() == kTiloPdfDevice.toLower();
}

const PrinterProvider& Printers() {
    static const SystemPrinters system;
    return gProvider ? *gProvider : system;
}

void SetPrinterProvider(const PrinterProvider* provider) { gProvider = provider; }

QStringList InstalledPrinterNames() {
    QStringList names = Printers().printerNames();
    const bool listed = std::any_of(names.begin(), names.end(), [](const QString& n) { return IsTiloPdfName(n); });
    if (!listed) names.append(kTiloPdfDevice);
    return names;
}

QStringList PrinterNamesDefaultFirst() {
    QStringList names = Printers().printerNames();
    const QString def = Printers().defaultPrinterName();
    const qsizetype at = def.isEmpty() ? -1 : names.indexOf(def);
    // Position 0 needs no move, and -1 means there is no default or the list does not hold it. The
    // other names keep their order.
    if (at > 0) names.move(at, 0);
    return names;
}

QString SystemPrinterName() {
    const QString def = Printers().defaultPrinterName();
    if (!def.isEmpty()) return def;
    const QStringList names = Printers().printerNames();
    return names.isEmpty() ? QString() : names.front();
}

void SetFilePrintRunner(FilePrintRunner runner) { gRunner = std::move(runner); }

bool FilePrintingAvailable() { return gRunner || !QStandardPaths::findExecutable(QStringLiteral("lp")).isEmpty(); }

// Blanks around the printer name are dropped, and -n is left out for a single copy. File /a/b.pdf,
// printer " Office " and 2 copies give: -d Office -n 2 -- /a/b.pdf.
QStringList LpArguments(const QString& hostFile, const QString& printerName, int copies) {
    QStringList args;
    if (!printerName.trimmed().isEmpty()) args << QStringLiteral("-d") << printerName.trimmed();
    if (copies > 1) args << QStringLiteral("-n") << QString::number(copies);
    args << QStringLiteral("--") << hostFile;
    return args;
}

bool PrintFileToPrinter(const StoredName& file, const QString& printerName, int copies) {
    // lp reads the file by its name: it is handed a copy in this user's own
    // private folder, read through the data folder's checks (a link there
    // is not printed, nor anything outside the data folder).
    const QString copy = CopyForTheDesktop(file);
    if (copy.isEmpty()) return false;
    const QStringList args = LpArguments(copy, printerName, copies);
    // A runner that has been set receives the same program name and arguments as RunLp, so it sees
    // exactly the command that would be started.
    return gRunner ? gRunner(QStringLiteral("lp"), args) : RunLp(QStringLiteral("lp"), args);
}

// ---- Ranges ------------------------------------------------------------------------------

ItemRange PrintItemRange(std::int32_t fromPage, std::int32_t toPage, std::int32_t firstPageNumber,
                         std::int32_t lastPageIndex, const std::vector<std::int32_t>& pageLastItem,
                         std::int32_t itemCount) {
    // Last item of the page at a 1-based position. A position before the first page gives 0, so
    // that the item after it is item 1; a position past the end of the table gives the table's
    // last entry.
    auto lastOf = [&pageLastItem](int position) -> std::int32_t {
        if (position < 1) return 0;
        if (std::size_t(position) < pageLastItem.size()) return pageLastItem[std::size_t(position)];
        return pageLastItem.empty() ? 0 : pageLastItem.back();
    };
    ItemRange r;
    // With firstPageNumber 1, three pages (lastPageIndex 2) and last items 10, 25 and 40 at
    // positions 1 to 3, pages 2 to 2 give first = 10 + 1 = 11 and last = 25. A toPage of 1 + 2 + 1
    // = 4 means the whole rest of the job and gives itemCount.
    r.first = fromPage == firstPageNumber ? 1 : lastOf(fromPage - firstPageNumber) + 1;
    r.last = toPage == firstPageNumber + lastPageIndex + 1 ? itemCount : lastOf(toPage - firstPageNumber + 1);
    if (r.last > itemCount) r.last = itemCount;
    return r;
}

std::vector<int> PagesOfItemRange(const ItemRange& range, const SpoolJob& job) {
    std::vector<int> pages;
    if (range.empty() || job.pageCount() == 0) return pages;
    // The range is clamped to items the job has before their pages are looked up. A lookup that
    // gives 0 widens the range to the first or the last page instead of dropping pages.
    int from = job.pageOfItem(std::max(range.first, 1));
    int to = job.pageOfItem(std::min(range.last, job.itemCount()));
    if (from == 0) from = 1;
    if (to == 0) to = job.pageCount();
    for (int k = from; k <= to; ++k) pages.push_back(k);
    return pages;
}

std::vector<int> PrintSequence(const std::vector<int>& pages, int copies) {
    std::vector<int> seq;
    if (copies < 1) return seq;
    seq.reserve(pages.size() * std::size_t(copies));
    // Pages 2 and 3 in two copies become 2, 3, 2, 3. Fewer than one copy gives an empty sequence.
    for (int c = 0; c < copies; ++c) seq.insert(seq.end(), pages.begin(), pages.end());
    return seq;
}

// ---- Drawing --------------------------------------------------------------------------------

bool DrawPagesOnDevice(QPagedPaintDevice& device, const PageRenderer& renderer, const std::vector<int>& sequence,
                       const PrintPassOptions& options) {
    if (sequence.empty() && options.linkedFiles.empty()) return true;
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
    QPainter painter;
    bool begun = false;
    // Opens the next page. The layout is set before begin or newPage because it applies to the
    // page started after it, and begin waits for the first page so that this page too gets its own
    // orientation. Painting begins once; later calls only add pages.
    auto startPage = [&](bool landscape) {
        device.setPageLayout(A4Layout(landscape));
        if (!begun) {
            begun = painter.begin(&device);
            return begun;
        }
        return device.newPage();
    };
    for (const int page : sequence) {
        const bool landscape = renderer.landscape(page);
        if (!startPage(landscape)) {
            if (painter.isActive()) painter.end();
            return false;
        }
        const double scale = double(device.logicalDpiX()) / 1440.0;
        const QRectF paper = A4Layout(landscape).fullRect(QPageLayout::Point);
        const QSizeF surface = renderer.pageSizeTwips(page);
        // Half of what the paper has over the surface, in twips. A4 upright is 595 points or 11900
        // twips wide, so a surface of 11000 twips gets dx = 450, which is 375 dots at 1200 dpi. A
        // surface larger than the paper starts at the corner, since the offset is kept from going
        // negative.
        const double dx = std::max(0.0, (paper.width() * 20.0 - surface.width()) / 2.0);
        const double dy = std::max(0.0, (paper.height() * 20.0 - surface.height()) / 2.0);
        RenderOptions opt;
        opt.scale = scale;
        opt.offset = QPointF(dx * scale, dy * scale);
        opt.zoom = options.zoom;
        opt.blackAndWhite = options.blackAndWhite;
        opt.forPrinter = true;
        renderer.renderPage(page, painter, opt);
    }
    if (!options.linkedFiles.empty()) {
        if (!startPage(false)) {
            if (painter.isActive()) painter.end();
            return false;
        }
        DrawLinkedFiles(painter, device, options.linkedFiles);
    }
    // Ending the painter closes the document, and its result is the last chance to learn that the
    // device failed.
    return painter.end();
}

bool WritePdfFile(const QString& path, const PageRenderer& renderer, const std::vector<int>& sequence,
                  const PrintPassOptions& options, const QString& title, WrittenFile* written) {
    // Cleared before the first possible return, so that a caller never reads the result of an
    // earlier write after a failure.
    if (written) *written = {};
    if (path.isEmpty() || HostPath(path).isEmpty()) return false;
    // Written into a file of its own beneath the name's checked folder and
    // put whole in place of whatever lies under the name (a link there is
    // never written through), with the folder's sharing: a business folder's
    // PDF is every station's.
    try {
        RewriteDevice file(path);
        bool ok;
        {
            // The writer lives in a block of its own: it is gone before the file is checked and
            // committed, and nothing can be written through it afterwards.
            QPdfWriter writer(&file);
            writer.setResolution(options.resolution > 0 ? options.resolution : 1200);
            writer.setTitle(title);
            writer.setCreator(ProgramTitle());
            writer.setPageLayout(A4Layout(false));
            if (sequence.empty() && options.linkedFiles.empty()) {
                // Nothing in the range: a valid document of one empty page.
                QPainter p;
                ok = p.begin(&writer) && p.end();
            } else {
                ok = DrawPagesOnDevice(writer, renderer, sequence, options);
            }
        }
        // Returning here skips the commit, which is the step that puts the new file in place. Both
        // results are needed, since drawing can succeed while the device underneath reports a
        // write error.
        if (!ok || file.writeError()) return false;
        const WrittenFile made = file.commit();
        if (written) *written = made;
    } catch (const FileError&) {
        return false;
    }
    return true;
}

} // namespace kem
