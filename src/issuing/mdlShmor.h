#pragma once
// Saving a document with lines (kinds 1, 2, 4, 6..9, 11, 12) from what the
// issuing window holds: its header fields and its lines. The records are
// written as one step under the kind's lock (DocumentSave): the lines, their
// movements, the repaid transaction-account lines and headers of a tax
// invoice/receipt, the customer's first open transaction account, the
// receipt or payment part, and the header last.
#include <cstdint>
#include <functional>

#include <QList>
#include <QString>

namespace kem {

class DocumentSave;
struct RecTna;

// The header fields of the document on screen.
struct DocumentHead {
    std::int32_t customer = 0;        // gDocLakoach
    QString forText1, forText2;       // txtAvur1, txtAvur2
    int structure = 0;                // gMismachStructure: 0, 1 various customers, 2 execution-office debtor
    QString execCaseNo;               // txtTikHozlap
    int execOffice = 0;               // position in cboLishkatHozlap
    double taxWithheld = 0;           // txtMasbamakor
    int transactionType = 1;          // position in cboSookIska + 1
};

// One row of the lines grid as the saver reads it.
struct DocumentLine {
    int incomeCode = 0;               // kodhachnasa
    int pratimCode = 0;               // kodpm
    QString pratimTitle;              // koteretpm
    QString details;                  // pratim
    double sumNet = 0;                // schoomlelomam
    double sumGross = 0;              // schoomkollelmam
    QString iskaNumber;               // mispariskanifra: the transaction account this line repays
    std::int32_t iskaLine = 0;        // sidurimishniiska: its line in him
    double paidNow = 0;               // schoomiskanifra: the part of that line repaid now
    std::int32_t iskaHeader = 0;      // sidurirashiiskanifrea: a hir header repaid in full
};

// A line with a real income code becomes a line record only with a sum; the
// remark codes 98, 99 and 888 always do.
bool IsRemarkCode(int incomeCode);
bool BecomesLineRecord(const DocumentLine& line);

// The saver's own refusals, before anything is written.
struct LinesRefusal {
    enum Reason { None, ZeroSumWithCode, NoAmount } reason = None;
    int row = -1;                     // index into the lines (ZeroSumWithCode)
};
LinesRefusal CheckLinesForSaving(int kind, const QList<DocumentLine>& lines);

// ---- Receipt-type documents and the receipt and payment parts -----------------

// One data row of the payments grid as the saver reads it.
struct PaymentRow {
    QString typeText;                 // soogtashlum as shown ("2-המחאה")
    QString cheque;                   // misparcheck
    double bank = 0;                  // misparbank: bank, or the card company
    double branch = 0;                // misparsnif: branch, or the kind of card deal
    QString account;                  // misparheshbon
    QString due;                      // peraon "dd/mm/yyyy"
    QString details;                  // pratim
    double amount = 0;                // schoomtakbul
    QString kbzNumber;                // misparkbznifra: the temporary receipt redeemed
    std::int32_t kbzLine = 0;         // sidurimishnikbz: its line in kdm
    std::int32_t tnaRecord = 0;       // siduritna: the cash-box movement deposited
    std::int32_t kbzHeader = 0;       // sidurirashikbz: its header in kdr
    std::int32_t accountLk = 0;       // misparlk: the business's own bank account
};

// A customer's last payment details (type 1..7, bank, branch, account).
struct LastPaymentDetails {
    int type = 0, bank = 0, branch = 0;
    QString account;
};

struct ReceiptDocument {
    DocumentHead head;                // customer, 'for' lines, structure, execution office, tax withheld
    double totalReceived = 0;         // the payments and the tax withheld, as shown
    QList<PaymentRow> rows;           // every data row of the grid, from its first
    LastPaymentDetails lastPayment;   // stored into the customer when its type is 1..7
};

// The business's own bank account that a payment row of a document of
// `kind` names (misparlk), as its line and movement keep it: on a payment
// voucher the account it pays from; on a tax invoice/receipt, a receipt and
// a temporary receipt the bank a transfer received went into, on a transfer
// row that takes over no temporary receipt's payment; 0 on every other row.
std::int32_t OwnBankAccountOfRow(int kind, const PaymentRow& row);

// The record date "ddmmyyyy" of a due date "dd/mm/yyyy"; eight blanks for
// an empty cell.
QString DueDateRecordText(const QString& screen);

// Saves a receipt, a temporary receipt or a deposit or expense voucher
// (kinds 3, 5, 10, the current kind with its files open): the payment lines
// with their movements, the withholding line with its movement and its record
// in the customers' withholding file, the deposited cash-box movements, the
// customer's last payment details, and the header last. Returns the number,
// also in gNextMismachNumber. Throws FileError; nothing then stays written.
std::int32_t SaveReceiptDocument(const ReceiptDocument& doc);
// The receipt part of a tax invoice/receipt or the payment part of a payment
// voucher inside the save of its lines document (its number and lock): the
// same records, the redemptions of temporary-receipt lines and the closing of
// temporary receipts redeemed in full, the part's header at the record of the
// document's header.
void SaveReceiptPart(DocumentSave& save, const ReceiptDocument& doc);

// Writes the receipt or payment part of kinds 2 and 12 inside the same save.
using PartSaver = std::function<void(DocumentSave&)>;

// Saves the document of the current kind (gMismachKind, its files open, its
// first number in gFirstNumbers) and returns its number, which is also put
// into gNextMismachNumber. Throws FileError; nothing of the document then
// stays written.
std::int32_t SaveLinesDocument(const DocumentHead& head, const QList<DocumentLine>& lines,
                               const PartSaver& part = {});

// A short-details title typed on a saved line for a code 1..99 that has none
// yet becomes that code's title in the year's kdd (offset 60), so that the
// next line of the code is given it; a code's title already written stays.
void KeepShortDetailsTitles(const QList<DocumentLine>& lines);

// The movements the save of a document of `kind` for head.customer appends,
// with what the balances read of them (kind, customer, amount and amount
// without VAT, income code, the repayment marks, the account paid from): one
// per line with a sum for the kinds with lines, then for the kinds with
// payments the tax withheld when there is some and one per payment with an
// amount, each of the kind its save gives it. Nothing is written.
QList<RecTna> DocumentMovements(int kind, const DocumentHead& head, const QList<DocumentLine>& lines,
                                const QList<PaymentRow>& payments);

} // namespace kem
