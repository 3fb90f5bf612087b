#pragma once
// The movements of issued documents (RecTna of <gMismachPath>tna) as journal
// lines: which movements the transfer takes, and the lines each one gives,
// with their account, side, amounts, date, reference and details. The
// journal window puts the lines into its grid and saves them; these rules
// read nothing but the movement and the accounts gathered beforehand.
#include <cstdint>
#include <vector>

#include <QString>

#include "issuing/records.h"
#include "journal/JournalLine.h"

namespace kem {

// What the rules need of the index, the income codes and the settings,
// gathered once for a whole transfer.
struct TransferAccounts {
    std::vector<QString> codes;          // trimmed code of each index account, 1..count
    std::vector<QString> types;          // its type character
    std::vector<std::int32_t> kodToIndex;// income code 1..97 -> index account (gKddToInd)
    std::vector<bool> kodHasKey;         // the income code's account key is not blank
    std::int32_t iska = 0, kzmanit = 0, hiuvHk = 0, masMakor = 0, kupa = 0, tashlumShek = 0;
    std::int32_t pikadon = 0, hotzLakoach = 0;
    std::int32_t lkhCount = 0;
    bool noChargeRow = false;            // option flag 26 of the year settings

    // From the open index, income codes (when open) and the globals of the
    // built-in accounts.
    static TransferAccounts FromOpenFiles();
    QString codeOf(std::int32_t account) const;
    QString typeOf(std::int32_t account) const;
};

// A withholding line: the cheque field is exactly "@     ".
bool TnaIsWithholding(const RecTna& m);
// Counts as cash: payment type 1 or a cheque field beginning with "*".
bool TnaIsCash(const RecTna& m);

// The details texts of a payment: of a receipt, of a deposit voucher and of
// the cash-box line.
QString PratimTakbul(const RecTna& m);
QString PratimHafkada(const RecTna& m);
QString PratimKupa(const RecTna& m);

// The side the journal line of a movement takes for its customer. A
// transaction or tax debit note (kinds 6 and 8) debits the customer, like a
// tax invoice.
QString TnaJournalMark(int sourceKind, double amount, int customer);

// An amount so small that the movement is never transferred (only marked).
bool TnaIsZero(const RecTna& m);
// The movement never becomes a journal line; the transfer only marks it,
// whatever its year, month or mark: an amount too small to count, and every
// movement of a delivery note, which is no tax document (the tax invoice
// that follows it carries the income and the VAT).
bool TnaOnlyMarked(const RecTna& m);
// The transfer takes the movement now: not yet transferred (or the month is
// transferred again), of the tax year, of a month up to the entry month (the
// entry month itself when again), and of an income code below 100.
bool TnaSelected(const RecTna& m, const QString& taxYear, int entryMonth, bool again);

// The journal lines of a taken movement, in their order; none for a line
// of a tax invoice/receipt whose income code lies outside 1..97. Each line
// starts as the grid's blank new row (column 0 left empty for the caller).
std::vector<JournalLine> TnaJournalLines(const RecTna& m, const TransferAccounts& accounts);

// The blank new row of the journal grid, without its record number and date.
JournalLine BlankJournalLine();

} // namespace kem
