#include "journal/Hakzaa.h"

#include <cmath>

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

} // namespace kem
