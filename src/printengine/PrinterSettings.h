#pragma once
// The printer settings panel fraPrinter of the preview and the printing pass
// that its OK runs: the printer, copies, print quality, page range, zoom for
// printing, black and white and duplex; then the job's pages go to the
// chosen printer (or to the built-in PDF device) through the page renderer,
// copy after copy, with the job's linked files listed and printed after
// them. The panel's controls are kept here by their names; a window binds
// its widgets to them and calls the handlers.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

class QPrinter;

namespace kem {

class TiloPrintEngine;
struct LinkedFileLine;
struct RecPrintItem;

// The print-quality list: the printer value of entry i (negative values
// are the draft, low, medium and high qualities); 0 for an index outside
// 0..11.
int PrintQualityValue(int index);
// The resolution in dots per inch that entry i asks of a printer (the four
// named qualities as 150, 300, 600 and 1200); 0 for an index outside 0..11.
int PrintQualityDpi(int index);
// The entry of the list that asks for exactly dpi dots per inch (4..11), or
// -1 when none does.
int PrintQualityIndexOfDpi(int dpi);

class PrinterPanel {
public:
    explicit PrinterPanel(TiloPrintEngine& engine);
    ~PrinterPanel();
    PrinterPanel(const PrinterPanel&) = delete;
    PrinterPanel& operator=(const PrinterPanel&) = delete;

    TiloPrintEngine& engine() { return e_; }

    // ---- Controls ---------------------------------------------------------------
    bool fraPrinterVisible = false;
    QStringList cboDevicePrinter;           // device names
    int cboDevicePrinterIndex = -1;
    QString cboDevicePrinterText;
    QStringList cboOTEK;                    // copies "1".."21"
    QString cboOTEKText;                    // free entry allowed
    int cboQualityIndex = 0;
    QStringList cboBeginPage, cboEndPage;   // page numbers as listed
    int cboBeginPageIndex = -1, cboEndPageIndex = -1;
    int cboZoomPrintingIndex = 0;           // 0 "התעלם", 1 "זום שהוגדר"
    // chkNoncolor and optDuplex are the engine's NoColorChecked and DuplexChoice.

    // ---- Fields -----------------------------------------------------------------
    QString ChosenPrinter;                  // empty: no printer matched
    std::int32_t FromPage = 1, ToPage = 1;
    std::int16_t Copies = 1;
    bool PrintWithDefinedZoom = false;
    bool PrinterBlackWhite = false;
    bool PrintingToPdfFlag = false;
    // Where the built-in PDF device writes the next pass (a program path).
    QString PdfOutputFile;
    QStringList LinkedFiles;
    QStringList LinkedFilePages;
    bool PdfReaderFound = false;
    // Entry n of the window's replaceable texts (0: copies below 1, 1: the
    // question for more than 99 copies); the job start's texts unless the
    // window gives its own.
    std::function<QString(int)> WindowMessage;

    // ---- Commands -----------------------------------------------------------------
    // The preview's Print button: the panel, or with no printer installed
    // the message that nothing can be printed.
    void cmdPrint_Click();
    void PreparePrinterPanel();
    void SetInitialPrinterQuality(std::int32_t QL);
    // Selecting an entry runs the list's click handler, as a user's choice does.
    void selectDevicePrinter(int index);
    void selectBeginPage(int index);
    void selectEndPage(int index);
    void selectCopies(int index);
    void cboDevicePrinter_Click();
    void cboBeginPage_Click();
    void cboEndPage_Click();
    void cboOTEK_LostFocus();
    void cboZoomPrinting_Click();
    void chkNoncolor_LostFocus();
    void cmdPrintSetup_Click();
    void lblCancel_Click();
    // The printing pass; true when the pages reached the printer or the PDF
    // file was written.
    bool lblOK_Click();

    // Binds the built-in PDF device as the chosen printer (the PDF button).
    void BindPdfDevice();
    bool PdfDeviceBound() const { return boundPdf_; }

    // True when files can be handed to a print queue; else a beep and the
    // message that no program prints PDF files.
    bool chkAdobReaderExist();
    // Hands a PDF file to the chosen printer's queue; always "".
    QString PrintPdfToPrinter(const QString& PdfPath);

private:
    bool BindChosenPrinter();
    void ApplyPrintQuality(QPrinter& printer) const;
    void ShowPrinterFault();
    void ClosePanel();
    void UpdateDefs();
    void CollectLinkedFiles(const std::vector<RecPrintItem>& items);
    std::vector<LinkedFileLine> ListLinkedFiles();
    void PrintLinkedFiles();

    TiloPrintEngine& e_;
    std::unique_ptr<QPrinter> bound_;   // the system's current printer once bound
    bool boundPdf_ = false;
    QString boundName_;
};

} // namespace kem
