#pragma once
// The withholding files klk (tax withheld by customers, gMakorKind 1) and
// nbs (tax withheld from suppliers and subcontractors, gMakorKind 2): the
// rows of an entry month, the checks of a row, and the save of a month back
// into the file, reusing free records and appending at the end.
//
// The routines work on the open withholding file (gMakorFile, gMakorCount)
// and the customer index (gLkhFile, gLkhCount); they show nothing.
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "shared/records.h"

namespace kem {

// One row of the entry grid, as typed.
struct MakorRow {
    QString year, month, day;     // the payment date's parts
    QString number;               // customer or supplier number
    QString cheque, invoice;
    double gross = 0, tax = 0, vat = 0;
};

// The word for the counterparty in messages: "לקוח" or "ספק/ק.משנה".
QString MakorPartyWord(int makorKind);

// The account is of the window's kind: a customer (group 0..500) for klk, a
// supplier or subcontractor (501..900) for nbs.
bool IsMakorParty(std::int32_t account, int makorKind);

// Messages of the row checks (empty when the check passes).
QString MakorDateProblem(const MakorRow& row);           // the year, month and day cells
QString MakorNumberProblem(const QString& number, int makorKind);
bool MakorTaxAboveGross(const MakorRow& row);

// What the save does with a row.
enum class MakorRowUse {
    Blank,     // nothing in it: passed over
    Write,     // written into the month
    Dropped,   // no number, no gross or (customers) no tax: not written, its record freed
    Refused,   // a wrong number, date or tax: the save cannot go on
};
struct MakorRowCheck {
    MakorRowUse use = MakorRowUse::Blank;
    QString problem;              // Dropped and Refused: why
};
MakorRowCheck CheckMakorRow(const MakorRow& row, int makorKind);

// Writes the rows (in order) as the records of entry month `month`: each
// qualifying row takes the next record that is free or already of the month,
// or a new record at the end; the month's records left over are freed. Rows
// that are not Write are passed over. Reopens the file at the end.
void SaveMakorMonth(int month, const std::vector<MakorRow>& rows, int makorKind);

// "ddmmyyyy" of a row whose parts passed MakorDateProblem.
QString MakorRowDate(const MakorRow& row);

} // namespace kem
