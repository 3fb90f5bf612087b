// The printer settings panel and its printing pass.
#include "printengine/PrinterSettings.h"

#include <QFile>
#include <QPrinter>

#include "platform/DataRoot.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/cp1255.h"
#include "printengine/PageRenderer.h"
#include "printengine/PreviewCommands.h"
#include "printengine/PrintText.h"
#include "printengine/PrinterOutput.h"
#include "printengine/SpoolJob.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

int Box(const QString& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None) {
    MsgBoxRequest req;
    req.text = text;
    req.buttons = buttons;
    req.icon = icon;
    return ShowMsgBox(req);
}

// Texts that cboOTEK_LostFocus asks for by number: 0 when fewer than one copy is typed, 1 to
// confirm an unusually large number. Other numbers give an empty text.
QString DefaultWindowMessage(int n) {
    switch (n) {
    case 0: return QStringLiteral("נא רשום מספר עותקים מ 1 ומעלה");
    case 1: return QStringLiteral("האם לאשר את מספר העותקים הנ\"ל?");
    default: return QString();
    }
}

QString PageText(int number) { return QString::number(number); }

} // namespace

// Entries 0 to 3 are named qualities held as negative codes, entries 4 to 11 are plain dots per
// inch. An index outside the list, such as -1 for no choice, gives 0.
int PrintQualityValue(int index) {
    static const int values[] = {-1, -2, -3, -4, 300, 600, 900, 1200, 1500, 1800, 2100, 2400};
    return index >= 0 && index <= 11 ? values[index] : 0;
}

// Index 2 holds -3 and gives 600, the same as index 5, which holds 600 itself. The 0 of an unknown
// index passes through, and ApplyPrintQuality takes it as a wish to leave the printer's resolution
// alone.
int PrintQualityDpi(int index) {
    const int v = PrintQualityValue(index);
    switch (v) {
    case -1: return 150;
    case -2: return 300;
    case -3: return 600;
    case -4: return 1200;
    default: return v;
    }
}

PrinterPanel::PrinterPanel(TiloPrintEngine& engine) : WindowMessage(DefaultWindowMessage), e_(engine) {}
PrinterPanel::~PrinterPanel() = default;

// ---- The panel ---------------------------------------------------------------------------

void PrinterPanel::cmdPrint_Click() {
    PrintingToPdfFlag = false;
    // The printer state is refreshed before it is tested, so that the test does not answer from an
    // earlier look.
    e_.RecheckPrinter();
    if (!e_.tfYeshPrinter()) {
        Box(QStringLiteral("אף מדפסת לא מחוברת למחשב או מחוברת אך לא מוגדרת") + kCrLf +
            QStringLiteral("ולכן אין אפשרות להדפיס למדפסת"));
        return;
    }
    PrintWithDefinedZoom = false;
    cboZoomPrintingIndex = 0;
    PreparePrinterPanel();
}

void PrinterPanel::PreparePrinterPanel() {
    fraPrinterVisible = true;
    // These values stand only when the job has no pages and the lists stay empty. Otherwise the
    // selections below overwrite them with the listed numbers: FirstPageNumber 5 and LastPageIndex
    // 2 list 5, 6 and 7, so FromPage becomes 5 and ToPage 7.
    FromPage = 1;
    ToPage = e_.LastPageIndex + 1;
    Copies = 1;
    cboBeginPage.clear();
    cboEndPage.clear();
    for (int i = 0; i <= e_.LastPageIndex; ++i) {
        cboBeginPage.append(PageText(e_.FirstPageNumber + i));
        cboEndPage.append(PageText(e_.FirstPageNumber + i));
    }
    selectBeginPage(0);
    selectEndPage(int(cboEndPage.size()) - 1);
    cboDevicePrinter = PrinterNamesDefaultFirst();
    cboDevicePrinterIndex = -1;
    cboDevicePrinterText.clear();
    if (!cboDevicePrinter.isEmpty()) {
        QString reference;
        // The printer to preselect is the one saved in the settings when LastPrinterFlag is set,
        // else the one bound at the moment, else the system's.
        if (e_.LastPrinterFlag) reference = e_.Defs.DefsLongName[0].trimmed();
        else reference = (!boundName_.isEmpty() || boundPdf_) ? boundName_ : SystemPrinterName();
        reference = reference.trimmed();
        // Entry 0 is the fallback when the wanted printer is not in the list; it is the system's
        // default printer if there is one, as PrinterNamesDefaultFirst puts that first.
        int pick = 0;
        for (int i = 0; i < cboDevicePrinter.size(); ++i) {
            if (cboDevicePrinter[i].trimmed() == reference) {
                pick = i;
                break;
            }
        }
        selectDevicePrinter(pick);
    }
    cboOTEK.clear();
    for (int i = 1; i <= 21; ++i) cboOTEK.append(QString::number(i));
    selectCopies(0);
    cboZoomPrintingIndex = 0;
    cboZoomPrinting_Click();
}

