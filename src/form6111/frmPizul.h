#pragma once
// The split window "פיצול קבוצה באינדכס תבלית למספר קבוצות בטופס 6111":
// the amount of one index account (gPizulIndAccount, gPizulAmount,
// gPizulName) divided over several form-6111 codes, each picked in the code
// chooser; it closes only when the parts add up to the account's amount, or
// when every split is cancelled. Saved into the split file when it closes.
#include <QDialog>

class QLabel;
class QPushButton;

namespace kem {

class VsGrid;

inline constexpr int kPizulColCode = 0, kPizulColTitle = 1, kPizulColAmount = 2;

class frmPizul : public QDialog {
    Q_OBJECT
public:
    explicit frmPizul(QWidget* parent = nullptr);
    static void ShowPizul(QWidget* parent = nullptr);

    VsGrid* grid() const { return VsPizul; }
    int dataRows() const;
    // The total of the amount column, shown in lblSchoom6111.
    std::int32_t SumPizulAmounts();
    void AddRow();
    void MoveOrAddPizulRow();
    void cmdDeletePizul_Click();
    void VsPizul_Click();
    // The closing check: false (after the message) while the parts differ.
    bool CanClose();

    QLabel* lblMisparKod = nullptr;
    QLabel* lblSchoomKod = nullptr;
    QLabel* lblShamKod = nullptr;
    QLabel* lblSchoom6111 = nullptr;
    QPushButton* cmdHosefShoora = nullptr;
    QPushButton* cmdDeletePizul = nullptr;

public:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();
    void load();
    void save();
    void afterEdit(int row, int col);

    VsGrid* VsPizul;
    std::vector<std::int16_t> record_;   // code index of the table
    bool cancelled_ = false;
    bool done_ = false;
    QString codeBeforeEdit_;
};

} // namespace kem
