#pragma once
// The remark lines at the foot of the profit and loss report, frmKltRemark
// ("קליטת הערות לתחתית דוח רווח והפסד"): ten lines of 75 characters of the
// year settings, stored when the window closes.
#include <array>

#include <QDialog>

class QLineEdit;

namespace kem {

class frmKltRemark : public QDialog {
    Q_OBJECT
public:
    explicit frmKltRemark(QWidget* parent = nullptr);
    // Shows the window modally and returns when it has closed.
    static void ShowRemarks();

    std::array<QLineEdit*, 11> txtR{}; // txtR(1) .. txtR(10)

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int result) override;

private:
    void store();
    bool stored_ = false;
};

} // namespace kem
