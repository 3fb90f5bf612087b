#pragma once
// frmAvur: the 99 fixed texts of the 'for' line of documents, record 1 of the
// business file's <tik>.kll. From the main menu the texts are edited and
// stored when the window is closed from its close box; from the issuing
// window (gAvurPickMode -1) a click on a row puts its text into the document's
// first 'for' line.
#include <QDialog>

namespace kem {

class VsGrid;

class frmAvur : public QDialog {
    Q_OBJECT
public:
    explicit frmAvur(QWidget* parent = nullptr);

    // Shows the window modally for gAvurPickMode.
    static void ShowAvur();

    VsGrid* grid() const { return vsA; }
    // A click on the grid (picks the current row in pick mode).
    void vsA_Click();
    // The user closes the window from its close box.
    void closeFromCloseBox();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void store();

    VsGrid* vsA;
    bool pick_ = false;
    bool closeBox_ = false;
    bool closed_ = false;
};

} // namespace kem
