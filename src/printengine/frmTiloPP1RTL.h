#pragma once
// The preview window of the print engine: one page of the finished job at
// the chosen zoom under a toolbar (close, print, first, previous, next and
// last page, search, continue search, PDF), the page list, the zoom list and
// the more-options list (margins, centring of this page or of all pages).
// Keys, the mouse wheel and the scroll bars move the page; the search
// overprints what it found in magenta; clickable report rows open ledger
// cards. The window has no close box: it closes through its own commands.
//
// Positions of the page area are twips (15 to the pixel); the page picture
// p1(0) shows the page drawn by the PageRenderer.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "printengine/PageRenderer.h"
#include "printengine/TiloPrintEngine.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace kem {

class PdfPanel;
class PrinterPanel;
class ProgressBar;
class SpoolJob;
class frmTiloPP1RTL;

// ---- Services of the rest of the program --------------------------------------

// A printout of the main menu's settings tables sets it just before its job
// ends: the preview then closes without AfterPrintPreview.
extern bool gNoReturnAfterPreview;
// The return tag AfterPrintPreview reads; the preview's unload sets "PrintPreview".
extern QString gPreviewReturnTag;
// The main window's AfterPrintPreview, registered by the main window; called
// by the preview's unload.
void SetAfterPrintPreviewHandler(std::function<void()> handler);

// The page picture p1(0): shows the drawn page and hands its mouse and keys
// to the window. Mouse positions are surface twips from the top left.
class PreviewPicture : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPicture(frmTiloPP1RTL& owner, QWidget* parent);
    void setPage(const QImage& image);
    const QImage& page() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    frmTiloPP1RTL& owner_;
    QImage image_;
};

class frmTiloPP1RTL : public QWidget, public PrintPreviewHost {
    Q_OBJECT
public:
    explicit frmTiloPP1RTL(TiloPrintEngine& engine, QWidget* parent = nullptr);
    ~frmTiloPP1RTL() override;

    TiloPrintEngine& engine() { return e_; }

    // ---- PrintPreviewHost ------------------------------------------------------------
    void showEngineWindow(TiloPrintEngine& engine) override;
    void showFormattingPage(TiloPrintEngine& engine) override;
    void showPageInPreview(TiloPrintEngine& engine) override;
    void centerAllPages(TiloPrintEngine& engine) override;
    void jobReady(TiloPrintEngine& engine) override;
    void settlePendingOriginal(TiloPrintEngine& engine) override;

    // ---- Public members ----------------------------------------------------------------
    void cmd_Click(int Index);
    void keyScroll(int KeyCode, int Shift);
    void ClosePrintpreview() { cmd_Click(0); }
    // Draws page ShownPage at PreviewZoom (the centring pass measures
    // through the renderer without drawing).
    void ShowPageInPreview();
    void CenterAllPages();

    // ---- Mouse wheel -------------------------------------------------------------------
    void HookWheel();
    void UnhookWheel();
    // Every wheel message of the window: true when it was turned into a step.
    bool WheelWindowProc(int delta);
    void WheelStep(int Notches);
    bool wheelHooked() const { return WheelHooked; }

    // ---- Search ---------------------------------------------------------------------------
    void SearchInJob();
    void KeyboardEnglishForSearch();
    void KeyboardHebrewForSearch();

    // ---- Margins ----------------------------------------------------------------------------
    void chkDefaultMargins_Click();
    void cmdOKMarginsSetup_Click();
    void cmdCancelMarginsSetup_Click();

    // ---- Page picture events ---------------------------------------------------------------
    void p1_MouseMove(int button, int shift, double x, double y);
    void p1_MouseDown(int button, int shift, double x, double y);
    void p1_Click();
    void p1_KeyDown(int KeyCode, int Shift);
    void p1_KeyUp(int KeyCode, int Shift);
    void p1_KeyPress(int KeyAscii);

