/*
 * Turns the open journal, index and document files into the rows and totals of two month-by-month
 * tables, one by account and one by customer. Each builder first adds the movements into a flat
 * array of doubles, 13 slots per account or customer with the month as offset, and rounds only
 * once they are all in. WholeMonths does that rounding for both and also decides whether a row
 * exists, so totals are sums of rounded figures. Files, counts and the type list are globals that
 * must be ready before the call.
 */
#include "reports/MonthlyComparison.h"

#include <algorithm>
#include <cmath>

#include "issuing/records.h"
#include "platform/Controls.h"
#include "platform/RecordFile.h"
#include "shared/amounts.h"
#include "shared/custbalance.h"
#include "shared/globals.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"

namespace kem {
namespace {


// The account's type as gIndTypes holds it; 0 beyond what it holds.
int TypeOf(std::int32_t a) { return a >= 0 && std::size_t(a) < gIndTypes.size() ? gIndTypes[std::size_t(a)] : 0; }

// Rounds the month sums [1..12] of one row into whole amounts with the year
// total; false when no month counts.
bool WholeMonths(const double* sums, MonthAmounts& whole) {
    whole.fill(0);
    bool any = false;
    for (int m = 1; m <= 12; ++m) {
        // A sum of 0.3 passes this test yet rounds to 0, so it makes the row count although its
        // month holds 0.
        if (!AmountReachesTolerance(sums[m])) continue;
        whole[std::size_t(m)] = CLngRoundOr0(sums[m]);
        // Adding the rounded months keeps the row consistent: 10.4 and 10.4 give 20, where
        // rounding their sum would give 21.
        whole[13] += whole[std::size_t(m)];
        any = true;
    }
    return any;
}

void SetProgress(ProgressBar* bar, double max) {
    // Callers pass their optional bar straight in, so null simply means no progress display.
    if (!bar) return;
    bar->setMin(0);
    bar->setMax(max);
    bar->setValue(0);
}

} // namespace

// ---- Per account ------------------------------------------------------------------

QString RvhTypeCaption(int type) {
    switch (type) {
    case 1: return QStringLiteral("הכנסות רגילות");
    case 2: return QStringLiteral("הוצאות");
    case 3: return QStringLiteral("רכישות רכוש קבוע");
    case 4: return QStringLiteral("תקבולים היוצרים רווחי הון, חשבוניות עצמיות");
    case 5: return QStringLiteral("הכנסות שאינן 'עסקאות' לצרכי מס ערך מוסף");
    case 6: return QStringLiteral("הכנסות פרטיות, חש' עסקה, קבלות וחש' אינפורמטיביים נוספים");
    case 7: return QStringLiteral("הוצאות פרטיות");
    default: return {};
    }
}

RvhTable BuildRvhTable(ProgressBar* progress) {
    RvhTable t;
    const std::int32_t n = std::max(gIndCount, 0);
    // Account a owns slots a*13 to a*13+12, so account 2 in March is slot 29. Offset 0 of a row
    // stays unused.
    std::vector<double> sums((std::size_t(n) + 1) * 13, 0.0);
    SetProgress(progress, gKltCount);
    {
        RecordScanner scan(gKltFile, 1, gKltCount);
        while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
            if (progress && (scan.number() & 0xfff) == 0) progress->setValue(scan.number());
            const std::int32_t a = rec->misparindex;
            const int m = rec->chodesh;
            // The month check matters as much as the account check: month 13 would fall into the
            // next account's row.
            if (a < 1 || a > n || m < 1 || m > 12) continue;
            sums[std::size_t(a) * 13 + std::size_t(m)] += rec->net();
        }
    }
    SetProgress(progress, n);
    std::vector<MonthAmounts> whole(std::size_t(n) + 1);
    std::vector<bool> moved(std::size_t(n) + 1, false);
    for (std::int32_t a = 1; a <= n; ++a) {
        if (progress && (a & 0xff) == 0) progress->setValue(a);
        const int type = TypeOf(a);
        // The per-type arrays have 8 entries, so a type outside 1 to 7 must be dropped before it
        // is used as an index.
        if (type < 1 || type > 7) continue; // no block of its own
        if (!WholeMonths(&sums[std::size_t(a) * 13], whole[std::size_t(a)])) continue;
        moved[std::size_t(a)] = true;
        ++t.accountsPerType[std::size_t(type)];
        for (int m = 1; m <= 13; ++m) t.typeTotals[std::size_t(type)][std::size_t(m)] += whole[std::size_t(a)][std::size_t(m)];
    }

