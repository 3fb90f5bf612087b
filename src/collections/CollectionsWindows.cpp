/*
 * Ties six form names to functions that show the matching windows, so that a window can be asked
 * for by its name alone. The lambdas capture nothing, and no window is created until one of them
 * runs.
 */
#include "collections/CollectionsWindows.h"

#include "collections/frmBdkIska.h"
#include "collections/frmBdkKBZ.h"
#include "collections/frmKodBank.h"
#include "collections/frmPeraonIska.h"
#include "collections/frmPeraonKbz.h"
#include "collections/frmPeraonKupa.h"
#include "shared/windowregistry.h"

namespace kem {

void RegisterCollectionsWindows() {
    RegisterWindow(QStringLiteral("frmPeraonKupa"), [] { frmPeraonKupa::Open(); });
    RegisterWindow(QStringLiteral("frmBdkKBZ"), [] { frmBdkKBZ::Open(); });
    RegisterWindow(QStringLiteral("frmBdkIska"), [] { frmBdkIska::Open(); });
    // The pickers of a tax invoice/receipt and the bank list of its payments.
    RegisterWindow(QStringLiteral("frmPeraonIska"), [] { frmPeraonIska::Open(); });
    RegisterWindow(QStringLiteral("frmPeraonKbz"), [] { frmPeraonKbz::Open(); });
    // Goes through Choose, where the other five use Open.
    RegisterWindow(QStringLiteral("frmKodBank"), [] { frmKodBank::Choose(); });
}

} // namespace kem
