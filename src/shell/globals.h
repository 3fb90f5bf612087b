#pragma once
// State of the main window, the start-up and the file and year choice. One
// definition of each, with the names the rest of the program uses.
#include <array>

#include <QString>

#include "issuing/globals.h"
#include "shell/PasswordStore.h"

namespace kem {

// ---- Workstation and start-up --------------------------------------------
extern int gSizeMenuIndex;            // index of the size menu among the top menus (11)
extern bool gViewOnlyStation;         // the working folder is \kem_win\zf
extern int gProductVariant;           // 2
extern QString gProgramFolder;        // "kem_win"
extern QString& gHelpRoot;            // the data root under the name the help uses: gRoot itself
extern QString gStartDir;             // the working folder after the folder changes of start-up
extern QString gChosenDrive;          // the letter picked in frmChooseKonan
extern QString gWorkFolderName;       // the folder of the station picked in frmTahanot
extern QString gTikFolder;            // <gRoot><tik>, no trailing backslash
extern bool& gMainClosing;            // the main window is closing: gClosing itself

// ---- Passwords -------------------------------------------------------------
extern PasswordHash gGeneralPassword; // the program password as stored
extern PasswordHash gTikPassword;     // the current business file's password as stored
extern int gSismaMode;                // frmSisma: 1 program password, 2 the file's password
extern int& gPasswordMode;            // the same mode under the password window's name
extern bool gTikPasswordFailed;       // a file's private password was not given

// ---- File and year choice ---------------------------------------------------
extern int gNewShanaYear;             // year typed in frmPtihatShana, 9999 cancelled

// ---- Checks of open amounts on entering a file ------------------------------
extern bool gStartupCheck;            // the start-up checks of open amounts run
extern bool gKupaCheckNext;           // the cash-box check follows the temporary-receipts check
extern int gKbzMode;                  // mode of frmBdkKBZ (2 on entering a file)
extern int& gBdkKbzMode;              // the same mode under its other name
// gKupaMode (the mode of frmPeraonKupa) and gHafakaKindSaved (element 1 -1
// when the cash-box check follows) live with document issuing
// (issuing/globals.h), which sets them too.

// ---- Guards ----------------------------------------------------------------
extern QString gTizkorotPath;         // reminders text file of the file and year
extern std::array<bool, 13> gTizkorotMonths; // 0 entering the file, 1..12 the months
extern int gPartnerCount;             // position of the last partner with a name and a share

// ---- Print preview return ----------------------------------------------------
// gPrintedAfterSave (the issuing window printed right after saving) is
// gMismachPrinted of document issuing (issuing/globals.h).
extern bool gPhatPreviewReturn;       // a depreciation printout opened the preview

} // namespace kem
