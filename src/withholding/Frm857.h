#pragma once
// Form 0857 / 0806, the yearly confirmations to suppliers and subcontractors:
// one letter per account of a range of account and cut numbers with
// payments in the supplier withholding file. A child window of the main
// window; the menu has opened the supplier withholding file.
#include <QWidget>

#include "withholding/Form857.h"

class QLineEdit;
class QPushButton;

namespace kem {

class Frm857 : public QWidget {
    Q_OBJECT
public:
    explicit Frm857(QWidget* parent = nullptr);
    ~Frm857() override;

    static Frm857* Show857();

    QLineEdit* box(const char* name) const;
    void cmdIshur_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void printLetter(std::int32_t n, const QString& office);

    QLineEdit* txtFromNumberKM;
    QLineEdit* txtToNumberKM;
    QLineEdit* txtFromHatach;
    QLineEdit* txtToHatach;
    QPushButton* cmdIshur;
    YearWithholding sums_;
};

} // namespace kem
