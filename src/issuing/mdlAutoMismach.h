#pragma once
// Automatic document runs: a transaction account for every account of the
// customer index with a tariff (run 1), and a tax invoice/receipt for every
// open cheque of a temporary receipt due up to a chosen date of the month
// (run 2). Each document is saved as one step under its kind's lock, in the
// layouts of the documents of the issuing window.
#include <cstdint>

#include <QDate>
#include <QString>
#include <QStringList>

namespace kem {

struct RecLkh;

struct AutoRunInput {
    QString forText;              // txtAvur: the first 'for' line of every document
    int incomeCode = 0;           // cboHeshbonHachnasa
    int pratimCode = 0;           // cboPratimMekuzarim
    QString pratimTitle;          // txtPratimMekuzarim (or the code's text)
    QString details;              // txtShoora: the line's details
    int fromCut = 0, toCut = 99;  // txtFromHatach, txtToHatach
    QDate upTo;                   // run 2: mskDate, the last due date
};

struct AutoRunResult {
    // NoChequeThisMonth: run 2 found no open cheque due in this month at
    // all; NothingFound: nothing of the run's choice (cuts, date) to make.
    enum Outcome { Made, NothingFound, EarlierCheques, NoChequeThisMonth } outcome = NothingFound;
    std::int32_t first = 0, last = 0;  // numbers of the documents made
    int count() const { return outcome == Made ? last - first + 1 : 0; }
};

// The lists of the window: "nn name" of every income code with an account
// key, "nn text" of every short-details code with a text; each after its
// prompt item. The code of an item is the number of its first two characters.
QStringList AutoIncomeCodeItems();
QStringList AutoPratimItems();
int AutoItemCode(const QString& item);

// The VAT of a line of `amount` with VAT for the customer: 0 in "אילת",
// else by the income code's VAT flag (not "0") at gVatRate[0]; all decimals.
double AutoLineVat(const RecLkh& customer, int incomeCode, double amount);

// Run 1 over the customer index (gLkhFile open); kind 1 is selected.
AutoRunResult RunIskaByTariff(const AutoRunInput& in);
// Run 2 over the temporary receipts' payment lines; kind 2 is selected.
// Refused (EarlierCheques, nothing written) while an open cheque is due in
// an earlier month than in.upTo.
AutoRunResult RunHeshKabFromKbz(const AutoRunInput& in);

// Prints the documents first..last of the current kind through the document
// printing window.
void PrintAutoMismachim(std::int32_t first, std::int32_t last);

} // namespace kem
