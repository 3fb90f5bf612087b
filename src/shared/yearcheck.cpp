#include "shared/yearcheck.h"

#include <cstring>

#include <QFileInfo>

#include "platform/DriveMap.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "shared/globals.h"
#include "shared/records.h"

namespace kem {
namespace {

constexpr std::int32_t kMamRecords = 32;

std::function<std::vector<YearFileDamage>()>& Source() {
    static std::function<std::vector<YearFileDamage>()> source;
    return source;
}

// The files marked at the last opening, by host path.
QStringList& Marked() {
    static QStringList marked;
    return marked;
}

// The shared record files of the year and their record lengths.
struct SharedFile {
    const char* ext;
    int recordLength;
};
constexpr SharedFile kSharedFiles[] = {
    {"klt", 256}, {"ind", 1024}, {"lkh", 2048}, {"mam", 1024}, {"klk", 512}, {"nbs", 512}, {"hkz", 384},
};

// The repair of a month file cut inside a record: the cut record is made
// whole with what a new month record holds from the cut on (numbers 0,
// then blanks), and the records a month file holds are added as new ones.
void CompleteMonthFile(const QString& path) {
    ClearRecordFileDamage(HostPath(path));
    RecordFile f;
    f.open(path, int(sizeof(RecMam)), RecordFile::Access::Shared);
    RecordFileLock lock(f);
    RecMam blank{};
    blank.filler.clear();
    const char* fresh = reinterpret_cast<const char*>(&blank);
    const std::int64_t length = f.length();
    const std::int32_t cut = std::int32_t(length / std::int64_t(sizeof(RecMam))) + 1;
    const int kept = int(length % std::int64_t(sizeof(RecMam)));
    if (kept != 0) {
        char rec[sizeof(RecMam)];
        f.read(cut, rec);
        std::memcpy(rec + kept, fresh + kept, sizeof rec - std::size_t(kept));
        f.write(cut, rec);
    }
    for (std::int32_t n = f.count() + 1; n <= kMamRecords; ++n) f.write(n, blank);
    f.sync();
}

} // namespace

std::optional<YearFileDamage> CutInsideRecordDamage(const QString& path, int recordLength) {
    const QString host = HostPath(path);
    const QFileInfo info(host);
    if (host.isEmpty() || !info.isFile() || recordLength <= 0 || info.size() % recordLength == 0) return std::nullopt;
    const qint64 last = info.size() / recordLength + 1;
    YearFileDamage d;
    d.path = path;
    d.reason = QStringLiteral("אורך הקובץ אינו מספר שלם של רשומות: הרשומה האחרונה (מספר ") + QString::number(last) +
               QStringLiteral(") נקטעה");
    d.repair = QStringLiteral("הרשומה האחרונה תושלם באפסים: דבר ממה שנשמר בה לא יאבד, ומספרה לא יינתן שוב");
    d.fix = [path, recordLength] { CompleteCutRecord(path, recordLength); };
    return d;
}

void SetYearFileDamageSource(std::function<std::vector<YearFileDamage>()> source) { Source() = std::move(source); }

std::vector<YearFileDamage> FindYearFileDamage() {
    std::vector<YearFileDamage> found;
    if (gIndPath.isEmpty()) return found;
    for (const SharedFile& f : kSharedFiles)
        if (auto d = CutInsideRecordDamage(gIndPath + QLatin1String(f.ext), f.recordLength)) found.push_back(*d);
    // A month file cut inside a record is made whole as a month file.
    for (YearFileDamage& d : found)
        if (d.path == gIndPath + QStringLiteral("mam")) d.fix = [path = d.path] { CompleteMonthFile(path); };
    if (Source())
        for (YearFileDamage& d : Source()()) found.push_back(std::move(d));
    return found;
}

QString YearFileDamageMessage(const std::vector<YearFileDamage>& damage) {
    QString text = damage.size() == 1 ? QStringLiteral("נמצא קובץ פגום בתיק ") : QStringLiteral("נמצאו קבצים פגומים בתיק ");
    text += gTikNumber + QStringLiteral(" לשנת ") + gShnatMas + QStringLiteral(":");
    for (const YearFileDamage& d : damage) text += QStringLiteral("\n") + d.path + QStringLiteral(" - ") + d.reason;
    text += QStringLiteral("\n") + QStringLiteral("לא ייכתב דבר בקבצים אלה עד שיתוקנו.") + QStringLiteral("\n") +
            QStringLiteral("לתיקון: שרות - בדיקה ותיקון קבצים פגומים");
    return text;
}

bool CheckYearFiles() {
    for (const QString& host : Marked()) ClearRecordFileDamage(host);
    Marked().clear();
    const std::vector<YearFileDamage> damage = FindYearFileDamage();
    if (damage.empty()) return true;
    for (const YearFileDamage& d : damage) {
        const QString host = HostPath(d.path);
        MarkRecordFileDamaged(host, d.reason);
        Marked() << host;
    }
    Beep();
    MsgBoxRequest r;
    r.text = YearFileDamageMessage(damage);
    ShowMsgBox(r);
    return false;
}

} // namespace kem
