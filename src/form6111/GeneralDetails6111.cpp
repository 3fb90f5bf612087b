/*
 * Reads the general details of form 6111 from the year settings and fills gaps from the business
 * details. The numbers pass through one merge, which the details window's opening values also use,
 * so both show the same ones. Stored list codes are turned into list positions, with a default
 * where a code is not recognised. The checks on the final values, the preparer's texts and the
 * partner count work separately from this.
 */
#include "form6111/GeneralDetails6111.h"

#include "platform/Interaction.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {

namespace {

// A stored number that is none (blank, or its value 0) gives way to the
// business details' number where those hold one; nine zeros stay where they
// hold none either.
QString OrHkmNumber(const QString& own, const QString& fallback) {
    return Val(own) == 0 && !fallback.isEmpty() ? fallback : own;
}
// Unlike a number, a text gives way only when empty; a typed "0" stays.
QString OrHkm(const QString& own, const QString& fallback) { return own.isEmpty() ? fallback : own; }

// Returns false so that a check can show its message and fail in one statement.
bool Refused(const QString& text) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    gMsgAnswer = ShowMsgBox(r);
    return false;
}

} // namespace

Identifiers6111 HkmIdentifiers6111() {
    const RecHkm& h = gRecHkm;
    const QString zehut = h.TeudatZehoot.trimmed();
    return {zehut, OrHkmNumber(h.TikMasHachnasa.trimmed(), zehut), h.TikNikoiim.trimmed(), h.OsekMorshe.trimmed()};
}

Identifiers6111 Identifiers6111Checked() {
    // The fields of `d` are references into gRecHgdrWin, so writing to them would change the
    // stored settings.
    GeneralDetails6111 d = Details6111();
    const Identifiers6111 h = HkmIdentifiers6111();
    // The order is that of Identifiers6111, deductions before VAT, while the stored details have
    // VAT first. The income-tax number falls back twice: to the business details' file number,
    // then to their identity number.
    return {OrHkmNumber(d.MisparZehoot.trimmed(), h.zehut), OrHkmNumber(d.MisparTik.trimmed(), h.tikMas),
            OrHkmNumber(d.TikNikooiim.trimmed(), h.tikNikooiim), OrHkmNumber(d.TikMam.trimmed(), h.tikMam)};
}

Offered6111 OfferedDetails6111() {
    GeneralDetails6111 d = Details6111();
    const RecHkm& h = gRecHkm;
    Offered6111 o;
    o.ids = Identifiers6111Checked();
    o.teurIsuk = OrHkm(d.TeurIsuk.trimmed(), h.TeurIsuk.trimmed());
    o.street = OrHkm(d.Street.trimmed(), h.Street.trimmed());
    o.town = OrHkm(d.Town.trimmed(), h.Town.trimmed() + QStringLiteral(" ") + h.Mikood5.trimmed());
    o.ktovetHeshbonot = d.KtovetHeshbonot.trimmed();
    o.anaf = d.Anaf.trimmed();

    const QString shootaf = d.Shootaf.str();
    o.shootaf = (shootaf == QLatin1String("1") || shootaf == QLatin1String("2")) ? int(Val(shootaf)) : 0;
    // "00" is a stored choice of none and stays 0. Any other unknown value, such as "99" or blank,
    // takes the business details' type when that is 1 to 3.
    const QString soog = d.SoogEsek.trimmed();
    if (soog == QLatin1String("01") || soog == QLatin1String("02") || soog == QLatin1String("03") ||
        soog == QLatin1String("04")) {
        o.soogEsek = int(Val(soog));
    } else if (soog != QLatin1String("00")) {
        const int hkm = int(Val(h.SoogEsek6111.str()));
        if (hkm >= 1 && hkm <= 3) o.soogEsek = hkm;
    }
    const int method = int(Val(d.ShitatDivuha.str()));
    // Only a stored 1 gives item 0; blank or anything else gives item 1.
    o.shitatDivuha = method == 1 ? 0 : 1;
    const int books = int(Val(d.HanhalatHeshbonot.str()));
    // Stored codes start at 1 and list items at 0, so "03" gives item 2; blank or out of range
    // gives item 1.
    o.hanhalatHeshbonot = books >= 1 && books <= 3 ? books - 1 : 1;
    return o;
}

bool CheckDetails6111(Identifiers6111& ids, const QString& teurIsuk, const QString& ktovetHeshbonot,
                      const QString& anaf, bool ownNumbers) {
    // A company has no identity number; its income-tax file number is required.
    if (ownNumbers && CheckIdNumber(ids.zehut, QStringLiteral("מספר תעודת זהות"), 1) != 0) return false;
    if (ownNumbers && CheckIdNumber(ids.tikMas, QStringLiteral("מספר תיק מס הכנסה"), 0) != 0) return false;
    if (CheckIdNumber(ids.tikNikooiim, QStringLiteral("מספר תיק ניכויים"), 1) != 0) return false;
    if (CheckIdNumber(ids.tikMam, QStringLiteral("מספר תיק מע'מ"), 1) != 0) return false;
    if (teurIsuk.trimmed().isEmpty()) return Refused(QStringLiteral("נא למלא את הפרטים בתיאור העיסוק המדווח"));
    if (ktovetHeshbonot.trimmed().isEmpty())
        return Refused(QStringLiteral("נא למלא את הכתובת בה מוחזקת מערכת החשבונות"));
    if (anaf.trimmed().isEmpty()) return Refused(QStringLiteral("נא לציין מספר ענף כלכלי"));
    return true;
}

QString PreparerName6111() { return gRecLgo.mesayeaName.trimmed().left(20); }

QString PreparerProfession6111() {
    const QString t = gRecLgo.mesayeaMikzoa.trimmed();
    // A short profession is returned with its stored spacing, not trimmed; only a longer one is
    // cut from the trimmed text.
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
    // Gaps do not matter: partners in slots 1 and 3 give 2.
    for (int i = 0; i < 10; ++i) n += PartnerCounts6111(i) ? 1 : 0;
    return n;
}

} // namespace kem