    // The returned reference points into the vector and may dangle after the next add, so a row
    // has to be completed before another is added.
    const auto add = [&t](RvhRow::Kind kind, int type) -> RvhRow& {
        RvhRow r;
        r.kind = kind;
        r.type = type;
        t.rows.push_back(r);
        return t.rows.back();
    };
    for (int type = 1; type <= 7; ++type) {
        // Tested before empty types are skipped, so the difference appears even when type 3 has no
        // accounts.
        if (type == 3 && t.accountsPerType[1] > 0 && t.accountsPerType[2] > 0) {
            RvhRow& d = add(RvhRow::Kind::Difference, 0);
            d.label = QStringLiteral("הפרש בין הכנסות להוצאות");
            for (int m = 1; m <= 13; ++m) {
                const std::int32_t in = t.typeTotals[1][std::size_t(m)], out = t.typeTotals[2][std::size_t(m)];
                d.amounts[std::size_t(m)] = in - out;
                // Tells an equal month from a differing one: 500 against 500 is marked false.
                d.shown[std::size_t(m)] = in != out;
            }
            add(RvhRow::Kind::Rule, 0);
        }
        if (t.accountsPerType[std::size_t(type)] == 0) continue;
        add(RvhRow::Kind::TypeHeading, type).label = RvhTypeCaption(type);
        for (std::int32_t a = 1; a <= n; ++a) {
            if (!moved[std::size_t(a)] || TypeOf(a) != type) continue;
            RecInd rec{};
            gIndFile.read(a, rec);
            RvhRow& r = add(RvhRow::Kind::Account, type);
            r.account = a;
            r.label = rec.name.trimmed();
            r.amounts = whole[std::size_t(a)];
        }
        // With a single account its own row already equals the type's total, so no total row is
        // added.
        if (t.accountsPerType[std::size_t(type)] >= 2) {
            add(RvhRow::Kind::Underline, type);
            add(RvhRow::Kind::TypeTotal, type).amounts = t.typeTotals[std::size_t(type)];
        }
        add(RvhRow::Kind::Rule, type);
    }
    return t;
}

// ---- Per customer -----------------------------------------------------------------

QString CustComparisonKindWord(int kind) {
    switch (kind) {
    case 1: return QStringLiteral("פקדונות");
    case 2: return QStringLiteral("הוצאות לקוח");
    default: return QStringLiteral("הכנסות");
    }
}

// Adds journal records and untransferred documents into the same customer-by-month array, then
// walks the customer index to filter, round and total. The kind selects both the accounts that
// count and the amount taken from a record.
CustComparison BuildCustComparison(int kind, int fromCut, int toCut) {
    CustComparison out;
    const std::int32_t customers = std::max(gLkhCount, 0);
    std::vector<double> sums((std::size_t(customers) + 1) * 13, 0.0);
    const auto accountFits = [kind](std::int32_t a) {
        // Refusing numbers below 1 first means a built-in account number of 0 cannot match records
        // without an account.
        if (a < 1 || a > gIndCount) return false;
        if (kind == 1) return a == gSysAccPikadon;
        if (kind == 2) return a == gSysAccHotzLakoach;
        return TypeOf(a) == 1;
    };

    {
        RecordScanner scan(gKltFile, 1, gKltCount);
        while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
            const QChar side = rec->dbcr.at(0);
            const std::int32_t c = rec->misparlk;
            const int m = rec->chodesh;
            if (!IsSideMark(side) || c < 1 || c > customers || m < 1 || m > 12) continue;
            if (!accountFits(rec->misparindex)) continue;
            double v = 0;
            // Income keeps the sign of net(). The other kinds take the sign from the side mark
            // alone: a credit of 100 adds 100 and a debit of 100 subtracts 100, whatever sign is
            // stored.
            if (kind == 0)
                v = rec->net();
            else
                v = IsCreditMark(side) ? std::fabs(rec->schoomkollelmam) : -std::fabs(rec->schoomkollelmam);
            sums[std::size_t(c) * 13 + std::size_t(m)] += v;
        }
    }

    // Documents the journal has not taken over yet, wherever they stand in
    // the file (a movement taken over out of order does not hide older ones).
    if (gTnaFile.isOpen()) {
        RecordScanner scan(gTnaFile, 1, gTnaFile.count());
        while (const RecTna* rec = scan.nextAs<RecTna>()) {
            // These are already in the journal scanned above and would be counted twice.
            if (rec->Transferred.at(0) == QChar('1')) continue;
            // As its journal line will count: the income by its amount
            // without VAT, a trust account by the customer's credit.
            const TnaBalanceShare share = UntransferredBalanceShare(*rec);
            const std::int32_t c = share.account;
            if (c < 1 || c > customers || !accountFits(share.incomeAccount)) continue;
            // Deposits and client expenses are negated to match the credit-positive sign of the
            // journal pass.
            const double v = kind == 0 ? share.income : kind == 1 ? -share.deposits : -share.clientExpenses;
            if (v == 0) continue;
            const QString date = rec->Date.str();
            if (date.right(4) != gShnatMas) continue;
            // Characters 2 and 3 of the date are the month, so "03" there gives 3. Text that is no
            // number converts to 0 and is dropped by the range check.
            const int m = date.mid(2, 2).toInt();
            if (m < 1 || m > 12) continue;
            sums[std::size_t(c) * 13 + std::size_t(m)] += v;
        }
    }

    RecordScanner scan(gLkhFile, 1, customers);
    while (const RecLkh* rec = scan.nextAs<RecLkh>()) {
        if (rec->group < 0 || rec->group > 500 || rec->cut < fromCut || rec->cut > toCut) continue;
        CustComparisonRow row;
        // The record's position in the customer index is the customer number the sums were stored
        // under.
        if (!WholeMonths(&sums[std::size_t(scan.number()) * 13], row.amounts)) continue;
        row.account = scan.number();
        row.code = rec->code.trimmed();
        row.name = rec->name.trimmed();
        // Totals grow only after the filters, so they cover the listed customers and not the whole
        // journal.
        for (int m = 1; m <= 13; ++m) out.totals[std::size_t(m)] += row.amounts[std::size_t(m)];
        out.rows.push_back(std::move(row));
    }
    return out;
}

} // namespace kem
