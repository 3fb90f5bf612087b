// The side frames and buttons of frmTakTash: the reversal line of a saved
// movement, and the buttons that open the indexes and the customer card.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "journal/JournalMessages.h"
#include "journal/frmTakTash.h"
#include "journal/globals.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmIL.h"
#include "masterdata/frmTezoogatIndex.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/Interaction.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/windowregistry.h"
#include "shell/mdlHelp.h"

namespace kem {

// ---- The reversal line --------------------------------------------------------

void frmTakTash::cmdIshoorStornoClick() {
    const double n = Val(txtShooratStorno->text());
    // The count is read again here because other stations may have appended records since this
    // window last read the journal; the bound must be the file's current end.
    gKltCount = gKltFile.count();
    if (n <= 0 || n > gKltCount) {
        Beep();
        JournalTell(QStringLiteral("נא תקן את המספר בתיבת הטקסט"));
        txtShooratStorno->setFocus();
        return;
    }
    const std::int32_t number = CLngRoundOr0(n);
    gKltFile.read(number, gRecKlt);
    // A copy, because gRecKlt is a shared buffer that each row save fills again.
    const RecKlt r = gRecKlt;
    // The reversal is built over the last row of the grid, starting from that row's own cells, so
    // the record number it shows stays.
    const int row = lastRow();
    JournalLine l = lineAt(row);
    const QString date = r.date.str();
    // The date is stored as day, month and year without separators: 05122023 gives 05, 12 and
    // 2023.
    l[kJcYom] = date.left(2);
    l[kJcHodesh] = date.mid(2, 2);
    l[kJcShana] = date.mid(4, 4);
    // Any value but 0 here lets onBeforeEdit open the VAT cell for typing.
    l[kJcSoogmam] = QStringLiteral("1");
    l[kJcMisparIndex] = QString::number(r.misparindex);
    // These blanks stand when the account number is outside the index; ShowMonthTotals passes over
    // a row of type 0.
    l[kJcKod].clear();
    l[kJcMisparSoogPeula] = QStringLiteral("0");
    if (r.misparindex >= 1 && r.misparindex <= gIndCount) {
        gIndFile.read(r.misparindex, gRecInd);
        l[kJcKod] = gRecInd.key.trimmed();
        // The month's totals count the line under its account's type.
        l[kJcMisparSoogPeula] = gRecInd.type.trimmed();
    }
    l[kJcPratim] = QStringLiteral("ביטול תנועה מספר ") + QString::number(number);
    l[kJcAsmachta] = r.asmachta.trimmed();
    const QChar side = r.dbcr.at(0);
    // A debit becomes a credit and the reverse; a record with no recognised side mark gets a
    // blank.
    l[kJcDbcr] = IsSideMark(side) ? SideMarkText(!IsDebitMark(side)) : QStringLiteral(" ");
    l[kJcMisparlk] = QString::number(r.misparlk);
    // ShowMonthTotals adds amounts without looking at the side, so the sign must turn: 117 with
    // VAT 17 becomes -117 and -17, and the two lines cancel out when both are in the month.
    l[kJcSchoomKollelMam] = CellNumber(0 - r.schoomkollelmam);
    l[kJcSchoomMam] = CellNumber(0 - r.schoommam);
    l[kJcSoogReshooma] = QStringLiteral(" ");
    // The reversal of a document's line is a line of that document: it reads
    // as its line does (a tax invoice/receipt's line beside its charge line).
    l[kJcSoogMismach] = QString::number(r.soogmismach);
    putLine(row, l);

    Fra3->hide();
    VsT->setEnabled(true);
    // Cells filled by code need this flag set by hand: while it is false, leaving the row neither
    // checks nor saves it.
    gDirty = true;
    // The date copied from the old movement may lie outside the entry month; CheckKltRow hands
    // this flag to the line check.
    SkipDateChecks = true;
    AddNewGridRow();
}

void frmTakTash::cmdIBitulStornoClick() {
    Fra3->hide();
    // Enabled first, since focusGrid does nothing on a disabled grid.
    VsT->setEnabled(true);
    focusGrid();
}

// ---- Buttons ------------------------------------------------------------------------

void frmTakTash::cmdIndexCustClick() { RunMenuItem(QStringLiteral("mnuChooseCust")); }
void frmTakTash::cmdIndexS_KMClick() { RunMenuItem(QStringLiteral("mnuChooseSapak")); }
void frmTakTash::cmdIndexBankClick() { RunMenuItem(QStringLiteral("mnuChooseBank")); }
void frmTakTash::cmdAshraiClick() { RunMenuItem(QStringLiteral("mnuChooseAshrai")); }

void frmTakTash::cmdIndexRVClick() {
    gIndFormMode = 1;
    frmTezoogatIndex::ShowIndex(this);
    ShellHideMenusForForm();
}

// ShowNewCard receives no kind, so the choice travels in globals that must be set before the call.
void frmTakTash::openNewCustomerCard(int kind, const QString& kindText) {
    gLakoachKind = kind;
    gChoosePickMode = 0;
    gLakoachKindText = kindText;
    gAddNewMode = false;
    frmIL::ShowNewCard(this);
    OpenFileLkh();
    ShellHideMenusForForm();
}

void frmTakTash::cmdLakuaHadashClick() { openNewCustomerCard(kKindCustomers, QStringLiteral("לקוח")); }
void frmTakTash::cmdSapakHadashClick() { openNewCustomerCard(kKindSuppliers, QStringLiteral("ספק/ק.מ.")); }

void frmTakTash::cmdZevaRekaClick() { ShowHelpAtContext(3400); }

} // namespace kem
