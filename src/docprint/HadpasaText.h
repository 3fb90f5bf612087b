#pragma once
// Small text rules of document printing: the gershayim and line breaks of
// its texts and the option flags of the year settings. Amounts print through
// AmountText (shared/runtime.h).
#include <QChar>
#include <QString>

#include "settings/documentoptions.h"
#include "shared/globals.h"
#include "shared/optionflags.h"
#include "shared/runtime.h"

namespace kem {

// The double quote of Hebrew abbreviations ("סה" Q "כ").
inline const QChar kQ = QChar('"');
inline const QString kCrLf = QStringLiteral("\r\n");

// The number value of an option flag of the year settings: a digit its
// value, ":" 10 (a blank-line count of ten), anything else 0.
inline int FlagValue(HgdrFlag f) { return FlagCount(OptionFlag(gRecHgdrWin, f)); }

} // namespace kem
