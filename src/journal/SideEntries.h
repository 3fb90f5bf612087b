#pragma once
// The lines of the journal's side entries, built apart from the window: the
// double entry between two balance accounts, the salary voucher and the
// monthly tariff charges. Each entry's lines are checked together and posted
// together by the journal window.
#include <cstdint>
#include <vector>

#include <QString>

#include "journal/JournalLine.h"

namespace kem {

// ---- Double entry ---------------------------------------------------------------
// One of the two lines against the transfer account "מעבר" (gSysAccMaavar):
// mark "ח" for the debit account, "ז" for the credit account.
JournalLine DoubleEntryLine(const QString& day, const QString& month, const QString& year, const QString& details,
                            const QString& reference, std::int32_t account, const QString& mark, double amount);

// ---- Salary voucher ---------------------------------------------------------------
struct SalaryLine {
    int kind = 1;                 // 1 an income and expense account, 2 a customer-index account
    std::int32_t account = 0;
    QString key;                  // the account's key (code)
    QString details;
};

// The last day of a month of a year, by the calendar (29 in February of
// every leap year).
int LastDayOfMonth(int year, int month);
// The details a voucher line shows: an employee's share of the pension fund
// ("חלק עובד בק.ה.") gets the tax year, any other line the month and year.
QString SalaryDetails(const QString& details, int month, const QString& taxYear);
// The journal line of voucher line `position` (1-based): lines 1..4 post to
// their income and expense account (line 2 with its credit amount negated),
// later lines to the transfer account with their customer-index account.
JournalLine SalaryJournalLine(int position, const SalaryLine& line, double debit, double credit, int day,
                              const QString& month, const QString& taxYear, std::int32_t transferAccount);

// ---- Monthly charges ----------------------------------------------------------------
// The refusal of a day of the charge run for entry month `month` of `year`
// (empty when accepted; any day when the month is not 1..12).
QString ChargeDayRefusal(int year, int month, int day);
// The charge line of one customer-index account.
JournalLine ChargeLine(std::int32_t customer, std::int32_t tariff, int day, const QString& month,
                       const QString& taxYear, const QString& details, std::int32_t chargeAccount);

} // namespace kem
