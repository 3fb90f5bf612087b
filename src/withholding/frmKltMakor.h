#pragma once
// The withholding window "מס במקור": entry of the tax withheld in one entry
// month, and the read-only reports (monthly intake report, detail for the
// periodic reports, ledger by customer or supplier) with their printout.
// The mode comes from gMakorKind, gMakorMode, gMakorReport and
// gMakorKarteset, set by the main menu. A child window of the main window.
#include <cstdint>

#include <QWidget>

#include "withholding/MakorFile.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class VsGrid;

class frmKltMakor : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Entry, Monthly, Detail, Ledger };

    explicit frmKltMakor(QWidget* parent = nullptr);
    ~frmKltMakor() override;

    static frmKltMakor* ShowKltMakor();

    Mode mode() const { return mode_; }
    VsGrid* grid() const { return VsM; }
    VsGrid* showAllGrid() const { return vsM1; }
    int pageLabelCol() const { return PageLabelCol; }

    // Handlers, public for callers that act as the user would.
    void cboTkoofatMasmakor_Click();
    void choosePeriod(int index);
    void cmdShmor_Click();
    void cmdBitul_Click();
    void cmdShow_Click();
    void cmdPrint_Click();
    void MoveToNextEntryCell();
    void PickFromTable();

    // Column positions by key.
    int col(const char* key) const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void load();
    void buildReportHeader();
    void setTitleRow(const QString& title);
    void FillMakorGrid();
    void FillLedgerRows();
    void AddMakorTotalRow();
    void ShowMakorEntryTotals();
    void AddMakorEntryRow();
    void ClearEntryTotals();
    void FillMakorShowAll();
    void showEntryControls(bool on);
    void resetEntry();
    bool saveMonth();
    int lastAmountCol() const;
    MakorRow rowOf(int r) const;

    void onBeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void onAfterEdit(int row, int col);
    void onKeyPressEdit(int row, int col, int& key);
    void refuse(const QString& text);

    VsGrid* VsM;
    VsGrid* vsM1;
    QComboBox* cboTkoofatMasmakor;
    QPushButton* cmdShmor;
    QPushButton* cmdBitul;
    QPushButton* cmdShow;
    QPushButton* cmdPrint;
    QLabel* lblSach;
    QLabel* lblBruto;
    QLabel* lblMasMakor;
    QLabel* lblMam;
    QLineEdit* txtFromNumber;
    QLineEdit* txtToNumber;
    QLabel* lblFromNumber;
    QLabel* lblToNumber;
    QComboBox* cboFromMonth;
    QComboBox* cboToMonth;
    QLabel* lblFromMonth;
    QLabel* lblToMonth;

    Mode mode_ = Mode::Entry;
    bool ComboReady = false;
    bool GridReady = false;
    bool NumberMessageShown = false;
    int PeriodMonth = 0;
    int PeriodKind = 1;
    int currentIndex_ = 0;
    QString PartyWord;
    double TotalGross = 0, TotalTax = 0, TotalVat = 0;
    int RecipientCount = 0;
    bool ShowAllFilled = false;
    QString SavedCaption;
    int PageLabelCol = 0;
    std::int32_t FromNumber = 0, ToNumber = 0;
    int fixedRows_ = 1;
};

} // namespace kem
