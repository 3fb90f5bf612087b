/*
 * Ties the name of each export window to a function that opens it on demand.
 */
#include "exports/ExportsWindows.h"

#include "exports/frmMimshak1.h"
#include "exports/frmOpenFormat.h"
#include "exports/frmTnuotKfula.h"
#include "masterdata/FormSupport.h"
#include "shared/windowregistry.h"
#include "shell/MDIRashi.h"

namespace kem {

void RegisterExportsWindows() {
    RegisterWindow(QStringLiteral("frmTnuotKfula"), [] {
        // A local, destroyed when this function returns, so RunModal has to block until the window
        // closes.
        frmTnuotKfula w(MDIRashi::current());
        RunModal(&w);
    });
    RegisterWindow(QStringLiteral("frmOpenFormat"), [] { frmOpenFormat::Show(); });
    RegisterWindow(QStringLiteral("frmMimshak1"), [] {
        frmMimshak1 w(MDIRashi::current());
        RunModal(&w);
    });
}

} // namespace kem
