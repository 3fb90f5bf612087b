/*
 * Adds up the open withholding file in one pass into tables by account and entry month, sums those
 * tables over a range of months, and divides a total of tax among partners. SumMakorMonths works
 * on the tables alone, so BuildMakorMonthTables has to run first, with gMakorFile open and
 * gLkhCount set. The division among partners does not use the tables; it takes whatever total it
 * is given.
 */
#include "withholding/MakorSummary.h"

#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/runtime.h"
#include "vat/Advances.h"

namespace kem {

MakorMonthTables BuildMakorMonthTables(bool withVat) {
    MakorMonthTables t;
    const std::size_t n = std::size_t(std::max(gLkhCount, 0)) + 1;
    t.tax.assign(n, {});
    t.gross.assign(n, {});
    t.vat.assign(n, {});
    RecordScanner scan(gMakorFile, 2, gMakorCount);
    while (const RecKlk* k = scan.nextAs<RecKlk>()) {
        const int m = k->month;
        if (m < 1 || m > 12) continue;
        t.firstMonth = std::min(t.firstMonth, m);
        t.lastMonth = std::max(t.lastMonth, m);
        // The month range is widened before this test, so a record whose account is outside the
        // index still marks its month as holding records, though its amounts enter no table.
        if (k->lakoach < 1 || k->lakoach > gLkhCount) continue;
        const std::size_t c = std::size_t(k->lakoach);
        t.tax[c][std::size_t(m)] += k->tax;
        t.gross[c][std::size_t(m)] += k->gross;
        if (withVat) t.vat[c][std::size_t(m)] += k->vat;
    }
    return t;
}

MakorSums SumMakorMonths(const MakorMonthTables& t, std::int32_t account, int from, int to) {
    MakorSums s;
    if (account < 1 || std::size_t(account) >= t.tax.size()) return s;
    const std::size_t c = std::size_t(account);
    for (int m = std::max(from, 1); m <= std::min(to, 12); ++m) {
        s.tax += t.tax[c][std::size_t(m)];
        s.gross += t.gross[c][std::size_t(m)];
        s.vat += t.vat[c][std::size_t(m)];
    }
    return s;
}

std::vector<PartnerShareOfTax> DividePartnersTax(double total) {
    std::vector<PartnerShareOfTax> out;
    double paid = 0;
    for (int n = 1; n <= 10; ++n) {
        const Partner p = PartnerOf(n);
        if (!PartnerQualifies(p)) continue;
        PartnerShareOfTax s;
        s.partner = n;
        s.name = p.name;
        s.shareText = Format(p.share, QStringLiteral("#0.##"));
        s.tikMh = p.tikMh;
        s.amount = RoundDecimals(total * p.share / 100, 2);
        paid += s.amount;
        out.push_back(s);
    }
    // The rounding difference goes to the first partner: 100 among three shares of 33.33 gives
    // 99.99, and the first becomes 33.34.
    if (!out.empty()) out.front().amount = RoundDecimals(out.front().amount + total - paid, 2);
    return out;
}

} // namespace kem
