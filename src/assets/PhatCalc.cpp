/*
 * Works out one asset's depreciation for a tax year and looks up consumer price index values by
 * date. CalcPhat takes its input from its parameters and returns a PhatYear, while CalcPhatShnati
 * feeds it the current global records and publishes the result on globals. The index look-ups take
 * "ddmmyyyy" text, unlike the "dd/mm/yyyy" of the depreciation period, and leave the year's record
 * in gRecMadad.
 */
#include "assets/PhatCalc.h"

#include <algorithm>
#include <cmath>

#include <QDate>

#include "assets/MadadTable.h"
#include "assets/PhatRegister.h"
#include "assets/globals.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {

namespace {


QDate ScreenDate(const QString& s) {
    return QDate(int(Val(s.mid(6, 4))), int(Val(s.mid(3, 2))), int(Val(s.mid(0, 2))));
}

// Halves go away from zero, so 2.5 gives 3, where the RoundHalfEven used for depreciation gives 2.
double RoundAway(double v) { return std::round(v); }

bool fromNewYear(const QString& start) { return start.left(5) == QLatin1String("01/01"); }

} // namespace

std::int64_t DaysServed(const QString& start, const QString& end, int taxYear) {
    QDate s = ScreenDate(start), e = ScreenDate(end);
    // The check must come before the clipping: an invalid QDate compares below valid ones, so
    // std::max would turn a missing start into 1 January.
    if (!s.isValid() || !e.isValid()) return 0;
    s = std::max(s, QDate(taxYear, 1, 1));
    e = std::min(e, QDate(taxYear, 12, 31));
    // daysTo leaves out the first day, hence the added 1: from 1 January to 1 January is one day
    // served.
    return e < s ? 0 : s.daysTo(e) + 1;
}

PhatYear CalcPhat(const RecRnp& rnp, const RecPht& pht, int taxYear) {
    PhatYear r;
    r.rate = pht.ahoozphat;
    const QString year = QString::number(taxYear);

    // End of the period.
    bool partial = false;
    const QString sale = rnp.datemechira.str();
    const QString endOfUse = rnp.datesiyum.str();
    // A sale in the tax year takes precedence over an end of use in the same year.
    if (YearOfDate(sale) == taxYear) {
        r.endDate = CellDate(sale);
        partial = true;
    } else if (YearOfDate(endOfUse) == taxYear) {
        r.endDate = CellDate(endOfUse);
        partial = true;
    } else {
        r.endDate = QStringLiteral("31/12/") + year;
    }

    // Start of the period.
    QString start;
    if (!rnp.datehafala.isBlank()) {
        start = CellDate(rnp.datehafala.str());
        r.origStartDate = start;
        // This early return leaves the amount at 0 and startDate empty, but the yearly rate,
        // endDate and origStartDate are already filled.
        if (YearOfDate(rnp.datehafala.str()) > taxYear) return r;
    } else {
        start = CellDate(rnp.daterechisha.str());
        r.origStartDate = start;
    }
    if (YearOfDate(start) < taxYear) start = QStringLiteral("01/01/") + year;
    r.startDate = start;

    const std::int32_t cost = rnp.mehirmekori;
    const std::int32_t accum = pht.phatnizbarkodem;
    // This comes before the forced amount is looked at, so a fully depreciated asset gets 0 even
    // when an amount is forced.
    if (cost == accum) return r;

    // A 10% rate with first use on 01/03/2025 becomes 10 x 306 / 365, about 8.38; on a cost of
    // 10,000 that gives 838. A start on 1 January without an end in the year skips the division
    // and keeps the exact rate.
    if (partial || (YearOfDate(start) == taxYear && !fromNewYear(start)))
        r.rate = float(double(pht.ahoozphat) * double(DaysServed(start, r.endDate, taxYear)) /
                       double(QDate(taxYear, 1, 1).daysInYear()));

    double amount = RoundHalfEven(double(r.rate) * double(cost) / 100.0);
    // Only the amount is replaced; r.rate still holds the calculated rate.
    if (pht.iluzphat > 0) {
        amount = pht.iluzphat;
        r.forced = true;
    }
    // With a cost of 1,000, 950 accumulated and an amount of 100, the amount becomes 50.
    if (amount >= 0 && cost > 0 && double(accum) + amount > double(cost))
        amount = double(cost) - double(accum);
    else if (amount < 0 && cost < 0 && double(accum) + amount < double(cost))
        amount = double(cost) - double(accum);
    r.amount = CLngRoundOr0(amount);
    return r;
}

