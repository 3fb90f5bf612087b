#pragma once
// The letterhead and trade-symbol settings of the workstation (hagdarot.kll).
// Modal; stores when it closes, however it is closed.
#include "settings/SettingsForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kem {

class frmHagdarotLogo : public SettingsDialog {
    Q_OBJECT
public:
    explicit frmHagdarotLogo(QWidget* parent = nullptr);
    static void ShowLogo();

    // The enabling rules, run when their control is clicked.
    void EnableSymbolControls();
    void EnableSymbolCmFromTop();
    void EnableSymbolCmFromRight();

protected:
    void unload() override;

private:
    QCheckBox* chkSemel;
    QComboBox* cboMikumSemelV;
    QComboBox* cboMikumSemelH;
    QLineEdit* txtSemelCMv;
    QLineEdit* txtSemelCMh;
    QCheckBox* chkDontPrintLogo;
    QLineEdit* txtCM;
};

} // namespace kem
