/*
 * Asks for a password number and compares it with the stored hash that gSismaMode selects. The
 * constructor fills the labels from the mode, and the event filter hands Enter and Esc in the
 * field to EnterPressed and EscPressed. A match sets gResultOk and accepts; Esc or the third
 * mismatch closes the window as rejected. gSismaMode and gTikNumber have to be set before
 * construction, and they are read again at each Enter.
 */
#include "shell/frmSisma.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "masterdata/globals.h"
#include "shell/PasswordStore.h"
#include "shell/ShellForms.h"
#include "shell/globals.h"

namespace kem {

SismaTexts SismaTextsOfMode(int mode, const QString& tikNumber) {
    SismaTexts t;
    const QString again = QStringLiteral("\r\n") + QStringLiteral("נסה שוב");
    if (mode == 1) {
        t.label1 = QStringLiteral("להפעלת התוכנה יש צורך בסיסמה");
        t.lblSisma = QStringLiteral("נא רשום את הסיסמה שנקבעה לך והקש אנטר");
        t.wrong = QStringLiteral("רשמת סיסמה כללית שאינה נכונה") + again;
    } else if (mode == 2) {
        t.label1 = QStringLiteral("כדי לעבוד על תיק ") + tikNumber + QStringLiteral(" ") +
                   QStringLiteral("יש צורך ברישום סיסמה פרטית לתיק");
        t.lblSisma = QStringLiteral("נא רשום  את הסיסמא שנקבעה לתיק והקש אנטר או הקש Esc ליציאה ללא בחירת התיק");
        t.wrong = QStringLiteral("רשמת סיסמה פרטית ") + QStringLiteral("לתיק מספר ") + tikNumber + QStringLiteral(" ") +
                  QStringLiteral("שאינה נכונה") + again;
    } else {
        // Any other mode gets a heading but no prompt and no error text; EnterPressed ignores
        // Enter in it, so the window is left by Esc.
        t.label1 = QStringLiteral("לחברה שביקשת נקבעה סיסמא");
    }
    return t;
}

frmSisma::frmSisma(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSisma"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setLayoutDirection(Qt::RightToLeft);
    setStyleSheet(QStringLiteral("QDialog { background: rgb(255,192,192); }"));
    resize(TwipsToPixels(4740), TwipsToPixels(1875));

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);
    lblSisma = new QLabel(this);
    lblSisma->setObjectName(QStringLiteral("lblSisma"));
    lblSisma->setAlignment(Qt::AlignCenter);
    lblSisma->setWordWrap(true);
    lblSisma->setFixedWidth(TwipsToPixels(4395));
    lblSisma->setStyleSheet(QStringLiteral("color: blue; background: white;"));
    layout->addWidget(lblSisma, 0, Qt::AlignHCenter);
    txtSisma = new QLineEdit(this);
    txtSisma->setObjectName(QStringLiteral("txtSisma"));
    SetTextAlign(txtSisma, TextAlign::Right);
    txtSisma->setMaxLength(5);
    txtSisma->setEchoMode(QLineEdit::Password);
    txtSisma->setFixedWidth(TwipsToPixels(615) + 8);
    txtSisma->installEventFilter(this);
    layout->addWidget(txtSisma, 0, Qt::AlignHCenter);

    // Load.
    Beep();
    const SismaTexts t = SismaTextsOfMode(gSismaMode, gTikNumber);
    Label1->setText(t.label1);
    lblSisma->setText(t.lblSisma);
    if (gSismaMode == 2) lblSisma->setFixedHeight(TwipsToPixels(500));
    txtSisma->clear();
    txtSisma->setFocus();
}

void frmSisma::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    PlaceOnScreenCentre(this);
    // The constructor set the focus while the window was still hidden; it is set again now that
    // the field can take keys.
    txtSisma->setFocus();
}

bool frmSisma::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtSisma && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EnterPressed();
            // Returning true ends the key here. Passed on, Esc would reach QDialog, which calls
            // reject() and so EscPressed a second time.
            return true;
        }
        if (key == Qt::Key_Escape) {
            EscPressed();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmSisma::EnterPressed() {
    // In a mode without a stored password Enter does nothing: no message and no try counted.
    if (gSismaMode != 1 && gSismaMode != 2) return;
    const PasswordHash& stored = gSismaMode == 1 ? gGeneralPassword : gTikPassword;
    if (PasswordMatches(stored, TypedPasswordNumber(txtSisma->text()))) {
        gResultOk = true;
        accept();
        return;
    }
    Beep();
    MsgBoxRequest r;
    r.text = SismaTextsOfMode(gSismaMode, gTikNumber).wrong;
    r.title = ProgramTitle();
    ShowMsgBox(r);
    // Counted after the message, so the third wrong number is still reported before the window
    // closes: attempts_ goes 1, 2 and the focus returns, then 3 and the result is Rejected.
    ++attempts_;
    if (attempts_ >= 3) {
        done(QDialog::Rejected);
        return;
    }
    txtSisma->setFocus();
}

// done() is called directly because reject() is overridden to call this method; calling reject()
// here would recurse without end.
void frmSisma::EscPressed() { done(QDialog::Rejected); }

} // namespace kem
