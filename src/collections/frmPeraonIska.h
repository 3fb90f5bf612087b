#pragma once
// frmPeraonIska, "פרוט חשבונות עסקה לפרעון": inside a tax invoice/receipt, the
// customer's open transaction accounts with their lines and what is still
// open on each. The user marks whole accounts, single lines or a smaller
// amount of a line; the list can be narrowed to the accounts whose details
// hold chosen terms. Confirming writes the marked lines into the issuing
// window's lines grid, with hidden columns naming the account line repaid and
// by how much and the accounts repaid in full, which the save of the
// document writes. The window writes no file. It is left only through its two
// buttons; the post-dated cheques picker follows when the customer also has
// open temporary receipts.
#include <array>

#include "collections/CollectionListWindow.h"

namespace kem {

class frmPeraonIska : public CollectionListWindow {
    Q_OBJECT
public:
    explicit frmPeraonIska(QWidget* parent = nullptr);

    // Loads the list for gDocLakoach from gPeraonFirstRecord on and shows it
    // as a child window.
    static frmPeraonIska* Open();
    // The picker now open, or nullptr.
    static frmPeraonIska* current();

    // ---- Handlers, public for callers that act as the user would -----------
    void cmdAll_Click();
    void cmdBitulAll_Click();
    void optIska_Click(int index);
    void cmdIshoorHatach_Click();
    void cmdIshoor_Click();
    void cmdBitul_Click();

    double markedTotal() const { return mMarkedTotal; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void buildTermsGrid();
    void load();
    bool isHeader(int row) const;
    // The header row of the account that row belongs to.
    int headerOf(int row) const;
    // The first row after row's account (the next header, or the row count).
    int accountEnd(int header) const;
    void RecalcMarkedTotals();
    void NextTermRow();
    void markChanged(int row);
    void beforeEdit(int row, int c, bool& cancel);
    void validateEdit(int row, int c, bool& cancel);
    void handOverLines();
    void handOverRepaidAccounts();

    QLabel* Label1;
    QLabel* lblMiztaber;
    VsGrid* vsSI;
    VsGrid* vsMn;
    std::array<QRadioButton*, 2> optIska{};
    QPushButton* cmdIshoorHatach;
    QPushButton* cmdAll;
    QPushButton* cmdBitulAll;
    QPushButton* cmdIshoor;
    QPushButton* cmdBitul;

    double mMarkedTotal = 0;
    bool mAvurFilled = false;
    bool handedOver_ = false;  // closed through cmdIshoor
};

} // namespace kem
