#include "masterdata/mdlHkm.h"

#include <cstring>

#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/records.h"
#include "shared/runtime.h"
#include "shared/tikfiles.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

constexpr int kHevrotRecordLength = 256;

// The fields of a line of hevrot.hvr touched here.
#pragma pack(push, 1)
struct RecHevrotName {
    std::int16_t tikNumber;       // 0
    FixedText<76> name;           // 2
    char rest[178];               // 78
};
#pragma pack(pop)
static_assert(sizeof(RecHevrotName) == kHevrotRecordLength);

QString JoinedShown(const FixedText<4>& field) {
    const QString s = field.trimmed();
    return s.isEmpty() ? QStringLiteral("0000") : s;
}

bool AllDigits(const QString& s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

HkmBoxes HkmBoxesFromRecord(const RecHkm& r, int pshoomaCount) {
    HkmBoxes b;
    b.txtShamHevra = r.ShamHevra.trimmed();
    b.txtStreet = r.Street.trimmed();
    b.txtTown = r.Town.trimmed();
    b.txtTikMasHachnasa = r.TikMasHachnasa.trimmed();
    b.txtTikNikoiim = r.TikNikoiim.trimmed();
    b.cboPshooma = (r.Pshooma >= 0 && r.Pshooma <= pshoomaCount) ? r.Pshooma : 0;
    b.txtHoolia = r.Hoolia.trimmed();
    b.txtMisparBait = r.MisparBait.trimmed();
    b.txtMikood = r.Mikood.trimmed();
    b.txtTeudatZehoot = r.TeudatZehoot.trimmed();
    b.txtOsekMorshe = r.OsekMorshe.trimmed();
    b.txtMisradMam = r.MisradMam.trimmed();
    b.txtTel1 = r.Tel1.trimmed();
    b.txtTel2 = r.Tel2.trimmed();
    b.txtFax = r.Fax.trimmed();
    b.txtEmail = r.Email.trimmed();
    const QString kind = r.KodSoogEsek.str();
    b.optKodSoogEseq = (kind >= QStringLiteral("0") && kind <= QStringLiteral("5")) ? kind.toInt() : 0;
    b.cboShitatRishoom = int(Val(r.ShitatRishoom.str()));
    b.cboSnifim = int(Val(r.Snifim.str()));
    b.txtMishni = JoinedShown(r.TikMishni);
    b.txtRashi = JoinedShown(r.TikRashi);
    return b;
}

QString JoinedTikText(const QString& box) {
    const QString s = box.trimmed();
    if (s.isEmpty()) return QStringLiteral("0000");
    if (!AllDigits(s)) return {};
    const qint64 n = s.toLongLong();
    if (n > 9999) return {};
    return PadZeros(QString::number(n), 4);
}

HkmField CheckHkmBoxes(HkmBoxes& b) {
    const auto idCheck = [](QString& box, const char* field) {
        QString n = box.trimmed();
        const bool ok = CheckIdNumber(n, QString::fromUtf8(field), 1) == 0;
        box = n;
        return ok;
    };
    if (!idCheck(b.txtOsekMorshe, "מספר עוסק מורשה של בית העסק")) return HkmField::OsekMorshe;
    if (!idCheck(b.txtTikMasHachnasa, "מספר תיק מס הכנסה")) return HkmField::TikMasHachnasa;
    if (!idCheck(b.txtTeudatZehoot, "מספר תעודת זהות")) return HkmField::TeudatZehoot;
    if (!idCheck(b.txtTikNikoiim, "מספר תיק ניכויים")) return HkmField::TikNikoiim;

    const double own = Val(gTikNumber);
    if (Val(b.txtMishni) == own) {
        ShowMessage(QStringLiteral("רשמת מספר תיק מישני זהה למספר תיק נוכחי\nנא שנה את מספר התיק המישני למספר אחר"),
                    QString(), true);
        return HkmField::Mishni;
    }
    if (Val(b.txtRashi) == own) {
        ShowMessage(QStringLiteral("רשמת מספר תיק ראשי זהה למספר תיק נוכחי\nנא שנה את מספר התיק הראשי למספר אחר"),
                    QString(), true);
        return HkmField::Rashi;
    }
    // A joined file is a file number of at most four digits; a longer one
    // would be cut to another file's number.
    if (JoinedTikText(b.txtMishni).isEmpty()) {
        ShowMessage(QStringLiteral("רשמת מספר תיק מישני שאינו תקין\nמספר תיק הוא מספר של 4 ספרות לכל היותר"),
                    QString(), true);
        return HkmField::Mishni;
    }
    if (JoinedTikText(b.txtRashi).isEmpty()) {
        ShowMessage(QStringLiteral("רשמת מספר תיק ראשי שאינו תקין\nמספר תיק הוא מספר של 4 ספרות לכל היותר"),
                    QString(), true);
        return HkmField::Rashi;
    }
    return HkmField::None;
}

void ApplyHkmBoxes(RecHkm& r, const HkmBoxes& b) {
    r.Pshooma = std::int16_t(b.cboPshooma < 0 ? 0 : b.cboPshooma);
    r.ShamHevra.set(b.txtShamHevra);
    r.Street.set(b.txtStreet);
    r.Town.set(b.txtTown);
    r.TikMasHachnasa.set(b.txtTikMasHachnasa);
    r.TeudatZehoot.set(b.txtTeudatZehoot);
    r.Hoolia.set(b.txtHoolia);
    r.Fax.set(b.txtFax);
    r.Email.set(b.txtEmail);
    r.Mikood.set(b.txtMikood);
    r.MisparBait.set(b.txtMisparBait);
    r.MisradMam.set(b.txtMisradMam);
    r.OsekMorshe.set(b.txtOsekMorshe);
    r.Tel1.set(b.txtTel1);
    r.Tel2.set(b.txtTel2);
    r.TikNikoiim.set(b.txtTikNikoiim);
    r.ShitatRishoom.set(QString::number(b.cboShitatRishoom < 0 ? 0 : b.cboShitatRishoom));
    r.Snifim.set(QString::number(b.cboSnifim < 0 ? 0 : b.cboSnifim));
    if (b.optKodSoogEseq >= 0 && b.optKodSoogEseq <= 5) r.KodSoogEsek.set(QString::number(b.optKodSoogEseq));
    const QString mishni = JoinedTikText(b.txtMishni);
    const QString rashi = JoinedTikText(b.txtRashi);
    if (!mishni.isEmpty()) r.TikMishni.set(mishni);
    if (!rashi.isEmpty()) r.TikRashi.set(rashi);
}

void SaveHkm(const HkmBoxes& boxes) {
    // The boxes over the record as stored: what the window does not show
    // keeps what another station wrote.
    UpdateRecord(gHkmFile, 1, gRecHkm, [&boxes](RecHkm& r) { ApplyHkmBoxes(r, boxes); });
    gBusinessKind = gRecHkm.KodSoogEsek.str();
    gMisparTikMas = gRecHkm.TikMasHachnasa.trimmed();
}

void UpdateHevrotName(const QString& name) {
    OpenFileHevrot();
    const std::int32_t count = std::int32_t(gHevrotFile.length() / kHevrotRecordLength);
    const double own = Val(gTikNumber);
    RecHevrotName r;
    for (std::int32_t n = 1; n <= count; ++n) {
        if (UpdateRecord(gHevrotFile, n, r, [&](RecHevrotName& rec) {
                if (rec.tikNumber != own) return false;
                rec.name.set(name);
                return true;
            }))
            return;
    }
}

} // namespace kem