    // ---- Window texts (the caller's replacements) ---------------------------------------------
    void fxCaptionFraPrinter(const QString& t);
    void fxCaptionLblPrinterName(const QString& t);
    void fxCaptionLblCopies(const QString& t);
    void fxCaptionLblQuality(const QString& t);
    void fxCaptionLblZoomPrinting(const QString& t);
    void fxCaptionLblFromPage(const QString& t);
    void fxCaptionLblToPage(const QString& t);
    void fxCaptionCmdPrintSetup(const QString& t);
    void fxCaptionFraPrinterCmdOK(const QString& t);
    void fxCaptionFraPrinterCmdCancel(const QString& t);
    void fxCaptionChkPrinterNoncolor(const QString& t);
    void fxTextComboQuality_Draft(const QString& t) { setListEntry(cboQuality, 0, t); }
    void fxTextComboQuality_Low(const QString& t) { setListEntry(cboQuality, 1, t); }
    void fxTextComboQuality_Medium(const QString& t) { setListEntry(cboQuality, 2, t); }
    void fxTextComboQuality_High(const QString& t) { setListEntry(cboQuality, 3, t); }
    void fxTextComboZoom_Ignore(const QString& t) { setListEntry(cboZoomPrinting, 0, t); }
    void fxTextComboZoom_Defined(const QString& t) { setListEntry(cboZoomPrinting, 1, t); }
    void fxCaptionFraSearch(const QString& t);
    void fxCaptionLblSearch(const QString& t);
    void fxCaptionCmdSearch(const QString& t);
    void fxCaptionCmdCancelSearch(const QString& t);
    void fxCaptionButton_Close(const QString& t) { setButtonCaption(0, t); }
    void fxCaptionButton_Print(const QString& t) { setButtonCaption(1, t); }
    void fxCaptionButton_First_F5(const QString& t) { setButtonCaption(2, t); }
    void fxCaptionButton_Previous_F6(const QString& t) { setButtonCaption(3, t); }
    void fxCaptionButton_Next_F7(const QString& t) { setButtonCaption(4, t); }
    void fxCaptionButton_Last_F8(const QString& t) { setButtonCaption(5, t); }
    void fxCaptionButton_Search_F3(const QString& t) { setButtonCaption(6, t); }
    void fxCaptionButton_Continue_Search_F3(const QString& t) { setButtonCaption(7, t); }
    void fxFontSize_Button_Close(float s) { setButtonFontSize(0, s); }
    void fxFontSize_Button_Print(float s) { setButtonFontSize(1, s); }
    void fxFontSize_Button_First(float s) { setButtonFontSize(2, s); }
    void fxFontSize_Button_Previous(float s) { setButtonFontSize(3, s); }
    void fxFontSize_Button_Next(float s) { setButtonFontSize(4, s); }
    void fxFontSize_Button_Last(float s) { setButtonFontSize(5, s); }
    void fxFontSize_Button_Search(float s) { setButtonFontSize(6, s); }
    void fxFontSize_Button_Continue_Search(float s) { setButtonFontSize(7, s); }
    void fxfontbold_Button_Close(bool b) { setButtonBold(0, b); }
    void fxfontbold_Button_Print(bool b) { setButtonBold(1, b); }
    void fxfontbold_Button_First(bool b) { setButtonBold(2, b); }
    void fxfontbold_Button_Previous(bool b) { setButtonBold(3, b); }
    void fxfontbold_Button_Next(bool b) { setButtonBold(4, b); }
    void fxfontbold_Button_Last(bool b) { setButtonBold(5, b); }
    void fxfontbold_Button_Search(bool b) { setButtonBold(6, b); }
    void fxfontbold_Button_Continue_Search(bool b) { setButtonBold(7, b); }
    void fxCaption_chkDefaultMargins(const QString& t);
    void fxCaptionsOfComboMoreoptions(std::int32_t index, const QString& t);
    void fxCaptionsOfComboChangeBackColor(std::int32_t index, const QString& t);
    void fxCaptionsOflblMargins(std::int32_t index, const QString& t);
    void fxMessage(std::int32_t Message, const QString& t);
    void fxCaption_cmdOK(const QString& t);
    void fxCaption_cmdCANCEL(const QString& t);
    void fxNameFormattingPage(const QString& t) { e_.FormattingPageText = t; }
    void fxNamePageNumber(const QString& t) { e_.PageListPrefix = t; }
    void fxNameWaitForCenter(const QString& t) { CenterWaitText = t; }
    void fxToolTipCloseButton(const QString& t);
    void fontName_Buttons(const QString& t);

