#include "shared/yearcheck.h"

#include <QFileInfo>

#include "platform/DriveMap.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "shared/globals.h"

namespace kem {
namespace {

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
