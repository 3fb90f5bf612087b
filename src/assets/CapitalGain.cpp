#include "assets/CapitalGain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QDate>

#include "assets/MechiraRecord.h"
#include "assets/PhatCalc.h"
#include "assets/PhatRegister.h"
#include "assets/globals.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {

namespace {

std::int32_t Whole(double v) { return CLngRoundOr0(RoundHalfEven(v)); }

QDate Date(const QString& ddmmyyyy) { return DateFromDdmmyyyy(ddmmyyyy); }

const QDate kDetermining(2003, 1, 1);
const QDate kChange(2012, 1, 1);

// An index of 0 leaves both adjusted amounts at 0 instead of dividing by it. With an amount of
// 1,000, an index of 200 and a sale index of 250 the adjusted amount is 1,250.
void Adjust(CostLine& line, double saleIndex, bool pre1994) {
    if (line.index == 0) return;
    line.adjusted = Whole(double(line.amount) * saleIndex / line.index);
    line.adjusted93 = pre1994 ? Whole(double(line.amount) * kMadadNovember1993 / line.index) : 0;
}

} // namespace

bool Pre1994(const QString& ddmmyyyy) {
    return YearOfDate(ddmmyyyy) <= 1993 && ddmmyyyy != QLatin1String("31121993");
}

CostLine ImprovementCost(const Improvement& imp, double index, double saleIndex, bool assetPre1994) {
    CostLine line;
    line.amount = imp.cost - imp.depreciation;
    line.date = CellDate(imp.purchase);
    line.index = index;
    line.to1993 = assetPre1994;
    if (index == 0) return line;
    line.adjusted = Whole(double(line.amount) * saleIndex / index);
    // With a balance of 1,000 and an index of 7902680.83, half of kMadadNovember1993, an
    // improvement from before 1994 gives 2,000 here; one completed in 1996 gives its plain 1,000.
    if (assetPre1994)
        line.adjusted93 = Pre1994(imp.purchase) ? Whole(double(line.amount) * kMadadNovember1993 / index) : line.amount;
    return line;
}

// Saves ImprovementsOf a pass over the register for each asset. It holds record numbers, not
// records, so it has to be built again when main assets or groups in the register change.
ImprovementIndex IndexImprovements() {
    ImprovementIndex index;
    if (!gRnpFile.isOpen()) return index;
    RecordScanner scan(gRnpFile);
    while (const RecRnp* r = scan.nextAs<RecRnp>())
        if (r->misparnechesrashi > 0 && r->kodkvuza > 0) index[std::int32_t(r->misparnechesrashi)].push_back(scan.number());
    return index;
}

std::vector<Improvement> ImprovementsOf(std::int32_t asset, const ImprovementIndex* index) {
    std::vector<Improvement> out;
    if (!gRnpFile.isOpen() || asset < 1) return out;
    std::vector<std::pair<std::int32_t, RecRnp>> parts;
    if (index) {
        const auto it = index->find(asset);
        if (it != index->end())
            for (std::int32_t n : it->second) {
                RecRnp r{};
                // A record that cannot be read is left out rather than added blank.
                if (gRnpFile.read(n, r)) parts.emplace_back(n, r);
            }
    } else {
        RecordScanner scan(gRnpFile);
        while (const RecRnp* r = scan.nextAs<RecRnp>())
            if (r->misparnechesrashi == asset && r->kodkvuza > 0) parts.emplace_back(scan.number(), *r);
    }
    for (const auto& [n, rnp] : parts) {
        RecPht pht = NewRecPht();
        // The depreciation file can be shorter than the register; an asset beyond its end keeps
        // the values of NewRecPht.
        if (n <= gPhtFile.count()) gPhtFile.read(n, pht);
        Improvement i;
        i.asset = n;
        i.cost = rnp.mehirmekori;
        // Earlier years' accumulated depreciation plus that of gShnatMasNum, so the result changes
        // with the open tax year.
        i.depreciation = pht.phatnizbarkodem + CalcPhat(rnp, pht, gShnatMasNum).amount;
        i.purchase = rnp.daterechisha.str();
        out.push_back(i);
    }
    return out;
}

