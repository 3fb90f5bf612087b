#pragma once
// The vehicle-expense adjustment window frmHatamatRechev: for every vehicle
// of the income-tax register the year's expenses, usage values and odometer
// readings are entered into the vehicle file <tik>.rc1 (one slot per year of
// the vehicle's life), the part not recognised for tax is computed, and all
// vehicles print as an appendix to the reconciliation report.
#include <array>
#include <cstdint>
#include <vector>

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

// The printout of every vehicle with entries for the tax year, two a page,
// with the summary; "אין נתונים" when the vehicle file is empty.
void PrintVehicleAdjustment();

class frmHatamatRechev : public QWidget {
    Q_OBJECT
public:
    explicit frmHatamatRechev(QWidget* parent = nullptr);
    static frmHatamatRechev* Open();

    QComboBox* chooser() const { return cboChooseRechev; }
    QLineEdit* box(int i) const { return TXT[std::size_t(i)]; }
    QLabel* value(int i) const { return LBL1[std::size_t(i)]; }
    std::int32_t chosenAsset() const { return asset_; }

    // Handlers, public for callers that act as the user would.
    void cboChooseRechev_Click(int index);
    // Enter in box i.
    void TXT_Enter(int i);
    // Saves the chosen vehicle's entries; false when refused.
    bool SaveVehicleEntries();
    void cmdHadpasa_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ClearVehicleFields();
    void ComputeVehicleAdjustment();
    void recomputeTotal();
    void showComputationLines(bool shareLines, bool excessLine);

    QComboBox* cboChooseRechev;
    std::array<QLineEdit*, 6> TXT{};
    std::array<QLabel*, 12> LBL1{};
    std::array<QLabel*, 14> LBL{};
    QLabel* Label1;
    QPushButton* cmdHadpasa;
    std::vector<QWidget*> excessLine_, shareLines_;

    std::int32_t asset_ = 0;
    int purchaseYear_ = 0;
    int slot_ = 0;
    QString kind_;
    std::int32_t depreciation_ = 0;
    std::vector<std::int32_t> map_;
    bool closed_ = false;
};

} // namespace kem