void PrinterPanel::SetInitialPrinterQuality(std::int32_t QL) {
    cboQualityIndex = int(QL);
    e_.PrintQualityIndex = std::int16_t(QL);
}

// Stands for the user's pick in the list: it sets index and text and then runs the click handler,
// which binds the printer. An index outside the list changes nothing.
void PrinterPanel::selectDevicePrinter(int index) {
    if (index < 0 || index >= cboDevicePrinter.size()) return;
    cboDevicePrinterIndex = index;
    cboDevicePrinterText = cboDevicePrinter[index];
    cboDevicePrinter_Click();
}

void PrinterPanel::selectBeginPage(int index) {
    if (index < 0 || index >= cboBeginPage.size()) return;
    cboBeginPageIndex = index;
    cboBeginPage_Click();
}

void PrinterPanel::selectEndPage(int index) {
    if (index < 0 || index >= cboEndPage.size()) return;
    cboEndPageIndex = index;
    cboEndPage_Click();
}

void PrinterPanel::selectCopies(int index) {
    if (index < 0 || index >= cboOTEK.size()) return;
    // Only the text changes here. Copies takes its value from the text later, in
    // cboOTEK_LostFocus.
    cboOTEKText = cboOTEK[index];
}

void PrinterPanel::cboDevicePrinter_Click() {
    // The installed printers are asked for again, because the list was filled earlier and the
    // printer may be gone since.
    const QStringList installed = Printers().printerNames();
    for (const QString& name : installed) {
        if (name != cboDevicePrinterText) continue;
        ChosenPrinter = name;
        bound_ = Printers().open(name);
        boundPdf_ = false;
        boundName_ = name;
        PrinterBlackWhite = !Printers().printsInColor(name);
        return;
    }
    // No installed printer has that name. The empty choice makes BindChosenPrinter fail, so that
    // lblOK_Click reports the fault instead of printing on the printer bound before.
    ChosenPrinter.clear();
}

void PrinterPanel::cboBeginPage_Click() {
    if (cboBeginPageIndex >= 0 && cboBeginPageIndex < cboBeginPage.size())
        FromPage = std::int32_t(Val(cboBeginPage[cboBeginPageIndex]));
}

void PrinterPanel::cboEndPage_Click() {
    if (cboEndPageIndex >= 0 && cboEndPageIndex < cboEndPage.size())
        ToPage = std::int32_t(Val(cboEndPage[cboEndPageIndex]));
}

// Turns the typed text into Copies, and must run before Copies is used. A number below 1 is
// replaced by 1 after a message. More than 99 is allowed if confirmed: 150 stays 150 on yes and
// becomes 1 on no.
void PrinterPanel::cboOTEK_LostFocus() {
    if (Val(cboOTEKText) < 1) {
        Beep();
        Box(WindowMessage(0));
        cboOTEKText = QStringLiteral("1");
    }
    if (Val(cboOTEKText) > 99) {
        Beep();
        if (Box(WindowMessage(1), MsgButtons::YesNo) == kMsgNo) cboOTEKText = QStringLiteral("1");
    }
    const auto n = CIntRound(Val(cboOTEKText));
    // A number that gives no result in the conversion becomes 32767, the largest value of a 16-bit
    // integer.
    Copies = n ? *n : std::int16_t(32767);
}

