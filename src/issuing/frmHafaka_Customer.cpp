// frmHafaka: the customer of the document, its balance and its pending items.
#include <cmath>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "issuing/frmHafaka.h"
#include "issuing/globals.h"
#include "issuing/mdlHafaka.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlShmor.h"
#include "issuing/mdlTnua.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmChooseCust.h"
#include "masterdata/frmIL.h"
#include "masterdata/globals.h"
#include "platform/Interaction.h"
#include "platform/VsGrid.h"
#include "shared/custbalance.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/sidemark.h"
#include "shared/windowregistry.h"

namespace kem {
namespace {

// Takes the customer of a document from the chooser to a form ready for typing. The choice clears
// the old document, reads the customer record, asks the questions some kinds need, then enables
// the entry controls and shows the balance. gDocLakoach and customer_ hold the chosen record
// number and gRecLkh the record itself, so the later steps depend on that read coming first. A
// refusal blanks the labels and disables entry. At the end the document structure is reset and,
// for two kinds, windows for open items or the deposit may take the form's place.
const QString kCrLf = QStringLiteral("\r\n");

bool IsNoNumber(const QString& n) { return StandsForNoNumber(n); }

} // namespace

void frmHafaka::CustomerCaption_Click(int sortColumn) {
    gChooseSortCol = sortColumn;
    ChooseDocumentCustomer();
}

// The code label doubles as the sign that a customer is chosen: showCustomer fills it and
// ClearCustomerLabels empties it.
bool frmHafaka::hasCustomer() const { return !lblKod->text().isEmpty(); }

// Backs out of a choice: the blank code label makes hasCustomer false, and entry stays off until a
// later step enables it. customer_ and gRecLkh are left alone, because identityCheck calls this
// and may then open the card for the same customer.
void frmHafaka::stopChoice() {
    ClearCustomerLabels();
    DisableDocumentEntry();
    ShellHideMenusForForm();
}

void frmHafaka::ChooseDocumentCustomer() {
    // Clearing comes first because it also sets gChosenLakoach and gDocLakoach to 0, so a 0 after
    // the chooser means nothing was chosen. It empties the lines grid too, so the voucher lines
    // have to be filled after it.
    ClearDocumentFields();
    paymentsTotal_ = 0;
    if (kind_ == kMismachShovar) FillShovarLines();

    if (kind_ == kMismachHafkada) {
        switch (gHafkadaKind) {
        case 1:
        case 2:
            gLakoachKind = kKindBanks;
            gLakoachKindText = QStringLiteral("בנק");
            break;
        case 3:
            gLakoachKind = kKindCardCompanies;
            gLakoachKindText = QStringLiteral("חברת כ.א.");
            break;
        default:
            gLakoachKind = kKindWholeIndex;
            break;
        }
    } else {
        gHafkadaKind = 0;
        gLakoachKind = kKindCustomers;
    }

    gChoosePickMode = 1;
    frmChooseCust::ShowChooser(this);
    if (gChosenLakoach == 0) {
        stopChoice();
        return;
    }

    gDocLakoach = gChosenLakoach;
    customer_ = gDocLakoach;
    OpenFileLkh();
    gLkhFile.read(gDocLakoach, gRecLkh);

    if (ConsentQuestionDue(kind_, gRecLkh)) {
        AskYesNo(QStringLiteral("הלקוח לא אישר עדיין את הסכמתו לקבלת מסמכים ממוחשבים") + kCrLf +
                     QStringLiteral("האם להמשיך בהפקת מסמך רגיל?"),
                 QString(), 99);
        if (gMsgAnswer != kMsgYes) {
            stopChoice();
            return;
        }
    }

    // Kept for FillTashlumFromLakoach, which copies these details into the first payment row when
    // Enter is pressed in the first 'for' line.
    lastPayment_.type = gRecLkh.lastPayType;
    lastPayment_.bank = gRecLkh.lastPayBank;
    lastPayment_.branch = gRecLkh.lastPayBranch;
    lastPayment_.account = gRecLkh.lastPayAccount.trimmed();
    gMisparOsek = gRecLkh.dealerNumber.trimmed();
    gMisparZehut = gRecLkh.idNumber.trimmed();
    lblOM->setText(gMisparOsek);
    lblTZ->setText(gMisparZehut);

    // identityCheck can blank the labels and disable entry and still return true, when the user
    // goes on without a number or enters one on the card. The enabling and showCustomer therefore
    // have to stand after it.
    if (IdCheckDue(kind_) && !identityCheck()) return;

    cmdShmor->setEnabled(true);
    cmdBitul->setEnabled(true);
    txtMasbamakor->setEnabled(true);
    const QString term = gRecLkh.feeTerm.trimmed();
    const QString parameter = gRecLkh.feeParameter.trimmed();
    // The fee term and its parameter count as a pair: with either one blank, both labels are
    // emptied.
    const bool fee = !term.isEmpty() && !parameter.isEmpty();
    lblNameIzkoor->setText(fee ? term : QString());
    lblParameterIzkoor->setText(fee ? parameter : QString());

    ComputeCustomerBalance();
    showCustomer();

    vsHafaka->setEnabled(KindHasLinesGrid(kind_));
    vsHafaka1->setEnabled(KindHasPaymentsGrid(kind_));
    if (txtTikHozlap->isVisible()) txtTikHozlap->setEnabled(true);
    if (kind_ != kMismachHafkada) {
        txtAvur1->setEnabled(true);
        txtAvur2->setEnabled(true);
        txtAvur1->setFocus();
    }
    fxCustParameters1();
}

void frmHafaka::showCustomer() {
    lblSham->setText(gRecLkh.name.str());
    lblKod->setText(gRecLkh.code.trimmed());
    lblMisparLakoah->setText(QString::number(customer_));
    lblStreet->setText(gRecLkh.street.str());
    lblTown->setText(gRecLkh.town.str());
    lblNumHome->setText(gRecLkh.houseNumber.trimmed());
    lblMikud->setText(gRecLkh.zip.trimmed());
}

// True when the choice goes on.
bool frmHafaka::identityCheck() {
    // A result of 0 from CheckIdNumber lets the number pass. Otherwise the choice is backed out
    // and the outcome rests on what openCustomerCard returns.
    const auto check = [this](const QString& number, const QString& field) {
        QString n = number;
        if (CheckIdNumber(n, field, 0) == 0) return true;
        stopChoice();
        return openCustomerCard();
    };
    // The dealer number has precedence: when it counts, the identity number is not looked at.
    if (IdNumberCounts(gMisparOsek)) return check(gMisparOsek, QStringLiteral("מספר עוסק מורשה"));
    // A foreign resident's identity number is read as the card reads it:
    // taken as typed, without an Israeli check digit.
    if (IdNumberCounts(gMisparZehut))
        return !IdNumberHasCheckDigit(gRecLkh) || check(gMisparZehut, QStringLiteral("מספר ת.ז."));

    HafakaQuestion(QStringList{QStringLiteral("לא קבעת מספר עוסק מורשה וגם לא ת.ז."),
                         QStringLiteral("נא קבע מספר עוסק מורשה ללקוח אם הינו עוסק מורשה"),
                         QStringLiteral("אם אינו עוסק מורשה נא קבע לפחות מספר זהות"),
                         QStringLiteral("האם לעדכן מספר עוסק מורשה או ת.ז. ללקוח?"),
                         QStringLiteral("אם לא תעדכן אזי התוכנה תמשיך בהפקת המסמך ללא מספר ע.מ. או ת.ז. על אחריותך"),
                         QStringLiteral("האם להמשיך?")}
                       .join(kCrLf),
                   0);
    // Entry is stopped for either answer. Yes leads to the card; No returns true, and the caller
    // then enables the controls and fills the labels again.
    stopChoice();
    if (gMsgAnswer == kMsgYes) return openCustomerCard();
    return true;
}

// The customer card for the numbers; true when the choice goes on.
bool frmHafaka::openCustomerCard() {
    gAddNewMode = true;
    gChosenLakoach = customer_;
    gDocLakoach = customer_;
    gLkhRecNo = customer_;
    gLakoachKind = kKindCustomers;
    gLakoachKindText = QStringLiteral("לקוח");
    frmIL::ShowCard(this);
    // The record is read again because the card may have changed it; both number globals and their
    // labels must follow the stored values.
    OpenFileLkh();
    gLkhFile.read(customer_, gRecLkh);
    gMisparOsek = gRecLkh.dealerNumber.trimmed();
    gMisparZehut = gRecLkh.idNumber.trimmed();
    gAddNewMode = false;
    lblOM->setText(gMisparOsek);
    lblTZ->setText(gMisparZehut);
    // One number is enough to go on. The choice is dropped when both still stand for no number.
    if (IsNoNumber(gMisparOsek) && IsNoNumber(gMisparZehut)) {
        stopChoice();
        return false;
    }
    return true;
}

// ---- The balance ------------------------------------------------------------------

void frmHafaka::ComputeCustomerBalance() {
    if (!gTnaFile.isOpen()) OpenFileTna();
    // balance_ holds the balance without this document, so PrintItraCust can be repeated after
    // every change of the totals without working it out again.
    balance_ = CustomerBalance(gDocLakoach);
    PrintItraCust();
}

// Works on a copy of balance_, so repeated calls do not add the document twice. With balance_ at
// -500 and one share of 117 for this customer, b is -383: the amount label gets 383 and the side
// mark carries the sign.
void frmHafaka::PrintItraCust() {
    // The document moves the balance as its movements will once it is saved.
    double b = balance_;
    for (const RecTna& t : DocumentMovements(kind_, documentHead(), documentLines(), paymentRows())) {
        const TnaBalanceShare s = UntransferredBalanceShare(t);
        // Shares that belong to another account must stay out of this customer's figure.
        if (s.account == gDocLakoach) b += s.balance;
    }
    lblItraCust->setText(AmountText(std::fabs(b)));
    QPalette p = lblDbCr->palette();
    lblDbCr->setText(SideMarkText(b > 0));
    // Red marks a balance above zero; zero and below get white, by the same test as the side mark.
    p.setColor(QPalette::Window, b > 0 ? QColor(255, 0, 0) : QColor(255, 255, 255));
    lblDbCr->setPalette(p);
}

// ---- Pending items -------------------------------------------------------------------

void frmHafaka::fxCustParameters1() {
    regularForLines();
    cboLishkatHozlap->setCurrentIndex(0);
    cboMivneMismach->setVisible(true);
    // QComboBox signals an index change only when the index really changes. At 0 already, the
    // handler has to be called directly for the structure to be reset.
    if (cboMivneMismach->currentIndex() == 0)
        cboMivneMismach_Click();
    else
        cboMivneMismach->setCurrentIndex(0);

    if (kind_ == kMismachHeshKab) {
        gPeraonFound = {0, 0};
        // While this is set, txtAvur1_LostFocus does not copy the 'for' text into a grid, so
        // swapping the windows leaves the grids alone.
        suppress_ = true;
        OpenFileHir();
        const std::int32_t iska = FirstOpenHeader(gHirFile, gHirCount, gDocLakoach);
        bool offered = false;
        if (iska > 0) {
            gPeraonFound[0] = -1;
            gPeraonFirstRecord = iska;
            OpenFileLkh();
            SetFirstOpenIska(gLkhFile, gDocLakoach, iska, gRecLkh);
            // The form hides itself only once the window is known to be registered; otherwise
            // nothing would take its place.
            if (IsWindowRegistered(QStringLiteral("frmPeraonIska"))) {
                setVisible(false);
                OpenRegisteredWindow(QStringLiteral("frmPeraonIska"));
                offered = true;
            }
        }
        OpenFileKdr();
        // Both files are searched and each find is flagged with -1, but at most one window opens
        // here: with open items in both, the second window is left out once the first was offered.
        if (FirstOpenHeader(gKdrFile, gKdrCount, gDocLakoach) > 0) {
            gPeraonFound[1] = -1;
            if (!offered && IsWindowRegistered(QStringLiteral("frmPeraonKbz"))) {
                setVisible(false);
                OpenRegisteredWindow(QStringLiteral("frmPeraonKbz"));
            }
        }
        suppress_ = false;
    } else if (kind_ == kMismachHafkada) {
        suppress_ = true;
        gKupaMode = 1;
        if (IsWindowRegistered(QStringLiteral("frmPeraonKupa"))) {
            setVisible(false);
            OpenRegisteredWindow(QStringLiteral("frmPeraonKupa"));
        }
        ShellHideMenusForForm();
    }

    SetKeyboardHebrew();
    if (kind_ == kMismachHeshKab && txtAvur1->isVisible()) txtAvur1->setFocus();
}

// Runs the same preparation as after a choice, so the 'for' lines are emptied and the windows for
// open items or the deposit are offered again.
void frmHafaka::AfterPrintReturn() {
    fxCustParameters1();
    txtAvur1->setEnabled(true);
}

} // namespace kem
