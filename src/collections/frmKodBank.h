#pragma once
// frmKodBank, "רשימת בנקים": the fixed list of Israeli banks with their bank
// numbers. A click on a bank closes the list and leaves its number in
// gChosenBankCode for the caller (the payments grid of the issuing window);
// closing it otherwise leaves 0.
#include <QDialog>

namespace kem {

class VsGrid;

class frmKodBank : public QDialog {
    Q_OBJECT
public:
    explicit frmKodBank(QWidget* parent = nullptr);

    // Shows the list modally; gChosenBankCode holds the choice afterwards.
    static void Choose();

    // A click on the list: the bank of the current row, if it is one.
    void vsKb_Click();

private:
    VsGrid* vsKb;
};

} // namespace kem
