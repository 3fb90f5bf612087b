#pragma once
// The VAT-dealer line printed under the letterhead: its wording, alignment
// and the blank lines before and after it (year settings). A child window of
// the main window; stores when it closes.
#include "settings/SettingsForm.h"

class QComboBox;
class QLineEdit;

namespace kem {

class frmHagdarotOsekMorshe : public SettingsChildWindow {
    Q_OBJECT
public:
    explicit frmHagdarotOsekMorshe(QWidget* parent = nullptr);
    static frmHagdarotOsekMorshe* Open();

protected:
    void unload() override;
    bool event(QEvent* e) override;

private:
    QLineEdit* txtOsekMorshe;
    QComboBox* cboRevahim1;
    QComboBox* cboAlignOsekMorshe;
    QComboBox* cboRevahim2;
};

} // namespace kem
