/*
 * Maps station numbers to folders, tells whether a station is free, and carries the installer's
 * settings into the letterhead. ReadStation takes the texts from NumflT first and then tests the
 * lock numfl, so a station in use still shows its business and year. ApplyLetterheadSettings makes
 * the folders whose absence ReadStation reports as NoFolder.
 */
#include "shell/Stations.h"

#include <cstring>

#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/records.h"
#include "shell/PublisherSettings.h"

namespace kem {

QString StationFolder(int station) {
    if (station <= 1) return QStringLiteral("\\kem_win");
    // Station 2 gives tt01 and station 11 gives tt10.
    return QStringLiteral("\\kem_win\\tt") + QString::number(station - 1).rightJustified(2, QLatin1Char('0'));
}

StationState ReadStation(int station) {
    StationState s;
    const QString folder = QString(CurrentDrive()) + QStringLiteral(":") + StationFolder(station) + QStringLiteral("\\");
    if (!FolderExists(folder)) return s;
    try {
        RecordFile numflT;
        numflT.open(folder + QStringLiteral("NumflT"), int(sizeof(RecNumflT)), RecordFile::Access::Shared,
                    RecordFile::Name::OwnOnly);
        // A new NumflT gets its blank record first, so that the read of record 1 below finds one.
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
        // A fresh state is returned, so no text read before the failure gets out.
        StationState unreadable;
        unreadable.taken = StationTaken::Unreadable;
        return unreadable;
    }
    RecordFile numfl;
    // Opening exclusively fails while another program holds the file. Only a refused permission
    // counts as in use; other errors make the station unreadable.
    const int error = numfl.tryOpen(folder + QStringLiteral("numfl"), int(sizeof(RecNumfl)), RecordFile::Access::Exclusive,
                                      RecordFile::Name::OwnOnly);
    s.free = error == 0;
    s.taken = s.free ? StationTaken::No : error == kErrPermissionDenied ? StationTaken::InUse : StationTaken::Unreadable;
    numfl.close();
    return s;
}

void ApplyLetterheadSettings(const QString& root) {
    bool ok = false;
    const int further = PublisherSettingOf(root, QStringLiteral("FurtherStations")).toInt(&ok);
    const bool stations = ok && further >= 0 && further <= kMaxStations - 1;
    const QString office = PublisherSettingOf(root, QStringLiteral("OfficeName"));
    if (!stations && office.isEmpty()) return;
    const QString letterhead = root + QStringLiteral("lgokem.lgo");
    if (!FileExists(letterhead)) return;
    RecordFile f;
    f.open(letterhead, int(sizeof(RecLgo)));
    if (f.length() == 0) return;
    RecLgo rec;
    f.read(1, rec);
    // The copy is compared with the changed record below, so a letterhead that already agrees is
    // not written again.
    const RecLgo read = rec;
    if (stations) rec.stationCount = std::int16_t(further);
    if (!office.isEmpty()) rec.officeName.set(office);
    if (std::memcmp(&rec, &read, sizeof rec) != 0) f.write(1, rec);
    f.close();
    if (!stations) return;
    const QString drive = root.left(2);
    // With 3 further stations this makes the folders of stations 2 to 4, tt01 to tt03.
    for (int station = 2; station <= further + 1; ++station) CreateFolder(drive + StationFolder(station));
}

} // namespace kem
