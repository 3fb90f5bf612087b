#include "shared/prevyear.h"

#include <algorithm>
#include <cmath>

#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"

namespace kem {

QString gSavedTikStem;
QString gSavedShnatMas;
int gSavedShnatMasNum = 0;
QString gSavedMismachPath;
QString gSavedIndPath;

int gKartisYearKind = 0;
int gRvPreviewKind = 0;
std::int32_t gKartisRvexAccount = 0;

QString gKartisLineMark;
double gKartisLineAmount = 0;
std::int32_t gKartisLineAccount = 0;
double gKartisDebitTotal = 0;
double gKartisCreditTotal = 0;
std::vector<double> gKartisBalances;
double gPikadonDebit = 0;
double gPikadonCredit = 0;
double gHotzDebit = 0;
double gHotzCredit = 0;
double gOtherDebit = 0;
double gOtherCredit = 0;

namespace {

// The five files of a year that a card reads, closed and reopened together.
void ReopenYearFiles() {
    gHagdarotFile.close();
    gIndFile.close();
    gKltFile.close();
    gLkhFile.close();
    gMamFile.close();
    OpenFileHagdarot();
    OpenFileInd();
    OpenFileKlt();
    OpenFileLkh();
    OpenFileMam();
}

// The balance of the line's account, grown to hold it; nullptr for a
// negative account or one past both the accounts sized by ClearKartisTotals
// and the index (a damaged line never makes the array huge).
double* LineBalance() {
    if (gKartisLineAccount < 0) return nullptr;
    const std::size_t a = std::size_t(gKartisLineAccount);
    const std::size_t limit = std::max(gKartisBalances.size(), std::size_t(std::max<std::int32_t>(gIndCount, 0)) + 1);
    if (a >= limit) return nullptr;
    if (a >= gKartisBalances.size()) gKartisBalances.resize(a + 1, 0.0);
    return &gKartisBalances[a];
}

} // namespace

bool YearContextSaved() { return gSavedShnatMasNum != 0 && !gSavedMismachPath.isEmpty(); }

void ClearSavedYearContext() {
    gSavedTikStem.clear();
    gSavedShnatMas.clear();
    gSavedShnatMasNum = 0;
    gSavedMismachPath.clear();
    gSavedIndPath.clear();
}

KartisPreviewHooks& GetKartisPreviewHooks() {
    static KartisPreviewHooks hooks;
    return hooks;
}

bool SwitchToPreviousYear() {
    // A second switch would save the previous year as the program's own.
    if (YearContextSaved()) return false;
    const int prevYear = int(Val(gShnatMasPrev));
    if (gTikStem.size() < 4 || prevYear <= 0) return false;

    gHagdarotFile.close();
    gIndFile.close();
    gKltFile.close();
    gLkhFile.close();
    gMamFile.close();

    gSavedTikStem = gTikStem;
    gSavedShnatMas = gShnatMas;
    gSavedShnatMasNum = gShnatMasNum;
    gSavedMismachPath = gMismachPath;
    gSavedIndPath = gIndPath;

    gTikStem = gTikStem.left(4) + gShnatMasPrev.right(2);
    gShnatMas = gShnatMasPrev;
    gShnatMasNum = prevYear;
    gMismachPath = TikFolder() + gTikStem + QStringLiteral("m.");
    gIndPath = TikFolder() + gTikStem + QStringLiteral(".");

    OpenFileHagdarot();
    OpenFileInd();
    OpenFileKlt();
    OpenFileLkh();
    OpenFileMam();
    return true;
}

bool ReturnToCurrentYear() {
    // Without a saved context the globals would point at no year at all.
    if (!YearContextSaved()) return false;
    gTikStem = gSavedTikStem;
    gShnatMas = gSavedShnatMas;
    gShnatMasNum = gSavedShnatMasNum;
    gMismachPath = gSavedMismachPath;
    gIndPath = gSavedIndPath;
    ClearSavedYearContext();
    ReopenYearFiles();
    return true;
}

void ShowKartisFromPreview(std::int32_t account, int kind) {
    if (gRvPreviewKind != 1 && gRvPreviewKind != 2) return;
    KartisPreviewHooks& hooks = GetKartisPreviewHooks();
    gKartisRvexAccount = account;
    if (account >= 1 && account <= gIndCount && (kind == 1 || kind == 2)) {
        // The card reads the previous year from that year's own files: the
        // program stays in its year.
        gKartisYearKind = kind == 2 ? 2 : 0;
        if (hooks.ShowKartisRvex) hooks.ShowKartisRvex();
    }
    if (hooks.DisableMainMenus) hooks.DisableMainMenus();
}

void ClearKartisTotals(std::int32_t accountCount) {
    gKartisDebitTotal = gKartisCreditTotal = 0;
    gPikadonDebit = gPikadonCredit = 0;
    gHotzDebit = gHotzCredit = 0;
    gOtherDebit = gOtherCredit = 0;
    gKartisBalances.assign(std::size_t(std::max<std::int32_t>(accountCount, 0)) + 1, 0.0);
}

void AddToKartisTotals() {
    const double a = std::fabs(gKartisLineAmount);
    if (IsDebitMark(gKartisLineMark)) {
        gKartisDebitTotal += a;
        if (double* b = LineBalance()) *b += a;
    } else if (IsCreditMark(gKartisLineMark)) {
        gKartisCreditTotal += a;
        if (double* b = LineBalance()) *b -= a;
    } else {
        gKartisDebitTotal += a;
        gKartisCreditTotal += a;
    }
}

void AddToKartisTotalsPikadon() { AddToKartisTotalsPikadon(gSysAccPikadon, gSysAccHotzLakoach); }

void AddToKartisTotalsPikadon(std::int32_t pikadon, std::int32_t hotzLakoach) {
    const double a = std::fabs(gKartisLineAmount);
    const bool debit = IsDebitMark(gKartisLineMark);
    if (!debit && !IsCreditMark(gKartisLineMark)) {
        gOtherDebit += a;
        gOtherCredit += a;
        return;
    }
    double* total;
    if (pikadon != 0 && gKartisLineAccount == pikadon)
        total = debit ? &gPikadonDebit : &gPikadonCredit;
    else if (hotzLakoach != 0 && gKartisLineAccount == hotzLakoach)
        total = debit ? &gHotzDebit : &gHotzCredit;
    else
        total = debit ? &gOtherDebit : &gOtherCredit;
    *total += a;
    if (double* b = LineBalance()) *b += debit ? a : -a;
}

} // namespace kem
