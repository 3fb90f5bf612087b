// Editing the journal grid of frmTakTash: the Enter step, F3 and F4, the
// look-ups of the account and the customer, the ledger cards of a right
// click, the tooltips, and the rules that run after a cell was edited.
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "journal/JournalHooks.h"
#include "journal/JournalLineCheck.h"
#include "journal/JournalMessages.h"
#include "journal/JournalVat.h"
#include "journal/frmTakTash.h"
#include "journal/globals.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmChooseCust.h"
#include "masterdata/frmTezoogatIndex.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "platform/cp1255.h"
#include "platform/Interaction.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/prevyear.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/sysaccounts.h"
#include "shared/windowregistry.h"

namespace kem {
namespace {

// Moves the cursor through the journal grid and fills in what follows from a cell that was typed,
// clicked or hovered over. Enter in an open editor goes through enterFromEditor, which commits the
// cell, so that the rules of AfterEditJournalCell run, and then takes the step of JournalEnterKey
// unless a rule has already moved the cursor. Those rules turn a code into an account, compute the
// VAT and go on to the next row. Much is handed over in shared globals such as gChosenIndAccount,
// gRecInd and gSchoomKollelMam, which have to be set before the call that reads them.
bool IsHebrewLetter(int code) { return code >= 224 && code <= 250; }

// Account numbers are record numbers of gIndFile, counted from 1. With 300 accounts, 300 passes
// while 0 and 300.5 fail, so a value that passes can be cut to an integer and read.
bool ValidAccount(double v) { return v >= 1 && v <= gIndCount; }
bool ValidCustomer(double v) { return v >= 1 && v <= gLkhCount; }

QString Amount2(double v) { return Format(v, QStringLiteral("##0.#0")); }

} // namespace

// ---- Helpers -----------------------------------------------------------------

QString frmTakTash::aboveText(int row, JournalCol c) const { return VsT->TextMatrix(row - 1, col(c)).trimmed(); }

// Sets the debit or credit mark and gLakoachKind together from the type of the row's account. A
// valid account also leaves its record in the shared gRecInd.
void frmTakTash::setMarkFromAccount(int row) {
    const double account = VsT->ValueMatrix(row, col(kJcMisparIndex));
    QChar type;
    if (ValidAccount(account)) {
        gIndFile.read(std::int32_t(account), gRecInd);
        type = gRecInd.type.at(0);
    }
    // Without a valid account the type is still a null character, so the row falls to the debit
    // mark and the customers.
    if (type == QLatin1Char('2') || type == QLatin1Char('3')) {
        VsT->setTextMatrix(row, col(kJcDbcr), kMarkCreditText);
        gLakoachKind = kKindSuppliers;
    } else {
        VsT->setTextMatrix(row, col(kJcDbcr), kMarkDebitText);
        gLakoachKind = kKindCustomers;
    }
}

// Reads into a record of its own, so gRecInd stays as it was. Type 7 counts as suppliers here,
// while setMarkFromAccount gives it the debit mark and the customers' kind.
int frmTakTash::chooserKindOfRow(int row) const {
    const double account = VsT->ValueMatrix(row, col(kJcMisparIndex));
    if (!ValidAccount(account)) return kKindCustomers;
    RecInd rec;
    gIndFile.read(std::int32_t(account), rec);
    const QChar t = rec.type.at(0);
    return (t == QLatin1Char('2') || t == QLatin1Char('3') || t == QLatin1Char('7')) ? kKindSuppliers : kKindCustomers;
}

// The chooser takes its settings from globals and hands the choice back in gChosenLakoach.
// firstLetter is the code of the Hebrew letter typed in the grid, or 0 when a double click opened
// it.
void frmTakTash::chooseCustomer(int row, int firstLetter) {
    if (VsT->ValueMatrix(row, 0) > 0) {
        gLakoachKind = chooserKindOfRow(row);
        gChooseSortCol = 0;
        gChoosePickMode = 1;
        gChooseFirstKey = firstLetter;
        frmChooseCust::ShowChooser(this);
        if (ValidCustomer(gChosenLakoach)) {
            VsT->setTextMatrix(row, col(kJcMisparlk), QString::number(gChosenLakoach));
            // Comes after the choice and sets gLakoachKind anew, by the rule of the mark and no
            // longer by the one the chooser was opened with.
            setMarkFromAccount(row);
            gDirty = true;
            placeCursor(row, kJcSchoomKollelMam);
        }
    }
    ShellHideMenusForForm();
}

// The account must be a valid record number: the callers check it or take it from a scan. The
// record stays in gRecInd afterwards.
void frmTakTash::fillFromAccount(int row, std::int32_t account, bool nameIfEmpty) {
    gIndFile.read(account, gRecInd);
    VsT->setTextMatrix(row, col(kJcMisparIndex), QString::number(account));
    VsT->setTextMatrix(row, col(kJcKod), gRecInd.key.trimmed());
    VsT->setTextMatrix(row, col(kJcMisparSoogPeula), gRecInd.type.trimmed());
    // Text the user has already typed in the details is kept; the account's name goes only into an
    // empty cell.
    if (nameIfEmpty && VsT->TextMatrix(row, col(kJcPratim)).isEmpty())
        VsT->setTextMatrix(row, col(kJcPratim), gRecInd.name.trimmed());
}

// Does nothing on the last row, so a caller that needs a row after it has to add one with
// AddNewGridRow.
void frmTakTash::moveToNextRow(int row) {
    // Leaving the row runs the line check like any other move.
    if (row < lastRow()) VsT->Select(row + 1, col(kJcYom));
}

// ---- The Enter step ------------------------------------------------------------

void frmTakTash::JournalEnterKey() {
    const int r = VsT->Row(), c = VsT->Col();
    if (r < 1) return;
    gGridRow = float(r);
    gGridCol = float(c);
    // The code decides where the line ends. With either of these two keys, or with 0 in
    // kJcSoogmam, Enter on kJcSchoomKollelMam closes the line; otherwise it steps on to the next
    // column.
    const QString code = VsT->TextMatrix(r, col(kJcKod)).trimmed();
    const bool trust = code == HotzLakoachKey() || code == PikadonKey();
    const bool lineEnd = c == col(kJcBruto874) || c == col(kJcSchoomMam) ||
                         (c == col(kJcSchoomKollelMam) && (trust || VsT->ValueMatrix(r, col(kJcSoogmam)) == 0));
    if (lineEnd) {
        // Only a changed row is checked. An unchanged one is simply left for the next row, and on
        // an unchanged last row the cursor stays, so repeated Enter does not pile up new rows.
        if (gDirty) {
            FillingGrid = true;
            CheckKltRow(r);
            if (RowCheckFailed) {
                // If the check left the cursor in one of these two columns it stays there, at the
                // cell to correct; from elsewhere it returns to the cell where Enter was pressed.
                if (VsT->Col() != col(kJcDbcr) && VsT->Col() != col(kJcMisparlk)) VsT->Select(r, c);
                focusGrid();
            } else if (r != lastRow()) {
                // Raised again after the check, so that the move runs under the flag whatever the
                // check left in it.
                FillingGrid = true;
                VsT->Select(r + 1, col(kJcYom));
            } else {
                FillingGrid = true;
                AddNewGridRow();
            }
            FillingGrid = false;
        } else if (r != lastRow()) {
            VsT->Select(r + 1, col(kJcYom));
        }
        return;
    }
    FillingGrid = true;
    // With this option on, Enter on the customer skips straight to the amount, and a valid
    // customer also has the debit or credit mark set from the row's account.
    if (OptionOn(gRecHgdrWin, HgdrFlag::chkHaster) && c == col(kJcMisparlk)) {
        if (gLkhCount > 0 && ValidCustomer(VsT->ValueMatrix(r, col(kJcMisparlk)))) {
            setMarkFromAccount(r);
            gDirty = true;
        }
        placeCursor(r, kJcSchoomKollelMam);
    } else if (!(c == col(kJcKod) && !gResultOk) && c != col(kJcBruto874) && c != VsT->Cols() - 1) {
        // Reached from the code column only while gResultOk is set, so a code that matched no
        // account keeps the cursor in its cell.
        VsT->Select(r, c + 1);
    }
    // Cleared at the end of the step, so one successful look-up cannot let a later code through.
    gResultOk = false;
    FillingGrid = false;
}

void frmTakTash::enterFromEditor() {
    const int r = VsT->Row(), c = VsT->Col();
    // Must be cleared before the editor is finished: the rules that run on the commit raise it,
    // and a value left from an earlier edit would swallow this Enter.
    afterEditMoved_ = false;
    // An editor that refuses to close keeps the cursor where it is, and no step is taken.
    if (VsT->IsEditing() && !VsT->FinishEditing()) return;
    // A rule of the edited cell has moved on by itself.
    if (afterEditMoved_ || VsT->Row() != r || VsT->Col() != c) return;
    JournalEnterKey();
}

// ---- Grid events -------------------------------------------------------------------

void frmTakTash::ClickJournalGrid() {
    const int r = VsT->Row();
    if (r < 1 || VsT->Col() != col(kJcAsmachta)) return;
    const double kind = VsT->ValueMatrix(r, col(kJcSoogMismach));
    // The same range 1 to 12 gives the cell its hand pointer in MouseMoveJournalGrid; the two have
    // to change together.
    if (kind < 1 || kind > 12) return;
    if (const auto& reprint = GetJournalHooks().ReprintMismach)
        reprint(int(kind), std::int32_t(Val(VsT->TextMatrix(r, col(kJcAsmachta)))));
}

void frmTakTash::DblClickJournalGrid() {
    const int r = VsT->Row();
    if (r < 1) return;
    gGridRow = float(r);
    const int c = VsT->Col();
    if (c == col(kJcKod)) {
        gIndFormMode = 2;
        frmTezoogatIndex::ShowIndex(this);
        ShellHideMenusForForm();
        placeCursor(r, kJcKod);
        // A number outside the index is taken as no choice, and the row stays as it was.
        if (gChosenIndAccount > 0 && gChosenIndAccount <= gIndCount) {
            fillFromAccount(r, gChosenIndAccount, true);
            VsT->EditCell();
        }
        ShellHideMenusForForm();
    } else if (c == col(kJcMisparlk)) {
        chooseCustomer(r, 0);
    }
}

void frmTakTash::KeyDownJournalGrid(int& keyCode, int shift) {
    // Ctrl+V opens the double entry when it is let go: it pastes nothing.
    if (shift == kCtrlMask && keyCode == 'V') {
        // Zeroing the key code consumes the key. The double entry itself is opened by
        // KeyUpJournalGrid.
        keyCode = 0;
        return;
    }
    if (FillingGrid || shift != 0) return;
    const int r = VsT->Row(), c = VsT->Col();
    if (keyCode == kKeyF3) {
        // Row 1 has only the heading row above it, so there is nothing to copy.
        if (r < 2) return;
        // In the reference column of a row whose type is 1, F3 counts on instead of copying: 1041
        // above gives 1042 here.
        const bool nextReference =
            c == col(kJcAsmachta) && VsT->TextMatrix(r, col(kJcMisparSoogPeula)) == QLatin1String("1");
        const QString above = VsT->TextMatrix(r - 1, c);
        VsT->setTextMatrix(r, c, nextReference ? CellNumber(Val(above) + 1) : above);
        keyCode = 0;
        VsT->EditCell();
    } else if (keyCode == kKeyF4) {
        keyCode = 0;
        const int w = TwipsToPixels(5895), h = TwipsToPixels(2895);
        Fra3->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
        const int fw = Fra3->width();
        lblStorno->setGeometry(TwipsToPixels(120), TwipsToPixels(360), fw - TwipsToPixels(240), TwipsToPixels(900));
        txtShooratStorno->setGeometry((fw - TwipsToPixels(1500)) / 2, TwipsToPixels(1380), TwipsToPixels(1500),
                                      TwipsToPixels(330));
        // The two buttons stand evenly about the middle: this one starts 120 twips to its right,
        // the other 1320 to its left, which with its width of 1200 leaves 120 on that side too.
        cmdIshoorStorno->setGeometry(fw / 2 + TwipsToPixels(120), TwipsToPixels(2040), TwipsToPixels(1200),
                                     TwipsToPixels(375));
        cmdIBitulStorno->setGeometry(fw / 2 - TwipsToPixels(1320), TwipsToPixels(2040), TwipsToPixels(1200),
                                     TwipsToPixels(375));
        Fra3->show();
        Fra3->raise();
        // The grid stays disabled while the frame is up, so whatever closes the frame has to
        // enable it again.
        VsT->setEnabled(false);
        txtShooratStorno->clear();
        txtShooratStorno->setFocus();
    }
}

void frmTakTash::KeyPressJournalGrid(int& keyAscii) {
    if (keyAscii == kKeyReturn) {
        keyAscii = 0;
        JournalEnterKey();
        return;
    }
    const int r = VsT->Row();
    if (r >= 1 && VsT->Col() == col(kJcMisparlk) && IsHebrewLetter(keyAscii)) {
        // Kept before keyAscii is zeroed: the parameter is a reference, and the chooser would
        // otherwise get 0 in place of the letter.
        const int letter = keyAscii;
        keyAscii = 0;
        chooseCustomer(r, letter);
    }
}

void frmTakTash::KeyUpJournalGrid(int& keyCode, int shift) {
    // Ctrl must be the only modifier held, so Ctrl+Shift+V opens nothing.
    if (shift != kCtrlMask) return;
    if (keyCode == 'V') OpenDoubleEntry();
    else if (keyCode == 'A') OpenSalaryVoucher();
}

void frmTakTash::MouseDownJournalGrid(int button, int shift, int row, int c) {
    // The position is stored before the button is looked at, so a left click updates it as well.
    gGridCol = float(c);
    gGridRow = float(row);
    if (button != 2 || shift != 0 || row < 1 || row >= VsT->Rows()) return;
    if (c == col(kJcMisparlk)) {
        // The ledger window is opened without arguments; the customer is left for it in this
        // global.
        gChosenLakoach = std::int32_t(VsT->ValueMatrix(row, c));
        if (!ValidCustomer(gChosenLakoach)) return;
        Prg1->setVisible(true);
        OpenRegisteredWindow(QStringLiteral("frmShowKartis_LK"));
    } else if (c == col(kJcKod)) {
        gKartisRvexAccount = std::int32_t(VsT->ValueMatrix(row, col(kJcMisparIndex)));
        if (!ValidAccount(gKartisRvexAccount)) return;
        // A preview hook, when one is set, takes the place of the registered window.
        if (const auto& show = GetKartisPreviewHooks().ShowKartisRvex)
            show();
        else
            OpenRegisteredWindow(QStringLiteral("frmShowKartis_RVEX"));
    }
}

void frmTakTash::MouseMoveJournalGrid(int r, int c) {
    if (r < 1 || c < 1 || r >= VsT->Rows()) {
        VsT->setToolTipText(QString());
        return;
    }
    // Movement inside the same cell ends here, which spares a file read and a new tooltip for
    // every mouse event.
    if (r == gHotRow && c == gHotCol) return;
    gHotRow = r;
    gHotCol = c;
    if (c == col(kJcKod)) {
        VsT->setMousePointer(GridPointer::Default);
        // Hovering over a code overwrites gChosenIndAccount, and gRecInd below, so no other code
        // can count on either surviving a mouse move.
        gChosenIndAccount = std::int32_t(VsT->ValueMatrix(r, col(kJcMisparIndex)));
        if (!ValidAccount(gChosenIndAccount)) {
            VsT->setToolTipText(QString());
            return;
        }
        gIndFile.read(gChosenIndAccount, gRecInd);
        VsT->setToolTipText(QStringLiteral("קוד מספר ") + QString::number(gChosenIndAccount) + QStringLiteral(" - ") +
                            gRecInd.name.trimmed() + QStringLiteral(". ") +
                            QStringLiteral("בלחיצת עכבר ימנית תקבל את כרטיס הההכנסה/הוצאה. בלחיצה שמאלית כפולה "
                                           "תקבל את טבלת אינדכס הכנסות/הוצאות"));
    } else if (c == col(kJcMisparlk)) {
        VsT->setMousePointer(GridPointer::Default);
        const double n = VsT->ValueMatrix(r, c);
        if (!ValidCustomer(n)) return;
        gLkhFile.read(std::int32_t(n), gRecLkh);
        const int group = gRecLkh.group;
        QString label, text;
        if (group < 0) return;
        // The bands are tested in rising order, each relying on the one before: group 500 is a
        // customer, 501 and 900 suppliers, 901 a bank, 951 a credit card company, and 1000 falls
        // to the last branch.
        if (group <= 500) {
            label = QStringLiteral(".שם הלקוח: ");
            text = QStringLiteral("בלחיצת עכבר ימנית תקבל את כרטיס הלקוח. בלחיצה שמאלית כפולה תקבל את רשימת הלקוחות");
        } else if (group <= 900) {
            label = QStringLiteral(".שם הספק: ");
            text = QStringLiteral("בלחיצת עכבר ימנית תקבל את כרטיס הספק. בלחיצה שמאלית כפולה תקבל את רשימת הספקים");
        } else if (group <= 950) {
            label = QStringLiteral("שם הבנק: ");
            text = QStringLiteral("בלחיצת עכבר ימנית תקבל את כרטיס הבנק. בלחיצה שמאלית כפולה תקבל את רשימת הבנקים");
        } else if (group <= 999) {
            label = QStringLiteral("שם חברת כ. אשראי: ");
            text = QStringLiteral("בלחיצת עכבר ימנית תקבל את כרטיס חברת כ. אשראי. בלחיצה שמאלית כפולה תקבל את "
                                  "רשימת חברות כ. אשראי");
        } else {
            label = QStringLiteral("שם סעף חו'ז: ");
            text = QStringLiteral("בלחיצת עכבר ימנית תקבל את כרטיס החו'ז. בלחיצה שמאלית כפולה תקבל את רשימת החו'ז");
        }
        VsT->setToolTipText(label + gRecLkh.name.trimmed() + QStringLiteral(". ") + text);
    } else if (c == col(kJcAsmachta)) {
        const double kind = VsT->ValueMatrix(r, col(kJcSoogMismach));
        if (kind >= 1 && kind <= 12) {
            VsT->setMouseIcon(QCursor(Qt::PointingHandCursor));
            VsT->setMousePointer(GridPointer::Custom);
        } else {
            VsT->setMousePointer(GridPointer::Default);
        }
    } else {
        VsT->setMousePointer(GridPointer::Default);
        VsT->setToolTipText(QString());
    }
}

void frmTakTash::KeyPressEditJournal(int c, int& keyAscii) {
    if (c == col(kJcSchoomKollelMam) || c == col(kJcSchoomMam)) {
        // Editing keys have to be let through beside the digits, or Backspace, Tab and Enter would
        // be dead in the amount columns.
        const bool ok = (keyAscii >= '0' && keyAscii <= '9') || keyAscii == kKeyBack || keyAscii == kKeyTab ||
                        keyAscii == kKeyReturn || keyAscii == '-' || keyAscii == '.';
        if (!ok || VsT->LimitEditDecimals(keyAscii, 2)) {
            Beep();
            keyAscii = 0;
            return;
        }
    }
    if (keyAscii == kKeyReturn) {
        // Consumed here because enterFromEditor closes the editor and makes the move itself.
        keyAscii = 0;
        enterFromEditor();
    }
}

// F3 while the editor is open, with the same counting rule as in KeyDownJournalGrid; the text
// above is taken trimmed here.
void frmTakTash::KeyDownEditJournal(int row, int c, int& keyCode, int shift) {
    if (keyCode != kKeyF3 || shift != 0 || row < 2) return;
    keyCode = 0;
    const QString above = aboveText(row, JournalCol(c));
    const bool nextReference =
        c == col(kJcAsmachta) && VsT->TextMatrix(row, col(kJcMisparSoogPeula)) == QLatin1String("1");
    VsT->setEditSelStart(0);
    VsT->setEditSelLength(int(above.size()));
    VsT->setEditSelText(nextReference ? CellNumber(Val(above) + 1) : above);
}

// ---- After an edit ---------------------------------------------------------------------

void frmTakTash::ComputeRowVat(int row) {
    // Takes the amount from gSchoomKollelMam and the account from gChosenIndAccount, and leaves
    // the result in gSchoomMam. Callers set the first two beforehand and write the cell
    // themselves.
    RowVatInput in;
    in.amount = gSchoomKollelMam;
    // The account's rate as the index holds it now: the index may have been
    // changed since the window opened, here or at another station.
    in.accountRate = 0;
    // The limit is the file's own count and not gIndCount, so an account added since that was
    // loaded is found too. Outside it the rate stays 0.
    if (gChosenIndAccount >= 1 && gChosenIndAccount <= gIndFile.count()) {
        RecInd account;
        gIndFile.read(gChosenIndAccount, account);
        in.accountRate = account.vatRate;
    }
    in.taxYear = gShnatMasNum;
    in.entryMonth = gToMonth;
    in.rowMonth = int(VsT->ValueMatrix(row, col(kJcHodesh)));
    in.rowYear = int(VsT->ValueMatrix(row, col(kJcShana)));
    in.currentRate = gVatRate[0];
    gSchoomMam = RowVat(in);
}

// Four columns have rules of their own; an edit in another one just marks the row as changed. A
// rule that settles where the cursor goes raises afterEditMoved_, which keeps enterFromEditor from
// stepping a second time.
void frmTakTash::AfterEditJournalCell(int row, int c) {
    gDirty = true;
    unfinishedRow_ = -1;
    if (row < 1 || row >= VsT->Rows()) return;
    // Reads the grid at every call, so a cell filled further down is seen with its new text.
    const auto cell = [this, row](JournalCol k) { return VsT->TextMatrix(row, col(k)); };

    if (c == col(kJcYom)) {
        // The special entry: every document movement of the entry month again.
        if (cell(kJcShana) != QLatin1String("9999") || cell(kJcHodesh) != QLatin1String("99") ||
            cell(kJcYom) != QLatin1String("99") || !gTnaFile.isOpen() || row != lastRow() ||
            gKlitaMonthText.toInt() < 1 || gKlitaMonthText.toInt() > 12)
            return;
        Beep();
        const bool again = JournalAsk(QStringLiteral("האם הינך מעונין להעביר את כל תנועות מסמכי חשבוניות/קבלות") + kCrLf +
                                      QChar(kLrm) + QStringLiteral("?") +
                                      QStringLiteral("של חודש קליטה נוכחי ללא התחשבות בסימון שהתנועות עברו כבר"));
        // The date is put right whatever the answer was, so that 9999 and 99 do not stay in the
        // row. The day comes from the row above, or is 01 in row 1.
        VsT->setTextMatrix(row, col(kJcShana), gShnatMas);
        VsT->setTextMatrix(row, col(kJcHodesh), gKlitaMonthText);
        VsT->setTextMatrix(row, col(kJcYom), row == 1 ? QStringLiteral("01") : VsT->TextMatrix(row - 1, col(kJcYom)));
        if (!again || gTnaFile.length() < 1) return;
        // TransferTnaToJournal reads this flag to decide whether movements already marked are
        // taken again. Left set, it would make the next ordinary transfer repeat the month.
        RetransferMonth = true;
        OpenFileTna();
        TransferTnaToJournal();
        RetransferMonth = false;
        ShowMonthTotals();
        return;
    }

    if (c == col(kJcKod)) {
        const QString typed = cell(kJcKod);
        const double v = CellValue(typed);
        // A number within the index wins over a key: with 300 accounts, typing 12 picks account 12
        // even if some key begins with 12.
        if (ValidAccount(v)) {
            gChosenIndAccount = std::int32_t(v);
            fillFromAccount(row, gChosenIndAccount, true);
            placeCursor(row, kJcPratim);
            afterEditMoved_ = true;
            return;
        }
        gResultOk = false;
        // An empty text has to stop here, since every key starts with it and the scan would pick
        // the first account.
        if (typed.isEmpty()) return;
        std::int32_t found = 0;
        {
            // Runs in record order and stops at the first key that begins with the typed text, so
            // of several matches the lowest account number is taken.
            RecordScanner scan(gIndFile, 1, gIndCount);
            while (const RecInd* rec = scan.nextAs<RecInd>())
                if (rec->key.str().startsWith(typed)) {
                    found = scan.number();
                    break;
                }
        }
        if (found == 0) return;
        gResultOk = true;
        gChosenIndAccount = found;
        fillFromAccount(row, found, false);
        // Another account can mean another rate, so the VAT of an amount already entered is
        // computed again, but only in rows where kJcSoogmam is 0.
        if (VsT->ValueMatrix(row, col(kJcSoogmam)) == 0) {
            gSchoomKollelMam = VsT->ValueMatrix(row, col(kJcSchoomKollelMam));
            if (gSchoomKollelMam != 0 && ValidAccount(gChosenIndAccount)) {
                ComputeRowVat(row);
                VsT->setTextMatrix(row, col(kJcSchoomMam), Amount2(gSchoomMam));
            }
        }
        placeCursor(row, kJcPratim);
        afterEditMoved_ = true;
        if (cell(kJcPratim).isEmpty()) {
            // Read again so that the name comes from the account found, whatever the steps in
            // between did with the shared gRecInd.
            gIndFile.read(found, gRecInd);
            VsT->setTextMatrix(row, col(kJcPratim), gRecInd.name.trimmed());
        }
        gResultOk = false;
        return;
    }

    if (c == col(kJcSchoomKollelMam)) {
        gSchoomKollelMam = VsT->ValueMatrix(row, c);
        gChosenIndAccount = CLngRoundOr0(VsT->ValueMatrix(row, col(kJcMisparIndex)));
        if (!ValidAccount(gChosenIndAccount)) return;
        gIndFile.read(gChosenIndAccount, gRecInd);
        const double p = Val(gRecInd.percent.str());
        if (p > 0 && p < 100) {
            // The product goes through its two-decimal text and back, so the VAT below is computed
            // from the very amount the cell shows.
            gSchoomKollelMam = Val(Amount2(gSchoomKollelMam * p));
            VsT->setTextMatrix(row, c, CellNumber(gSchoomKollelMam));
        }
        if (VsT->ValueMatrix(row, col(kJcSoogmam)) == 0) {
            // Comes before the line check, which is given the row with its new VAT already in it.
            ComputeRowVat(row);
            VsT->setTextMatrix(row, col(kJcSchoomMam), Amount2(gSchoomMam));
            gLkhRecNo = CLngRoundOr0(VsT->ValueMatrix(row, col(kJcMisparlk)));
            int fault = -1;
            if (!CheckPikadonLine(lineAt(row), fault)) {
                FillingGrid = true;
                placeCursor(row, kJcDbcr);
                focusGrid();
                FillingGrid = false;
                // Counts as moved, so that Enter leaves the cursor on the mark to be corrected.
                afterEditMoved_ = true;
            } else if (row != lastRow()) {
                // Raised only when there is a next row. On the last row it stays down, and
                // enterFromEditor goes on to JournalEnterKey, which checks the line and adds the
                // new row.
                afterEditMoved_ = true;
                moveToNextRow(row);
            }
        } else {
            // The cursor stays on the amount and afterEditMoved_ stays down, so Enter then takes
            // its usual step from this cell.
            FillingGrid = true;
            placeCursor(row, kJcSchoomKollelMam);
            FillingGrid = false;
        }
        return;
    }

    if (c == col(kJcSchoomMam)) {
        gChosenIndAccount = CLngRoundOr0(VsT->ValueMatrix(row, col(kJcMisparIndex)));
        if (ValidAccount(gChosenIndAccount)) {
            // Raised on the last row too, because the check and the new row are done right here; a
            // second pass through JournalEnterKey would do them again.
            afterEditMoved_ = true;
            if (row != lastRow()) {
                moveToNextRow(row);
            } else if (gDirty) {
                // The last row is checked before the next new row is added.
                FillingGrid = true;
                CheckKltRow(row);
                // A row that failed its check gets no new row after it, so the user stays with the
                // line to correct.
                if (!RowCheckFailed) AddNewGridRow();
                FillingGrid = false;
            }
        } else {
            // Without a valid account the cursor stays in this cell and afterEditMoved_ is not
            // raised, so an Enter still reaches JournalEnterKey and its line check.
            FillingGrid = true;
            placeCursor(row, kJcSchoomMam);
            FillingGrid = false;
        }
    }
}

} // namespace kem
