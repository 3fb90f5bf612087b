#include "collections/CollectionsWindows.h"

#include "collections/frmKodBank.h"
#include "collections/frmPeraonIska.h"
#include "collections/frmPeraonKbz.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterCollectionsWindows() {
    // The pickers of a tax invoice/receipt and the bank list of its payments.
    RegisterWindow(QStringLiteral("frmPeraonIska"), [] { frmPeraonIska::Open(); });
    RegisterWindow(QStringLiteral("frmPeraonKbz"), [] { frmPeraonKbz::Open(); });
    RegisterWindow(QStringLiteral("frmKodBank"), [] { frmKodBank::Choose(); });
}

} // namespace kem
