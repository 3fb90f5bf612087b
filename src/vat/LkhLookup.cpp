#include "vat/LkhLookup.h"

#include "shared/globals.h"
#include "shared/reclkh.h"

namespace kem {

bool LkhFacts::hasRealDealerNumber() const {
    const QString d = dealerTrimmed();
    return !d.isEmpty() && d != QLatin1String("999999999") && d != QLatin1String("000000000");
}

const LkhFacts& LkhLookup::get(std::int32_t account) {
    if (account < 1 || account > gLkhCount || !gLkhFile.isOpen()) return none_;
    const std::size_t i = std::size_t(account);
    if (cache_.size() <= i) {
        cache_.resize(std::size_t(gLkhCount) + 1);
        loaded_.resize(std::size_t(gLkhCount) + 1, false);
    }
    if (!loaded_[i]) {
        RecLkh r;
        gLkhFile.read(account, r);
        LkhFacts& f = cache_[i];
        f.exists = true;
        f.group = r.group;
        f.name = r.name.trimmed();
        f.dealerNumber = r.dealerNumber.str();
        f.residentStatus = r.residentStatus.at(0);
        f.taxStatus = r.taxStatus.at(0);
        loaded_[i] = true;
    }
    return cache_[i];
}

} // namespace kem