GainError ComputeGainLines(const GainInputs& in, GainLines& out) {
    // Clears what an earlier computation left, since an early return leaves the later lines
    // untouched.
    out = GainLines{};
    out.line1 = in.sale;
    out.saleDate = CellDate(in.saleDate);
    out.saleIndex = GetMadadYadua(in.saleDate);
    CostLine& line2 = out.cost[2];
    line2.amount = in.cost;
    line2.date = CellDate(in.purchaseDate);
    if (!Date(in.purchaseDate).isValid()) return GainError::NoPurchaseDate;
    out.purchaseIndex = GetMadadYadua(in.purchaseDate);
    line2.index = out.purchaseIndex;
    if (CheckMadadNotZero(out.purchaseIndex) != 0) return GainError::PurchaseIndexMissing;
    out.pre1994 = Pre1994(in.purchaseDate);
    Adjust(line2, out.saleIndex, out.pre1994);
    CostLine& line3 = out.cost[3];
    // Kept negative, so that plainly adding rows 2 to 6 gives cost less depreciation plus
    // improvements.
    line3.amount = -in.depreciation;
    line3.index = out.purchaseIndex;
    Adjust(line3, out.saleIndex, out.pre1994);

    const std::size_t parts = in.improvements.size();
    // Only rows 4 to 6 are there for improvements: up to three get a row each, while four or more
    // are summed into row 4, which then has no date or index of its own.
    out.aggregated = parts >= 4;
    for (std::size_t k = 0; k < parts; ++k) {
        const Improvement& imp = in.improvements[k];
        const double index = GetMadadYadua(imp.purchase);
        // An improvement without a known index cannot be adjusted.
        if (CheckMadadNotZero(index) != 0) return GainError::ImprovementIndexMissing;
        const CostLine one = ImprovementCost(imp, index, out.saleIndex, out.pre1994);
        if (!out.aggregated) {
            // The first improvement, k = 0, goes to row 4 and the third to row 6.
            out.cost[3 + k + 1] = one;
            continue;
        }
        CostLine& sum = out.cost[4];
        sum.amount = Whole(double(sum.amount) + one.amount);
        sum.adjusted = Whole(double(sum.adjusted) + one.adjusted);
        sum.adjusted93 = Whole(double(sum.adjusted93) + one.adjusted93);
    }

    // Half the expenses count: 101 gives 50.5, which rounds to the even 50.
    out.line8 = Whole(in.holdingExpenses / 2);
    double line9 = 0, line11 = 0, line12 = 0;
    // Rows without an improvement are still 0 from the reset and add nothing.
    for (int l = 2; l <= 6; ++l) {
        line9 = RoundHalfEven(line9 + out.cost[std::size_t(l)].amount);
        line11 = RoundHalfEven(line11 + out.cost[std::size_t(l)].adjusted);
        line12 = RoundHalfEven(line12 + out.cost[std::size_t(l)].adjusted93);
    }
    out.line9 = Whole(line9 + out.line8);
    out.line10 = Whole(in.saleExpenses);
    out.line11 = Whole(line11);
    out.line12 = out.pre1994 ? Whole(line12) : 0;
    out.line16 = out.line1 - out.line9 - out.line10;
    const std::int32_t inflation = out.line11 - out.line9;
    out.line15 = inflation > 0 && out.line16 > 0 ? std::min(inflation, out.line16) : 0;
    return GainError::None;
}

