/*
 * Lets the user pick a document kind and edit its first number, copies and eight remark lines in a
 * modal window. The index in cboChoose is the kind itself, and index 0 stands for no kind: the
 * fields are hidden and nothing can be stored. Choosing a kind runs cboChooseClick, which keeps it
 * in kind_ and has showKind read its settings into the boxes. cmdShmorClick hands the texts of the
 * boxes to StoreKindSettings for kind_ and, once they are stored, goes back to index 0.
 */
#include "settings/frmMisparRishon.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "issuing/globals.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/FileError.h"
#include "platform/TypedText.h"
#include "settings/documentsettings.h"
#include "shared/mdlFunctions.h"

namespace kem {

frmMisparRishon::frmMisparRishon(QWidget* parent) : SettingsDialog(parent) {
    setObjectName(QStringLiteral("frmMisparRishon"));
    setWindowTitle(QStringLiteral("קביעת מספר ראשון והערות קבועות לכל מסמך"));
    // A fixed border: the window keeps the size its fields need.
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);

    cboChoose = new QComboBox(this);
    cboChoose->setObjectName(QStringLiteral("cboChoose"));
    // The items must stand in the order of their numbers, since cboChooseClick takes the list
    // index as the kind.
    for (int i = 0; i < kFirstNumberKindCount; ++i) cboChoose->addItem(FirstNumberKindText(i));
    cboChoose->setMaxVisibleItems(kFirstNumberKindCount);
    cboChoose->installEventFilter(this);

    lblMisparRishon = new QLabel(QStringLiteral("מספר ראשון של כל מסמך"), this);
    lblMisparRishon->setObjectName(QStringLiteral("lblMisparRishon"));
    txtMisparRishon = new QLineEdit(this);
    txtMisparRishon->setObjectName(QStringLiteral("txtMisparRishon"));
    SetFieldBox(txtMisparRishon, 6, true);
    lblOtek = new QLabel(QStringLiteral("מספר עותקים בהדפסת כל מסמך"), this);
    lblOtek->setObjectName(QStringLiteral("lblOtek"));
    txtOtek = new QLineEdit(this);
    txtOtek->setObjectName(QStringLiteral("txtOtek"));
    // One digit: the copies of each document.
    SetFieldBox(txtOtek, 1, true);
    lblRemark = new QLabel(QStringLiteral("הערות כלליות בהדפסת המסמך"), this);
    lblRemark->setObjectName(QStringLiteral("lblRemark"));
    for (int i = 0; i < 8; ++i) {
        txtRemark[i] = new QLineEdit(this);
        txtRemark[i]->setObjectName(QStringLiteral("txtRemark(%1)").arg(i));
        SetFieldBox(txtRemark[i], 60);
        txtRemark[i]->setMinimumWidth(txtRemark[i]->fontMetrics().averageCharWidth() * 64);
        InstallEnterMovesNext(txtRemark[i]);
    }
    InstallEnterMovesNext(txtMisparRishon);
    InstallEnterMovesNext(txtOtek);
    const int shortBox = txtOtek->fontMetrics().averageCharWidth() * 10;
    txtMisparRishon->setFixedWidth(shortBox);
    txtOtek->setFixedWidth(shortBox);
    cmdShmor = new QPushButton(QStringLiteral("שמור נתונים"), this);
    cmdShmor->setObjectName(QStringLiteral("cmdShmor"));
    // A button in a QDialog is auto-default unless told otherwise, and Enter in a box could then
    // store the kind instead of moving to the next box.
    cmdShmor->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(cboChoose, 0, 0, 1, 3, Qt::AlignRight);
    grid->addWidget(lblMisparRishon, 1, 0);
    grid->addWidget(txtMisparRishon, 1, 1, Qt::AlignRight);
    grid->addWidget(lblOtek, 2, 0);
    grid->addWidget(txtOtek, 2, 1, Qt::AlignRight);
    grid->addWidget(lblRemark, 3, 0, 1, 3);
    for (int i = 0; i < 8; ++i) grid->addWidget(txtRemark[i], 4 + i, 0, 1, 3);
    grid->addWidget(cmdShmor, 12, 0, 1, 3, Qt::AlignCenter);
    grid->setColumnStretch(2, 1);

