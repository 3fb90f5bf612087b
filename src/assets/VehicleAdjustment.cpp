/*
 * Works out how much of a vehicle's yearly expenses is not recognised for tax, and finds the
 * records that hold its figures. The kind, one digit, gives a share; AdjustVehicle decides whether
 * an adjustment applies and leaves the amounts to SplitVehicleTotal, which can also be called
 * alone. BuildVehicleMap links asset numbers to vehicle records and needs the register file open
 * if there are records to look up.
 */
#include "assets/VehicleAdjustment.h"

#include "assets/globals.h"
#include "shared/runtime.h"

namespace kem {

bool IsVehicleKind(const QString& k) {
    return k.size() == 1 && k[0] >= QChar('1') && k[0] <= QChar('9');
}

float VehicleShare(const QString& kind) {
    const QString k = kind.trimmed();
    if (k == QLatin1String("4") || k == QLatin1String("6")) return 0.9f;
    if (k == QLatin1String("5")) return 0.25f;
    if (k == QLatin1String("7")) return 0.8f;
    if (k == QLatin1String("8")) return 0.775f;
    if (k == QLatin1String("9")) return 0.68f;
    return 0.45f;
}

QString VehicleSharePercent(const QString& kind) {
    const QString k = kind.trimmed();
    if (k == QLatin1String("4") || k == QLatin1String("6")) return QStringLiteral("90");
    if (k == QLatin1String("5")) return QStringLiteral("25");
    if (k == QLatin1String("7")) return QStringLiteral("80");
    if (k == QLatin1String("8")) return QStringLiteral("77.5");
    if (k == QLatin1String("9")) return QStringLiteral("68");
    return QStringLiteral("45");
}

QString VehicleWindowText(const QString& kind) {
    static const char16_t* const kTexts[10] = {
        u"",
        u"פרטי",
        u"מסחרי",
        u"",
        u"M1 מונית בסיווג",
        u"אופנוע שסיווגו L3",
        u"M1 אוטובוס ציבורי בסיווג",
        u"M1 רכב סיור או רכב מדברי בסיווג",
        u"M1 רכב נהיגה בסיווג",
        u"רכב נהיגה למי שבבעלותו רק 2 כלי רכב והרכב עם הילוכים אוטומטיים",
    };
    // The check comes first because the digit is the index into the table of ten; "3" is a vehicle
    // kind whose text is empty.
    return IsVehicleKind(kind) ? QString::fromUtf16(kTexts[kind[0].unicode() - '0']) : QString();
}

QString VehiclePrintedText(const QString& kind) {
    if (kind == QLatin1String("1")) return QStringLiteral("פרטי");
    if (kind == QLatin1String("2")) return QStringLiteral("מסחרי");
    if (kind == QLatin1String("5")) return QStringLiteral("אופנוע שסיווגו L3");
    return {};
}

int VehicleSlot(int taxYear, int purchaseYear) { return taxYear - purchaseYear + 1; }

QString SlotOutsideMessage() {
    return QStringLiteral("שנת המס אינה בתחום 25 השנים הראשונות של הרכב") + QChar('\n') +
           QStringLiteral("לא ניתן לרשום לרכב זה נתונים לשנת המס הנוכחית");
}

VehicleShareSplit SplitVehicleTotal(std::int32_t total, std::int32_t u, float share) {
    VehicleShareSplit s;
    s.excess = std::max<std::int32_t>(total - u, 0);
    // The share is a float widened to double, so 0.45 is slightly less than 0.45 here: a total of
    // 30 gives 13.4999996 and rounds to 13, where an exact 13.5 would give 14.
    s.share = CLngRoundOr0(RoundHalfEven(double(total) * double(share)));
    s.recognised = s.share < s.excess ? s.excess : s.share;
    return s;
}

VehicleAdjustment AdjustVehicle(std::int32_t total, std::int32_t e, std::int32_t u, float share) {
    VehicleAdjustment a;
    if (e > 0 && e >= u) {
        a.employee = true;
        return a;
    }
    // With no negative amounts this fails in one case, when all three are zero. For a total of
    // 12000, a usage value of 5000 and a share of 0.25, the excess is 7000 and the share 3000, so
    // 7000 is recognised and 5000 is not.
    if (total > u || e < u) {
        const VehicleShareSplit s = SplitVehicleTotal(total, u, share);
        a.computed = true;
        a.excess = s.excess;
        a.share = s.share;
        a.recognised = s.recognised;
        a.nonRecognised = total - a.recognised;
    }
    return a;
}

std::vector<std::int32_t> BuildVehicleMap(std::int32_t registerCount) {
    // One entry more than the register has assets, so that an asset number is its own index; entry
    // 0 stays 0.
    std::vector<std::int32_t> map(std::size_t(std::max(registerCount, 0)) + 1, 0);
    if (!gRc1File.isOpen()) return map;
    RecordScanner scan(gRc1File);
    while (const RecRc1* r = scan.nextAs<RecRc1>()) {
        const std::int32_t a = r->assetNumber;
        if (a < 1 || a > registerCount) continue;
        RecRnp rnp{};
        gRnpFile.read(a, rnp);
        if (IsVehicleKind(rnp.soogrechev.str())) map[std::size_t(a)] = scan.number();
    }
    return map;
}

} // namespace kem