PhatYear CalcPhatShnati(std::int32_t& amount) {
    const PhatYear r = CalcPhat(gRecRnp, gRecPht, gShnatMasNum);
    amount = r.amount;
    gPhatRate = r.rate;
    gPhatStartDate = r.startDate;
    gPhatEndDate = r.endDate;
    gPhatOrigStartDate = r.origStartDate;
    return r;
}

QString ForcedAmountCutMessage(std::int32_t asset, const RecRnp& rnp, const RecPht& pht, int taxYear) {
    const double left = double(rnp.mehirmekori) - double(pht.phatnizbarkodem);
    // With a cost of 1,000, 800 accumulated and 300 forced, 200 is left, so the message names 200.
    // CalcPhat supplies that figure, which keeps the text in step with the amount really taken.
    if (pht.iluzphat <= 0 || rnp.mehirmekori <= 0 || double(pht.iluzphat) <= left) return {};
    const PhatYear r = CalcPhat(rnp, pht, taxYear);
    const QString n = QString::number(asset);
    return QStringLiteral("סכום הפחת המאולץ של נכס מספר ") + n + QStringLiteral(" (") +
           Format(double(pht.iluzphat), QStringLiteral("#,##0")) + QStringLiteral(")") + QChar('\n') +
           QStringLiteral("גבוה מיתרת העלות שטרם הופחתה") + QChar('\n') + QStringLiteral("ולכן הפחת השנתי של הנכס יהיה ") +
           Format(double(r.amount), QStringLiteral("#,##0"));
}

QString MadadNotUpdatedMessage() {
    return QStringLiteral("טבלת המדדים לא מעודכנת") + QChar('\n') + QStringLiteral("נא עדכן את טבלת המדדים");
}

double GetMadadYadua(const QString& ddmmyyyy) {
    const int day = int(Val(ddmmyyyy.mid(0, 2)));
    int month = int(Val(ddmmyyyy.mid(2, 2)));
    int year = int(Val(ddmmyyyy.mid(4, 4)));
    // Cleared before any return, so a failed look-up does not leave another year's record behind.
    gRecMadad = RecMadad{};
    if (month < 1 || month > 12) return 0;
    // 20/03 looks up February and 10/03 January. For 10/01/2025 the month becomes -1, then 11 of
    // 2024, which is November.
    month -= day >= 15 ? 1 : 2;
    if (month < 1) {
        month += 12;
        --year;
    }
    if (!ReadMadadYear(year, gRecMadad)) return 0;
    return RoundAway(gRecMadad.month[month - 1]);
}

double GetMadadPrevMonth(const QString& ddmmyyyy) {
    // Reset on entry, so after the call the flag speaks for this look-up alone.
    gCancelAction = false;
    int month = int(Val(ddmmyyyy.mid(2, 2)));
    int year = int(Val(ddmmyyyy.mid(4, 4)));
    gRecMadad = RecMadad{};
    double value = 0;
    if (month >= 1 && month <= 12) {
        if (--month < 1) {
            month = 12;
            --year;
        }
        if (ReadMadadYear(year, gRecMadad)) value = gRecMadad.month[month - 1];
    }
    // A stored index below 1 counts as missing, just like a year that could not be read.
    if (value >= 1) return RoundAway(value);
    ShowMessage(MadadNotUpdatedMessage(), QString(), true);
    gCancelAction = true;
    return 0;
}

// Unlike GetMadadPrevMonth, this leaves gCancelAction alone; the caller has to act on the return
// value.
int CheckMadadNotZero(double value) {
    if (!AmountReachesTolerance(value)) {
        ShowMessage(MadadNotUpdatedMessage(), QString(), true);
        return -1;
    }
    return 0;
}

} // namespace kem
