#pragma once
// The new-tax-year dialog of the file chooser: two digits of the year.
// "אישור" puts the year into gNewShanaYear and notes whether the chosen
// file has that year already; "ביטול" gives 9999.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class frmPtihatShana : public QDialog {
    Q_OBJECT
public:
    // tikNumber: the file selected in the chooser, four digits.
    explicit frmPtihatShana(const QString& tikNumber, QWidget* parent = nullptr);

    // The year typed exists in the chosen file (TikYearExists).
    bool yearExists() const { return yearExists_; }
    // The typed text was no year (not two digits).
    bool notAYear() const { return notAYear_; }

    void cmdIshurMazanHadash_Click();
    void cmdBitulMazanHadash_Click();

protected:
    void reject() override {}
    void showEvent(QShowEvent* e) override;

private:
    QString tik_;
    bool yearExists_ = false;
    bool notAYear_ = false;
    QLabel* lblTarichMazan;
    QLineEdit* txtShnatMas;
    QPushButton* cmdIshurMazanHadash;
    QPushButton* cmdBitulMazanHadash;
};

} // namespace kem
