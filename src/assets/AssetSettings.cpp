#include "assets/AssetSettings.h"

#include <QSettings>

#include "platform/DriveMap.h"
#include "shared/globals.h"

namespace kem {

QString AssetSetting(const QString& key, const QString& defaultValue) {
    const QString host = HostPath(gRoot + QStringLiteral("assets.ini"));
    if (host.isEmpty()) return defaultValue;
    QSettings s(host, QSettings::IniFormat);
    const QString v = s.value(key).toString().trimmed();
    return v.isEmpty() ? defaultValue : v;
}

QString MadadPageAddress() {
    return AssetSetting(QStringLiteral("MadadPageAddress"),
                        QStringLiteral("https://www.cbs.gov.il/he/publications/madad/doclib/2019/price07a/a3_1_h.xls"));
}

} // namespace kem
