#pragma once
// frmAutoMismach: a run of automatic documents, by gAutoMismachMode: 1 a
// transaction account for every customer with a tariff, 2 a tax
// invoice/receipt for every open cheque of a temporary receipt due this month
// up to a chosen date. The documents made are then printed.
#include <QWidget>

#include "issuing/mdlAutoMismach.h"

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
    bool openedHere() const;
    bool firstNumberSet() const;
    bool readInput(AutoRunInput& in);
    void run(const AutoRunInput& in);
    void tellStopped(const AutoRunResult& r);
    // Run 1: a run left unfinished is told, and the window keeps its
    // choices for the click that finishes it; false when none is (or the
    // mark cannot be read and its repair was refused, or the files could
    // not be read: told).
    enum class Stopped { None, Told, Refused };
    Stopped findStoppedRun(bool atOpening);
    void keepChoices(const AutoRunInput& in);
    void print(const AutoRunResult& r);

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
    // The business file and year the window was opened in (the year's
    // document prefix names both).
    QString openedIn_;
    // The run so far: after a click that stopped part way, the next click
    // goes on with the same choices and makes only the rest.
    AutoRunProgress progress_;
    AutoRunInput runInput_;
    // Run 1: the day of the run the next click finishes, "ddmmyyyy".
    QString runDay_;
    bool resuming_ = false;
    bool inLostFocus_ = false;
};

} // namespace kem
