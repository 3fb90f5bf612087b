#pragma once
// "עדכון נתונים כלליים לצורך טופס 6111": the general details of form 6111
// for the business file and tax year (identifiers, type of business,
// reporting and bookkeeping methods, economic branch, addresses), kept in
// the year settings record. Modal; closing checks the identifiers and the
// required boxes and saves every time.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kem {

class frmIdkunKlali6111 : public QDialog {
    Q_OBJECT
public:
    explicit frmIdkunKlali6111(QWidget* parent = nullptr);
    static void ShowIdkunKlali6111(QWidget* parent = nullptr);

    // The branch box against the table: the branch's name, or a warning.
    void CheckAnaf();
    // A double click in the branch box: the branch chooser.
    void txtAnaf_DblClick();
    // The closing checks; false keeps the window open.
    bool MayClose();

    QLineEdit* txtTeurIsuk;
    QLineEdit* txtMisparZehoot;
    QLineEdit* txtMisparTik;
    QLineEdit* txtTikMam;
    QLineEdit* txtTikNikooiim;
    QComboBox* cboShootaf;
    QComboBox* cboSoogEsek;
    QComboBox* cboShitatDivuha;
    QComboBox* cboHanhalatHeshbonot;
    QLineEdit* txtAnaf;
    QLabel* lblShamAnaf;
    QLineEdit* txtKtovetHeshbonot;
    QLineEdit* txtStreet;
    QLineEdit* txtTown;
    QLineEdit* txtShamMesayea;
    QLineEdit* txtMikzoaMesayea;
    QLineEdit* txtMisparOsekMesayea;
    QLineEdit* txtMisparRishumTochna;

public:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();
    void load();
    void save();

    bool AnafChooserOpen = false;
    bool saved_ = false;
};

} // namespace kem
