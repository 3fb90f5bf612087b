#pragma once
// The ledger card of one account of the customer index, frmShowKartis_LK: the
// account's journal movements and the issued documents not yet in the
// journal, with totals, the running balance, the breakdown by counter account
// and the tax withheld by the customer; sorting, subtotals, a date cut,
// another tax year, copy and print.
//
// Other windows open it for gChosenLakoach (1..gLkhCount, which they check)
// through the window registry, as the main window's active child window; the
// card drives that window's progress bar while it loads. There is one card
// window: opening it again for the account it shows brings it forward, for
// another account builds that account's card in it.
#include <array>
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QWidget>

#include "cards/kartisyear.h"
#include "shared/reclkh.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kem {

class ChainProgress;
class KartisYear;
class VsGrid;

class frmShowKartis_LK : public QWidget {
    Q_OBJECT
public:
    explicit frmShowKartis_LK(QWidget* parent = nullptr);
    ~frmShowKartis_LK() override;

    // Shows the card of gChosenLakoach (see above); the window shown.
    static frmShowKartis_LK* ShowKartis(QWidget* parent = nullptr);
    // The card window now open, or nullptr.
    static frmShowKartis_LK* current();

    VsGrid* grid() const { return vsC; }
    std::int32_t account() const { return account_; }
    // The year whose card the grid shows.
    const KartisYear& year() const { return *year_; }
    int lastMovementRow() const { return lastRow_; }
    int initialLastMovementRow() const { return initialLastRow_; }
    bool cutDone() const { return cutFlag_; }
    QComboBox* fromDates() const { return cboFromDate; }
    QComboBox* toDates() const { return cboToDate; }
    QComboBox* years() const { return cboChoosDate; }
    QRadioButton* sortOption(int i) const { return optMiun[std::size_t(i)]; }
    // True while the card shows another tax year than the program's.
    bool showsOtherYear() const { return year_ && !year_->isCurrent(); }

    // Handlers, public for the callers that act as the user would.
    void OptMiunClick();
    void cmdShowSTClick();
    void cmdBitulSTClick();
    void cmdIshurClick();
    void cmdBitulClick();
    void cmdPrintClick();
    void cmdToExcelClick();
    void cboChoosDateClick();
    void cmdShanaMekoritClick();
    void GridMouseMove();
    void GridDblClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void load();
    void unload();
    void BuildKartis();
    void FillKartisDateLists();
    int sortOptionOn() const;
    void sortRows();
    // The card of the year shown as first built: the saved copy of the
    // program's year, or the other year's card built again from its files.
    void restoreCard();
    // Saves the program's year's card as first built into kartis.gkr before
    // the first change of the grid (a sort, subtotals, a cut, another
    // year), once per opening; opening the card writes nothing.
    void keepFirstBuilt();
    void showYear(std::unique_ptr<KartisYear> year);

    VsGrid* vsC;
    QGroupBox* fraMiun;
    std::array<QRadioButton*, 8> optMiun{};
    QPushButton* cmdShowST;
    QPushButton* cmdBitulST;
    QGroupBox* Fra2;
    QComboBox* cboFromDate;
    QComboBox* cboToDate;
    QLabel* Label2;
    QLabel* Label4;
    QPushButton* cmdIshur;
    QPushButton* cmdBitul;
    QPushButton* cmdPrint;
    QPushButton* cmdToExcel;
    QComboBox* cboChoosDate;
    QPushButton* cmdShanaMekorit;

    std::int32_t account_ = 0;        // the account of the program's year
    std::int32_t yearAccount_ = 0;    // the same account in the year shown
    QString accountCode_;             // its code, by which other years find it
    std::unique_ptr<KartisYear> year_;
    RecLkh rec_{};                    // the account's record as the window loaded it
    ChainProgress* progress_ = nullptr; // the opener's progress bar while loading
    int lastRow_ = 0;
    int initialLastRow_ = 0;          // of the program's year as first built
    int yearLastRow_ = 0;             // of the year shown as first built
    bool cutFlag_ = false;
    bool firstBuiltSaved_ = false;    // kartis.gkr holds this opening's card as first built
    bool cutShown_ = false;           // a cut is applied to the rows now shown
    bool unloaded_ = false;
};

} // namespace kem