SplitError ComputeComponents(const ComponentInputs& in, GainComponents& c) {
    c = GainComponents{};
    // The part of the inflation up to the end of 1993, never below 0, and 0 for a loss.
    const std::int32_t t = in.line16 <= 0 ? 0 : std::max(in.line12 - in.line9, 0);
    if (in.line16 > 0) {
        const double r = double(in.line16) - in.line11 + in.line9;
        if (r > 0) c.line20 = double(in.line16) < r ? in.line16 : r;
        if (in.company) {
            c.line21 = Whole(c.line20);
        } else {
            const double a = c.line20 - in.line17 - in.line19;
            c.line20a = a > 0 ? a : 0;
        }
        c.line23 = t;
    } else {
        c.line20a = in.line16;
        c.line22 = in.line16;
    }
    // A company's gain is not split by days, so its dates are not examined and no date error can
    // arise.
    if (in.company) return SplitError::None;

    // What line 20a left out of the real gain, lines 17 and 19 (no more than
    // the real gain itself), is taxed with the gain up to the determining
    // date: line 21 takes it back over its share of line 20a, so that the
    // components add up to line 20 again.
    const double back = in.line16 > 0 ? c.line20 - c.line20a : 0;
    const QDate bought = Date(in.purchaseDate), sold = Date(in.saleDate);
    c.fourColumn = in.taxYear >= 2012;
    if (c.fourColumn) {
        if (!bought.isValid() || !sold.isValid()) return SplitError::NoPurchaseDate;
        const int year = bought.year();
        if (year < 2003) c.d1 = bought.daysTo(kDetermining);
        if (year < 2012) c.d2 = std::max(bought, kDetermining).daysTo(kChange);
        if (bought <= kChange) {
            c.d3 = std::max(bought, kChange).daysTo(sold);
            c.dT = bought.daysTo(sold);
            // Has to come before the shares below, which divide by dT.
            if (c.dT == 0) return SplitError::SameDay;
            c.four21 = Whole(c.line20a * double(c.d1) / double(c.dT) + back);
            c.four22 = Whole(c.line20a * double(c.d2) / double(c.dT));
            c.four23 = Whole(c.line20a * double(c.d3) / double(c.dT));
            c.four24 = t;
        } else {
            c.four21 = Whole(back);
            c.four23 = Whole(c.line20a);
        }
        return SplitError::None;
    }
    if (in.line16 <= 0) return SplitError::None;
    if (!bought.isValid() || !sold.isValid()) return SplitError::NoPurchaseDate;
    if (bought.year() >= 2003) {
        c.line21 = Whole(back);
        c.line22 = Whole(c.line20a);
        return SplitError::None;
    }
    // Bought before the determining date: the days before it go to line 21,
    // the days after it to line 22.
    c.dT = bought.daysTo(sold);
    if (c.dT == 0) return SplitError::SameDay;
    c.d1 = std::min<std::int64_t>(bought.daysTo(kDetermining), c.dT);
    c.line21 = Whole(c.line20a * double(c.d1) / double(c.dT) + back);
    c.line22 = Whole(c.line20a * double(c.dT - c.d1) / double(c.dT));
    return SplitError::None;
}

InflationSplit SplitInflation(std::int32_t line16, std::int32_t line15, std::int32_t t) {
    InflationSplit s;
    if (line16 <= 0) return s;
    s.taxable = line16 < t ? line16 : t;
    std::int32_t e = line15 - t;
    if (e < 0) e = 0;
    if (e > line16 - s.taxable) e = line16 - s.taxable;
    s.exempt = e;
    return s;
}

double ColumnTotal(double component, const std::array<double, 4>& offsets) {
    double total = component;
    for (double o : offsets) total -= o;
    return total;
}

// Takes the two lists as parallel and compares only as far as the shorter one reaches. A component
// of 100 with a total of -30 fails; a loss of -50 with offsets passes.
bool OffsetsPass(const std::vector<double>& components, const std::vector<double>& totals) {
    for (std::size_t k = 0; k < components.size() && k < totals.size(); ++k)
        if (totals[k] < 0 && components[k] >= 0) return false;
    return true;
}

QString OffsetsTooHighMessage() {
    return QStringLiteral("בוצעו קיזוזים מעל לרווח הנתון") + QStringLiteral("\r\n") +
           QStringLiteral("נא בדוק את הקיזוזים בטורים ותקן בהתאם");
}

namespace {
// The fields of the three-column offsets: [row][column].
std::array<std::array<std::int32_t RecGra::*, 3>, 4> ThreeColumnFields() {
    // The store and the load both go through this table, so a field moved here moves for both.
    return {{{&RecGra::kizuz96Line21, &RecGra::kizuz96Line22, &RecGra::kizuz96Line23},
             {&RecGra::kizuzHonLine21, &RecGra::kizuzHonLine22, &RecGra::kizuzHonLine23},
             {&RecGra::kizuzEsekLine21, &RecGra::kizuzEsekLine22, &RecGra::kizuzEsekLine23},
             {&RecGra::kizuzInfLine21, &RecGra::kizuzInfLine22, &RecGra::kizuzInfLine23}}};
}
// The record is packed: its fields are read and written by copy.
std::int32_t FieldOf(const RecGra& rec, std::int32_t RecGra::*field) {
    std::int32_t v;
    std::memcpy(&v, static_cast<const void*>(&(rec.*field)), sizeof v);
    return v;
}
void SetField(RecGra& rec, std::int32_t RecGra::*field, std::int32_t v) {
    std::memcpy(static_cast<void*>(&(rec.*field)), &v, sizeof v);
}
} // namespace

