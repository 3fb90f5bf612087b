#include "collections/CollectionsWindows.h"

#include "collections/frmBdkIska.h"
#include "collections/frmBdkKBZ.h"
#include "collections/frmPeraonKupa.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterCollectionsWindows() {
    RegisterWindow(QStringLiteral("frmPeraonKupa"), [] { frmPeraonKupa::Open(); });
    RegisterWindow(QStringLiteral("frmBdkKBZ"), [] { frmBdkKBZ::Open(); });
    RegisterWindow(QStringLiteral("frmBdkIska"), [] { frmBdkIska::Open(); });
}

} // namespace kem
