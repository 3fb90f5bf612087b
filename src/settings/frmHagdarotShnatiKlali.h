#pragma once
// The annual general settings of the year: reporting periods of VAT,
// income-tax advances and withholding, the advances rate and income base,
// the journal's line limit and the yearly switches. A child window of the
// main window with a fixed border; stores when it closes.
#include "settings/SettingsForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kem {

class frmHagdarotShnatiKlali : public SettingsChildWindow {
    Q_OBJECT
public:
    explicit frmHagdarotShnatiKlali(QWidget* parent = nullptr);
    static frmHagdarotShnatiKlali* Open();

protected:
    void unload() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QComboBox* cboMam;
    QComboBox* cboMasHachnasa;
    QComboBox* cboNikooim;
    QLineEdit* txtMikdamotMH;
    QLineEdit* txtBL;
    QLineEdit* txtMaxForTaktash;
    QCheckBox* chkKartis3;
    QCheckBox* chkHaster;
    QCheckBox* chkOmTz;
    QCheckBox* chkNoHatach99;
};

} // namespace kem
