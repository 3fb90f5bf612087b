#pragma once
// Transaction accounts (hir headers, him lines) as rows of the follow-up
// list: each listed account as a header row followed by its listed lines;
// paying lines, closing accounts and reopening them; and the tax
// invoice/receipt that took over an account.
#include <cstdint>
#include <vector>

#include <QString>

namespace kem {

class MarkRun;

struct IskaRow {
    bool header = false;
    QString date;            // the account's, "dd/mm/yyyy"
    std::int32_t number = 0; // the account's number (its first line's document number)
    QString details;         // header: the first "עבור" line; line: its details
    std::int16_t customer = 0;
    QString name;
    double amount = 0;       // header: the sum of its listed lines
    double open = 0;         // amount including VAT less paid so far; header: the sum
    bool hasLines = false;   // header: a line is listed (else its sums stay empty)
    std::int32_t head = 0;   // hir record
    std::int32_t line = 0;   // him record; header: its first line record
    std::int16_t incomeCode = 0, pratimCode = 0;
    QString pratimTitle;
    QString avur;            // the account's first "עבור" line
    QString dateKey;         // "yyyymmdd"
    int cut = 0;             // the customer's cut number
};

// The accounts of hir in record order, open (modes 2, 3: not closed, lines
// not paid in full) or closed (mode 4: closed, lines paid in full); opens
// hir, him and lkh.
std::vector<IskaRow> ReadIskaRows(int mode);

// Each writes through `run` when given (MarkRun), and only into a record
// that still holds what the list showed (`listedOpen`: the open amount the
// list read): one paid, closed or reopened since is not written again.
// Adds `paid` to what line `line` has paid so far, a line still open with
// `listedOpen` to pay; the line is marked paid in full when that reaches its
// amount (within 0.009).
void PayIskaLine(std::int32_t line, double paid, double listedOpen, MarkRun* run = nullptr);
// Marks account `head` closed or open, an account listed open or closed.
void SetIskaClosed(std::int32_t head, bool closed, MarkRun* run = nullptr);
// A line paid in full, listed with `listedOpen` open, opened again: nothing
// paid, not marked paid.
void ReopenIskaLine(std::int32_t line, double listedOpen, MarkRun* run = nullptr);

// The number of the tax invoice/receipt whose lines paid a line of him; 0
// when none did (hhm of the year, read once).
class IskaRedeemers {
public:
    IskaRedeemers();
    std::int32_t of(std::int32_t himLine) const;
    // The first of them for any line of account `head` (its lines from its
    // first line record on, while the number stays).
    std::int32_t ofAccount(std::int32_t head) const;

private:
    std::vector<std::pair<std::int32_t, std::int32_t>> paid_;  // him line, document
};

} // namespace kem
