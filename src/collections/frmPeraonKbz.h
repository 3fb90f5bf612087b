#pragma once
// frmPeraonKbz, "פרוט שיקים דחויים לפרעון": inside a tax invoice/receipt, the
// customer's temporary receipts with their payment lines not yet redeemed
// (as a rule post-dated cheques). The user ticks the lines the document
// redeems; confirming copies them into the issuing window's payments grid with
// hidden links to the receipt and the line, which the save of the document
// marks redeemed. The window writes no file.
#include "collections/CollectionListWindow.h"

namespace kem {

class frmPeraonKbz : public CollectionListWindow {
    Q_OBJECT
public:
    explicit frmPeraonKbz(QWidget* parent = nullptr);

    // Loads the list for gDocLakoach and shows it as a child window.
    static frmPeraonKbz* Open();
    // The picker now open, or nullptr.
    static frmPeraonKbz* current();

    // ---- Handlers, public for callers that act as the user would -----------
    void cmdIshoor_Click();
    void cmdBitul_Click();
    // The mouse over cell (row, col): the tooltip of the cell.
    void vsSK_MouseMove(int row, int col);

    double markedTotal() const { return mMarkedTotal; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void load();
    bool isLineRow(int row) const;
    void SumMarkedCheques();

    QLabel* Label1;
    QLabel* lblMiztaber;
    VsGrid* vsSK;
    QPushButton* cmdIshoor;
    QPushButton* cmdBitul;

    double mMarkedTotal = 0;
    bool handedOver_ = false;
    int hotRow_ = -1, hotCol_ = -1;  // the cell whose tooltip was set last
};

} // namespace kem
