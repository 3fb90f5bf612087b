#pragma once
// Address labels: the sheet geometry window (frmHagdaratMadbekot) and the
// printing window with its list of customers, sort order and ranges
// (frmHadpasatMadbekot). Child windows of the main window; each opens the
// other through the other's menu item.
#include <vector>

#include "settings/SettingsForm.h"
#include "settings/labels.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kem {

class VsGrid;

class frmHagdaratMadbekot : public SettingsChildWindow {
    Q_OBJECT
public:
    explicit frmHagdaratMadbekot(QWidget* parent = nullptr);
    static frmHagdaratMadbekot* Open();

    void cmdHadpasatMadbekotClick();

protected:
    bool canClose() override;
    void unload() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    LabelGeometryBoxes boxes() const;

    QLineEdit* txtMisparMadbekotPerPage;
    QLineEdit* txtMisparMadbekotPerShoora;
    QLineEdit* txtCmFromStartPage;
    QLineEdit* txtRightMargin;
    QLineEdit* txtRohavMadbeka;
    QLineEdit* txtGovaMadbeka;
    QLineEdit* txtRohavBenMadbekot;
    QLineEdit* txtGovaBenMadbekot;
    QPushButton* cmdHadpasatMadbekot;
    bool openPrinting_ = false;
};

class frmHadpasatMadbekot : public SettingsChildWindow {
    Q_OBJECT
public:
    explicit frmHadpasatMadbekot(QWidget* parent = nullptr);
    static frmHadpasatMadbekot* Open();

    VsGrid* grid() const { return vsCust; }
    // The customers in the list's present order.
    std::vector<LabelCustomer> listed() const;

    void OptMiunClick(int option);
    void cmdPrintClick();
    void cmdHagdaratMadbekotClick();

protected:
    void unload() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    VsGrid* vsCust;
    QRadioButton* optMiun[7];
    QButtonGroup* miunGroup_;
    QLineEdit* txtFromNumberCust;
    QLineEdit* txtToNumberCust;
    QLineEdit* txtFromNameCust;
    QLineEdit* txtToNameCust;
    QLineEdit* txtFromKod;
    QLineEdit* txtToKod;
    QLineEdit* txtFromHatach;
    QLineEdit* txtToHatach;
    QPushButton* cmdPrint;
    QPushButton* cmdHagdaratMadbekot;
    std::vector<LabelCustomer> customers_;  // in record order; the grid's column 2 names them
    bool loading_ = true;
    bool openGeometry_ = false;
};

} // namespace kem