    // The engine's message routine: 0 OK, 1 Yes/No (the answer into
    // LastWarningAnswer), 2 OK with the information icon, 3 OK with the
    // warning icon; then the page takes the focus.
    void ShowPreviewMessage(std::int32_t Mode, const QString& Prompt);

    // ---- Controls ----------------------------------------------------------------------------
    QWidget* Picture1 = nullptr;
    std::array<QPushButton*, 9> Cmd{};
    std::array<QFrame*, 9> Shape1{};
    QComboBox* cboPage = nullptr;
    QComboBox* cboZoom = nullptr;
    QComboBox* cboMoreOptions = nullptr;
    QComboBox* cboChangeBackcolor = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QWidget* Mainpicture = nullptr;
    PreviewPicture* p1 = nullptr;
    QScrollBar* HScroll = nullptr;
    QScrollBar* VScroll = nullptr;
    QPushButton* cmdShowDaf = nullptr;
    ProgressBar* Prg1 = nullptr;
    // Margins.
    QGroupBox* fraMarginsSetup = nullptr;
    QComboBox* cboLeftMargin = nullptr;
    QComboBox* cboRightMargin = nullptr;
    QComboBox* cboTopMargin = nullptr;
    QComboBox* cboBottomMargin = nullptr;
    QLabel* lblLeftMargin = nullptr;
    QLabel* lblRightMargin = nullptr;
    QLabel* lblTopMargin = nullptr;
    QLabel* lblBottomMargin = nullptr;
    QCheckBox* chkDefaultMargins = nullptr;
    QPushButton* cmdOKMarginsSetup = nullptr;
    QPushButton* cmdCancelMarginsSetup = nullptr;
    // Search.
    QGroupBox* fraSearch = nullptr;
    QLabel* lblSearch = nullptr;
    QLineEdit* txtSearch = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdCancelSearch = nullptr;
    // Printer settings.
    QGroupBox* fraPrinter = nullptr;
    QLabel* lblPrinterName = nullptr;
    QComboBox* cboDevicePrinter = nullptr;
    QLabel* lblCopies = nullptr;
    QComboBox* cboOTEK = nullptr;
    QLabel* lblQuality = nullptr;
    QComboBox* cboQuality = nullptr;
    QLabel* lblZoomPrinting = nullptr;
    QComboBox* cboZoomPrinting = nullptr;
    QLabel* lblFromPage = nullptr;
    QComboBox* cboBeginPage = nullptr;
    QLabel* lblToPage = nullptr;
    QComboBox* cboEndPage = nullptr;
    QCheckBox* chkNoncolor = nullptr;
    QGroupBox* Frame1 = nullptr;  // duplex, holding optDuplex
    std::array<QRadioButton*, 3> optDuplex{};
    QPushButton* cmdPrintSetup = nullptr;
    QPushButton* lblOK = nullptr;
    QPushButton* lblCancel = nullptr;
    // PDF.
    QGroupBox* FraPdf = nullptr;
    QComboBox* cboBeginPage1 = nullptr;
    QComboBox* cboEndPage1 = nullptr;
    QCheckBox* chkNoncolor1 = nullptr;
    QLabel* lblNamePdffile = nullptr;
    QLabel* lblPdfExists = nullptr; // the word that the file exists
    QPushButton* cmdChooseAnotherName = nullptr;
    QPushButton* cmdOK1 = nullptr;
    QPushButton* cmdCancel1 = nullptr;

