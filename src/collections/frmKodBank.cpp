#include "collections/frmKodBank.h"

#include <QApplication>
#include <QPalette>

#include "collections/openitempick.h"
#include "issuing/globals.h"
#include "masterdata/FormSupport.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"

namespace kem {

frmKodBank::frmKodBank(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmKodBank"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("רשימת בנקים"));
    setFixedSize(TwipsToPixels(4680), TwipsToPixels(5820));

    vsKb = new VsGrid(this);
    vsKb->setObjectName(QStringLiteral("vsKb"));
    vsKb->setGeometry(TwipsToPixels(480), TwipsToPixels(240), TwipsToPixels(3615), TwipsToPixels(5295));
    vsKb->setFontName(QStringLiteral("MS Sans Serif"));
    vsKb->setFontSize(8.25);
    vsKb->setForeColorFixed(QColor(255, 0, 0));
    vsKb->setBackColorFixed(QApplication::palette().color(QPalette::ToolTipBase));
    vsKb->setCols(5);
    vsKb->setRows(1 + int(BankList().size()));
    vsKb->setFixedRows(1);
    vsKb->setFixedCols(0);
    vsKb->setTextMatrix(0, 0, QStringLiteral("מספר בנק"));
    vsKb->setTextMatrix(0, 1, QStringLiteral("שם הבנק"));
    vsKb->setColWidth(0, 930);
    vsKb->setColAlignment(0, CellAlign::CenterCenter);
    vsKb->setFixedAlignment(0, CellAlign::CenterCenter);
    vsKb->setColWidth(1, 1905);
    vsKb->setColAlignment(1, CellAlign::RightCenter);
    vsKb->setFixedAlignment(1, CellAlign::CenterCenter);
    for (int c = 2; c < 5; ++c) {
        vsKb->setColWidth(c, 960);
        vsKb->setColHidden(c, true);
    }
    int r = 1;
    for (const BankRow& b : BankList()) {
        if (b.code > 0) vsKb->setTextMatrix(r, 0, QString::number(b.code));
        vsKb->setTextMatrix(r, 1, QString::fromUtf16(b.name));
        ++r;
    }
    vsKb->setCell(CellProp::FontBold, kForeignBanksRow, 1, true);
    vsKb->setCell(CellProp::FontUnderline, kForeignBanksRow, 1, true);
    vsKb->setCell(CellProp::ForeColor, kForeignBanksRow, 1, QColor(0, 128, 0));
    connect(vsKb, &VsGrid::Click, this, &frmKodBank::vsKb_Click);

    PlaceFormCentred(this);
    gChosenBankCode = 0;
}

void frmKodBank::Choose() {
    frmKodBank w(QApplication::activeWindow());
    RunModal(&w);
}

void frmKodBank::vsKb_Click() {
    const int r = vsKb->Row();
    if (r <= 0) return;
    const double code = vsKb->ValueMatrix(r, 0);
    if (code <= 0) return;
    gChosenBankCode = int(code);
    accept();
}

} // namespace kem
