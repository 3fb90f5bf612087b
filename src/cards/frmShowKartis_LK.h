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
#include <cstdint>
#include <memory>

#include "cards/KartisCardWindow.h"
#include "shared/reclkh.h"

namespace kem {

class ChainProgress;
class KartisYear;
class VsGrid;

class frmShowKartis_LK : public KartisCardWindow {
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
    int lastMovementRow() const { return lastRow_; }
    int initialLastMovementRow() const { return initialLastRow_; }
    bool cutDone() const { return cutApplied_; }

    // Handlers, public for the callers that act as the user would.
    void cmdToExcelClick() override;
    void GridMouseMove();
    void GridDblClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    // F1: the help book at the card.
    void keyPressEvent(QKeyEvent* e) override;
    // Saves the program's year's card as first built into kartis.gkr before
    // the first change of the grid (a sort, subtotals, a cut, another
    // year), once per opening; opening the card writes nothing.
    void beforeChange() override;
    void sortBy(int option) override;
    void recalcBalance() override;
    int showSubtotals(int option) override;
    int cutRows(qint64 from, qint64 to, bool fromSet, bool toSet) override;
    // The card of the year shown as first built: the saved copy of the
    // program's year, or the other year's card built again from its files.
    void restoreCard() override;
    void showOtherYear(int year) override;
    void showProgramYear() override;

    void load() override;
    void unload() override;

private:
    void BuildKartis();
    void showYear(std::unique_ptr<KartisYear> year);

    VsGrid* const vsC;
    QGroupBox* const fraMiun;

    std::int32_t account_ = 0;        // the account of the program's year
    std::int32_t yearAccount_ = 0;    // the same account in the year shown
    QString accountCode_;             // its code, by which other years find it
    RecLkh rec_{};                    // the account's record as the window loaded it
    ChainProgress* progress_ = nullptr; // the opener's progress bar while loading
    int initialLastRow_ = 0;          // of the program's year as first built
    int yearLastRow_ = 0;             // of the year shown as first built
    bool firstBuiltSaved_ = false;    // kartis.gkr holds this opening's card as first built
    bool unloaded_ = false;
};

} // namespace kem
