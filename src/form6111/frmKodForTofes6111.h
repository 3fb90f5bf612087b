#pragma once
// The form-6111 coding window "קביעת קודים לטופס 6111": every income and
// expense account with an amount in the year, its code (typed, or picked in
// the code chooser, checked against the account's kind), the code's title
// and the amount; the right mouse button on an account opens its splits.
// Opened for form 6111 it offers the printout and the file of the form;
// opened for the profit and loss by codes (gRv6111Mode) the month lists and
// that report. An accepted code goes into the index record at once; closing
// writes the listed codes into the per-file map <tik>.6111.
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace kem {

class VsGrid;

// Columns of the grid vsK.
inline constexpr int kKodColAccount = 0, kKodColSplit = 1, kKodColName = 2, kKodColCode = 3, kKodColTitle = 4,
                     kKodColSum = 5, kKodColKind = 6;

class frmKodForTofes6111 : public QWidget {
    Q_OBJECT
public:
    explicit frmKodForTofes6111(QWidget* parent = nullptr);
    ~frmKodForTofes6111() override;
    // Loads and shows the window as a child window; nullptr when it closed
    // at once (an empty index, a damaged reconciliation file).
    static frmKodForTofes6111* Open();
    // The window that is open, or nullptr.
    static frmKodForTofes6111* current();

    VsGrid* grid() const { return vsK; }

    // The missing-code check; the result is also in gCodingData.MissingCodeFound.
    bool CheckMissingCodes();
    void LayoutCodeGrid();
    void cmdPrintTofes6111_Click();
    void cmdKovez6111_Click();
    void cmdPrintRvEx_Click();
    // A click on the grid (the chooser in the code columns).
    void vsK_Click();
    // The split window of the account of a row.
    void OpenPizul(int row);
    // F7 in the code column: the next row whose title is marked blue.
    void NextMarkedRow();
    // Marks the title cell of a row blue (a code the file refuses).
    void MarkTitle(int row);
    bool TitleMarked(int row) const;

    QPushButton* cmdPrintTofes6111 = nullptr;
    QPushButton* cmdKovez6111 = nullptr;
    QPushButton* cmdPrintRvEx = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cboFromMonth = nullptr;
    QComboBox* cboToMonth = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();
    bool load();
    void fillGrid();
    void setSplitCell(int row, bool split);
    void afterEdit(int row, int col);
    void beforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void writeCode(int row, int code);
    void closeWindow();
    void storeAndReturn();

    VsGrid* vsK;
    bool closed_ = false;
    bool loadedOk_ = false;
};

// Loads the coding data again without showing the window and writes the
// map as the window's closing does (the print buttons, after a change);
// false when the load did not complete.
bool ReloadCodingData();

} // namespace kem
