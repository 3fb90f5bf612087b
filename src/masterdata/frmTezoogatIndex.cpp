/*
 * Fills a read-only grid from the index file and, in pick mode, turns a click on a row into the
 * chosen-account globals. The mode comes from gIndFormMode, so a caller sets it before ShowIndex
 * and reads the choice once that returns. Accepting and rejecting both end in done, which resets
 * the mode globals but leaves the choice.
 */
#include "masterdata/frmTezoogatIndex.h"

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/indexglobals.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "platform/WindowLook.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {

frmTezoogatIndex::frmTezoogatIndex(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTezoogatIndex"));
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("אינדכס הכנסות והוצאות"));

    setupIndexControls(this);
    VsI->setEditable(GridEditable::None);
    resize(TwipsToPixels(11025), TwipsToPixels(4980));

    connect(VsI, &VsGrid::BeforeEdit, this, [](int, int, bool& cancel) { cancel = true; });
    connect(VsI, &VsGrid::Click, this, [this] { GridClick(); });
    load();
}

void frmTezoogatIndex::ShowIndex(QWidget* parent) {
    if (gIndFormMode == 2 && gIndCount < 1) {
        // Nothing to choose from: say where the accounts are opened.
        gChosenIndAccount = 0;
        // No dialog is built on this path, so done does not run and the mode must be reset here.
        gIndFormMode = 0;
        ShowMessage(QStringLiteral("באינדכס הכנסות והוצאות אין עדיין אף חשבון לבחירה") + QStringLiteral("\r\n") +
                        QStringLiteral("נא פתח את החשבונות בתפריט קליטה ודוחות שונים - אינדכס הכנסות והוצאות"),
                    QString(), true);
        return;
    }
    frmTezoogatIndex w(parent);
    RunModal(&w);
}

void frmTezoogatIndex::load() {
    PlaceFormCentred(this);
    // A window closed without a pick leaves 0 here; gChosenIndType keeps its earlier value, so
    // check the account first.
    gChosenIndAccount = 0;
    static const int widths[] = {540, 1860, 1275, 2940, 645, 1125, 1290, 840};
    setupIndexView(this, 8, widths);
    VsI->setRedraw(false);
    if (gIndCount < 1) {
        AddNewIndexRow(VsI, 1);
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
    // Outside mode 2, or on a header row, a click changes nothing and the window stays open.
    if (gIndFormMode != 2 || r < kIndFixedRows || r >= VsI->Rows()) return;
    gChosenIndAccount = std::int32_t(Val(VsI->TextMatrix(r, kIndColRecord)));
    gChosenIndType = int(Val(VsI->TextMatrix(r, kIndColType)));
    accept();
}

void frmTezoogatIndex::Print() { PrintIndexGrid(VsI, windowTitle()); }

void frmTezoogatIndex::done(int result) {
    // Runs the reset once: a repeated done must not clear a mode already set for the next window.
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
