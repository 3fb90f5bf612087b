/*
 * Reads the period settings, the partnership test and the page address afresh on each call, so a
 * changed setting shows at once; the chooser's two variables are the only state defined here.
 */
#include "vat/globals.h"

#include "platform/DriveMap.h"
#include "shared/globals.h"
#include "shell/PublisherSettings.h"

namespace kem {

bool gShootafimChooseMode = false;
int gChosenShootaf = 0;

bool VatBimonthly() { return gRecHgdrWin.vatPeriod.at(0) == QChar('1'); }
bool AdvancesBimonthly() { return gRecHgdrWin.advancesPeriod.at(0) == QChar('1'); }
QString AdvancesPercent() { return gRecHgdrWin.advanceRate.str(); }
bool DeductionsBimonthly() { return gRecHgdrWin.withholding.at(0) == QChar('1'); }

bool IsPartnership() { return gBusinessKind.trimmed() == QLatin1String("3"); }

QString VatSimulatorPageAddress() { return PublisherSetting(QStringLiteral("VatSimulatorPage")); }

} // namespace kem
