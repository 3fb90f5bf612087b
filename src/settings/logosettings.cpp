/*
 * Converts the letterhead and trade-symbol fields of a RecHagdarotKll record to the values of the
 * logo window and back. Both functions work only on the record passed in; reading and writing its
 * file is left to the caller.
 */
#include "settings/logosettings.h"

#include <algorithm>

#include "settings/documentoptions.h"
#include "shared/optionflags.h"
#include "shared/runtime.h"

namespace kem {
namespace {

// A list index stored as one digit "0".."3".
int ListDigit(QChar c) {
    // A value above 3 has no list item and falls back to the first one.
    const int v = FlagCount(c);
    return v <= 3 ? v : 0;
}

QChar Tick(bool on) { return on ? QChar('1') : QChar('0'); }

} // namespace

LogoSettings ReadLogoSettings(const RecHagdarotKll& rec) {
    LogoSettings s;
    s.semel = OptionOn(rec, KllFlag::SemelOn);
    s.vertical = ListDigit(OptionFlag(rec, KllFlag::SemelVertical));
    s.horizontal = ListDigit(OptionFlag(rec, KllFlag::SemelHorizontal));
    s.cmFromTop = NumberText(rec.logoPlacement[0]);
    s.cmFromRight = NumberText(rec.logoPlacement[1]);
    s.dontPrintLogo = Val(rec.letterhead825.str()) == 1;
    s.cmDocumentStart = NumberText(Val(rec.letterhead826.str()));
    return s;
}

void StoreLogoSettings(RecHagdarotKll& rec, const LogoSettings& s) {
    // Clamping keeps the result a single digit: an index of -1, a list without a selection, is
    // stored as "0".
    SetOptionFlag(rec, KllFlag::SemelVertical, QChar(char16_t(u'0' + std::clamp(s.vertical, 0, 3))));
    SetOptionFlag(rec, KllFlag::SemelHorizontal, QChar(char16_t(u'0' + std::clamp(s.horizontal, 0, 3))));
    rec.logoPlacement[0] = Val(s.cmFromTop);
    rec.logoPlacement[1] = Val(s.cmFromRight);
    SetOptionFlag(rec, KllFlag::SemelOn, Tick(s.semel));
    rec.letterhead825.set(QString(Tick(s.dontPrintLogo)));
    rec.letterhead826.set(s.cmDocumentStart.left(4));
}

} // namespace kem