void PrinterPanel::cboZoomPrinting_Click() { PrintWithDefinedZoom = cboZoomPrintingIndex == 1; }

void PrinterPanel::chkNoncolor_LostFocus() {
    e_.Defs.BlackWhiteOnly.set(e_.NoColorChecked ? QStringLiteral("1") : QStringLiteral("0"));
    e_.WriteDefs();
    if (e_.DefsFile.isOpen()) e_.DefsFile.read(1, e_.Defs);
}

// The search begins at 4, past the named qualities, so 600 gives 5 and not 2. A resolution outside
// the list, such as 150, gives -1.
int PrintQualityIndexOfDpi(int dpi) {
    for (int i = 4; i <= 11; ++i)
        if (PrintQualityValue(i) == dpi) return i;
    return -1;
}

void PrinterPanel::cmdPrintSetup_Click() {
    // The chosen printer's own settings, starting from the panel's quality;
    // what prints is the panel's OK. The quality chosen there is the
    // panel's from then on (one the list does not hold leaves the list
    // without a choice, and the printer at it).
    if (!bound_) return;
    const int shown = PrintQualityDpi(cboQualityIndex);
    if (shown > 0) bound_->setResolution(shown);
    if (!ShowPrinterProperties(*bound_)) return;
    // A quality left as it was keeps its entry (draft, or a named one the
    // dots alone would take for another).
    if (bound_->resolution() != shown) cboQualityIndex = PrintQualityIndexOfDpi(bound_->resolution());
}

void PrinterPanel::lblCancel_Click() { ClosePanel(); }

void PrinterPanel::ClosePanel() {
    fraPrinterVisible = false;
    // Measuring goes back to the preview's surface each time the panel closes, also after a failed
    // print.
    e_.MeasureSurface = &e_.PIC;
}

// Leaves cboDevicePrinterText as it was, so that the first check in lblOK_Click, which refuses
// this device when picked in the list, does not stop the PDF button. There is no QPrinter for it:
// boundPdf_ tells the printing pass to write a file.
void PrinterPanel::BindPdfDevice() {
    ChosenPrinter = kTiloPdfDevice;
    bound_.reset();
    boundPdf_ = true;
    boundName_ = kTiloPdfDevice;
}

// ---- Printing pass ------------------------------------------------------------------------

bool PrinterPanel::BindChosenPrinter() {
    if (ChosenPrinter.isEmpty()) return false;
    if (boundPdf_ && IsTiloPdfName(ChosenPrinter)) return true;
    // A printer already bound under this name is kept, not opened again, since a new object would
    // lose the settings made on it in cmdPrintSetup_Click.
    if (!bound_ || boundName_ != ChosenPrinter) {
        bound_ = Printers().open(ChosenPrinter);
        boundPdf_ = false;
        boundName_ = ChosenPrinter;
    }
    return bound_ && bound_->isValid();
}

void PrinterPanel::ApplyPrintQuality(QPrinter& printer) const {
    const int dpi = PrintQualityDpi(e_.PrintQualityIndex);
    if (dpi > 0) printer.setResolution(dpi);
}

void PrinterPanel::ShowPrinterFault() {
    Box(PrinterFaultText());
}

