#pragma once
// The About box of the income-tax module.
#include <QDialog>

class QLabel;
class QPushButton;

namespace kem {

class frmAbout_MH : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout_MH(QWidget* parent = nullptr);

    // The picture of the tax authority's approval on the publisher's site.
    void LblIshoorMH_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLabel* Label1;
    QLabel* Label2;
    QLabel* LblIshoorMH;
    QPushButton* Command1;
};

} // namespace kem
