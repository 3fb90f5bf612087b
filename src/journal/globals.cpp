/*
 * Defines the journal window's shared state once, with the values it has before a month is chosen
 * or records are shown.
 */
#include "journal/globals.h"

namespace kem {

int gKlitaMonth = 0;
QString gKlitaMonthText;
QString gKlitaMonthName;
std::int32_t gGridFirstRecord = 1;
std::int32_t gMaxTakTashRows = 9999;
std::int32_t gRetzifutFromRecord = 1;

float gGridRow = 0;
float gGridCol = 0;
bool gPikadonRuleFailed = false;

int gFromHatach = 0;
int gToHatach = 0;
int gYomHiuv = 0;
bool gHiuvHodshiOk = false;

QString gMsgText;

} // namespace kem
