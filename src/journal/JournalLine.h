#pragma once
// One line of the income and expense journal as the journal grid holds it:
// the texts of its seventeen cells, addressed by column. The rules that turn
// a journal record (RecKlt) into such a line and a line back into its record
// live here, so that the window, the transfer of issued documents and the
// side entries share them.
#include <array>
#include <cstdint>

#include <QString>

#include "shared/records.h"
#include "shared/sidemark.h"

namespace kem {

// Columns of the journal grid VsT, in their order. Column 0 holds the
// record number of the row's journal record and has no key.
enum JournalCol : int {
    kJcRecord = 0,
    kJcShana,           // year of the movement date
    kJcHodesh,          // month
    kJcYom,             // day
    kJcSoogmam,         // KltVatKind: 0 automatic, 1 forced
    kJcKod,             // code of the income or expense account
    kJcPratim,          // details
    kJcAsmachta,        // reference
    kJcMisparlk,        // customer-index account
    kJcDbcr,            // DebitCreditMark
    kJcSchoomKollelMam, // amount including VAT
    kJcSchoomMam,       // VAT
    kJcMisparIndex,     // income or expense account (hidden)
    kJcMisparSoogPeula, // its account type (hidden)
    kJcSoogMismach,     // document kind of a transferred line (hidden)
    kJcBruto874,        // gross amount for the detailed VAT file
    kJcSoogReshooma,    // PCN874 registration type 0..7
    kJournalCols
};

// The key of a column ("shana" ... "soogreshooma"); empty for column 0.
QString JournalColKey(int col);

struct JournalLine {
    std::array<QString, kJournalCols> cell;

    QString& operator[](int col) { return cell[std::size_t(col)]; }
    const QString& operator[](int col) const { return cell[std::size_t(col)]; }

    // The numeric value of a cell as the grid reads it (0 when it holds no
    // number); an Integer field takes it rounded to a whole number.
    double value(int col) const;
    std::int32_t whole(int col) const;
    // The side shown: "ח", "ז", or empty.
    QString mark() const;
    // The record number in column 0.
    std::int32_t record() const { return whole(kJcRecord); }
    // "dd/mm/yyyy" from the day, month and year cells as they stand.
    QString dateText() const;
};

// The text a number gets in a cell the program fills: the shortest decimal
// form (up to 15 significant digits), a point, no grouping.
QString CellNumber(double value);
// The numeric value of a cell's text as the grid reads it (0 when it holds
// no number).
double CellValue(const QString& text);

// The mark of a side cell as the grid shows it: the list number 1 or 2, or
// the letter itself; anything else is no side.
QString MarkOfCell(const QString& cellText);

// PCN874 registration type: the number of the list ↔ the letter stored in
// the record. Number 0 is a blank; a letter outside the table gives 0; a
// number outside 0..7 gives no letter (the record keeps its own).
int Pcn874NumberOfLetter(QChar letter);
bool Pcn874LetterOfNumber(const QString& cellText, QChar& letter);

// What LoadKltIntoGrid shows for journal record n. `code` and `type` are
// the account's code (trimmed) and type when its index account is valid.
JournalLine LineFromRecord(std::int32_t n, const RecKlt& rec, const QString& code, const QString& type);

// The row save's fields: a draft line (permanent false) fills every field of
// the record but the allocation number, the fields it does not own (bytes 68
// and 83..118) staying as they are; a permanent line changes only its
// details, registration letter, reference, customer, side, date and gross
// amount, and its amount and account only when the record belongs to entry
// month 1. `entryMonth` is the month a draft is saved in (gToMonth).
void PutLineIntoRecord(const JournalLine& line, bool permanent, int entryMonth, RecKlt& rec);

// The save of a journal line asks for its allocation number by the rule
// the print of an invoice uses (HakzaaNeeded): a sale, the line's index
// account being of income (types 1 and 4, the sales of the PCN874 file),
// dated so, whose amount before VAT (|amount including VAT − VAT|) lies
// above the threshold and which charges VAT. A supplier's invoice (types 2
// and 3) is asked for the number its paper carries once, as it is typed
// (`typedNow`, a line not yet in the journal; its PCN874 record carries
// it); an edit of a saved line asks only for a sale's. `accountType` is the
// type of the record's index account.
bool HakzaaNeededForLine(const RecKlt& rec, int accountType, bool typedNow);

} // namespace kem
