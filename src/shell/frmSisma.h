#pragma once
// The password window: asks for the program password (gSismaMode 1) or the
// current business file's password (2), with three tries. A right number
// sets gResultOk; the window never clears it.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace kem {

// The texts of the window and of a wrong answer in a mode.
struct SismaTexts {
    QString label1;
    QString lblSisma;
    QString wrong;   // the message after a wrong number, "נסה שוב" included
};
SismaTexts SismaTextsOfMode(int mode, const QString& tikNumber);

class frmSisma : public QDialog {
    Q_OBJECT
public:
    explicit frmSisma(QWidget* parent = nullptr);

    // Enter and Esc in txtSisma.
    void EnterPressed();
    void EscPressed();
    int attempts() const { return attempts_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override { EscPressed(); }
    void showEvent(QShowEvent* e) override;

private:
    QLabel* Label1;
    QLabel* lblSisma;
    QLineEdit* txtSisma;
    int attempts_ = 0;
};

} // namespace kem
