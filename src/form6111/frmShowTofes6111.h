#pragma once
// The form-6111 code chooser "מבנה טופס 6111": the code table as the
// structure of the form, up to code 670, without the codes the tax year does
// not take; a double click or Enter on a code line hands it back in
// gChosenKod6111 and gChosenKod6111Text, a click only moves to the line.
// Modal; the callers clear gChosenKod6111 first.
#include <QDialog>

class QPushButton;

namespace kem {

class VsGrid;

class frmShowTofes6111 : public QDialog {
    Q_OBJECT
public:
    explicit frmShowTofes6111(QWidget* parent = nullptr);
    // Opens the table and shows the chooser modally.
    static void ShowTofes6111(QWidget* parent = nullptr);

    VsGrid* grid() const { return Vs6; }
    // The last record the list shows (the record of code 670, else the last).
    int lastRecord() const { return last_; }
    // A click on the current row: the list's position is kept, nothing is
    // chosen.
    void Vs6_Click();
    // A double click: the current row is chosen when it is a code line.
    void Vs6_DblClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();
    void fill();
    void chooseCurrentRow();

    VsGrid* Vs6;
    QPushButton* cmdSgorForm;
    int last_ = 0;
};

} // namespace kem
