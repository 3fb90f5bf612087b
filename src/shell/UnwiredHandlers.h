#pragma once
// Windows and services of the main window that other parts of the program
// supply. Each registers its handler here at start-up; until then the call
// does nothing (the caller goes on as when the window has closed at once).
//
// Registered by RegisterHelpHandlers (mdlHelp.h): ShowContextHelp,
// ShowHelpBook, SetHelpCaption, ShowTizkorot, EndFormResize, SaveFormSize.
//
// Not wired yet (later tasks), by where they are called from:
//   start-up and the entry into a file and year:
//     ShowBdkKBZ        frmBdkKBZ, open temporary-receipt amounts (gKbzMode 2), not modal
//     ShowPeraonKupa    frmPeraonKupa, open cash-box amounts (gKupaMode 2), not modal
//   guards:
//     ShowShootafim     frmShootafim, the partners of a partnership, modal
//   the return from a print preview:
//     HafakaAfterPrint  frmHafaka renews the last customer's details (fxCustParameters1)
//                       and enables txtAvur1 for the next document
//   menu items: the main menu's tree and dispatch come later; wired here are
//   only mnuMavarOther, mnuHKM, OdotMH and the exit "סיום". The year moves
//   mnuMavarNext and mnuMavarPrevious are to call SwitchTaxYear (TaxYear.h).
//   No window sets the program password or a file's password yet; the store
//   (PasswordStore.h) offers setProgram and setTik for it.
#include <functional>

#include <QString>

class QWidget;

namespace kem {

struct ShellHandlers {
    std::function<void()> ShowBdkKBZ;
    std::function<void()> ShowPeraonKupa;
    std::function<void()> ShowTizkorot;
    std::function<void(const QString&)> SetHelpCaption;
    std::function<void()> ShowShootafim;
    std::function<void()> HafakaAfterPrint;
    std::function<void(int topic, bool modal)> ShowContextHelp;
    std::function<void()> ShowHelpBook;
    std::function<void()> EndFormResize;
    std::function<void(QWidget*)> SaveFormSize;
};

ShellHandlers& GetShellHandlers();

} // namespace kem
