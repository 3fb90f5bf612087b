#pragma once
// What the pickers of a tax invoice/receipt read and compute apart from their
// windows: the customer's open transaction accounts (hir, him) and open
// temporary-receipt payment lines (kdr, kdm) as the rows of their lists, the
// VAT split of an amount repaid, the terms filter and the fixed list of
// banks.
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

namespace kem {

// An account is repaid in full when its amount repaid now differs from its
// open amount by less than this.
inline constexpr double kRepaidInFullBound = 0.09;

// "ddmmyyyy" as "dd/mm/yyyy", character by character (a blank date stays a
// text of blanks and slashes).
QString SlashedDate(const QString& ddmmyyyy);

// The trimmed name of customer-index account n, read into gRecLkh; empty
// when n is not a record of the index (1..gLkhCount).
QString CustomerNameOf(std::int32_t n);

// ---- Open transaction accounts -------------------------------------------------------

// One row of the accounts picker, as its cells hold it. Amounts are the plain
// text of the number; an account whose first line lies outside him has empty
// number and amounts.
struct IskaPickRow {
    bool header = false;          // kodrm "1"; a line row is "2"
    QString date;                 // "dd/mm/yyyy"
    QString number;               // mispariska
    QString pratim;               // header: 'for' line 1 trimmed; line: the details as stored
    QString schoom;               // amount including VAT
    QString schoomLeperaon;       // amount still open
    std::int32_t headRecord = 0;  // sidurirashi: the header in hir
    std::int32_t lineRecord = 0;  // sidurimishni: header: its first line; line: itself in him
    QString incomeCode;           // kodhachnasa (lines)
    QString pratimCode;           // kodpm (lines)
    QString pratimTitle;          // koteretpm (lines)
    QString avurNosaf;            // pratimavurnosaf: 'for' line 2 trimmed (headers)
    QString lelo;                 // amount without VAT (lines)
};

// The open transaction accounts of `customer` from hir record `first` on
// (closed mark other than "1"), each header followed by its lines. Opens hir
// and him when they are closed. Every line of a listed account is listed,
// also one paid in full.
std::vector<IskaPickRow> ReadOpenIskaRows(std::int32_t customer, std::int32_t first);

// An income code of the year (kdd record = code), for the lines handed over.
struct IncomeCodeInfo {
    QString name;         // the first 30 characters, trimmed
    bool vatFree = false; // the VAT flag is "0"
};
IncomeCodeInfo ReadIncomeCode(int code);

// The short-details text of code 1..99 (kdd), trimmed; empty otherwise.
QString ShortDetailsText(int code);

struct RepaymentSplit {
    double net = 0;
    double vat = 0;
};
// The amount repaid now without VAT and its VAT at the document's rate (in
// percent): no VAT when the income code is free of it or the account line
// carried none (its sums without and with VAT less than 0.009 apart).
// Unrounded.
RepaymentSplit SplitRepayment(double amount, bool vatFree, double lineNet, double lineGross, double rate);

// True when any term that is not empty occurs in the text, exactly.
bool MatchesAnyTerm(const QString& text, const QStringList& terms);

// ---- Open payment lines of temporary receipts --------------------------------------

// One row of the post-dated cheques picker, as its cells hold it.
struct KbzPickRow {
    bool header = false;          // kodrm "1"; a line row is "2"
    QString date;                 // the receipt's date "dd/mm/yyyy"
    QString number;               // numkbz: the document number (empty for a header without lines)
    QString paymentType;          // soogtashlum: PaymentType as a number (lines)
    QString bank, branch;         // misparbank, misparsnif (lines)
    QString account, cheque;      // misparheshbon, misparcheck, trimmed (lines)
    QString due;                  // peraon "dd/mm/yyyy" (lines)
    QString customerName;         // shamlakoha (lines)
    QString amount;               // schoomkb: header the sum of its lines offered
    QString pratim;               // header: 'for' line 2 trimmed; line: all 40 characters
    std::int32_t headRecord = 0;  // sidurirashi: the receipt in kdr
    std::int32_t lineRecord = 0;  // sidurimishni: header its first line; line itself in kdm
};

// The temporary receipts of `customer` whose redeemed mark is "0", each with
// its open payment lines (amount not 0, closed mark not "1"). Opens kdr and
// kdm when they are closed.
std::vector<KbzPickRow> ReadOpenKbzRows(std::int32_t customer);

// ---- Banks ----------------------------------------------------------------------------

// One row of the bank list below its heading: the bank number (0 for the
// caption row of the foreign banks and the two empty rows) and its name.
struct BankRow {
    int code;
    const char16_t* name;
};
// The 23 rows of the list, rows 1 to 23 of its grid; row 16 is the caption.
const std::vector<BankRow>& BankList();
inline constexpr int kForeignBanksRow = 16;

} // namespace kem
