// frmHafaka: the controls around the document head (structure, clearing,
// the kind chooser, the new-customer button, the 'for' lines, the balance
// label, the withholding box) and the totals under the grids.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "issuing/frmHafaka.h"
#include "issuing/globals.h"
#include "issuing/mdlHafaka.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmIL.h"
#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/TypedText.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/windowregistry.h"

namespace kem {
namespace {

// Handles the controls around the document and keeps the figures on screen in step with the grids.
// The customer choice uses the clearing and disabling methods here, and the structure combo swaps
// the captions of the 'for' lines and shows or hides the execution office. Enter in the first
// 'for' line hands control to the payments or the lines grid, according to the document kind. The
// VAT rate in use sits in gVatRate[0], changed by a key and put back by the clear button. Totals
// are added up from the grid cells and then refresh the customer's balance.
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// The counterpart of the enabling at the end of ChooseDocumentCustomer. The file number box is
// hidden in some structures and is then passed over, here as there.
void frmHafaka::DisableDocumentEntry() {
    for (QWidget* w : std::initializer_list<QWidget*>{vsHafaka, vsHafaka1, txtAvur1, txtAvur2, cmdShmor, cmdBitul,
                                                      txtMasbamakor})
        w->setEnabled(false);
    if (txtTikHozlap->isVisible()) txtTikHozlap->setEnabled(false);
}

// Writes one set of code, name and text into every row from 2 down, chosen by whether gShovarKind
// is 1. It has to run after ClearDocumentFields, which empties the same cells.
void frmHafaka::FillShovarLines() {
    const bool pikadon = gShovarKind == 1;
    const QString code = QString::number(pikadon ? gKodPikadon : gKodHotzLakoach);
    const QString name = pikadon ? gKodPikadonName : gKodHotzLakoachName;
    const QString text = pikadon ? QStringLiteral("תשלום פקדון") : QStringLiteral("תשלום הוצ' לקוח");
    for (int r = 2; r < vsHafaka->Rows(); ++r) {
        vsHafaka->setTextMatrix(r, lc_.kodhachnasa, code);
        vsHafaka->setTextMatrix(r, lc_.shamheshbonh, name);
        vsHafaka->setTextMatrix(r, lc_.koteretpm, text);
        vsHafaka->setTextMatrix(r, lc_.pratim, text);
        vsHafaka->setTextMatrix(r, lc_.kodpm, QStringLiteral("1"));
    }
}

void frmHafaka::ClearCustomerLabels() {
    for (QLabel* l : {lblKod, lblSham, lblMisparLakoah, lblStreet, lblTown, lblNumHome, lblMikud, lblItraCust, lblOM,
                      lblTZ})
        l->clear();
}

void frmHafaka::ClearDocumentFields() {
    for (QLabel* l : {lblSchoomLelo, lblMam, lblSchoomKollel, lblSachTakbul}) l->clear();
    txtAvur1->clear();
    txtAvur2->clear();
    txtTikHozlap->clear();
    // The tax withheld is the document's: the next one does not save it again.
    txtMasbamakor->clear();
    if (KindHasPaymentsGrid(kind_)) {
        // The flag is up just while the code itself rewrites the payments grid, and must come down
        // again before the user types there.
        payGridBusy_ = true;
        // Payments start at row 3. Column 0 is cleared as well, because here it holds the means of
        // payment and not a line number.
        for (int r = 3; r < vsHafaka1->Rows(); ++r)
            for (int c = 0; c < vsHafaka1->Cols(); ++c) vsHafaka1->setTextMatrix(r, c, QString());
        payGridBusy_ = false;
    }
    // The line numbers in the first column stay.
    if (KindHasLinesGrid(kind_))
        for (int r = 2; r < vsHafaka->Rows(); ++r)
            for (int c = 1; c < vsHafaka->Cols(); ++c) vsHafaka->setTextMatrix(r, c, QString());
    // Zero stands for no customer: ChooseDocumentCustomer tests the chooser's result against it,
    // and the balance label ignores clicks until gDocLakoach is above 0.
    gChosenLakoach = 0;
    gDocLakoach = 0;
}

void frmHafaka::showVatRate() { lblAhoozMam->setText(VatRateCaption(gVatRate[0])); }

// ---- Structure ----------------------------------------------------------------------

void frmHafaka::cboMivneMismach_Click() {
    // Index changes that arrive before loaded_ is set are ignored.
    if (!loaded_) return;
    setStructure(cboMivneMismach->currentIndex());
}

// The office and the file number can part ways: with on false and the year option set, the office
// is hidden while the file number stays visible.
void frmHafaka::showExecutionOffice(bool on) {
    lblLishkatHozlap->setVisible(on);
    cboLishkatHozlap->setVisible(on);
    // The file number also stands when the year settings always show it.
    const bool file = on || OptionOn(gRecHgdrWin, HgdrFlag::chkTikHozlap);
    lblTikHozlap->setVisible(file);
    txtTikHozlap->setVisible(file);
}

// Besides resetting the captions this empties both 'for' boxes, so going back to the plain
// structure drops text typed there. The other two structures keep it.
void frmHafaka::regularForLines() {
    lblAvur1->setText(QStringLiteral("עבור"));
    lblAvur2->setText(QStringLiteral("המשך עבור"));
    txtAvur1->clear();
    txtAvur2->clear();
    showExecutionOffice(false);
}

void frmHafaka::setStructure(int index) {
    switch (index) {
    case 0:
        // There is no early return here, unlike in the other two cases, so a new customer gets the
        // plain form even when the structure is already 0.
        gMismachStructure = 0;
        regularForLines();
        cboMivneMismach->setVisible(true);
        if (cboMivneMismach->currentIndex() != 0) {
            // Without the blocker, setting the index would signal a change and could bring control
            // back into this method.
            const QSignalBlocker block(cboMivneMismach);
            cboMivneMismach->setCurrentIndex(0);
        }
        SetKeyboardHebrew();
        break;
    case 1:
        if (gMismachStructure == 1) return;
        gMismachStructure = 1;
        lblAvur1->setText(QStringLiteral("פרטי לקוחות שונים"));
        lblAvur2->setText(QStringLiteral("המשך פרטי לקוחות שונים"));
        showExecutionOffice(false);
        break;
    case 2:
        // Picking the structure already in force ends here, which keeps the chosen office from
        // being reset to the first entry and the focus from jumping.
        if (gMismachStructure == 2) return;
        gMismachStructure = 2;
        lblAvur1->setText(QStringLiteral("פרטי החייב"));
        lblAvur2->setText(QStringLiteral("המשך פרטי החייב"));
        showExecutionOffice(true);
        cboLishkatHozlap->setCurrentIndex(0);
        cboLishkatHozlap->setFocus();
        break;
    // An index of -1, which a combo without a selection reports, changes nothing.
    default:
        break;
    }
}

// ---- Clearing -----------------------------------------------------------------------

void frmHafaka::cmdBitul_Click() {
    if (!HafakaQuestion(QString(QChar(kLrm)) + QStringLiteral("?") + QStringLiteral("האם לנקות את כל הנתונים שנרשמו"), 1))
        return;
    ClearCustomerLabels();
    ClearDocumentFields();
    // gVatRate[1] is the rate to return to; this undoes the 17 that txtAvur1_KeyUp may have set
    // for the document just cleared.
    gVatRate[0] = gVatRate[1];
    showVatRate();
}

// ---- The kind chooser -------------------------------------------------------------

void frmHafaka::cmdChooseMismach_Click() {
    // The frame is sized at every opening and raised, so it covers the whole form at its present
    // size.
    Fra2->setGeometry(0, 0, width(), height());
    Fra2->raise();
    Fra2->setVisible(true);
    cmdShmor->setEnabled(true);
    vsChooseMismach->setFocus();
}

void frmHafaka::vsChooseMismach_Click(int row) {
    if (row < 0 || row >= kKindChoiceCount) return;
    const char* item = KindChooserRows()[std::size_t(row)].menuItem;
    // A row with an empty menu item just closes the chooser and leaves the document as it was.
    if (!*item) {
        Fra2->setVisible(false);
        return;
    }
    // The form closes before the next one is opened. After this call only the local item is used,
    // no member of the form.
    close();
    RunMenuItem(QString::fromLatin1(item));
}

void frmHafaka::vsChooseMismach_MouseMove(int row) {
    if (row < 0 || row == gHotRow || row >= vsChooseMismach->Rows()) return;
    // gHotRow remembers the highlighted row, so a move within one row repaints nothing. Going from
    // row 2 to row 4 turns 2 back to pale yellow and 4 to green. The range test covers a
    // remembered row that the grid does not have.
    if (gHotRow >= 0 && gHotRow < vsChooseMismach->Rows())
        vsChooseMismach->setCell(CellProp::BackColor, gHotRow, 0, QColor(255, 255, 192));
    vsChooseMismach->setCell(CellProp::BackColor, row, 0, QColor(0, 255, 0));
    gHotRow = row;
}

// ---- New customer --------------------------------------------------------------------

void frmHafaka::cmdLakuaHadash_Click() {
    gLakoachKind = kKindCustomers;
    gLakoachKindText = QStringLiteral("לקוח");
    gAddNewMode = false;
    frmIL::ShowNewCard(this);
}

// ---- The first 'for' line ----------------------------------------------------------------

void frmHafaka::lblAvur1_Click() {
    if (!hasCustomer()) {
        HafakaMessage(QStringLiteral("נא בחר קודם לקוח"));
        return;
    }
    // Raised before the window opens, so that it is already set while the window runs, and taken
    // back when no window could be opened.
    gAvurFromHafaka = -1;
    if (!OpenRegisteredWindow(QStringLiteral("frmAvur"))) gAvurFromHafaka = 0;
}

void frmHafaka::setForText1(const QString& text) { txtAvur1->setText(text); }

void frmHafaka::txtAvur1_GotFocus() {
    // This customer code moves the combo to structure 1, whose captions ask for the details of
    // various customers. Text already in the line prevents the switch.
    if (txtAvur1->text().trimmed().isEmpty() && lblKod->text() == QStringLiteral("שונים"))
        cboMivneMismach->setCurrentIndex(1);
}

void frmHafaka::txtAvur1_KeyUp(int keyCode, int shift) {
    // 118 is the virtual-key code of F7, so the shortcut is Ctrl+F7. Yes changes the rate and its
    // caption; the lines grid reads the rate whenever it splits a sum.
    if (keyCode != 118 || shift != kCtrlMask) return;
    Beep();
    MsgBoxRequest q;
    q.text = QStringLiteral("האם לחשב את המסמך הנוכחי לפי 17% מע'מ?");
    q.buttons = MsgButtons::YesNo;
    q.defaultButton = 0;
    q.icon = MsgIcon::Question;
    gMsgAnswer = ShowMsgBox(q);
    if (gMsgAnswer != kMsgYes) return;
    gVatRate[0] = 17;
    showVatRate();
}

// True when the key was taken.
bool frmHafaka::txtAvur1_KeyPress(int keyAscii) {
    // Any key in this box, not just Enter, brings up the save button.
    cmdShmor->setVisible(true);
    cmdShmor->setEnabled(true);
    if (keyAscii != kKeyReturn) return false;
    if (IsReceiptTypeKind(kind_)) {
        payGridBusy_ = true;
        vsHafaka1->Select(3, 0);
        payGridBusy_ = false;
        vsHafaka1->setFocus();
        // Three things together lead to the copy: an empty means cell in the first payment row,
        // the year option, and a known last payment. If one is missing, the cell opens for typing.
        if (vsHafaka1->TextMatrix(3, 0).isEmpty() && OptionOn(gRecHgdrWin, HgdrFlag::chkCopyPertitakbul) &&
            lastPayment_.type > 0) {
            FillTashlumFromLakoach();
        } else {
            vsHafaka1->setCol(0);
            vsHafaka1->EditCell();
        }
    } else {
        // Row 2 is the first document line. The column is kept for the moment and then set by the
        // catalogue option.
        vsHafaka->Select(2, vsHafaka->Col());
        SetLinesStartColumn();
        vsHafaka->setFocus();
    }
    return true;
}

// Copies means, bank, branch and account from the customer's last payment. The cursor ends at the
// check number, which is not copied, and storePayment_ keeps the same details.
void frmHafaka::FillTashlumFromLakoach() {
    payGridBusy_ = true;
    vsHafaka1->setTextMatrix(3, 0, PaymentMeansText(lastPayment_.type));
    vsHafaka1->setTextMatrix(3, pc_.misparbank, QString::number(lastPayment_.bank));
    vsHafaka1->setTextMatrix(3, pc_.misparsnif, QString::number(lastPayment_.branch));
    vsHafaka1->setTextMatrix(3, pc_.misparheshbon, lastPayment_.account);
    storePayment_ = lastPayment_;
    vsHafaka1->Select(3, pc_.misparcheck);
    payGridBusy_ = false;
}

// The same rule as firstInputCol, which the lines grid uses; the two must stay alike or Enter here
// and Enter in the grid would start rows in different columns.
void frmHafaka::SetLinesStartColumn() {
    vsHafaka->setCol(OptionOn(gRecHgdrWin, HgdrFlag::chkNoKatalogi) ? lc_.kodhachnasa : lc_.katalogi);
}

void frmHafaka::txtAvur1_LostFocus() {
    if (suppress_) return;
    if (IsReceiptTypeKind(kind_)) {
        if (vsHafaka1->TextMatrix(1, pc_.pratim).trimmed().isEmpty())
            vsHafaka1->setTextMatrix(1, pc_.pratim, txtAvur1->text());
    } else if (vsHafaka->Rows() > 2 && vsHafaka->TextMatrix(2, lc_.pratim).trimmed().isEmpty()) {
        vsHafaka->setTextMatrix(2, lc_.pratim, txtAvur1->text());
    }
}

// ---- The balance label -------------------------------------------------------------------

void frmHafaka::lblItraCust_MouseMove() {
    // The hint and the hand cursor appear under the same condition that lets a click open the
    // card.
    if (gDocLakoach <= 0) return;
    lblItraCust->setToolTip(QStringLiteral("לחץ עם העכבר לקבלת פרוט הכרטיס"));
    lblItraCust->setCursor(Qt::PointingHandCursor);
}

void frmHafaka::lblItraCust_Click() {
    if (gDocLakoach > 0) ShowKartisLakoach();
}

void frmHafaka::ShowKartisLakoach() {
    suppress_ = true;
    gChosenLakoach = gDocLakoach;
    if (gChosenLakoach < 1 || gChosenLakoach > gLkhCount) return;
    Prg1->setVisible(false);
    OpenRegisteredWindow(QStringLiteral("frmShowKartis_LK"));
}

// ---- Totals ---------------------------------------------------------------------------------

void frmHafaka::PrintSikumHesh() {
    // Summed afresh every time, so deleted or emptied rows drop out by themselves. Rows of 100,
    // 17, 117 and 50, 8.5, 58.5 give 150, 25.5 and 175.5.
    sumNet_ = sumVat_ = sumGross_ = 0;
    for (int r = 2; r < vsHafaka->Rows(); ++r) {
        sumNet_ += vsHafaka->ValueMatrix(r, lc_.schoomlelomam);
        sumVat_ += vsHafaka->ValueMatrix(r, lc_.schoommam);
        sumGross_ += vsHafaka->ValueMatrix(r, lc_.schoomkollelmam);
    }
    lblSchoomLelo->setText(AmountText(sumNet_));
    lblMam->setText(AmountText(sumVat_));
    lblSchoomKollel->setText(AmountText(sumGross_));
    PrintItraCust();
}

void frmHafaka::PrintSikumTakbul() {
    // The tax withheld counts as part of what was received: 100 in that box with payments of 900
    // and 500 gives 1500.
    paymentsTotal_ = AmountOfBox(txtMasbamakor->text());
    for (int r = 3; r < vsHafaka1->Rows(); ++r) paymentsTotal_ += vsHafaka1->ValueMatrix(r, pc_.schoomtakbul);
    lblSachTakbul->setText(AmountText(paymentsTotal_));
    PrintItraCust();
}

} // namespace kem
