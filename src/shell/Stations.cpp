#include "shell/Stations.h"

#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/records.h"

namespace kem {

QString StationFolder(int station) {
    if (station <= 1) return QStringLiteral("\\kem_win");
    return QStringLiteral("\\kem_win\\tt") + QString::number(station - 1).rightJustified(2, QLatin1Char('0'));
}

StationState ReadStation(int station) {
    StationState s;
    const QString folder = QString(CurrentDrive()) + QStringLiteral(":") + StationFolder(station) + QStringLiteral("\\");
    if (!FolderExists(folder)) return s;
    try {
        RecordFile numflT;
        numflT.open(folder + QStringLiteral("NumflT"), int(sizeof(RecNumflT)));
        if (numflT.length() == 0) {
            RecNumflT blank;
            blank.tikName.clear();
            blank.tikNumber.clear();
            blank.shnatMas.clear();
            blank.filler.clear();
            numflT.write(1, blank);
        }
        RecNumflT rec;
        numflT.read(1, rec);
        s.name = rec.tikName.trimmed();
        s.tikNumber = rec.tikNumber.str();
        s.shnatMas = rec.shnatMas.str();
    } catch (const FileError&) {
        return StationState{};
    }
    RecordFile numfl;
    s.free = numfl.tryOpen(folder + QStringLiteral("numfl"), int(sizeof(RecNumfl)), RecordFile::Access::Exclusive) == 0;
    numfl.close();
    return s;
}

} // namespace kem
