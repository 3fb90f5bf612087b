#include "shell/frmPtihatShana.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Twips.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shell/ShellForms.h"
#include "shell/TaxYear.h"
#include "shell/globals.h"
#include "shell/mdlMavar.h"

namespace kem {

frmPtihatShana::frmPtihatShana(const QString& tikNumber, QWidget* parent) : QDialog(parent), tik_(tikNumber) {
    setObjectName(QStringLiteral("frmPtihatShana"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setLayoutDirection(Qt::RightToLeft);
    resize(TwipsToPixels(4125), TwipsToPixels(2040));

    auto* layout = new QVBoxLayout(this);
    lblTarichMazan = new QLabel(QStringLiteral("פתיחת שנת מס חדשה נא רשום עד 2 ספרות"), this);
    lblTarichMazan->setObjectName(QStringLiteral("lblTarichMazan"));
    layout->addWidget(lblTarichMazan);
    txtShnatMas = new QLineEdit(this);
    txtShnatMas->setObjectName(QStringLiteral("txtShnatMas"));
    txtShnatMas->setMaxLength(2);
    txtShnatMas->setFixedWidth(TwipsToPixels(600));
    layout->addWidget(txtShnatMas, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    cmdIshurMazanHadash = new QPushButton(QStringLiteral("אישור"), this);
    cmdIshurMazanHadash->setObjectName(QStringLiteral("cmdIshurMazanHadash"));
    cmdIshurMazanHadash->setStyleSheet(QStringLiteral("background: rgb(128,255,128); font-weight: bold;"));
    cmdBitulMazanHadash = new QPushButton(QStringLiteral("ביטול"), this);
    cmdBitulMazanHadash->setObjectName(QStringLiteral("cmdBitulMazanHadash"));
    cmdBitulMazanHadash->setStyleSheet(QStringLiteral("background: rgb(255,128,128); font-weight: bold;"));
    buttons->addWidget(cmdIshurMazanHadash);
    buttons->addWidget(cmdBitulMazanHadash);
    layout->addLayout(buttons);
    connect(cmdIshurMazanHadash, &QPushButton::clicked, this, &frmPtihatShana::cmdIshurMazanHadash_Click);
    connect(cmdBitulMazanHadash, &QPushButton::clicked, this, &frmPtihatShana::cmdBitulMazanHadash_Click);

    SetKeyboardEnglish();
    txtShnatMas->setFocus();
}

void frmPtihatShana::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    PlaceBelowMenus(this);
}

void frmPtihatShana::cmdBitulMazanHadash_Click() {
    gNewShanaYear = 9999;
    done(QDialog::Rejected);
}

void frmPtihatShana::cmdIshurMazanHadash_Click() {
    const int year = PtihatShanaYear(txtShnatMas->text());
    if (year < 0) {
        // Not two digits: no year is admitted.
        notAYear_ = true;
        gNewShanaYear = 9999;
        done(QDialog::Rejected);
        return;
    }
    gNewShanaYear = year;
    yearExists_ = TikYearExists(tik_, year);
    accept();
}

} // namespace kem
