#include "shared/logo.h"

#include <cstring>

#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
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
// it has none; the installation's while no business file is chosen. The
// program only reads a copy that is there (a folder this user may not write
// in still gives it). A copy that cannot be opened leaves no letterhead
// open, never the installation's in its place: the user is told.
void OpenLogoFileOfTik() {
    gLogoFile.close();
    const QString tik = gTikFolderNumber;
    if (!IsTikNumber(tik)) {
        gLogoPath = InstallationLogoPath();
        gLogoFile.open(gLogoPath, kLgoLength, RecordFile::Access::Shared);
        return;
    }
    gLogoPath = QString(CurrentDrive()) + QStringLiteral(":\\kem_win\\") + tik + QStringLiteral("\\lgokem_") +
                tik + QStringLiteral(".lgo");
    const RecordFile::Access access = FileExists(gLogoPath) ? RecordFile::Access::ReadOnly : RecordFile::Access::Shared;
    const int err = gLogoFile.tryOpen(gLogoPath, kLgoLength, access);
    if (err == 0) return;
    Beep();
    MsgBoxRequest r;
    r.text = QStringLiteral("לא ניתן לפתוח את קובץ ניר הפירמה של תיק ") + tik + QStringLiteral(":\n") + gLogoPath +
             QStringLiteral("\n") + FileErrorDescription(err);
    ShowMsgBox(r);
}

} // namespace

void ReadLetterheadTexts(RecordFile& file, RecLgo& rec) {
    if (!file.isOpen()) {
        // No letterhead: the texts of an empty one.
        std::memset(static_cast<void*>(&rec), 0, sizeof rec);
        gMesayeaName.clear();
        gMesayeaMikzoa.clear();
        gMesayeaOsekNo.clear();
        return;
    }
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