void StoreThreeColumnOffsets(RecGra& rec, const OffsetGrid& o, bool company) {
    const auto fields = ThreeColumnFields();
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            SetField(rec, fields[std::size_t(row)][std::size_t(col)],
                     company && col == 1 ? 0 : Whole(o[std::size_t(col)][std::size_t(row)]));
}

OffsetGrid LoadThreeColumnOffsets(const RecGra& rec, bool company) {
    OffsetGrid o{};
    const auto fields = ThreeColumnFields();
    for (int row = 0; row < 4; ++row) {
        const auto& f = fields[std::size_t(row)];
        if (company) {
            // Added as doubles, so two large amounts cannot overflow 32 bits; column 2 stays 0.
            o[0][std::size_t(row)] = double(FieldOf(rec, f[0])) + FieldOf(rec, f[1]);
            o[2][std::size_t(row)] = FieldOf(rec, f[2]);
        } else {
            for (int col = 0; col < 3; ++col) o[std::size_t(col)][std::size_t(row)] = FieldOf(rec, f[std::size_t(col)]);
        }
    }
    return o;
}

void StoreFourColumnOffsets(RecGra& rec, const std::array<std::array<QString, 3>, 4>& texts) {
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 3; ++row) {
            // The slots lie five to a row: row 2, column 1 is slot 11. The loader and the printed
            // form count the same way.
            FixedText<10>& slot = rec.kizuzText[std::size_t(row * 5 + col)];
            if (col == 3 && row == 0) slot.clear();   // column 24 has no section-96 box
            else slot.set(texts[std::size_t(col)][std::size_t(row)].left(10));
        }
}

std::array<std::array<QString, 3>, 4> LoadFourColumnOffsets(const RecGra& rec) {
    std::array<std::array<QString, 3>, 4> t{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 3; ++row) t[std::size_t(col)][std::size_t(row)] = rec.kizuzText[std::size_t(row * 5 + col)].trimmed();
    return t;
}

void StoreComponents(RecGra& rec, const GainComponents& c, std::int32_t line16, std::int32_t line15, double line19) {
    rec.line16 = line16;
    rec.line21 = c.line21;
    rec.line22 = c.line22;
    const InflationSplit s = SplitInflation(line16, line15, c.line23);
    rec.inflationTaxable = s.taxable;
    rec.inflationExempt = s.exempt;
    rec.values695[3] = Whole(line19);
    if (c.fourColumn) {
        rec.line21 = c.four21;
        rec.line22Text.set(QString::number(c.four22).left(10));
        rec.line23Text.set(QString::number(c.four23).left(10));
    }
}

std::int32_t FindAndCleanSale(std::int32_t asset) {
    const std::int32_t first = FindSaleRecord(gGraFile, asset);
    if (first == 0) return 0;
    // The duplicates are gathered first and blanked once the scanner is gone, so the file is not
    // written while it is being scanned.
    std::vector<std::int32_t> duplicates;
    {
        RecordScanner scan(gGraFile, first + 1);
        while (const RecGra* r = scan.nextAs<RecGra>())
            if (r->misparNeches == asset) duplicates.push_back(scan.number());
    }
    for (std::int32_t n : duplicates) gGraFile.write(n, BlankRecGra());
    return first;
}

std::int32_t AllocateSale(std::int32_t asset) {
    std::int32_t n = 0;
    {
        RecordScanner scan(gGraFile);
        while (const RecGra* r = scan.nextAs<RecGra>())
            if (r->misparNeches == 0) {
                n = scan.number();
                break;
            }
    }
    // No free record was found, so the sale goes behind the last one.
    if (n == 0) n = gGraFile.count() + 1;
    RecGra r = BlankRecGra();
    r.misparNeches = std::int16_t(asset);
    // Written at once: the asset number marks the record as taken for the next search.
    gGraFile.write(n, r);
    return n;
}

} // namespace kem
