#pragma once
// Settings of the asset work kept in <gRoot>assets.ini: the web addresses it
// opens. A missing file or key gives the default.
#include <QString>

namespace kem {

QString AssetSetting(const QString& key, const QString& defaultValue);

// The statistics bureau's published table of consumer price index values
// (key MadadPageAddress).
QString MadadPageAddress();

} // namespace kem
