#pragma once
// frmAutoMismach: a run of automatic documents, by gAutoMismachMode: 1 a
// transaction account for every customer with a tariff, 2 a tax
// invoice/receipt for every open cheque of a temporary receipt due this month
// up to a chosen date. The documents made are then printed.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class DateBox;

class frmAutoMismach : public QWidget {
    Q_OBJECT
public:
    explicit frmAutoMismach(QWidget* parent = nullptr);
    static frmAutoMismach* Open();

    void cmdIshoor_Click();
    void cboPratimMekuzarim_LostFocus();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool pratimChosen();

    QLabel* Label1[5] = {};
    QLabel* Label2;
    QLineEdit* txtAvur;
    QComboBox* cboHeshbonHachnasa;
    QComboBox* cboPratimMekuzarim;
    QLineEdit* txtPratimMekuzarim;
    QLineEdit* txtShoora;
    QLineEdit* txtFromHatach;
    QLineEdit* txtToHatach;
    DateBox* mskDate;
    QPushButton* cmdIshoor;
    QPushButton* cmdBitul;
    int mode_ = 1;
};

} // namespace kem
