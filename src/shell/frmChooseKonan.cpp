/*
 * Lays out 24 drive buttons in drive order and shows just those that OfferedDrives returns. A
 * click stores the button's letter in gChosenDrive and accepts the dialog; since reject does
 * nothing, the click is what ends it.
 */
#include "shell/frmChooseKonan.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/WindowLook.h"
#include "shell/DataDrive.h"
#include "shell/ShellForms.h"
#include "shell/globals.h"

namespace kem {

frmChooseKonan::frmChooseKonan(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChooseKonan"));
    setWindowTitle(QStringLiteral("בחירת כונן לצורך יצירת ספרית התוכנה ונתוני התיקים"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setLayoutDirection(Qt::RightToLeft);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The order must hold at least 24 letters, as positions 0 to 23 are read below.
    const QString order = DriveOrder();
    for (int i = 1; i <= 24; ++i) {
        auto* b = new QPushButton(QString(order[i - 1].toUpper()), this);
        b->setObjectName(QStringLiteral("cmdKonan(%1)").arg(i));
        b->setVisible(false);
        b->setMinimumWidth(48);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdKonan_Click(i); });
        cmdKonan[i - 1] = b;
        // Eight buttons to a row: button 8 lands in row 0, column 7, button 9 in row 1, column 0,
        // and button 24 in row 2, column 7.
        grid->addWidget(b, (i - 1) / 8, (i - 1) % 8);
    }
    layout->addLayout(grid);
    auto* label = new QLabel(QStringLiteral("נא לחץ עם העכבר על  אחד הכוננים לעיל"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);

    // Load: only fixed and network drives are offered.
    const QList<QChar> offered = OfferedDrives();
    // The letter is compared as DriveOrder gives it, not in the upper case of the caption, so both
    // lists must use the same case.
    for (int i = 1; i <= 24; ++i) cmdKonan[i - 1]->setVisible(offered.contains(order[i - 1]));
    KeepTitleWhole(this);
    adjustSize();
}

void frmChooseKonan::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    PlaceOnScreenCentre(this);
}

void frmChooseKonan::cmdKonan_Click(int i) {
    gChosenDrive = cmdKonan[i - 1]->text();
    accept();
}

} // namespace kem
