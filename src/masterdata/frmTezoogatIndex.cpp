#include "masterdata/frmTezoogatIndex.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "masterdata/FormSupport.h"
#include "masterdata/IndexGrid.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/indexglobals.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "platform/WindowLook.h"
#include "shared/globals.h"
#include "shared/runtime.h"

namespace kem {

frmTezoogatIndex::frmTezoogatIndex(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTezoogatIndex"));
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("אינדכס הכנסות והוצאות"));

    VsI = new VsGrid(this);
    VsI->setObjectName(QStringLiteral("VsI"));
    VsI->setEditable(GridEditable::None);
    cmdStartIndex = new QPushButton(QStringLiteral("לתחילת האינדכס"), this);
    cmdStartIndex->setObjectName(QStringLiteral("cmdStartIndex"));
    cmdSofIndex = new QPushButton(QStringLiteral("לסוף האינדכס"), this);
    cmdSofIndex->setObjectName(QStringLiteral("cmdSofIndex"));
    cmdPrint = new QPushButton(QStringLiteral("הדפסת האינדכס"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setVisible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdStartIndex);
    buttons->addWidget(cmdSofIndex);
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(VsI);
    layout->addLayout(buttons);
    resize(TwipsToPixels(11025), TwipsToPixels(4980));

    connect(cmdStartIndex, &QPushButton::clicked, this, [this] { VsI->setTopRow(1); });
    connect(cmdSofIndex, &QPushButton::clicked, this, [this] { VsI->setTopRow(gIndFile.count()); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { Print(); });
    connect(VsI, &VsGrid::BeforeEdit, this, [](int, int, bool& cancel) { cancel = true; });
    connect(VsI, &VsGrid::Click, this, [this] { GridClick(); });
    load();
}

void frmTezoogatIndex::ShowIndex(QWidget* parent) {
    frmTezoogatIndex w(parent);
    RunModal(&w);
}

void frmTezoogatIndex::load() {
    PlaceFormCentred(this);
    gChosenIndAccount = 0;
    static const int widths[] = {540, 1860, 1275, 2940, 645, 1125, 1290, 840};
    SetUpIndexGrid(VsI, 8, widths);
    SetIndexTitleRows(VsI, gIndPrintMode);
    if (gIndPrintMode) {
        setWindowTitle(QStringLiteral("תצוגה והדפסת אינדכס הכנסות והוצאות"));
        cmdPrint->setVisible(true);
    }
    VsI->setRedraw(false);
    if (gIndCount < 1) {
        AddNewIndexRow(VsI, 1, QString());
    } else {
        RecordScanner scan(gIndFile, 1, gIndCount);
        while (const RecInd* rec = scan.nextAs<RecInd>()) AddIndexRow(VsI, *rec, scan.number());
    }
    VsI->setRedraw(true);
    if (gIndFormMode == 1) setWindowTitle(QStringLiteral("הצגת אינדכס הכנסות והוצאות"));
    else if (gIndFormMode == 2) setWindowTitle(QStringLiteral("נא לחץ עם העכבר על שורה בטבלה לבחירת קוד"));
}

void frmTezoogatIndex::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    VsI->Select(kIndFixedRows, kIndColRecord);
    VsI->setFocus();
}

void frmTezoogatIndex::GridClick() {
    const int r = VsI->Row();
    if (gIndFormMode != 2 || r < kIndFixedRows || r >= VsI->Rows()) return;
    gChosenIndAccount = std::int32_t(Val(VsI->TextMatrix(r, kIndColRecord)));
    gChosenIndType = int(Val(VsI->TextMatrix(r, kIndColType)));
    accept();
}

void frmTezoogatIndex::Print() { PrintIndexGrid(VsI, windowTitle()); }

void frmTezoogatIndex::done(int result) {
    if (!closed_) {
        closed_ = true;
        ShellBackToMainMenu();
        ShellEnablePicRashi(false);
        gIndFormMode = 0;
        gIndPrintMode = false;
    }
    QDialog::done(result);
}

} // namespace kem
