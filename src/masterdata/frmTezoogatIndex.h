#pragma once
// The index viewer and picker frmTezoogatIndex: the income and expense index
// read-only, one row per account; in pick mode (gIndFormMode 2) a click on
// an account's row hands it back in gChosenIndAccount and gChosenIndType.
#include <QDialog>

#include "masterdata/IndexGrid.h"

namespace kem {

class frmTezoogatIndex : public QDialog, private IndexWindowControls {
    Q_OBJECT
public:
    explicit frmTezoogatIndex(QWidget* parent = nullptr);

    // Shows the viewer modally with the modes the globals hold and returns
    // when it has closed. The caller has opened the index (OpenFileInd). A
    // choice from an index of no account is not shown: a message says where
    // accounts are opened, and nothing is chosen.
    static void ShowIndex(QWidget* parent = nullptr);

    VsGrid* grid() const { return VsI; }

    // Handlers, public for callers that act as the user would.
    void GridClick();
    void Print();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    void load();

    bool closed_ = false;
};

} // namespace kem
