#include "issuing/globals.h"

namespace kem {

int gMismachKind = 0;
QString gMismachTitle;
int gMismachPrintKind = 0;
int gMismachPart = 0;
std::int32_t gMismachCount = 0;
std::int32_t gMismachHeadCount = 0;
std::int32_t gMismachLineCount = 0;
std::int32_t gKabalaHeadCount = 0;
std::int32_t gKabalaLineCount = 0;
std::int32_t gMismachLineCountSaved = 0;
std::int32_t gNextMismachNumber = 0;
RecHms gRecHms{};
std::array<std::int32_t, kMismachKindCount> gFirstNumbers{};
bool gMismachRemarksPresent = false;
std::int32_t gHirCount = 0;
std::int32_t gHimCount = 0;
std::int32_t gKdrCount = 0;
std::int32_t gKdmCount = 0;
int gHafkadaKind = 0;
int gShovarKind = 0;
RecTna gRecTna{};
int gDocLakoach = 0;
int gMismachLayout = 1;
int gMismachCopies = 1;
bool gJustIssued = false;

std::int32_t gFirstMismachNumber = 0;
int gAutoMismachKind = 0;
int& gAutoMismachMode = gAutoMismachKind;
int gAvurPickMode = 0;
int& gAvurFromHafaka = gAvurPickMode;
std::int32_t gKodPikadon = 0;
std::int32_t gKodHotzLakoach = 0;
QString gKodPikadonName;
QString gKodHotzLakoachName;

int gMismachStructure = 0;
QString gTodayDate;
std::array<int, 2> gHafakaKindSaved{};
int gColSchoomLelo = 0;
int gColSchoomKollel = 0;
int gHotRow = -1;
int gHotCol = -1;
QString gMisparOsek;
QString gMisparZehut;
std::array<int, 2> gPeraonFound{};
std::int32_t gPeraonFirstRecord = 0;
int gKupaMode = 0;
int gCurPaymentType = 0;
int gChosenBankCode = 0;

QString gTnuaMisparCheck;
int gTnuaMisparBank = 0;
int gTnuaMisparSnif = 0;
QString gTnuaMisparHeshbon;
QString gTnuaPeraon;
QString gTnuaText;
int gTnuaSoogTashlum = 0;
double gSchoomLeloMam = 0;
double gSchoomKollelMam = 0;
double gSchoomMam = 0;
int gTnuaMisparLk = 0;
QString gTnuaKoteretPm;
QString gTnuaMismachNifra;
RecMismachLine gRecMismachLine{};
RecKabalaLine gRecKabalaLine{};

bool gMismachPrinted = false;
bool& gPrintedAfterSave = gMismachPrinted;
bool& gPrintAfterSave = gJustIssued;

} // namespace kem
