/*
 * Tests whether a journal line puts its customer and its account on the same side, and words the
 * message for the lines that do. FindClashingLines loads the account types from the index, then
 * passes over the journal once and puts lines with a customer and an indexed account to
 * LineSidesClash. Its result is what ClashingLinesMessage expects. No state is kept between calls,
 * and neither file is written.
 */
#include "shared/linesides.h"

#include "platform/RecordFile.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
#include "shared/sidemark.h"

namespace kem {
namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// How many lines the message names one by one.
constexpr std::size_t kNamedLines = 20;

} // namespace

int AccountSideSign(int accountType) {
    switch (accountType) {
    case 1:
    case 4:
    case 5:
        return 1;
    case 2:
    case 3:
        return -1;
    default:
        return 0;
    }
}

bool LineSidesClash(int accountType, int documentKind, QChar mark, double amount) {
    const int sign = AccountSideSign(accountType);
    // A zero amount has no sign, so it puts the account on no side and cannot clash.
    if (sign == 0 || amount == 0 || !IsSideMark(mark)) return false;
    if (documentKind == kTnaHeshKab || documentKind == kTnaShovar) return false;
    // The account is credited when the amount's sign is the type's.
    const bool accountCredited = (amount > 0) == (sign > 0);
    // Type 2 with -100: both comparisons are false, so the account is credited, and a credit mark
    // clashes. With +100 it is debited, and the same mark passes.
    return accountCredited == IsCreditMark(mark);
}

bool LineSidesClash(int accountType, const RecKlt& line) {
    const QChar mark = IsDebitMark(line.dbcr) ? kMarkDebit : IsCreditMark(line.dbcr) ? kMarkCredit : kMarkNone;
    return LineSidesClash(accountType, line.soogmismach, mark, line.schoomkollelmam);
}

QString SidedLineHowTo(int accountType) {
    if (AccountSideSign(accountType) > 0)
        return QStringLiteral("חשבונית ללקוח: ח וסכום לא במינוס") + kLineBreak +
               QStringLiteral("הודעת זיכוי ללקוח: ז וסכום במינוס");
    // Types whose sign is 0 also get the expense wording.
    return QStringLiteral("חשבונית ספק: ז וסכום לא במינוס") + kLineBreak +
           QStringLiteral("הודעת זיכוי מספק: ח וסכום במינוס");
}

std::vector<ClashingLine> FindClashingLines(const RecordFile& klt, const RecordFile& ind) {
    // Slot 0 is a filler, so that an account's record number is its subscript.
    std::vector<int> types(1, 0);
    {
        RecordScanner scan(ind);
        while (const RecInd* r = scan.nextAs<RecInd>()) {
            const char c = r->type.bytes[0];
            // A type that is not a digit still takes a slot, as 0; skipping it would shift every
            // later account.
            types.push_back(c >= '0' && c <= '9' ? c - '0' : 0);
        }
    }
    std::vector<ClashingLine> found;
    RecordScanner scan(klt);
    while (const RecKlt* r = scan.nextAs<RecKlt>()) {
        const int a = r->misparindex;
        // The bounds test must come before the subscript below.
        if (a < 1 || a >= int(types.size()) || r->misparlk < 1) continue;
        if (LineSidesClash(types[std::size_t(a)], *r)) found.push_back({scan.number(), r->chodesh, r->asmachta.trimmed()});
    }
    return found;
}

QString ClashingLinesMessage(const std::vector<ClashingLine>& lines) {
    if (lines.empty()) return {};
    QString text = QStringLiteral("נמצאו בקליטת הכנסות והוצאות שורות שבהן הלקוח/ספק והסעיף רשומים באותו צד,") +
                   kLineBreak + QStringLiteral("ולכן אינן נקראות נכון בכרטיס, ביתרות ובקבצים:");
    for (std::size_t i = 0; i < lines.size() && i < kNamedLines; ++i) {
        const ClashingLine& l = lines[i];
        const QString month = l.month >= 1 && l.month <= 12 ? MonthName(l.month) : QString::number(l.month);
        text += kLineBreak + QStringLiteral("חודש ") + month + QStringLiteral(", אסמכתא ") +
                (l.reference.isEmpty() ? QStringLiteral("(ללא)") : l.reference) + QStringLiteral(", תנועה מספר ") +
                QString::number(l.record);
    }
    // With 23 lines, 20 are named and this adds the remaining 3.
    if (lines.size() > kNamedLines)
        text += kLineBreak + QStringLiteral("ועוד ") + QString::number(lines.size() - kNamedLines) +
                QStringLiteral(" שורות");
    // Types 1 and 2 merely select the income and expense wordings, each joined onto one line.
    text += kLineBreak + QStringLiteral("יש לתקן כל שורה כך:") + kLineBreak + QStringLiteral("בסעיף הכנסות - ") +
            SidedLineHowTo(1).replace(kLineBreak, QStringLiteral("; ")) + kLineBreak + QStringLiteral("בסעיף הוצאות - ") +
            SidedLineHowTo(2).replace(kLineBreak, QStringLiteral("; "));
    return text;
}

} // namespace kem