void PrinterPanel::UpdateDefs() {
    if (!e_.DefsFile.isOpen()) e_.DefsFile.open(e_.DefsFileName, int(sizeof(RecPrintDefs)));
    // The record is read before the changes are made, so that its other fields are written back as
    // the file holds them now and not as they were when last loaded.
    e_.DefsFile.read(1, e_.Defs);
    // The PDF button binds its device without naming it in the list: the
    // last printer stays the last real one.
    const QString name = cboDevicePrinterText.trimmed();
    if (!name.isEmpty()) e_.Defs.DefsLongName[0].set(name);
    e_.Defs.BlackWhiteOnly.set(e_.NoColorChecked ? QStringLiteral("1") : QStringLiteral("0"));
    e_.WriteDefs();
    e_.DefsFile.read(1, e_.Defs);
}

// Fills two lists in step: LinkedFilePages[i] is the page of LinkedFiles[i], and ListLinkedFiles
// relies on it.
void PrinterPanel::CollectLinkedFiles(const std::vector<RecPrintItem>& items) {
    LinkedFiles.clear();
    LinkedFilePages.clear();
    for (const RecPrintItem& r : items) {
        if (r.Kind != KindLinkedFileName) continue;
        QString name = TrimBlanks(r.Text.str());
        // Doubled backslashes are made single, so that "a\\b" becomes "a\b".
        name.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        LinkedFiles.append(name);
        LinkedFilePages.append(QString::number(r.Page));
    }
}

// Returns the lines for the sheet of linked files, with a message for each link that is refused.
// LinkedFiles itself is not changed and still holds the refused names.
std::vector<LinkedFileLine> PrinterPanel::ListLinkedFiles() {
    std::vector<LinkedFileLine> listed;
    PdfReaderFound = false;
    for (int i = 0; i < LinkedFiles.size(); ++i) {
        const QString& f = LinkedFiles[i];
        // The link comes back out of the spool (and into it from the work
        // papers, which every station writes): only a file of the data
        // folder is printed, and nothing outside it is looked at.
        if (!IsInDataRoot(StoredName(f))) {
            Beep();
            Box(QStringLiteral("קיים קישור לקובץ") + kCrLf + QChar(kLrm) + f + kCrLf +
                QStringLiteral("אך הקובץ אינו בתיקיית הנתונים ולכן לא יודפס.") + kCrLf +
                QStringLiteral("נא לבדוק את הקישור ולתקנו בקליטת ניירות עבודה."));
            continue;
        }
        if (!FileHasData(f)) {
            Beep();
            Box(QStringLiteral("קיים קישור לקובץ") + kCrLf + QChar(kLrm) + f + kCrLf +
                QStringLiteral("אך הקובץ לא קיים ולכן לא יודפס.") + kCrLf +
                QStringLiteral("נא לבדוק את הקישור ולתקנו בקליטת ניירות עבודה."));
            continue;
        }
        const bool pdf = f.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
        if (pdf && chkAdobReaderExist()) PdfReaderFound = true;
        // A PDF file that cannot be handed to a printer is left off the sheet; files of other
        // kinds are listed without this test.
        if (pdf && !PdfReaderFound) continue;
        listed.push_back({f, LinkedFilePages[i]});
    }
    return listed;
}

// Sends the whole set of files once for each copy, one copy per call, so that the sets come out in
// the same order as the pages.
void PrinterPanel::PrintLinkedFiles() {
    for (int c = 0; c < Copies; ++c) {
        for (const QString& f : LinkedFiles) {
            // LinkedFiles still has the names ListLinkedFiles refused, so the tests are repeated
            // here, this time without messages.
            if (!IsInDataRoot(StoredName(f)) || !FileHasData(f)) continue;
            const bool pdf = f.right(3).toLower() == QLatin1String("pdf");
            if (!pdf) PrintFileToPrinter(StoredName(f), ChosenPrinter);
            else if (e_.PrintLinkedPdfFlag) PrintPdfToPrinter(f);
        }
    }
}

