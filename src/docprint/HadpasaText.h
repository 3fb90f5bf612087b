#pragma once
// Small text rules of document printing: the gershayim and line breaks of
// its texts, the amount format, the option flags of the year settings.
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

// Amounts of printed documents and of the intake report.
inline QString AmountText(double value) { return Format(value, QStringLiteral("#,##0.#0")); }

// The number value of an option flag of the year settings: a digit its
// value, ":" 10 (a blank-line count of ten), anything else 0.
inline int FlagValue(HgdrFlag f) { return FlagCount(OptionFlag(gRecHgdrWin, f)); }

// An amount that lies strictly between -0.009 and 0.009 counts as zero.
inline bool IsZeroAmount(double v) { return v > -0.009 && v < 0.009; }

} // namespace kem
