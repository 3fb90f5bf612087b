#include "vat/globals.h"

#include <QSettings>

#include "platform/DriveMap.h"
#include "shared/globals.h"

namespace kem {

bool gShootafimChooseMode = false;
int gChosenShootaf = 0;

bool VatBimonthly() { return gRecHgdrWin.vatPeriod.at(0) == QChar('1'); }
bool AdvancesBimonthly() { return gRecHgdrWin.advancesPeriod.at(0) == QChar('1'); }
QString AdvancesPercent() { return gRecHgdrWin.advanceRate.str(); }
bool DeductionsBimonthly() { return gRecHgdrWin.withholding.at(0) == QChar('1'); }

bool IsPartnership() { return gBusinessKind.trimmed() == QLatin1String("3"); }

QString VatSimulatorPageAddress() {
    const QString host = HostPath(gRoot + QStringLiteral("publisher.ini"));
    if (host.isEmpty()) return {};
    QSettings s(host, QSettings::IniFormat);
    return s.value(QStringLiteral("VatSimulatorPage")).toString().trimmed();
}

} // namespace kem
