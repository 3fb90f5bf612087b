#include "shared/logo.h"

#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "shared/globals.h"
#include "shared/tikfiles.h"

namespace kem {
namespace {

constexpr int kLgoLength = 8192;

QString InstallationLogoPath() { return QString(CurrentDrive()) + QStringLiteral(":\\kem_win\\lgokem.lgo"); }

// A record never written holds no office name: 70 NUL bytes (or 70 "0").
bool HasOfficeName(const RecLgo& rec) {
    bool allNul = true;
    for (char c : rec.officeName.bytes) allNul = allNul && c == 0;
    return !allNul && rec.officeName.str() != QString(70, QChar('0'));
}

QString PreparedByText(const RecLgo& rec) {
    return QStringLiteral("בוצע ע") + QChar('"') + QStringLiteral("י ") + rec.officeName.trimmed();
}

} // namespace

void OpenFileLogo() {
    gLogoPath = InstallationLogoPath();
    // A drive without the letterhead is not given an empty one.
    if (!FileExists(gLogoPath)) throw FileError(kErrFileNotFound, gLogoPath);
    gLogoFile.open(gLogoPath, kLgoLength, RecordFile::Access::Shared);
    gLogoFile.read(1, gRecLgo);
    const int n = gRecLgo.stationCount;
    gStationCount = (n >= 0 && n <= 50) ? n : 0;
}

namespace {

void ReadTextsBeforeEntry(RecordFile& file, RecLgo& rec) {
    file.read(1, rec);
    if (HasOfficeName(rec)) gPreparedBy = rec.officeName.trimmed();
    gMesayeaName = rec.mesayeaName.trimmed().left(20);
    gMesayeaMikzoa = rec.mesayeaMikzoa.trimmed().left(10);
    gMesayeaOsekNo = rec.mesayeaOsekNo.trimmed().left(9);
    gShekelSign = QStringLiteral("ש") + QChar('"') + QStringLiteral("ח");
}

void ReadTextsAfterEntry(RecordFile& file, RecLgo& rec) {
    if (!file.isOpen()) return;
    file.read(1, rec);
    if (HasOfficeName(rec)) gPreparedBy = PreparedByText(rec);
}

// The business file's copy of the letterhead on gLogoFile, made empty when
// it has none; the installation's while no business file is chosen, or when
// the copy cannot be opened.
void OpenLogoFileOfTik() {
    gLogoFile.close();
    const QString tik = gTikFolderNumber;
    gLogoPath = QString(CurrentDrive()) + QStringLiteral(":\\kem_win\\") + tik + QStringLiteral("\\lgokem_") +
                tik + QStringLiteral(".lgo");
    if (!IsTikNumber(tik) ||
        gLogoFile.tryOpen(gLogoPath, kLgoLength, RecordFile::Access::Shared) != 0) {
        gLogoPath = InstallationLogoPath();
        gLogoFile.open(gLogoPath, kLgoLength, RecordFile::Access::Shared);
    }
}

} // namespace

void ReadLetterheadTexts(RecordFile& file, RecLgo& rec) {
    ReadTextsBeforeEntry(file, rec);
    ReadTextsAfterEntry(file, rec);
}

TikEntry ReadLogoHeaders() {
    ReadTextsBeforeEntry(gLogoCheckFile, gRecLgoCheck);
    const TikEntry entry = OpenTikFiles();
    if (entry == TikEntry::Entered) ReadTextsAfterEntry(gLogoCheckFile, gRecLgoCheck);
    return entry;
}

void OpenFileLogoTik() {
    OpenLogoFileOfTik();
    ReadLetterheadTexts(gLogoFile, gRecLgo);
}

} // namespace kem
