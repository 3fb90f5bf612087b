#pragma once
// The two sides of a journal line on an income or expense account. The sign
// of the amount is the account's side: a positive amount credits an income
// account (types 1, 4 and 5) and debits an expense account (types 2 and 3),
// a negative one the other way. The mark "ח"/"ז" is the side of the line's
// customer. The two sides must differ: an invoice debits the customer while
// it credits the income ("ח" with an amount not below 0), a credit note to a
// customer is "ז" with a minus; a supplier's invoice is "ז" with an amount not
// below 0, its credit note "ח" with a minus. A line whose two sides are the
// same (a supplier credited while its expense is reduced) cannot balance, and
// no book can read it as it was meant.
//
// Lines of a tax invoice/receipt and of a payment voucher are written with
// their customer's other side on a line of its own (the charge line, the
// payment part): they keep the shape the transfer gives them.
#include <cstdint>
#include <vector>

#include <QChar>
#include <QString>

namespace kem {

class RecordFile;
struct RecKlt;

// Of an account of this type, the amount's sign is its side (1 a positive
// amount credits it, -1 debits it); 0 for the types whose lines are no
// income or expense (the private and built-in accounts of types 6 and 7).
int AccountSideSign(int accountType);

// True when the customer's side of the line is the side its amount puts the
// account on. `documentKind` is the line's document kind (0 typed).
bool LineSidesClash(int accountType, int documentKind, QChar mark, double amount);
bool LineSidesClash(int accountType, const RecKlt& line);

// How such a line is to be typed, for a refusal or a list of stored lines
// (lines separated by CR LF). `accountType` chooses the income or the
// expense wording.
QString SidedLineHowTo(int accountType);

// A stored line whose two sides are the same.
struct ClashingLine {
    std::int32_t record = 0;
    int month = 0;      // entry month
    QString reference;  // trimmed
};
// The journal's lines whose two sides are the same, in record order; the
// account types read from the index file given (both files open).
std::vector<ClashingLine> FindClashingLines(const RecordFile& klt, const RecordFile& ind);
// The message that names them (entry month, reference and movement number)
// and says how each is mended; empty when there are none.
QString ClashingLinesMessage(const std::vector<ClashingLine>& lines);

} // namespace kem
