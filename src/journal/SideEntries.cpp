/*
 * Builds single journal lines for the double entry, the salary voucher and the monthly charge,
 * along with the details text and the day check those entries need. Each builder starts from the
 * blank row of BlankJournalLine, fills its cells as text by column constant and hands the line
 * back. No state is kept between calls and nothing is saved here, so the caller gathers and posts
 * the lines.
 */
#include "journal/SideEntries.h"

#include <QDate>

#include "journal/TnaTransfer.h"
#include "shared/mdlFunctions.h"

namespace kem {

JournalLine DoubleEntryLine(const QString& day, const QString& month, const QString& year, const QString& details,
                            const QString& reference, std::int32_t account, const QString& mark, double amount) {
    JournalLine l = BlankJournalLine();
    l[kJcMisparIndex] = QString::number(std::int32_t(account));
    l[kJcMisparSoogPeula] = QStringLiteral("7");
    l[kJcYom] = day;
    l[kJcHodesh] = month;
    l[kJcShana] = year;
    l[kJcSoogmam] = QStringLiteral("0");
    l[kJcKod] = QStringLiteral("מעבר");
    l[kJcPratim] = details.trimmed();
    l[kJcAsmachta] = reference;
    l[kJcMisparlk] = QString::number(account);
    l[kJcDbcr] = mark;
    l[kJcSchoomKollelMam] = CellNumber(amount);
    l[kJcSchoomMam] = QStringLiteral("0");
    l[kJcSoogReshooma] = QStringLiteral(" ");
    return l;
}

int LastDayOfMonth(int year, int month) {
    const QDate d(year, month, 1);
    // An impossible year or month, such as month 13, answers 31 instead of failing, so a caller
    // that needs a real month checks it first, as ChargeDayRefusal does.
    return d.isValid() ? d.daysInMonth() : 31;
}

QString SalaryDetails(const QString& details, int month, const QString& taxYear) {
    // Only the start of the text is compared. Any other details, say X for month 3 of 2024, become
    // X 3/2024, with no leading zero in the month.
    if (details.startsWith(QStringLiteral("חלק עובד בק.ה."))) return details + QStringLiteral(" ") + taxYear;
    return details + QStringLiteral(" ") + QString::number(month) + QStringLiteral("/") + taxYear;
}

JournalLine SalaryJournalLine(int position, const SalaryLine& line, double debit, double credit, int day,
                              const QString& month, const QString& taxYear, std::int32_t transferAccount) {
    JournalLine l = BlankJournalLine();
    const bool expense = position <= 4;
    l[kJcMisparIndex] = QString::number(expense ? line.account : transferAccount);
    l[kJcMisparSoogPeula] = expense ? QStringLiteral("2") : QStringLiteral("7");
    l[kJcKod] = expense ? line.key : QStringLiteral("מעבר");
    l[kJcMisparlk] = expense ? QString() : QString::number(line.account);
    l[kJcDbcr] = expense ? QString() : kMarkCreditText;
    // Position 2 puts a minus sign before the text of its credit, so 150 posts as minus 150.
    // Positions 1, 3 and 4 take the debit, and from 5 on the credit goes in as it is.
    l[kJcSchoomKollelMam] = expense ? (position == 2 ? QStringLiteral("-") + CellNumber(credit) : CellNumber(debit))
                                    : CellNumber(credit);
    l[kJcYom] = PadZeros(qint64(day), 2);
    l[kJcHodesh] = month;
    l[kJcShana] = taxYear;
    l[kJcSoogmam] = QStringLiteral("0");
    l[kJcPratim] = line.details;
    l[kJcAsmachta] = QString();
    l[kJcSchoomMam] = QStringLiteral("0");
    l[kJcSoogReshooma] = QStringLiteral(" ");
    return l;
}

QString ChargeDayRefusal(int year, int month, int day) {
    if (month < 1 || month > 12) return QString();
    const int last = LastDayOfMonth(year, month);
    // For February 2023 the last day is 28, so day 28 passes while day 29 and day 0 get the
    // refusal text.
    if (day >= 1 && day <= last) return QString();
    return QStringLiteral("יום חוקי הינו מ 1 עד ") + QString::number(last);
}

JournalLine ChargeLine(std::int32_t customer, std::int32_t tariff, int day, const QString& month,
                       const QString& taxYear, const QString& details, std::int32_t chargeAccount) {
    JournalLine l = BlankJournalLine();
    l[kJcShana] = taxYear;
    l[kJcHodesh] = month;
    l[kJcYom] = PadZeros(qint64(day), 2);
    l[kJcMisparIndex] = QString::number(chargeAccount);
    l[kJcSoogmam] = QStringLiteral("0");
    l[kJcPratim] = details;
    l[kJcKod] = QStringLiteral("חיובחד");
    l[kJcAsmachta] = QString();
    l[kJcMisparlk] = QString::number(customer);
    l[kJcDbcr] = kMarkDebitText;
    l[kJcSchoomKollelMam] = QString::number(tariff);
    l[kJcSchoomMam] = QStringLiteral("0");
    l[kJcMisparSoogPeula] = QStringLiteral("6");
    return l;
}

} // namespace kem
