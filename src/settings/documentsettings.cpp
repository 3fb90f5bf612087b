#include "settings/documentsettings.h"

#include <QFile>

#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "settings/settingsgrids.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/tikhooks.h"

namespace kem {
namespace {

constexpr int kDocRecordLength = 1024;

void CopyFromLastYear(const QString& from, const QString& to) {
    if (!FileHasData(from)) return;
    if (!CopyFileTo(from, to, true)) throw FileError(kErrDeviceIo, to);
}

} // namespace

void StoreFirstNumber(int kind, std::int32_t firstNumber) {
    if (kind < 1 || kind > kMismachKindCount) return;
    OpenFileHms();
    gHmsFile.read(kind, gRecHms);
    gRecHms.firstNumber = firstNumber;
    gHmsFile.write(kind, gRecHms);
    gFirstNumbers[std::size_t(kind - 1)] = firstNumber;
}

void CarryDocumentSettings() {
    // The copies replace the files; handles on the old ones would not see them.
    const bool kddWasOpen = gKddFile.isOpen();
    gKddFile.close();
    gHmsFile.close();

    CopyFromLastYear(gMismachPathPrev + QStringLiteral("kdd"), gMismachPath + QStringLiteral("kdd"));
    for (const char* grid : {"gh", "gp", "gktl"})
        CopyFromLastYear(gIndPathPrev + QLatin1String(grid), gIndPath + QLatin1String(grid));
    CopyFromLastYear(gMismachPathPrev + QStringLiteral("hms"), gMismachPath + QStringLiteral("hms"));

    OpenFileHms();
    for (int kind = 1; kind <= kMismachKindCount; ++kind) StoreFirstNumber(kind, 0);
    if (kddWasOpen) gKddFile.open(gMismachPath + QStringLiteral("kdd"), kDocRecordLength);
}

void SetCarriedFirstNumber(int kind) {
    if (kind != kMismachIska && kind != kMismachKbz) return;
    const bool iska = kind == kMismachIska;
    RecordFile head, lines;
    head.open(gMismachPath + (iska ? QStringLiteral("hir") : QStringLiteral("kdr")), kDocRecordLength);
    if (head.count() == 0) return;
    std::int32_t number = 0, firstLine = 0;
    if (iska) {
        RecMismachHead h;
        head.read(1, h);
        number = h.Number;
        firstLine = h.FirstLine;
    } else {
        RecKabalaHead h;
        head.read(1, h);
        number = h.Number;
        firstLine = h.FirstLine;
    }
    if (number == 0) {
        lines.open(gMismachPath + (iska ? QStringLiteral("him") : QStringLiteral("kdm")), kDocRecordLength);
        // The Number field lies at offset 2 of both line layouts.
        RecMismachLine line;
        lines.read(firstLine > 0 ? firstLine : 1, line);
        number = line.Number;
    }
    StoreFirstNumber(kind, number);
}

QString BdkPath() { return gRoot + gTikFolderNumber + QStringLiteral("\\bdk"); }

RecBdk ReadBdk() {
    const QString path = BdkPath();
    if (!FileExists(path)) {
        QFile f(HostPath(path));
        if (!f.open(QIODevice::WriteOnly) || f.write("00\r\n") != 4) throw FileError(kErrDeviceIo, path);
    }
    QFile f(HostPath(path));
    if (!f.open(QIODevice::ReadOnly)) throw FileError(kErrPathNotFound, path);
    const QByteArray line = f.readLine();
    RecBdk flags;
    flags.checkKbz.set(QString::fromLatin1(line.left(1)));
    flags.checkKupa.set(QString::fromLatin1(line.mid(1, 1)));
    return flags;
}

void WriteBdk(const RecBdk& flags) {
    RecordFile bdk;
    bdk.open(BdkPath(), int(sizeof(RecBdk)));
    bdk.write(1, flags);
}

void RegisterSettingsHooks() {
    TikHooks& h = GetTikHooks();
    h.CreateGridFileGh = CreateGridFileGh;
    h.CreateGridFileGp = CreateGridFileGp;
    h.CreateGridFileGktl = CreateGridFileGktl;
}

} // namespace kem
