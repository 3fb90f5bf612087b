#pragma once
// The depreciation of one asset for the tax year, and the look-ups of the
// consumer price index table (madadwin.mdd, one record of twelve months per
// year, record = year - 1949).
#include <cstdint>

#include <QString>

#include "assets/records.h"

namespace kem {

// What one calculation gives.
struct PhatYear {
    std::int32_t amount = 0;    // the year's depreciation, whole shekels
    float rate = 0;             // the rate applied: the yearly rate, or its share for a part year
    QString startDate;          // the period, "dd/mm/yyyy"
    QString endDate;
    QString origStartDate;      // first use, or the purchase, before an earlier start moves to 1 January
    bool forced = false;        // the amount is the forced amount (cut as any amount is)
};

// The year's depreciation of an asset bought by the end of the tax year and
// not sold before it.
//
// The period ends on the sale date or the end-of-use date when it falls in
// the tax year, else on 31 December; it starts on the first-use date (the
// purchase date when there is none), moved to 1 January when earlier. A first
// use after the tax year gives 0, and so does a cost equal to the
// accumulated depreciation. A part year (a period ending before 31 December,
// or starting after 1 January) takes the rate times the days the asset
// served (DaysServed) over the days of the tax year, so that a period from
// 1 January to 31 December is the whole year however it came about (a
// purchase on 01/03/2025 serves 306 days, a sale on 30/06/2025 181, a sale on
// 31/12 365, a sale on 1 January 1). The amount
// is rate x cost / 100, halves to even; a forced amount above 0 replaces it;
// the amount is then cut so that the accumulated depreciation does not pass
// the cost (for a negative cost, does not fall below it): a forced amount
// above what is left of the cost takes what is left.
PhatYear CalcPhat(const RecRnp& rnp, const RecPht& pht, int taxYear);

// The days an asset served in the tax year from `start` to `end` ("dd/mm/yyyy"),
// both counted, within the year; 0 for a date that is no date or a period
// that ends before it starts. Every part-year share of depreciation counts
// its days here.
std::int64_t DaysServed(const QString& start, const QString& end, int taxYear);

// CalcPhat of gRecRnp and gRecPht for gShnatMasNum; the amount by
// reference; sets gPhatRate, gPhatStartDate, gPhatEndDate, gPhatOrigStartDate.
PhatYear CalcPhatShnati(std::int32_t& amount);

// The register's word to the user when an asset's forced amount is above
// what is left of its cost: the amount it takes instead. Empty otherwise.
QString ForcedAmountCutMessage(std::int32_t asset, const RecRnp& rnp, const RecPht& pht, int taxYear);

// The index known on a date "ddmmyyyy" (published on the 15th for the month
// before): from the 15th the previous month's, before it the month before
// that; a whole number, halves away from zero. Reads the year's record into
// gRecMadad. 0 when the month is not in the table, also for a date that is
// no date (a missing purchase date), which reads nothing.
double GetMadadYadua(const QString& ddmmyyyy);
// The index of the month before the date's month; 0 with the message
// "טבלת המדדים לא מעודכנת" and gCancelAction set when the table lacks it.
double GetMadadPrevMonth(const QString& ddmmyyyy);
// 0 when the value is usable; -1 with the same message when it lies
// strictly between -0.009 and 0.009.
int CheckMadadNotZero(double value);

// The two lines of the message above.
QString MadadNotUpdatedMessage();

} // namespace kem
