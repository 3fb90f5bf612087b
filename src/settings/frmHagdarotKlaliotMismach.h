#pragma once
// The general document options of the year: flags of issuing and printing,
// the active manager's term and name, the colour and trade-symbol modes of
// each print kind (stored as each is chosen) and the start-up check flags of
// the business file (bdk). A child window of the main window.
#include <utility>
#include <vector>

#include "platform/RecordFile.h"
#include "settings/SettingsForm.h"
#include "shared/optionflags.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace kem {

class frmHagdarotKlaliotMismach : public SettingsChildWindow {
    Q_OBJECT
public:
    explicit frmHagdarotKlaliotMismach(QWidget* parent = nullptr);
    ~frmHagdarotKlaliotMismach() override;
    static frmHagdarotKlaliotMismach* Open();

    // Handlers, public for callers that act as the user would.
    void cboMismachClick();
    void optZevaClick(int index);
    void optSemelClick(int index);

protected:
    void unload() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QComboBox* countList(const char* name);
    QCheckBox* check(const char* name, const QString& caption);

    QComboBox* cboSimun;
    QComboBox* cboRevahim[4];
    QLineEdit* txtMenahelPail;
    QLineEdit* txtNameMenahelPail;
    std::vector<std::pair<HgdrFlag, QCheckBox*>> flagBoxes_;  // option flag and its box
    QComboBox* cboMismach;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    QRadioButton* optZeva[3];
    QRadioButton* optSemel[2];
    QButtonGroup* zevaGroup_;
    QButtonGroup* semelGroup_;
    QCheckBox* chkBdkKbz;
    QCheckBox* chkBdkKupa;
    RecordFile bdk_;
};

} // namespace kem
