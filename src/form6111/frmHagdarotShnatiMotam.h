#pragma once
// The annual settings of the reconciliation report, frmHagdarotShnatiMotam
// ("הגדרות שנתיות לדוח התאמה לצרכי מס הכנסה"): the spacing of the printed
// report and the manager's signature with its place on the page. Modal; it
// has no OK or Cancel button: every way of closing stores what it shows.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kem {

class frmHagdarotShnatiMotam : public QDialog {
    Q_OBJECT
public:
    explicit frmHagdarotShnatiMotam(QWidget* parent = nullptr);
    // Shows the dialog modally; returns when it has closed.
    static void ShowModal(QWidget* parent = nullptr);

    QLineEdit* txtMenahel = nullptr;
    QCheckBox* chkHatimatMenahel = nullptr;
    QComboBox* cboRevahim1 = nullptr;
    QComboBox* cboRevahim2 = nullptr;
    QComboBox* cboRevahim7 = nullptr;
    QComboBox* cboRevahim8 = nullptr;
    QComboBox* cboRevahim9 = nullptr;
    QComboBox* cboVmenahel = nullptr;
    QComboBox* cboHmenahel = nullptr;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void load();
    void store();

    bool stored_ = false;
};

} // namespace kem
