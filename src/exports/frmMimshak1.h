#pragma once
// The five accounts of the double-entry program that belong to no customer
// and no income code, kept in the year's income codes 1..5.
#include <array>

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kem {

class frmMimshak1 : public QDialog {
    Q_OBJECT
public:
    explicit frmMimshak1(QWidget* parent = nullptr);

    std::array<QLineEdit*, 5> Txt1{};
    QPushButton* cmdNext = nullptr;

protected:
    void done(int result) override;

private:
    void store();
};

} // namespace kem
