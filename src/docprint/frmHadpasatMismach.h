#pragma once
// The document printing window: from it issued documents print again, and
// the intake report of issued documents is built in its grid. gHadpasaMode,
// set by whoever opens it, chooses the mode: 1 documents, 2 intake report.
// The user first chooses the kind of document; the window then shows the
// ranges of that kind (numbers, dates, customers, cuts) and its options, and
// the confirm button prints (or builds the report) through the print run.
//
// The window also works loaded and hidden: the issuing window, the automatic
// runs and ReprintMismach write its boxes and press its confirm
// (shared/docprintlink.h).
#include <array>

#include <QLabel>
#include <QWidget>

#include "docprint/HadpasaRun.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kem {

class DateBox;
class ProgressBar;
class VsGrid;
struct MismachPrintRequest;

// A label that reports a click (the customer-range labels).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

class frmHadpasatMismach : public QWidget, public HadpasaWindow {
    Q_OBJECT
public:
    explicit frmHadpasatMismach(QWidget* parent = nullptr);
    ~frmHadpasatMismach() override;

    // The window while it is loaded; Load creates it (hidden) when it is not.
    static frmHadpasatMismach* Loaded();
    static frmHadpasatMismach* Load();
    // The menus' opener: the intake report always starts afresh; the
    // documents mode shows the window as it was left when it is loaded.
    static void OpenFromMenu();
    // Writes the caller's boxes and presses the confirm (shared/docprintlink.h).
    static void PrintRequested(const MismachPrintRequest& request);

    // ---- Public members ----------------------------------------------------------------
    void cmdToExcel_Click();
    void optSoogMismach_Click(int index);
    void cmdIshur_Click();

    // ---- Procedures --------------------------------------------------------------------
    void SetupHadpasaWindow();
    void ShowKindChoiceOnly();
    void ArrangeHadpasaParameters();
    void ShowNoMismachimMessage();
    void PickRangeCustomer();

    // ---- HadpasaWindow -------------------------------------------------------------------
    HadpasaControls controls() const override;
    void showGridPrintButton() override;
    void hideNeemanMakor() override;
    void setWindowCaption(const QString& caption) override { setWindowTitle(caption); }
    VsGridModel* intakeGrid() override;
    void setIntakeGridFont(const QString& name, double size) override;
    void showProgress(double max) override;
    void setProgress(double value) override;
    void hideProgress() override;
    void runEnded() override;
    void fitIntakeGrid() override;
    void unloadWindow() override;

    HadpasaRun& run() { return run_; }

    // ---- Controls ------------------------------------------------------------------------
    QLabel* lblHadpasatMismach = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 14> optSoogMismach{};
    QLineEdit* txtFromNumber = nullptr;
    QLineEdit* txtToNumber = nullptr;
    DateBox* mskFromDate = nullptr;
    DateBox* mskToDate = nullptr;
    QLineEdit* txtOtek = nullptr;
    QLineEdit* txtFromNumberCust = nullptr;
    QLineEdit* txtToNumberCust = nullptr;
    QLineEdit* txtFromNameCust = nullptr;
    QLineEdit* txtToNameCust = nullptr;
    QLineEdit* txtFromHatach = nullptr;
    QLineEdit* txtToHatach = nullptr;
    QLineEdit* txtFromKvuza = nullptr;
    QLineEdit* txtToKvuza = nullptr;
    QLineEdit* txtPratiMismach = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    ClickLabel* Label11 = nullptr;
    ClickLabel* Label12 = nullptr;
    ClickLabel* Label13 = nullptr;
    ClickLabel* Label14 = nullptr;
    QCheckBox* chkLast = nullptr;
    QCheckBox* chk1Otek = nullptr;
    QCheckBox* chkThisDate = nullptr;
    QCheckBox* chkPerutMale = nullptr;
    QCheckBox* chkDontPerut = nullptr;
    QCheckBox* chkOnlyOpen = nullptr;
    std::array<QCheckBox*, 2> chkMiunKlita{};
    QCheckBox* chkNeemanMakor = nullptr;
    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 3> optZeva{};
    QGroupBox* Frame3 = nullptr;
    std::array<QRadioButton*, 2> optSemel{};
    QGroupBox* Frame4 = nullptr;
    std::array<QRadioButton*, 6> optFont{};
    QPushButton* cmdIshur = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdToExcel = nullptr;
    VsGrid* vsM = nullptr;
    ProgressBar* Prg1 = nullptr;
    QLabel* lblProgress = nullptr;

    // ---- Window variables ------------------------------------------------------------------
    bool mSetupDone = false;
    int mGridPageNumber = 0;

    // ---- The intake grid ---------------------------------------------------------------------
    void cmdPrint_Click();
    // A click on a document's number prints that document again.
    void vsM_Click();
    void vsM_MouseMove();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void chkLast_Click();
    void chk1Otek_Click();
    void chkThisDate_Click();
    void chkMiunKlita_Click(int index);
    void optFont_Click(int index);
    void pickNameRange(QLineEdit* box);
    void pickNumberRange(bool fromBox);
    // The colour and emblem options preset for print kind k.
    void presetColourAndEmblem(int printKind);
    void ReprintFromIntake(const QString& number);
    // Every control but those named (the kind choice's and the parameters' shows).
    void hideAllBut(std::initializer_list<QWidget*> keep);

    HadpasaRun run_;
    bool unloading_ = false;
};

// The to-date a kind choice proposes: today when today lies in the tax year
// before its 31 December, else 31 December of the tax year.
QString KindChoiceToDate();

} // namespace kem
