#pragma once
// The periodic income-tax advance: the period's turnover liable to advances
// and the tax withheld by customers, from the journal and the withholding
// file; the advance and the offset of the withholding against it, with the
// remainder carried to the next period; the figures kept in the month and
// VAT control record of the period's last month, for the business or per
// partner of a partnership.
//
// The routines work on the open journal, index and month and VAT control
// file (shared/globals.h); they show nothing.
#include <cstdint>

#include <QString>

namespace kem {

// Sums of a period whose last month is m.
struct AdvanceSums {
    bool noData = true;             // the period's first month has no journal record
    int lastMonth = 0;
    int startMonth = 0;
    std::int32_t firstRecord = 0, lastRecord = 0;
    double turnoverMonth = 0;       // month m
    double turnoverTwoMonths = 0;   // months m - 1 and m
    double withheldMonth = 0;
    double withheldTwoMonths = 0;
    bool withholdingEntries = false; // the withholding file holds entries
    bool hasDrafts = false;
};

// Reads the period's journal lines and the tax withheld by customers (klk).
// The period starts at m - 1 when m is even, `twoMonths` asks for it and
// month m - 1 has journal records. Leaves klk open on gMakorFile.
AdvanceSums SumMikdamaPeriod(int lastMonth, bool twoMonths);

// Lines (א) to (ו) of a period and the remainder carried on.
struct AdvanceLines {
    std::int32_t turnover = 0;      // (א)
    std::int32_t withheld = 0;      // (ב)
    std::int32_t excess = 0;        // (ג) advances paid for excess expenses
    std::int32_t advance = 0;       // (ד)
    std::int32_t offset = 0;        // (ה)
    std::int32_t toPay = 0;         // (ו)
    std::int32_t remainder = 0;     // withholding not offset, carried on
};

// The advance at `percent` of the turnover, offset by the withholding, the
// excess-expense advances and the remainder carried in (when above 0).
AdvanceLines ComputeAdvance(std::int32_t turnover, double percent, std::int32_t withheld, std::int32_t excess,
                            std::int32_t carried);

// The remainder carried into the period whose last month is m: of record
// m - 1 (monthly) or m - 2 (two-monthly), of the business (partner 0) or of
// partner n; 0 for the first period of the year and when not above 0.
std::int32_t CarriedWithholding(int lastMonth, bool twoMonths, int partner);

// The business's figures (offsets 72..92); the excess-expense advances are
// kept only for a company or a non-profit association.
void StoreBusinessAdvance(int lastMonth, const AdvanceLines& lines, bool keepsExcess);
// Partner n's figures (offsets 116, 156, 196, 236 and 276 of entry n).
void StorePartnerAdvance(int lastMonth, int partner, const AdvanceLines& lines);

// The business kind keeps excess-expense advances: "0" company, "1" non-profit
// association.
bool KeepsExcessAdvances(const QString& businessKind);

// "דו\"ח מקדמות מס הכנסה לחודש מרץ 2024" or "... לתקופה פברואר-מרץ 2024".
QString MikdamaTitle(int lastMonth, bool twoMonths);

// A partner of the year settings (1..10).
struct Partner {
    int number = 0;
    QString name;                   // trimmed
    double share = 0;               // percent
    QString shareText;              // as typed
    QString tikMh;                  // trimmed
    double advancePercent = 0;
    QString advancePercentText;     // as typed
    QString period;                 // "0" monthly, "1" two-monthly, blank
    bool twoMonths() const { return period == QLatin1String("1"); }
};
Partner PartnerOf(int n);
// Named, with a share above 0 and below 100.
bool PartnerQualifies(const Partner& p);

} // namespace kem
