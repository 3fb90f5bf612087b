#include "shared/mamfiles.h"

#include "platform/FileError.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"

namespace kem {
namespace {

constexpr int kMamRecordLength = 1024;
constexpr std::int32_t kMamRecords = 32;
constexpr int kKlkRecordLength = 512;
constexpr int kFile1024RecordLength = 1024;

// Input VAT not claimed by the end of the year, from the year's record 12.
void SetCarriesFrom(const RecMam& december) {
    gPrevFixedVatCarry = december.at(28) - december.at(36);
    gPrevOtherVatCarry = december.at(32) - december.at(40);
}

// The previous year's file, when it exists and is not empty.
QString PrevYearMamPath() {
    gWorkPath = gIndPathPrev + QStringLiteral("mam");
    return FileHasData(gWorkPath) ? gWorkPath : QString();
}

} // namespace

void OpenFileMam() {
    if (gMamFile.isOpen()) return;
    gPrevFixedVatCarry = 0;
    gPrevOtherVatCarry = 0;
    gWorkPath = gIndPath + QStringLiteral("mam");
    gMamFile.open(gWorkPath, kMamRecordLength, RecordFile::Access::Shared);
    gMamCount = gMamFile.count();
    // Only a new (empty) file gets its records: a file cut below half a
    // record counts none, and is named damaged when the year opens.
    if (gMamCount != 0 || gMamFile.length() != 0) return;

    gRecMam = RecMam{}; // numbers 0, the rest blank
    gRecMam.filler.clear();
    for (std::int32_t n = 1; n <= kMamRecords; ++n) gMamFile.write(n, gRecMam);

    const QString prev = PrevYearMamPath();
    if (!prev.isEmpty()) {
        gMamPrevFile.open(prev, kMamRecordLength, RecordFile::Access::Shared);
        gMamPrevFile.read(12, gRecMamPrev);
        SetCarriesFrom(gRecMamPrev);
        // Last year's closing stock is this year's opening stock.
        gMamPrevFile.read(1, gRecMamPrev);
        gMamFile.read(1, gRecMam);
        gRecMam.at(516) = gRecMamPrev.at(520);
        gMamFile.write(1, gRecMam);
        gMamPrevFile.close();
    }

    if (!gShanaOpening) FillMonthFirstRecords();
}

void ReadPrevYearMam() {
    const QString prev = PrevYearMamPath();
    if (prev.isEmpty()) return;
    gMamPrevFile.open(prev, kMamRecordLength, RecordFile::Access::Shared);
    gMamPrevFile.read(12, gRecMamPrev);
    SetCarriesFrom(gRecMamPrev);
    gMamPrevFile.close();
}

std::int32_t OpenFileNikooiMakor() {
    gMakorFile.close();
    if (gMakorKind == 1) gWorkPath = gIndPath + QStringLiteral("klk");
    else if (gMakorKind == 2) gWorkPath = gIndPath + QStringLiteral("nbs");
    else throw FileError(kErrBadFileName, gIndPath + QStringLiteral(" (withholding kind)"));
    gMakorFile.open(gWorkPath, kKlkRecordLength, RecordFile::Access::Shared);
    gMakorCount = gMakorFile.count();
    if (gMakorCount == 0 && gMakorFile.length() == 0) {
        // Header: blank texts, zero numbers, its own number 1.
        RecKlk& h = gRecKlk;
        h = RecKlk{};
        h.date.clear();
        h.chequeNumber.clear();
        h.account.clear();
        h.deductionDate.clear();
        h.docNumber.clear();
        h.ownNumber = 1;
        h.filler.clear();
        gMakorFile.write(1, h);
    }
    return gMakorCount;
}

std::int32_t OpenFile1024(const QString& path) {
    gFile1024.close();
    gFile1024.open(path, kFile1024RecordLength, RecordFile::Access::Shared);
    gFile1024Count = gFile1024.count();
    return gFile1024Count;
}

} // namespace kem
