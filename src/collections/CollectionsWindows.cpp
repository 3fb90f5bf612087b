#include "collections/CollectionsWindows.h"

#include "collections/frmPeraonKupa.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterCollectionsWindows() {
    RegisterWindow(QStringLiteral("frmPeraonKupa"), [] { frmPeraonKupa::Open(); });
}

} // namespace kem
