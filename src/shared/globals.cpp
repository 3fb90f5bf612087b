#include "shared/globals.h"

#include "shared/mdlFunctions.h"

namespace kem {

QString gRoot = QStringLiteral("C:\\kem_win\\");
QString gDrive = QStringLiteral("C");
QString gProductFolder = QStringLiteral("kem_win");
bool gHebrew = true;
QString gToday;

RecNumfl gRecNumfl{};
RecNumflT gRecNumflT{};
QString gTikNumber;
QString gTikFolderNumber;
QString gTikStem;
int gShnatMasNum = 0;
QString gShnatMas;
QString gShnatMasPrev;
QString gIndPath;
QString gMismachPath;
QString gIndPathPrev;
QString gMismachPathPrev;
bool gMustChooseTik = false;
QString gWorkPath;
QString gDialogPath;
QString gDialogInitDir;
QString gDialogFilter;
bool gShanaOpening = false;

std::int32_t gLoop = 0;
int gFromMonth = 1;
int gToMonth = 12;

std::int32_t gKltCount = 0;
RecKlt gRecKlt{};
std::int32_t gIndCount = 0;
RecInd gRecInd{};
std::int32_t gFirstDraftRecord = 1;
std::int32_t gMonthFirstRecord = 0;
int gFirstMovementMonth = 0;
int gLastMovementMonth = 0;
std::vector<int> gIndTypes;
std::vector<bool> gIndAdvancesFlags;
std::vector<double> gIndNetSums;
int gKltFirstMonth = 0;
int gKltLastMonth = 0;
bool gRvFullYear = false;

std::int32_t gMamCount = 0;
RecMam gRecMam{};
RecMam gRecMamPrev{};
std::int32_t gPrevFixedVatCarry = 0;
std::int32_t gPrevOtherVatCarry = 0;
int gMakorKind = 1;
std::int32_t gMakorCount = 0;
RecKlk gRecKlk{};
std::int32_t gFile1024Count = 0;

RecHgdrWin gRecHgdrWin{};
QString gFiscalYearEnd;
std::int32_t gStoredNetProfit = 0;
RecKll gRecKll{};
RecHagdarotKll gRecHagdarotKll{};
std::int32_t gLkhCount = 0;
std::int32_t gHkzCount = 0;
QString gPzlPath;
std::int32_t gTofes6111Count = 0;
std::int32_t gTofes6111ProfitRecord = 0;
bool gRv6111Mode = false;
RecRhn gRecRhn{};
std::int32_t gMadadCount = 0;
RecFirma856 gRecFirma856{};
bool gFirma856Filled = false;

bool gDateError = false;
int gMsgAnswer = 0;
QString gAmountMask;
QString gLongEnoughPath;
bool gLongEnough = false;
int gMaxShana = 2013;
int gMaxShana2 = 2015;

double gVatRate[2] = {0, 0};
int gCurKod = 0;
RecKdd gRecKdd{};
double gAmountWithVat = 0;
double gVatOfAmount = 0;
std::int32_t gPshoomaCount = 0;
RecPshooma gRecPshooma{};

QString TikFolder() { return gRoot + gTikFolderNumber + QStringLiteral("\\"); }

void BuildPathPrefixes() {
    int yy = gTikStem.right(2).toInt();
    gShnatMasNum = YearFromTwoDigits(yy);
    gShnatMas = QString::number(gShnatMasNum);
    gShnatMasPrev = QString::number(gShnatMasNum - 1);
    gIndPath = TikFolder() + gTikStem + QStringLiteral(".");
    gMismachPath = TikFolder() + gTikStem + QStringLiteral("m.");
    const QString prevStem = gTikNumber + gShnatMasPrev.right(2);
    gIndPathPrev = TikFolder() + prevStem + QStringLiteral(".");
    gMismachPathPrev = TikFolder() + prevStem + QStringLiteral("m.");
}

QString gCaptionFolder;
QString gMainCaption;
bool gClosing = false;
bool gEnding = false;
bool gCancelAction = false;
bool gNewTaxYear = false;
QString gGridFileCust;
QString gGridFileSapak;
QString gGridFileBank;
QString gGridFileAshrai;
QString gGridFileMazan;
QString gGridFileGh;
QString gGridFileGp;
QString gGridFileGktl;
bool gHachnasotSetup = false;
bool gPratimSetup = false;
bool gKtlSetup = false;


RecHkm gRecHkm{};
QString gTikName;
QString gBusinessKind;
QString gMisparTikMas;
QString gWordIncome = QStringLiteral("הכנסות");
QString gWordExpense = QStringLiteral("הוצאות");
int gPartnersCheckedTik = 0;

QString gLogoPath;
RecLgo gRecLgo{};
RecLgo gRecLgoCheck{};
int gStationCount = 0;
QString gPreparedBy;
QString gMesayeaName;
QString gMesayeaMikzoa;
QString gMesayeaOsekNo;
QString gShekelSign;

QString gCreditLine;
std::int16_t gHadpasaMode = 0;

int gItrotMode = 0;
int gItrotSubKind = 0;
int gCustHashvaatiKind = 0;
int gMakorMode = 0;
int gMakorReport = 0;
bool gMakorKarteset = false;
int gPhatKind = 0;
bool gPhatPrevYearData = false;
int gIskaMode = 0;
bool gRvWorkingPapers = false;
bool& gRvWorkPapers = gRvWorkingPapers;
int gRvStructure = 0;
QString gCallerFormName;
bool gRebuildGridGh = false;
bool gHachnasotFromHafaka = false;
bool gPratimFromHafaka = false;
bool gKtlFromHafaka = false;
QString gPickedText;
int gPratimCode = 0;
QString gPickedPratimText;
int gPickedKtlNumber = 0;
double gPickedKtlAmount = 0;

} // namespace kem
