#pragma once
// The dialog of the monthly tariff charges, frmHiuvHodshi: the details, the
// day and the range of cross-sections of the run; its results go to the
// journal window in gFromHatach, gToHatach, gTnuaText, gYomHiuv and
// gHiuvHodshiOk (journal/globals.h).
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class frmHiuvHodshi : public QDialog {
    Q_OBJECT
public:
    explicit frmHiuvHodshi(QWidget* parent = nullptr);

    // Shows the dialog modally, the run's accounts made in the index before it
    // and after its confirmation; gHiuvHodshiOk says whether it was confirmed
    // and the accounts are there (a file error is told, and nothing charged).
    static void ShowHiuvHodshi(QWidget* parent = nullptr);

    void cmdIshoorClick();
    void cmdBitulClick();

protected:
    void done(int result) override;

private:
    QLabel* Label1;
    QLabel* Label6;
    QLineEdit* txtPratim;
    QLineEdit* txtYomHiuv;
    QLineEdit* txtFromhatach;
    QLineEdit* txtTohatach;
    QPushButton* cmdIshoor;
    QPushButton* cmdBitul;
};

} // namespace kem
