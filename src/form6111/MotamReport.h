#pragma once
// The printed reconciliation report for income tax: the book profit or loss
// of the year, the additions and deductions with their totals, the
// intermediate result, the inflation-law block (tax years before 2008), the
// carried losses (from 2008), the adjustments after the adjustments law, the
// information items, the notes and the manager's signature, laid out through
// the print engine from the year's reconciliation lines and year settings.
// Amounts are taken by the rule the entry grid's totals use (MotamGrid.h).
#include <cstdint>

#include <QString>

namespace kem {

// Lays out the report in the job the caller opened (OpenPrintPreview); a
// noFinish of 1 leaves the job open, any other value ends it. An empty file,
// or inflation-law lines from tax year 2008, show their message and close the
// preview instead. Sets gMotamBookProfit and gMotamAdjusted.
void PrintMotamReport(std::int16_t noFinish);

// The file number the report's header prints: the business details' income-tax
// file number; without one (blank or zeros) the number of form 6111's general
// details. Whichever is printed first, the reconciliation or form 6111.
QString MotamTikNumber();

// The caption's profit or loss wording for `value` (minus the amount):
// "a/b" takes b for a profit (value 0 or less) and a for a loss; "a & b"
// the same with the text before and after "&".
QString ChooseProfitLossWording(double value, const QString& text);

} // namespace kem
