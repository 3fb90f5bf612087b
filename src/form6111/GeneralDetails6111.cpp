#include "form6111/GeneralDetails6111.h"

#include "shared/runtime.h"

namespace kem {

Identifiers6111 Identifiers6111Checked() {
    GeneralDetails6111 d = Details6111();
    const RecHkm& h = gRecHkm;
    const auto offered = [](const QString& own, const QString& fallback) { return own.isEmpty() ? fallback : own; };
    return {offered(d.MisparZehoot.trimmed(), h.TeudatZehoot.trimmed()),
            offered(d.MisparTik.trimmed(), h.TeudatZehoot.trimmed()),
            offered(d.TikNikooiim.trimmed(), h.TikNikoiim.trimmed()),
            offered(d.TikMam.trimmed(), h.OsekMorshe.trimmed())};
}

QString PreparerName6111() { return gRecLgo.mesayeaName.trimmed().left(20); }

QString PreparerProfession6111() {
    const QString t = gRecLgo.mesayeaMikzoa.trimmed();
    return t.size() <= 10 ? gRecLgo.mesayeaMikzoa.str() : t.left(10);
}

QString PreparerDealer6111() { return gRecLgo.mesayeaOsekNo.trimmed().left(9); }

bool PartnerCounts6111(int i) {
    if (i < 0 || i > 9 || gRecHgdrWin.partnerName[i].isBlank()) return false;
    const double share = Val(gRecHgdrWin.partnerShare[i].str());
    return share > 0 && share < 100;
}

int PartnersInForm6111() {
    int n = 0;
    for (int i = 0; i < 10; ++i) n += PartnerCounts6111(i) ? 1 : 0;
    return n;
}

} // namespace kem
