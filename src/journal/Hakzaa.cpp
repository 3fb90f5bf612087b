#include "journal/Hakzaa.h"

#include <cmath>

#include "issuing/records.h"
#include "journal/JournalMessages.h"
#include "shared/globals.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

struct Step {
    int year, month, day;
    double threshold;
};

// Latest first.
const Step kSteps[] = {
    {2026, 6, 1, 5000},
    {2026, 1, 1, 10000},
    {2025, 1, 1, 20000},
    {2024, 5, 5, 25000},
};

} // namespace

std::optional<double> HakzaaThreshold(const QDate& date) {
    if (!date.isValid()) return std::nullopt;
    for (const Step& s : kSteps)
        if (date >= QDate(s.year, s.month, s.day)) return s.threshold;
    return std::nullopt;
}

bool HakzaaNeeded(const QDate& date, double amountBeforeVat) {
    const std::optional<double> t = HakzaaThreshold(date);
    return t && std::fabs(amountBeforeVat) > *t;
}

bool HakzaaNumberOk(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty()) return true;
    if (t.size() != 9) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString HakzaaNumberRefusal() {
    return QStringLiteral("מספר ההקצאה שרשמת אינו חוקי") + kCrLf + QStringLiteral("מספר הקצאה הוא בן 9 ספרות");
}

std::int32_t FindHkzRecord(const QString& invoiceNumber) {
    OpenFileHkz();
    const QString wanted = invoiceNumber.trimmed();
    RecordScanner scan(gHkzFile, 1, gHkzCount);
    while (const RecHkz* r = scan.nextAs<RecHkz>())
        if (r->invoiceNumber.trimmed() == wanted) return scan.number();
    return 0;
}

std::int32_t SaveHkzEntry(const QString& invoiceNumber, const QString& totalText, const QString& vatText,
                          const QString& allocation) {
    std::int32_t n = FindHkzRecord(invoiceNumber);
    if (n == 0) n = gHkzCount + 1;
    RecHkz r{};
    r.invoiceNumber.set(invoiceNumber.trimmed());
    r.totalText.set(totalText);
    r.vatText.set(vatText);
    r.allocation.set(allocation.trimmed());
    r.blank58.clear();
    gHkzFile.write(n, r);
    gHkzCount = gHkzFile.count();
    return n;
}

} // namespace kem