    // activated comes only from the user's choice, also when the same item is chosen again.
    // setCurrentIndex does not raise it, so code that moves the list must call cboChooseClick
    // itself.
    connect(cboChoose, &QComboBox::activated, this, [this] { cboChooseClick(); });
    connect(cmdShmor, &QPushButton::clicked, this, [this] { cmdShmorClick(); });

    // The size is taken while the fields still count in the layout, before cboChooseClick below
    // hides them for kind 0.
    adjustSize();
    PlaceFormCentred(this);
    cboChoose->setCurrentIndex(0);
    cboChooseClick();
}

void frmMisparRishon::ShowMisparRishon() {
    frmMisparRishon w(QApplication::activeWindow());
    RunModal(&w);
}

void frmMisparRishon::setFieldsVisible(bool on) {
    // The casts give labels and edit boxes one common type, without which the braced list has no
    // element type to deduce.
    for (QWidget* w : {static_cast<QWidget*>(lblMisparRishon), static_cast<QWidget*>(txtMisparRishon),
                       static_cast<QWidget*>(lblOtek), static_cast<QWidget*>(txtOtek),
                       static_cast<QWidget*>(lblRemark)})
        w->setVisible(on);
    for (QLineEdit* t : txtRemark) t->setVisible(on);
}

void frmMisparRishon::cboChooseClick() {
    hasDocuments_ = false;
    kind_ = cboChoose->currentIndex();
    cmdShmor->setEnabled(kind_ != 0);
    if (kind_ == 0) {
        setFieldsVisible(false);
        txtMisparRishon->setEnabled(false);
        return;
    }
    showKind(kind_);
    // Choosing the kind again locks the number of a kind with documents, even if Ctrl with
    // kUnlockKey had opened it.
    txtMisparRishon->setEnabled(!hasDocuments_);
}

void frmMisparRishon::showKind(int kind) {
    hasDocuments_ = KindHasDocuments(kind);
    const RecHms rec = ReadKindSettings(kind);
    txtOtek->setText(rec.copies.trimmed());
    txtMisparRishon->setText(QString::number(rec.firstNumber));
    for (int i = 0; i < 8; ++i) txtRemark[i]->setText(rec.remarks[i].trimmed());
    setFieldsVisible(true);
}

void frmMisparRishon::cmdShmorClick() {
    // The button is disabled for kind 0, but this handler is public and can be called without the
    // button.
    if (kind_ == 0) return;
    QStringList remarks;
    for (QLineEdit* t : txtRemark) remarks << t->text();
    StoreKindResult result;
    try {
        result = StoreKindSettings(kind_, txtMisparRishon->text(), txtOtek->text(), remarks);
    } catch (const FileError& e) {
        ShowMessage(QStringLiteral("שמירת הנתונים לא בוצעה") + QStringLiteral("\r\n") + e.path(), ProgramTitle(), true);
        return;
    }
    // A refusal leaves the kind and the typed texts as they are; the message is built with the
    // first number read again from the settings.
    if (result != StoreKindResult::Stored) {
        ShowMessage(StoreKindRefusal(result, ReadKindSettings(kind_).firstNumber), ProgramTitle(), true);
        txtMisparRishon->setFocus();
        return;
    }
    cboChoose->setCurrentIndex(0);
    cboChooseClick();
}

bool frmMisparRishon::eventFilter(QObject* watched, QEvent* e) {
    if (watched == cboChoose && e->type() == QEvent::KeyRelease) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Only Shift, Control and Alt are compared, so a keypad flag does not matter, while
        // Ctrl+Shift with the key does not match.
        const Qt::KeyboardModifiers mods =
            k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (k->key() == kUnlockKey && mods == Qt::ControlModifier && kind_ != 0) txtMisparRishon->setEnabled(true);
    }
    return QDialog::eventFilter(watched, e);
}

void frmMisparRishon::unload() {
    ShellEnableMainMenus();
    ShellBackToMainMenu();
}

} // namespace kem
