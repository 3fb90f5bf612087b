/*
 * Turns stored movements into ledger card lines and adds those lines to the card's running totals.
 * Journal records, document movements and bank deposits have a function each, and all of them fill
 * the same KartisLine with an absolute amount and a separate side. The account numbers, the tax
 * year and the options they depend on come in through KartisRules. A caller then passes the lines
 * in card order to AddKartisLineToTotals(), which works on globals, and reads the balance with
 * KartisTotalsBalance().
 */
#include "cards/kartislines.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "issuing/records.h"
#include "journal/TnaTransfer.h"
#include "shared/custbalance.h"
#include "shared/prevyear.h"
#include "shared/records.h"
#include "shared/runtime.h"
#include "shared/sysaccounts.h"

namespace kem {

namespace {

// The printed and the spreadsheet cards compare a line's mark with this same letter to recognise
// document lines, so a change here has to be made there too.
const QString kDocumentMark = QStringLiteral("מ");

// Year of a stored "ddmmyyyy" date: its last four characters; blank is 0.
int YearOfDate(const QString& ddmmyyyy) { return int(Val(ddmmyyyy.mid(4, 4))); }
int MonthOfDate(const QString& ddmmyyyy) { return int(Val(ddmmyyyy.mid(2, 2))); }

} // namespace

std::int32_t KartisRules::KodAccount(int code) const {
    // The size check also covers a table shorter than the code range: a code without an entry
    // answers 0, the same as one with no linked account.
    if (code < 1 || code > kIncomeCodeCount || std::size_t(code) >= kodIndex.size()) return 0;
    return kodIndex[std::size_t(code)];
}

QString KartisRules::Code(std::int32_t account) const {
    if (account < 1 || std::size_t(account) >= codes.size()) return {};
    return codes[std::size_t(account)];
}

namespace {

// Pieces of the stored date put one after another; a piece beyond the end of
// the text is cut short as QString::mid cuts it. One allocation per text.
QString DatePieces(const QString& date, std::initializer_list<std::pair<int, int>> pieces, QChar separator = QChar()) {
    QString out;
    out.reserve(12);
    bool first = true;
    for (const auto& [from, length] : pieces) {
        // The separator is written even when the piece itself is missing, so an empty text gives
        // "//" with a slash. For "05032024" the screen form is 05/03/2024.
        if (!first && !separator.isNull()) out += separator;
        first = false;
        if (from < date.size()) out += QStringView(date).mid(from, std::min<qsizetype>(length, date.size() - from));
    }
    return out;
}

} // namespace

QString KartisScreenDate(const QString& date) { return DatePieces(date, {{0, 2}, {2, 2}, {4, 4}}, QLatin1Char('/')); }

QString KartisLine::ScreenDate() const { return KartisScreenDate(date); }

QString KartisLine::MonthKey() const { return DatePieces(date, {{4, 4}, {2, 2}}); }

// Year, month, day: "05032024" becomes "20240305", so comparing keys as text orders them by date.
QString KartisLine::DateKey() const { return DatePieces(date, {{4, 4}, {2, 2}, {0, 2}}); }

bool KartisLineOfKlt(const RecKlt& rec, std::int32_t number, const KartisRules& rules, KartisLine& line) {
    return KartisLineOfKlt(rec, number, rules, rec.date.str(), line);
}

// On false the line is left untouched. On true the fields are filled except charge, which stays as
// the caller passed it.
bool KartisLineOfKlt(const RecKlt& rec, std::int32_t number, const KartisRules& rules, const QString& date,
                     KartisLine& line) {
    const QChar side = rec.dbcr.at(0);
    if (!IsSideMark(side)) return false;
    // With firstDraft at 501, record 500 is permanent and record 501 is a draft.
    line.mark = number >= rules.firstDraft ? QStringLiteral("ט") : QStringLiteral(" ");
    line.number = number;
    line.account = rec.misparindex;
    line.accountCode = rules.Code(line.account);
    line.entryMonth = rec.chodesh;
    line.date = date;
    line.reference = rec.asmachta.str();
    line.details = rec.pratim.str();
    line.docKind = rec.soogmismach;
    line.side = side;
    // The sign is dropped because the side alone decides where the amount counts.
    line.amount = std::fabs(rec.schoomkollelmam);
    return true;
}

// Returns how many entries of lines were filled, from the front; entries beyond that count keep
// their old contents. A charge line, when there is one, comes first.
int KartisLinesOfTna(const RecTna& rec, std::int32_t number, const KartisRules& rules, bool cardCompany,
                     std::array<KartisLine, 2>& lines) {
    const int kind = rec.SourceKind;
    const double amount = rec.Amount;
    if (amount == 0 || kind == kTnaShovarPayment) return 0;
    const bool redeems = rec.RedeemsKbz.str() == QStringLiteral("1");
    if (kind == kTnaHeshKabPayment && !redeems) return 0;

    const QString docDate = rec.Date.str();
    const QString dueDate = rec.DueDate.str();
    const bool byDueDate = cardCompany || kind == kTnaKabala || kind == kTnaKbz || kind == kTnaHeshKabPayment;

    KartisLine base;
    base.mark = kDocumentMark;
    base.number = number;
    base.entryMonth = MonthOfDate(docDate);
    base.reference = rec.DocNumber.trimmed();
    // The zero test above looks at the stored amount, so a kTnaTM movement still gives a line,
    // with an amount of 0 that leaves the totals' sums alone.
    base.amount = kind == kTnaTM ? 0.0 : std::fabs(amount);

    int n = 0;
    const int code = rec.IncomeCode;
    if (kind == kTnaHeshKab && rec.PaysIska.str() != QStringLiteral("1") && code >= 1 && code <= kIncomeCodeCount &&
        !rules.noAutoCharge) {
        const std::int32_t linked = rules.KodAccount(code);
        const QString date = cardCompany ? dueDate : docDate;
        // No charge is made when the income code leads to the pikadon or hotzLakoach account, or
        // when the date lies beyond the card's year.
        if (linked != rules.pikadon && linked != rules.hotzLakoach && YearOfDate(date) <= rules.year) {
            KartisLine& c = lines[std::size_t(n++)];
            c = base;
            c.account = rules.hiuvHk;
            c.accountCode = QStringLiteral("חיובחק");
            c.date = date;
            c.details = QStringLiteral("חיוב מחש'/קבלה");
            c.docKind = kTnaHeshKab;
            // The side is asked for as if the movement were of kind kTnaHesh; the movement's own
            // line further down uses its real kind.
            c.side = TnaCustomerMark(kTnaHesh, amount);
            c.charge = true;
        }
    }

    // The counter account the transfer will post; a redeemed temporary
    // receipt gives back what the temporary receipts took.
    std::int32_t account = 0;
    switch (kind == kTnaHeshKabPayment ? TnaLineAccount::Kzmanit : TnaOwnLineAccount(rec)) {
    case TnaLineAccount::Iska: account = rules.iska; break;
    case TnaLineAccount::Kupa: account = rules.kupa; break;
    case TnaLineAccount::MasMakor: account = rules.masMakor; break;
    case TnaLineAccount::Kzmanit: account = rules.kzmanit; break;
    case TnaLineAccount::IncomeCode:
        // A code without a place in the index ends the work here. Returning n instead of 0 keeps a
        // charge line already made.
        if (code < 1 || code > rules.indCount() || code > kIncomeCodeCount) return n;
        account = rules.KodAccount(code);
        break;
    }

    const QString date = byDueDate ? dueDate : docDate;
    // On a card for 2023, a movement valued "15012024" is left out. A blank date counts as year 0
    // and passes.
    if (YearOfDate(date) > rules.year) return n;

    KartisLine& l = lines[std::size_t(n++)];
    l = base;
    l.account = account;
    l.accountCode = rules.Code(account);
    l.date = date;
    l.docKind = kind;
    l.side = TnaCustomerMark(kind, amount);
    if (rules.trust)
        l.details = rec.Details.str();
    else if (kind == kTnaHeshKabPayment)
        l.details = QStringLiteral("חש/קב שנפרעה מקב' זמנית");
    else
        l.details = rec.Details.trimmed();
    return n;
}

// False leaves the line untouched; otherwise it is reset first, so nothing of an earlier use
// survives. The entry month comes from the document date, but the value date and the year test use
// the due date.
bool KartisDepositLineOfTna(const RecTna& rec, std::int32_t number, const KartisRules& rules, KartisLine& line) {
    if (rec.Amount == 0 || TnaTransferBank(rec) == 0) return false;
    const QString date = rec.DueDate.str();
    if (YearOfDate(date) > rules.year) return false;
    line = KartisLine{};
    line.mark = kDocumentMark;
    line.number = number;
    line.entryMonth = MonthOfDate(rec.Date.str());
    line.reference = rec.DocNumber.trimmed();
    line.amount = std::fabs(rec.Amount);
    line.account = rules.kupa;
    line.accountCode = rules.Code(rules.kupa);
    line.date = date;
    line.docKind = 0;
    line.side = TnaCustomerMark(kTnaHafkada, rec.Amount);
    line.details = rules.trust ? rec.Details.str() : PratimHafkada(rec);
    return true;
}

void AddKartisLineToTotals(const KartisLine& line, const KartisRules& rules) {
    AddKartisLineToTotals(line.side, line.amount, line.account, rules);
}

void AddKartisLineToTotals(QChar side, double amount, std::int32_t account, const KartisRules& rules) {
    // The two sides' texts are shared, not made again for every line.
    gKartisLineMark = IsDebitMark(side) ? kMarkDebitText : IsCreditMark(side) ? kMarkCreditText : QString(side);
    // The totals functions take no side or amount as arguments, so these globals must be set
    // before either is called.
    gKartisLineAmount = amount;
    gKartisLineAccount = account;
    if (rules.trust)
        AddToKartisTotalsPikadon(rules.pikadon, rules.hotzLakoach);
    else
        AddToKartisTotals();
}

// In the trust layout, pairs of 100 debit, 250 credit and 50 debit give 100 - 250 + 50 = -100, a
// credit balance.
double KartisTotalsBalance(bool trust) {
    if (trust)
        return (gHotzDebit - gHotzCredit) + (gPikadonDebit - gPikadonCredit) + (gOtherDebit - gOtherCredit);
    return gKartisDebitTotal - gKartisCreditTotal;
}

QString KartisPaddedAmount(double amount) {
    QString t = Format(amount, QStringLiteral("##0.#0"));
    // A text of 7 characters gets 6 blanks; one of 13 or more is returned as it is.
    if (t.size() < 13) t += QString(13 - t.size(), QChar(' '));
    return t;
}

} // namespace kem
