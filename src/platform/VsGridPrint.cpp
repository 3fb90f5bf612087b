// Printing of a grid: one renderer for the printer, PDF files and pictures.
#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <functional>

#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/RewriteDevice.h"
#include "platform/VsGrid.h"
#include "platform/WrittenFile.h"

namespace kem {

// Where the pages go: the page size in device pixels, the resolution, and a
// painter for each page in turn.
struct VsGrid::PageTarget {
    QSize size;
    double dpiX = 96, dpiY = 96;
    std::function<QPainter*(int page)> begin; // nullptr stops the print
    std::function<void()> end;
};

namespace {

struct Placed {
    int row;
    double y, h;
};

quint64 cellKey(int r, int c) { return (quint64(quint32(r)) << 32) | quint32(c); }

} // namespace

int VsGrid::renderPages(PageTarget& t, int marginLR, int marginTB) {
    if (editing_) commitEdit();
    QPointer<VsGrid> self(this);
    const bool rtl = isRightToLeft();
    const double kx = t.dpiX / 1440.0, ky = t.dpiY / 1440.0;
    const QRectF area(marginLR * kx, marginTB * ky, t.size.width() - 2 * marginLR * kx,
                      t.size.height() - 2 * marginTB * ky);
    if (area.width() <= 1 || area.height() <= 1 || Cols() == 0) return 0;

    // Columns as shown, scaled down together when wider than the page.
    std::vector<int> cols;
    double total = 0;
    for (int c = 0; c < Cols(); ++c)
        if (!m_->col(c).hidden) {
            cols.push_back(c);
            total += m_->colWidth(c);
        }
    if (cols.empty() || total <= 0) return 0;
    const double scale = std::min(1.0, area.width() / (total * kx));
    std::vector<double> colX(Cols(), 0), colW(Cols(), 0);
    double x = rtl ? area.right() : area.left();
    for (int c : cols) {
        const double w = m_->colWidth(c) * kx * scale;
        if (rtl) {
            x -= w;
            colX[c] = x;
        } else {
            colX[c] = x;
            x += w;
        }
        colW[c] = w;
    }
    auto rowH = [&](int r) { return m_->rowHeight(r) * ky * scale; };

    std::vector<int> heading, data;
    for (int r = 0; r < Rows(); ++r) {
        if (m_->row(r).hidden) continue;
        (r < FixedRows() ? heading : data).push_back(r);
    }
    std::vector<CellRange> merges;
    QHash<quint64, int> mergeOf;
    const double pad = 30 * kx * scale;

    auto drawCell = [&](QPainter* p, const QRectF& rect, int r, int c) {
        p->fillRect(rect, m_->cellBack(r, c));
        p->setPen(QPen(r < FixedRows() ? m_->props().gridColorFixed : m_->props().gridColor, 0));
        p->drawRect(rect);
        QRectF inner = rect.adjusted(pad, 0, -pad, 0);
        const CellStyle* s = m_->style(r, c);
        if (s && s->check != CellCheck::None) {
            const double box = std::min(rect.height() * 0.7, 150 * kx * scale);
            const double bx = rtl ? inner.right() - box : inner.left();
            const QRectF b(bx, rect.center().y() - box / 2, box, box);
            p->setPen(QPen(Qt::black, 0));
            p->drawRect(b);
            if (s->check == CellCheck::Checked) {
                p->drawLine(QPointF(b.left() + box * 0.2, b.center().y()), QPointF(b.left() + box * 0.45, b.bottom() - box * 0.2));
                p->drawLine(QPointF(b.left() + box * 0.45, b.bottom() - box * 0.2), QPointF(b.right() - box * 0.15, b.top() + box * 0.2));
            }
            inner = rtl ? inner.adjusted(0, 0, -box - pad, 0) : inner.adjusted(box + pad, 0, 0, 0);
        }
        const QString text = DrawnCellText(m_->displayText(r, c));
        if (text.isEmpty()) return;
        QFont f = m_->cellFont(r, c);
        f.setPointSizeF(f.pointSizeF() * scale);
        p->save();
        p->setClipRect(rect);
        p->setFont(f);
        p->setPen(m_->cellFore(r, c));
        p->drawText(inner, int(m_->drawAlignment(r, c, rtl)), text);
        p->restore();
    };

    int printed = 0;
    int page = 0;
    size_t next = 0;
    do {
        ++page;
        bool cancel = false;
        emit StartPage(page, cancel);
        if (!self || cancel) break;
        int extra = -1;
        emit GetHeaderRow(next < data.size() ? data[next] : -1, extra);
        if (!self) break;

        // Lay the page out: the heading rows, then as many rows as fit.
        std::vector<Placed> placed;
        double y = area.top();
        for (int r : heading) {
            placed.push_back({r, y, rowH(r)});
            y += rowH(r);
        }
        if (extra >= FixedRows() && extra < Rows() && !m_->row(extra).hidden) {
            placed.push_back({extra, y, rowH(extra)});
            y += rowH(extra);
        }
        const double bodyTop = y;
        size_t end = next;
        while (end < data.size() && y + rowH(data[end]) <= area.bottom() + 0.5) y += rowH(data[end++]);
        if (end == next && next < data.size()) end = next + 1; // a row taller than the page
        // The page may end before data[end] only where the program allows it.
        while (end < data.size() && end > next + 1) {
            bool ok = true;
            emit BeforePageBreak(data[end], ok);
            if (!self) return printed;
            if (ok) break;
            --end;
        }
        y = bodyTop;
        for (size_t i = next; i < end; ++i) {
            placed.push_back({data[i], y, rowH(data[i])});
            y += rowH(data[i]);
        }

        // The page-start handler may have changed texts: merge as they stand now.
        merges = m_->merges();
        mergeOf.clear();
        for (int i = 0; i < int(merges.size()); ++i)
            for (int r = merges[i].row1; r <= merges[i].row2; ++r)
                for (int c = merges[i].col1; c <= merges[i].col2; ++c) mergeOf.insert(cellKey(r, c), i);

        QPainter* p = t.begin(page);
        if (!p) break;
        p->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        std::vector<char> drawn(merges.size(), 0);
        for (const Placed& pl : placed) {
            for (int c : cols) {
                const auto it = mergeOf.constFind(cellKey(pl.row, c));
                if (it == mergeOf.constEnd()) {
                    drawCell(p, QRectF(colX[c], pl.y, colW[c], pl.h), pl.row, c);
                    continue;
                }
                if (drawn[*it]) continue;
                drawn[*it] = 1;
                const CellRange& m = merges[*it];
                double x1 = 1e300, x2 = -1e300, y1 = pl.y, y2 = pl.y + pl.h;
                for (int cc = m.col1; cc <= m.col2; ++cc) {
                    if (m_->col(cc).hidden) continue;
                    x1 = std::min(x1, colX[cc]);
                    x2 = std::max(x2, colX[cc] + colW[cc]);
                }
                for (const Placed& o : placed)
                    if (o.row >= m.row1 && o.row <= m.row2) {
                        y1 = std::min(y1, o.y);
                        y2 = std::max(y2, o.y + o.h);
                    }
                drawCell(p, QRectF(x1, y1, x2 - x1, y2 - y1), m.row1, m.col1);
            }
        }
        if (t.end) t.end();
        ++printed;
        next = end;
    } while (next < data.size());
    return printed;
}

int VsGrid::PrintTo(QPagedPaintDevice* device, int marginLR, int marginTB) {
    QPainter painter;
    bool refused = false;
    PageTarget t;
    t.size = QSize(device->width(), device->height());
    t.dpiX = device->logicalDpiX();
    t.dpiY = device->logicalDpiY();
    t.begin = [&](int page) -> QPainter* {
        const bool started = page == 1 || !painter.isActive() ? painter.begin(device) : device->newPage();
        refused = !started;
        return started ? &painter : nullptr;
    };
    const int pages = renderPages(t, marginLR, marginTB);
    if (painter.isActive() && !painter.end()) refused = true;
    return refused ? -1 : pages;
}

namespace {
GridPrintFileProposal gPrintFileProposal = nullptr;
} // namespace

void SetGridPrintFileProposal(GridPrintFileProposal proposal) { gPrintFileProposal = proposal; }

// The report a grid prints is the window that holds it: the nearest one up
// its parents with a title (a child window of the main window has its own),
// never the main window around it while a nearer one has a title. A window
// that prints a report is titled "הדפסת" and the report: the file takes the
// report's name.
static QString ReportNameOfGrid(const QWidget* grid) {
    static const QString printing = QStringLiteral("הדפסת ");
    for (const QWidget* w = grid; w; w = w->parentWidget()) {
        const QString title = w->windowTitle().trimmed();
        if (title.isEmpty()) continue;
        return title.startsWith(printing) && title.size() > printing.size() ? title.mid(printing.size()).trimmed()
                                                                              : title;
    }
    return QString();
}

// The pages of the grid as a PDF file (a host path) in the layout given,
// written into a file the program makes beneath the name's checked folder
// and put in place under the name when whole. A link at the name or on its
// way is refused, and nothing is written. The pages printed; 0 when there
// was nothing to print, -1 when the file was not written.
static int WriteGridPdf(VsGrid& grid, const QString& host, QPageLayout layout, int resolution, const QString& title,
                        int marginLR, int marginTB, WrittenFile& written) {
    if (host.isEmpty() || LookAtFile(host).refused) return -1;
    try {
        RewriteDevice file(host);
        int pages;
        {
            QPdfWriter writer(&file);
            writer.setResolution(resolution);
            layout.setMode(QPageLayout::FullPageMode);
            writer.setPageLayout(layout);
            writer.setTitle(title);
            pages = grid.PrintTo(&writer, marginLR, marginTB);
        }
        if (pages <= 0) return pages; // the file made is removed
        if (file.writeError()) return -1;
        written = file.commit();
        return pages;
    } catch (const FileError&) {
        return -1;
    }
}

bool VsGrid::PrintGrid(const QString& docName, bool showDialog, int orientation, int marginLR, int marginTB) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    const QString name = docName.isEmpty() ? ReportNameOfGrid(this) : docName;
    printer.setDocName(name);
    // The dialog's PDF printer proposes the program's file for the report,
    // not one in the user's home folder; the printer it offers first stays
    // the one it would offer.
    if (showDialog && gPrintFileProposal) {
        const QString proposed = gPrintFileProposal(name);
        const QString host = proposed.isEmpty() ? QString() : HostPath(proposed);
        if (!host.isEmpty()) {
            const QString offered = printer.printerName();
            printer.setOutputFileName(host);
            if (!offered.isEmpty()) printer.setPrinterName(offered);
        }
    }
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (orientation == kPrintLandscape)
        printer.setPageOrientation(QPageLayout::Landscape);
    else if (orientation == kPrintPortrait)
        printer.setPageOrientation(QPageLayout::Portrait);
    if (showDialog && !ShowPrinterDialog(printer)) return false;
    // The dialog's PDF printer names a file (by default one in the user's
    // home folder): the program writes it, never the printer by the name,
    // and it is shown, or where it lies is told.
    const bool toPdf = printer.outputFormat() == QPrinter::PdfFormat;
    const QString file = toPdf ? WinPathFromHost(printer.outputFileName()) : QString();
    WrittenFile written;
    const int pages = toPdf ? WriteGridPdf(*this, printer.outputFileName(), printer.pageLayout(), printer.resolution(),
                                           name, marginLR, marginTB, written)
                            : PrintTo(&printer, marginLR, marginTB);
    if (pages > 0) {
        if (!file.isEmpty()) OpenWrittenFile(written.underName(file, written.host()), QStringLiteral("הדוח"));
        return true;
    }
    Beep();
    MsgBoxRequest box;
    if (pages == 0)
        box.text = QStringLiteral("לא הודפס דבר: אין בטבלה עמודות להדפסה");
    else
        box.text = file.isEmpty() ? PrinterFaultText() : PdfNotWrittenText(file);
    ShowMsgBox(box);
    return false;
}

bool VsGrid::PrintToPdf(const QString& path, int orientation, int marginLR, int marginTB) {
    const QPageLayout layout(QPageSize(QPageSize::A4),
                             orientation == kPrintLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0));
    WrittenFile written;
    return WriteGridPdf(*this, HostPath(path), layout, 600, QString(), marginLR, marginTB, written) > 0;
}

QList<QImage> VsGrid::PrintToImages(int orientation, int marginLR, int marginTB, int dpi) {
    QSize size = QPageSize(QPageSize::A4).sizePixels(dpi);
    if (orientation == kPrintLandscape) size.transpose();
    QList<QImage> pages;
    QPainter painter;
    PageTarget t;
    t.size = size;
    t.dpiX = t.dpiY = dpi;
    t.begin = [&](int) -> QPainter* {
        QImage img(size, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        img.fill(Qt::white);
        pages.append(img);
        return painter.begin(&pages.last()) ? &painter : nullptr;
    };
    t.end = [&] { painter.end(); };
    renderPages(t, marginLR, marginTB);
    return pages;
}

} // namespace kem
