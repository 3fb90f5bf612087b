#pragma once
// The installed printers and printing through them. The printers are those
// CUPS reports (QPrinterInfo); the built-in PDF device TiloPdf is listed
// after them and writes PDF files itself. The list, the printers and the
// command that hands a file to a print queue go through providers that a
// test replaces, so no test reaches a real printer.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/DataRoot.h"
#include "platform/WrittenFile.h"

class QPagedPaintDevice;
class QPrinter;

namespace kem {

class PageRenderer;
class SpoolJob;
class TiloPrintEngine;

// Device name of the built-in PDF device.
inline const QString kTiloPdfDevice = QStringLiteral("TiloPdf");
// True for the built-in PDF device's name, whatever its blanks and case.
bool IsTiloPdfName(const QString& deviceName);

class PrinterProvider {
public:
    virtual ~PrinterProvider() = default;
    // Device names of the installed printers, in the system's order.
    virtual QStringList printerNames() const = 0;
    // The system's default printer; empty when none is installed.
    virtual QString defaultPrinterName() const = 0;
    // True when the printer prints in colour.
    virtual bool printsInColor(const QString& deviceName) const = 0;
    // A printer bound to the device, or nullptr when no such printer exists.
    virtual std::unique_ptr<QPrinter> open(const QString& deviceName) const = 0;
};

// The provider in force; the system's (QPrinterInfo) unless replaced.
const PrinterProvider& Printers();
// nullptr restores the system's provider.
void SetPrinterProvider(const PrinterProvider* provider);

// The printers a choice of printer offers: the installed ones, then
// TiloPdf unless a printer of that name is installed.
QStringList InstalledPrinterNames();
// The installed printers in the system's order, its default printer (when
// it has one) moved to the front.
QStringList PrinterNamesDefaultFirst();
// The printer the system prints on: its default printer, or when none is
// set as the default the first printer it has; empty when it has none.
QString SystemPrinterName();

// Hands a file to a print queue: lp with an argument list, the file after
// "--" so that no name is read as an option. An empty printer name is the
// default queue. Returns false when lp is missing or refuses the file.
using FilePrintRunner = std::function<bool(const QString& program, const QStringList& arguments)>;
// An empty runner restores the one that starts lp.
void SetFilePrintRunner(FilePrintRunner runner);
// True when files can be handed to a print queue (lp is installed, or a
// runner has been set).
bool FilePrintingAvailable();
// The file is a name read from a file (a work paper's link): only a file of
// the data folder is printed.
bool PrintFileToPrinter(const StoredName& file, const QString& printerName, int copies = 1);
// The lp arguments for a file (tests read them).
QStringList LpArguments(const QString& hostFile, const QString& printerName, int copies);

// ---- Page ranges and copies ------------------------------------------------------------

// The items a printing pass replays for the pages numbered fromPage..toPage
// (numbers as listed, counted from firstPageNumber): first item 1 from the
// first page, else the item after the last item of the page before; last
// item the job's last item when toPage is one past the last page, else the
// last item of page toPage. pageLastItem is 1-based by page position.
struct ItemRange {
    std::int32_t first = 1, last = 0;
    bool empty() const { return first > last; }
};
ItemRange PrintItemRange(std::int32_t fromPage, std::int32_t toPage, std::int32_t firstPageNumber,
                         std::int32_t lastPageIndex, const std::vector<std::int32_t>& pageLastItem,
                         std::int32_t itemCount);

// The page positions (1 = the job's first page) whose items lie in the range.
std::vector<int> PagesOfItemRange(const ItemRange& range, const SpoolJob& job);

// Copies are made by replaying the pages: every copy in full, in order.
std::vector<int> PrintSequence(const std::vector<int>& pages, int copies);

// ---- Drawing pages onto a paged device -------------------------------------------------

// A file linked to the job and the page it goes under.
struct LinkedFileLine {
    QString file;
    QString page;
};

struct PrintPassOptions {
    double zoom = 1.0;          // the preview's zoom when printing at it
    bool blackAndWhite = false;
    int resolution = 0;         // dots per inch asked of the device; 0 its own
    // Listed on a sheet of their own after the last page, under a heading.
    std::vector<LinkedFileLine> linkedFiles;
};

// Draws the page sequence onto a device that has begun no page yet: A4,
// every page in its own orientation, the drawing surface centred on the
// paper. False when the device cannot be painted on or its document fails.
bool DrawPagesOnDevice(QPagedPaintDevice& device, const PageRenderer& renderer, const std::vector<int>& sequence,
                       const PrintPassOptions& options);

// Writes the page sequence to a PDF file (a program or host path) through
// QPdfWriter, put whole in place of what lies under the name (a link there
// is replaced, never written through); the file is complete when the call
// returns. False (and the old file untouched) on failure. What it put in
// place is given in `written` when asked.
bool WritePdfFile(const QString& path, const PageRenderer& renderer, const std::vector<int>& sequence,
                  const PrintPassOptions& options, const QString& title, WrittenFile* written = nullptr);

} // namespace kem
