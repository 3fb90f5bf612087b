/*
 * Works out the income-tax advance of a month or a two-month period and keeps it in the month
 * records. SumMikdamaPeriod collects turnover and withheld tax, ComputeAdvance sets the tax
 * against the advance, and the store functions write the resulting lines. CarriedWithholding reads
 * back the remainder stored for the preceding period, so periods have to be stored in order for
 * the carry to be current. All of them except ComputeAdvance overwrite the shared gRecMam when
 * they touch a month record.
 */
#include "vat/Advances.h"

#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "vat/VatPeriod.h"
#include "platform/RecordUpdate.h"

namespace kem {

// A month outside 1 to 12, or a start month whose first record is 0, returns before noData is
// cleared and before any sum is made.
AdvanceSums SumMikdamaPeriod(int m, bool twoMonths) {
    AdvanceSums s;
    s.lastMonth = m;
    s.startMonth = m;
    if (m < 1 || m > 12) return s;
    s.startMonth = TwoMonthPeriodStart(m, twoMonths);
    LoadIndexTypes();
    gMamFile.read(s.startMonth, gRecMam);
    s.firstRecord = gRecMam.monthFirstRecord();
    if (s.firstRecord == 0) return s;
    s.noData = false;

    RecordScanner scan(gKltFile, std::max(s.firstRecord, 1), gKltCount);
    while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
        const int month = rec->chodesh;
        // Relies on the journal being in month order from firstRecord on: the first line of a
        // later month ends the scan.
        if (month > m) break;
        // Set before the account is tested, so lastRecord also covers lines that add nothing to
        // the turnover.
        s.lastRecord = scan.number();
        const int account = rec->misparindex;
        if (account < 1 || account > gIndCount || !gIndAdvancesFlags[std::size_t(account)]) continue;
        const double net = rec->net();
        if (month == m) {
            s.turnoverMonth += net;
            s.turnoverTwoMonths += net;
        } else if (month == m - 1) {
            s.turnoverTwoMonths += net;
        }
    }
    // True when the scan reached the drafts: with drafts from record 120, a last record of 130
    // gives true and 119 gives false.
    s.hasDrafts = gFirstDraftRecord >= 1 && s.lastRecord >= gFirstDraftRecord;

    gMakorKind = 1;
    OpenFileNikooiMakor();
    if (gMakorCount > 1) {
        s.withholdingEntries = true;
        RecordScanner klk(gMakorFile, 2, gMakorCount);
        // Read to the end with no break, so these records need not be in month order.
        while (const RecKlk* k = klk.nextAs<RecKlk>()) {
            if (k->month == m) {
                s.withheldMonth += k->tax;
                s.withheldTwoMonths += k->tax;
            } else if (m > 1 && k->month == m - 1) {
                s.withheldTwoMonths += k->tax;
            }
        }
    }
    return s;
}

// At 2.5 percent a turnover of 100000 gives an advance of 2500. With 1500 withheld and 1800
// carried, 3300 is available: the offset is 2500, the remainder 800 and nothing is left to pay.
// With only 1000 available the offset is 1000 and 1500 remains to pay.
AdvanceLines ComputeAdvance(std::int32_t turnover, double percent, std::int32_t withheld, std::int32_t excess,
                            std::int32_t carried) {
    AdvanceLines l;
    l.turnover = turnover;
    l.withheld = withheld;
    l.excess = excess;
    l.advance = CLngRoundOr0(double(turnover) * percent / 100.0);
    // Added in 64 bits, as three 32-bit amounts could overflow. A negative carry counts as 0.
    const std::int64_t available = std::int64_t(withheld) + excess + (carried > 0 ? carried : 0);
    if (l.advance < available) {
        l.remainder = std::int32_t(available - l.advance);
        l.offset = l.advance;
    } else {
        l.remainder = 0;
        l.offset = std::int32_t(available);
    }
    l.toPay = l.advance - l.offset;
    return l;
}

// For two-month periods month 4 looks at month 2, and month 2 at 0, which returns 0: the first
// period of the year carries nothing in.
std::int32_t CarriedWithholding(int m, bool twoMonths, int partner) {
    const int prev = m - (twoMonths ? 2 : 1);
    if (prev < 1) return 0;
    gMamFile.read(prev, gRecMam);
    const std::int32_t carried = partner == 0 ? gRecMam.at(92) : gRecMam.partners[4][partner - 1];
    return carried > 0 ? carried : 0;
}

void StoreBusinessAdvance(int m, const AdvanceLines& l, bool keepsExcess) {
    UpdateRecord(gMamFile, m, gRecMam, [&](RecMam& r) {
        r.at(72) = l.turnover;
        r.at(80) = l.advance;
        r.at(84) = l.withheld;
        r.at(76) = l.offset;
        r.at(92) = l.remainder;
        // Written as 0 when the excess is not kept, so that no amount from an earlier store
        // remains.
        r.at(88) = keepsExcess ? l.excess : 0;
    });
}

// n counts from 1. Unlike the business record, no excess is stored for a partner.
void StorePartnerAdvance(int m, int n, const AdvanceLines& l) {
    UpdateRecord(gMamFile, m, gRecMam, [&](RecMam& r) {
        auto& p = r.partners;       // arrays at 116, 156, 196, 236, 276, ...
        p[0][n - 1] = l.turnover;
        p[1][n - 1] = l.offset;
        p[2][n - 1] = l.advance;
        p[3][n - 1] = l.withheld;
        p[4][n - 1] = l.remainder;
    });
}

bool KeepsExcessAdvances(const QString& businessKind) {
    const QString k = businessKind.trimmed();
    return k == QLatin1String("0") || k == QLatin1String("1");
}

// The two-month title names month m - 1 as well, so m must be the closing month of the period, 2
// or later.
QString MikdamaTitle(int m, bool twoMonths) {
    if (!twoMonths)
        return QStringLiteral("דו\"ח מקדמות מס הכנסה לחודש ") + MonthName(m) + QStringLiteral(" ") + gShnatMas;
    return QStringLiteral("דו\"ח מקדמות מס הכנסה ") + QStringLiteral("לתקופה ") + MonthName(m - 1) + QStringLiteral("-") +
           MonthName(m) + QStringLiteral(" ") + gShnatMas;
}

// n counts from 1, the settings arrays from 0. Share and advance percent are kept both as text and
// as the number Val reads from it.
Partner PartnerOf(int n) {
    Partner p;
    p.number = n;
    const int i = n - 1;
    p.name = gRecHgdrWin.partnerName[i].trimmed();
    p.shareText = gRecHgdrWin.partnerShare[i].str();
    p.share = Val(p.shareText);
    p.tikMh = gRecHgdrWin.partnerTikMas[i].trimmed();
    p.advancePercentText = gRecHgdrWin.partnerAdvance[i].str();
    p.advancePercent = Val(p.advancePercentText);
    p.period = gRecHgdrWin.partnerPeriod[i].trimmed();
    return p;
}

// Both bounds are excluded: a share of 0 or of 100 does not qualify, nor does a partner without a
// name.
bool PartnerQualifies(const Partner& p) { return !p.name.isEmpty() && p.share > 0 && p.share < 100; }

} // namespace kem
