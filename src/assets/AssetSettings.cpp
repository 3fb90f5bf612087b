/*
 * Looks up settings in assets.ini under gRoot and gives back the caller's default when the value
 * found is empty.
 */
#include "assets/AssetSettings.h"

#include "platform/SharedSettings.h"
#include "shared/globals.h"

namespace kem {

QString AssetSetting(const QString& key, const QString& defaultValue) {
    const QString v = SharedSetting(gRoot + QStringLiteral("assets.ini"), key).toString().trimmed();
    // The value is trimmed first, so one of blanks only gives the default too.
    return v.isEmpty() ? defaultValue : v;
}

QString MadadPageAddress() {
    return AssetSetting(QStringLiteral("MadadPageAddress"),
                        QStringLiteral("https://www.cbs.gov.il/he/publications/madad/doclib/2019/price07a/a3_1_h.xls"));
}

} // namespace kem
