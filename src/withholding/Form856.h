#pragma once
// Form 856, the yearly report of tax withheld from suppliers and
// subcontractors: the per-supplier sums of the year, the monthly form-102
// figures kept in records 13..24 of the month and VAT control file, the
// sender details of the covering letter, and the file itself: a blank line,
// one record 60 per reported supplier, one record 70 and twelve records 80,
// each of 216 characters in code page 1255 and ended by CR LF.
#include <array>
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/WrittenFile.h"

namespace kem {

// Sums the form-856 window prepares when it opens.
struct Form856Sums {
    std::vector<double> gross, tax, vat, balance;   // per account 1..gLkhCount
    std::array<double, 13> monthGross{};            // folded by the reporting period
    std::array<std::int16_t, 13> monthSuppliers{};  // distinct accounts per month
    bool dataFound = false;                          // a record of the year with a gross above 0.6
};
// Reads the journal (supplier balances) and the open supplier withholding
// file (gMakorKind 2).
Form856Sums PrepareForm856Sums(bool bimonthly);

// One month of form 102 (records 12 + m): recipients at 20, payments 8,
// tax 12, VAT 16.
struct Form102Month {
    std::int32_t recipients = 0, payments = 0, tax = 0, vat = 0;
};
using Form102Year = std::array<Form102Month, 13>;   // months 1..12
Form102Year ReadForm102();
void StoreForm102(const Form102Year& year);
// A grid cell's value as stored: rounded, halves to even; not a number 0.
std::int32_t Form102Value(const QString& cellText);

// The warning about months whose withholding no form-102 payment covers;
// empty when there are none.
QString UnreportedMonthsMessage(const Form856Sums& sums, const Form102Year& year);

// The sender of the covering letter holds its required details.
bool SenderDetailsComplete();

// The file of a run: its name and lines, or the reason it cannot be written.
struct Form856File {
    QString problem;            // empty when the file can be written
    QString fileName;           // <last 8 of the deductions file number>.<last 3 of the year>
    QString path;               // in the business file's folder
    QStringList lines;          // 216 characters each
    int rec60Count = 0;
    std::int64_t creditBalanceTotal = 0;
    QChar payerKind;
    std::int64_t paymentsTotal = 0, taxTotal = 0, vatTotal = 0;
};
// Builds the lines. A supplier's identity number is checked with
// CheckIdNumber, which shows its own message; every other problem is named
// in `problem` and nothing is written.
Form856File BuildForm856File(const Form856Sums& sums, const Form102Year& year, bool bimonthly);
// Writes the file whole through a temporary file. Throws FileError. What
// it put in place: the printout of its records is read back from it.
WrittenFile WriteForm856File(const Form856File& file);

// Fixed fields of the lines.
QString Form856Text(const QString& text, int width);

// The message after a supplier's identity number failed its check, naming the
// form ("856" or "857") the suppliers appear in.
QString SupplierIdMessage(std::int32_t account, const QString& form = QStringLiteral("856"));

} // namespace kem
