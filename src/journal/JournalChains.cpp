#include "journal/JournalChains.h"

#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/optionflags.h"
#include "shared/sysaccounts.h"

namespace kem {

bool LawyerFormat() {
    return !OptionOn(gRecHgdrWin, HgdrFlag::chkKartis3) && (gSysAccPikadon > 0 || gSysAccHotzLakoach > 0);
}

void RechainLkhPermanent(ChainProgress* progress) {
    if (gKltCount == 0 || gLkhCount == 0) return;
    ChainOptions o;
    o.kind = ChainKind::Customers;
    o.fromScratch = true;
    o.storeBalances = true;
    o.lawyerBalances = LawyerFormat();
    o.chainRecordOneWhenAllDrafts = false;
    o.progress = progress;
    RunChains(o);
}

} // namespace kem
