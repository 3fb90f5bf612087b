/*
 * Defines the shell's shared variables and their start values; those declared as references are
 * second names for another variable, so a write to gPasswordMode, for example, changes gSismaMode
 * as well.
 */
#include "shell/globals.h"

#include "shared/globals.h"

namespace kem {

int gSizeMenuIndex = 11;
bool gViewOnlyStation = false;
int gProductVariant = 2;
QString gProgramFolder = QStringLiteral("kem_win");
QString& gHelpRoot = gRoot;
QString gStartDir;
QString gChosenDrive;
QString gWorkFolderName;
QString gTikFolder;
bool& gMainClosing = gClosing;

PasswordHash gGeneralPassword;
PasswordHash gTikPassword;
int gSismaMode = 0;
int& gPasswordMode = gSismaMode;
bool gTikPasswordFailed = false;

int gNewShanaYear = 9999;

bool gStartupCheck = false;
bool gKupaCheckNext = false;
int gKbzMode = 0;
int& gBdkKbzMode = gKbzMode;

QString gTizkorotPath;
std::array<bool, 13> gTizkorotMonths{};
int gPartnerCount = 0;

bool gPhatPreviewReturn = false;

} // namespace kem
