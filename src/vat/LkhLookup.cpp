#include "vat/LkhLookup.h"

#include <cstring>

#include "platform/RecordFile.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/reclkh.h"

namespace kem {

QString LkhFacts::dealerTrimmed() const { return FromCp1255(QByteArray(dealer.data(), 9)).trimmed(); }

void LkhLookup::load() {
    loaded_ = true;
    facts_.clear();
    if (gLkhCount < 1 || !gLkhFile.isOpen()) return;
    facts_.resize(std::size_t(gLkhCount) + 1);
    RecordScanner scan(gLkhFile, 1, gLkhCount);
    while (const RecLkh* r = scan.nextAs<RecLkh>()) {
        LkhFacts& f = facts_[std::size_t(scan.number())];
        f.exists = true;
        f.group = r->group;
        std::memcpy(f.dealer.data(), r->dealerNumber.bytes, 9);
        const QByteArrayView d = r->dealerNumber.trimmedBytes();
        f.dealerEmpty = d.isEmpty();
        f.realDealer = !d.isEmpty() && d != QByteArrayView("999999999") && d != QByteArrayView("000000000");
        f.dealerPadded.fill('0');
        std::memcpy(f.dealerPadded.data() + (9 - d.size()), d.data(), std::size_t(d.size()));
        f.residentStatus = r->residentStatus.bytes[0];
        f.taxStatus = r->taxStatus.bytes[0];
    }
}

} // namespace kem