bool PrinterPanel::chkAdobReaderExist() {
    if (FilePrintingAvailable()) return true;
    Beep();
    // What is missing here is the print command that hands a PDF file to the
    // printer, not a program that shows one.
    Box(QStringLiteral("לא מותקנת במחשב שלך פקודת ההדפסה lp, שמדפיסה קבצי PDF.") + kCrLf +
        QStringLiteral("נא התקן את החבילה cups-client, שבה פקודת ההדפסה lp.") + kCrLf +
        QStringLiteral("נא להקפיד להתקין את הגירסה") + kCrLf + QStringLiteral("שמתאימה למערכת ההפעלה שלך.") + kCrLf +
        QStringLiteral("את החבילה ניתן להתקין ממאגר החבילות של מערכת ההפעלה: sudo apt-get install cups-client"));
    return false;
}

QString PrinterPanel::PrintPdfToPrinter(const QString& PdfPath) {
    // The PDF device is no print queue, so with it bound the name is left empty and the file goes
    // to the default queue.
    if (FilePrintingAvailable()) PrintFileToPrinter(StoredName(PdfPath), boundPdf_ ? QString() : ChosenPrinter);
    return QString();
}

// Runs the whole printing pass: settles printer, range, copies and colour, either from the panel
// or, without a preview, from fixed values; takes the job from the engine; draws the pages to the
// bound printer or into a PDF file; then closes the panel and restores the preview or closes it.
// Returns true only when the pages were drawn or written.
bool PrinterPanel::lblOK_Click() {
    TiloPrintEngine& e = e_;
    // 1. The PDF device is reached through the PDF button only.
    if (cboDevicePrinterText.toLower() == QLatin1String("tilopdf")) {
        Beep();
        Box(QStringLiteral("מדפסת TiloPdf ניתן לבחור רק ישירות מהתפריט העליון") + kCrLf +
            QStringLiteral("באמצעות הכפתור הדפסה ל PDF"));
        return false;
    }
    bool zoomReset = false;
    if (!e.tfPrintWithoutPreview) {
        // 2.
        PrinterBlackWhite = !boundPdf_ && !Printers().printsInColor(ChosenPrinter);
        UpdateDefs();
        if (e.Defs.BlackWhiteOnly.at(0) == QChar('1')) PrinterBlackWhite = true;
        if (!BindChosenPrinter()) {
            ShowPrinterFault();
            ClosePanel();
            return false;
        }
        // 3. Printing at 100 % while the preview shows another zoom.
        if (e.PreviewZoom != 1.0f && cboZoomPrintingIndex == 0) {
            // PreparePrinterPanel resets the page range and the copies, so they are kept here and
            // put back after it. The copies are read from their text first, while it is still the
            // user's.
            const std::int16_t from = FromPage, to = ToPage;
            cboOTEK_LostFocus();
            const std::int16_t copies = Copies;
            e.MeasureSurface = &e.PIC;
            // Entry 8 is 100 %, by the formula at the end of this method: 1.0 * 10 - 2 = 8.
            e.SelectZoomEntry(8);
            PreparePrinterPanel();
            FromPage = from;
            ToPage = to;
            Copies = copies;
            zoomReset = true;
        }
        // 5.
        e.PrintQualityIndex = std::int16_t(cboQualityIndex);
        // After step 3 the text of the copies is back at "1", and reading it again would lose the
        // number just restored.
        if (!zoomReset) cboOTEK_LostFocus();
    } else {
        // 4. The whole job once on the system's printer.
        ChosenPrinter = SystemPrinterName();
        if (!BindChosenPrinter()) {
            ShowPrinterFault();
            ClosePanel();
            return false;
        }
        PrinterBlackWhite = !Printers().printsInColor(ChosenPrinter) || e.Defs.BlackWhiteOnly.at(0) == QChar('1');
        e.PreviewZoom = 1;
        Copies = 1;
        FromPage = 1;
        e.FirstPageNumber = 1;
        // One past the last page, which PrintItemRange takes as everything up to the job's last
        // item. Three pages give 1 + 2 + 1 = 4. FirstPageNumber has to be set before this line.
        ToPage = e.FirstPageNumber + e.LastPageIndex + 1;
    }
    // 6.
    if (e.ColorAsIsFlag) PrinterBlackWhite = false;
    e.PrintingToPrinter = 2;
    // 7. The pages of the range, copy after copy.
    SpoolJob job = SpoolJob::FromEngine(e);
    PageRenderer renderer(job);
    const ItemRange range =
        PrintItemRange(FromPage, ToPage, e.FirstPageNumber, e.LastPageIndex, e.PageLastItem, e.ItemCount);
    // Taken after step 3, so the zoom restored at the end is the one that step left, not the one
    // the user had before it.
    const float keptZoom = e.PreviewZoom;
    PrintPassOptions opt;
    opt.zoom = PrintWithDefinedZoom ? e.PreviewZoom : 1.0;
    opt.blackAndWhite = PrinterBlackWhite;
    opt.resolution = PrintQualityDpi(e.PrintQualityIndex);
    const std::vector<int> sequence = PrintSequence(PagesOfItemRange(range, job), Copies);
    // 8, 10. Linked files of the range, listed after the pages.
    CollectLinkedFiles(range.empty() ? std::vector<RecPrintItem>() : job.readItems(range.first, range.last));
    if (!LinkedFiles.isEmpty()) opt.linkedFiles = ListLinkedFiles();
    bool ok;
    if (boundPdf_) {
        ok = WritePdfFile(PdfOutputFile, renderer, sequence, opt, gPdfName.isEmpty() ? PathFileName(PdfOutputFile) : gPdfName,
                          &gPdfWritten);
        if (!ok) {
            Beep();
            Box(PdfNotWrittenText(PdfOutputFile));
        }
    } else {
        QPrinter& p = *bound_;
        p.setPageSize(QPageSize(QPageSize::A4));
        // Without a preview the user had no choice of duplex, so the printer's own setting is left
        // as it is.
        if (!e.tfPrintWithoutPreview) {
            switch (e.DuplexChoice) {
            case 0: p.setDuplex(QPrinter::DuplexShortSide); break;
            case 1: p.setDuplex(QPrinter::DuplexLongSide); break;
            default: p.setDuplex(QPrinter::DuplexNone); break;
            }
        }
        ApplyPrintQuality(p);
        p.setColorMode(PrinterBlackWhite ? QPrinter::GrayScale : QPrinter::Color);
        p.setDocName(ProgramTitle());
        ok = DrawPagesOnDevice(p, renderer, sequence, opt);
        if (!ok) ShowPrinterFault();
        else if (!LinkedFiles.isEmpty()) PrintLinkedFiles();
    }
    // 12.
    ClosePanel();
    // Cleared only on success; after a failure the print is still pending.
    if (ok) e.ForcePrintPending = false;
    // Closing after printing is for paper: a job written to a PDF file stays
    // in its preview (it may still go to the printer), so that the user's
    // next key (F10) closes the preview and not the window behind it.
    if (ok && (e.tfPrintWithoutPreview || (e.CloseAfterPrintingFlag && !boundPdf_))) {
        gCloseAfterPrintAsked = false;
        ClosePreviewWindow(e);
        return ok;
    }
    e.PreviewZoom = keptZoom;
    e.PrintingToPrinter = 1;
    // Entries are a tenth of the zoom apart and begin at 0.2: a zoom of 1.5 gives 15 - 2 = 13.
    // Rounding is needed because a float such as 1.1 is not exact and cutting it off could land
    // one entry too low.
    const int zoomIndex = int(RoundHalfEven(double(keptZoom) * 10.0 - 2.0));
    if (e.ZoomIndex != zoomIndex) e.SelectZoomEntry(zoomIndex);
    const std::int16_t settingsZoom = gRecHagdarotKll.numbers[0];
    // A setting of 0 or 4 keeps the zoom just restored; a setting of 6 is passed on as 10.
    if (settingsZoom > 0 && settingsZoom != 4) e.sZoom(std::int16_t(settingsZoom + 4));
    return ok;
}

} // namespace kem