    // ---- Preview state -----------------------------------------------------------------------
    bool WheelHooked = false;
    std::int32_t WheelDeltaSum = 0;
    float StoredVScrollMax = 0;
    float CurrentVScrollMax = 0;
    std::array<QString, 9> ButtonBackColor;   // style sheets as the start found them
    bool ToolbarHighlight = false;
    QString SearchText;
    std::int32_t SearchFromItem = 1;
    QString SearchHighlight;
    bool EnglishTyping = false;
    std::int16_t SearchScrollUnit = 0;
    std::array<QString, 4> WindowMessages;
    QString CenterWaitText;
    float LastZoomedShift = 0;                // CenterShiftZoomed of the last run at a zoom
    std::int16_t HotRowY = 0, HotRowCode = 0, HotRowColumn = 0;
    bool IgnoreNextClick = false;
    bool Loaded = false;

    PrinterPanel& printerPanel() { return *printer_; }
    PdfPanel& pdfPanel() { return *pdf_; }
    // The job being shown (rebuilt when the engine's job changes).
    const SpoolJob* shownJob() const { return job_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildMarginsPanel();
    void buildSearchPanel();
    void buildPrinterPanel();
    void buildPdfPanel();
    void layoutWindow();
    void layoutToolbar();
    // Each caption of the strip's buttons and lists whole in its control:
    // a control the window made too narrow shows its text smaller than
    // designed, never cut.
    void fitCaptions();
    void startTexts();
    void Load();
    bool ForcePrintCheck();
    void Unload();
    void TurnPage(int Index);
    void zoomSelected(int index);
    void pageSelected(int index);
    void moreOptionsSelected(int index);
    void buttonMouseMove(int index);
    void restoreButtons();
    void setPageListIndex(int index);
    void refreshJob();
    void setScrollRanges(const QSizeF& surfaceTwips);
    void placePage();
    void cancelSearch();
    void printerPanelToControls();
    void pdfPanelToControls();
    void openPictureFile(const QString& file);
    void setListEntry(QComboBox* list, int index, const QString& text);
    void setButtonCaption(int index, const QString& text);
    void setButtonFontSize(int index, float size);
    void setButtonBold(int index, bool bold);
    double viewportHeightTwips() const;
    double viewportWidthTwips() const;

    TiloPrintEngine& e_;
    std::unique_ptr<SpoolJob> job_;
    std::unique_ptr<PageRenderer> renderer_;
    std::unique_ptr<PrinterPanel> printer_;
    std::unique_ptr<PdfPanel> pdf_;
    // Job identity the shown job was built from.
    std::int32_t jobItems_ = -1;
    std::int32_t jobPages_ = -1;
    const void* jobFile_ = nullptr;
    bool jobEnded_ = false;
    const SearchMark* pendingMark_ = nullptr;
    // Toolbar geometry in twips: as designed, and as scaled at the last start.
    struct Place { double left, top, width, height; };
    std::array<Place, 9> cmdDesign_{}, cmdPlace_{};
    std::array<Place, 9> shapeDesign_{}, shapePlace_{};
    std::array<Place, 5> listDesign_{}, listPlace_{}; // cboZoom, cboMoreOptions, cboPage, Image1, Image2
    bool closing_ = false;
    bool unloading_ = false;
    bool settling_ = false;
    // The point size each button's caption was given (0: its first font's).
    std::array<double, 9> captionPoints_{};
    QString workFolder_;
};

// Creates the program's preview window for the one engine and registers it
// as the engine's preview (once; later calls return the same window). With
// an owner (the main window) the preview is a window of the owner's, kept in
// front of it.
frmTiloPP1RTL& InstallPrintPreview(QWidget* owner = nullptr);
// The window registered by InstallPrintPreview, or nullptr.
frmTiloPP1RTL* PrintPreviewWindow();

// True when a file a picture page names may be opened from the preview: an
// existing picture or PDF file inside the data root's host folder.
bool PictureFileOpenable(const QString& file);

} // namespace kem
