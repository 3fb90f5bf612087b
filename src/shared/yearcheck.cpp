#include "shared/yearcheck.h"
#include "shared/transfermark.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "platform/RegularFile.h"
#include "platform/cp1255.h"
#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/linesides.h"
#include "shared/markfiles.h"
#include "shared/reclkh.h"
#include "shared/records.h"
#include "shared/sidemark.h"
#include "shared/tikfiles.h"

namespace kem {
namespace {

// How many of the last records of a shared file the opening reads.
constexpr std::int32_t kJournalTail = 1024;
constexpr std::int32_t kIndexTail = 64;
constexpr std::int32_t kCustomerTail = 64;
constexpr std::int32_t kMamRecords = 32;
constexpr int kMamNumbersBytes = 568;

std::function<std::vector<YearFileDamage>()>& Source() {
    static std::function<std::vector<YearFileDamage>()> source;
    return source;
}

// The files marked at the last opening, by host path.
QStringList& Marked() {
    static QStringList marked;
    return marked;
}

const QString kBadText = QStringLiteral("טקסט שאינו טקסט");
const QString kBadLink = QStringLiteral("קישור לרשומה שאינה קיימת");

QString JournalFault(const char* bytes, std::int32_t records) {
    const RecKlt r = RecordAt<RecKlt>(bytes);
    if (!IsDateOrBlank(r.date.bytes)) return kNotADate;
    // (Zero bytes stand where a record cut short was once filled up with them.)
    if (r.chodesh < 0 || r.chodesh > 12) return QStringLiteral("חודש קליטה מחוץ לתחום");
    if (!IsAmount(r.schoomkollelmam) || !IsAmount(r.schoommam)) return kNotAnAmount;
    if (r.dbcr.bytes[0] != 0 && !IsSideOrBlank(r.dbcr.bytes[0])) return kBadSide;
    if (r.misparlk < 0) return kNegativeCustomer;
    if (r.misparindex < 0) return QStringLiteral("מספר סעיף שלילי");
    if (r.nextInd < 0 || r.nextInd > records || r.nextLkh < 0 || r.nextLkh > records) return kBadLink;
    return {};
}

QString IndexFault(const char* bytes, std::int32_t journalRecords) {
    const RecInd r = RecordAt<RecInd>(bytes);
    const char type = r.type.bytes[0];
    if (type < '0' || type > '9') return QStringLiteral("סוג סעיף מחוץ לתחום");
    if (!IsPlainText(r.key.bytes, int(sizeof r.key.bytes), true) ||
        !IsPlainText(r.name.bytes, int(sizeof r.name.bytes), true))
        return kBadText;
    if (!std::isfinite(r.vatRate) || r.vatRate < 0 || r.vatRate > 100) return QStringLiteral("שיעור מע\"מ מחוץ לתחום");
    if (!IsAmount(r.total447)) return kNotAnAmount;
    if (r.chainFirst < 0 || r.chainFirst > journalRecords || r.chainLast < 0 || r.chainLast > journalRecords)
        return kBadLink;
    return {};
}

QString CustomerFault(const char* bytes, std::int32_t journalRecords) {
    const RecLkh r = RecordAt<RecLkh>(bytes);
    if (!IsPlainText(r.code.bytes, int(sizeof r.code.bytes)) || !IsPlainText(r.name.bytes, int(sizeof r.name.bytes)))
        return kBadText;
    if (!IsAmount(r.balance) || !IsAmount(r.depositBalance) || !IsAmount(r.clientExpenseBalance)) return kNotAnAmount;
    if (r.chainHead < 0 || r.chainHead > journalRecords || r.chainTail < 0 || r.chainTail > journalRecords)
        return kBadLink;
    return {};
}

// A month record: numbers, then blanks (as every month record is made),
// but for what a chain run notes in its mark record while it runs.
QString MonthFault(const char* bytes, std::int32_t record) {
    const int from = IsChainRunNote(record, bytes + kMamNumbersBytes) ? kMamNumbersBytes + 2 : kMamNumbersBytes;
    for (int i = from; i < int(sizeof(RecMam)); ++i)
        if (bytes[i] != ' ') return QStringLiteral("תוכן שאינו של רשומת חודש");
    return {};
}

QByteArray BlankMonthRecord() {
    RecMam blank{};
    blank.filler.clear();
    return QByteArray(reinterpret_cast<const char*>(&blank), qsizetype(sizeof blank));
}


// The faults of records first..last of a file that is whole; nothing when
// it is missing, empty or cut (a cut file is named for that).
std::optional<YearFileDamage> CheckRecords(const QString& path, int recordLength, std::int32_t tail,
                                           const RecordFault& fault) {
    RecordFile f;
    if (HostPath(path).isEmpty() || f.tryOpen(path, recordLength, RecordFile::Access::ReadOnly) != 0) return std::nullopt;
    const std::int64_t length = f.length();
    if (length == 0 || length % recordLength != 0) return std::nullopt;
    const std::int32_t records = std::int32_t(length / recordLength);
    RecordFaults faults;
    RecordScanner scan(f, std::max<std::int32_t>(1, records - tail + 1), records);
    while (const char* rec = scan.next()) faults.add(scan.number(), fault(rec, scan.number()));
    if (faults.count == 0) return std::nullopt;
    return GarbledRecordsDamage(path, faults);
}

std::int32_t WholeRecordsOf(const QString& path, int recordLength) {
    const QString host = HostPath(path);
    return host.isEmpty() ? 0 : std::int32_t(QFileInfo(host).size() / recordLength);
}

std::int32_t JournalRecords() { return WholeRecordsOf(gIndPath + QStringLiteral("klt"), int(sizeof(RecKlt))); }

QByteArray BlankWithholdingRecord() {
    return BlankRecord<RecKlk>(&RecKlk::lakoach, &RecKlk::bank, &RecKlk::branch, &RecKlk::month, &RecKlk::gross,
                               &RecKlk::tax, &RecKlk::vat, &RecKlk::ownNumber);
}

// The shared record files of the year: their record lengths, what a blank
// record of each holds, and the check of their records' contents (none for
// the files the opening does not read).
struct SharedFile {
    const char* ext;
    int recordLength;
    QByteArray (*blank)();
    RecordFault fault;
};
const std::vector<SharedFile>& SharedFiles() {
    static const std::vector<SharedFile> files = {
        {"klt", int(sizeof(RecKlt)),
         [] {
             return BlankRecord<RecKlt>(&RecKlt::soogmismach, &RecKlt::misparlk, &RecKlt::schoomkollelmam,
                                        &RecKlt::schoommam, &RecKlt::chodesh, &RecKlt::misparindex, &RecKlt::nextInd,
                                        &RecKlt::zero75, &RecKlt::nextLkh, &RecKlt::chequeBank,
                                        &RecKlt::chequeBranch);
         },
         // The record cut is the journal's last: its links go no further.
         [](const char* r, std::int32_t n) { return JournalFault(r, std::max(n, JournalRecords())); }},
        {"ind", int(sizeof(RecInd)),
         [] {
             // Of the type "0", which the check takes for an account too.
             QByteArray b = BlankRecord<RecInd>(&RecInd::vatRate, &RecInd::chainFirst, &RecInd::chainLast,
                                                &RecInd::zero57, &RecInd::code6111, &RecInd::sums63,
                                                &RecInd::sums159, &RecInd::sums255, &RecInd::counts351,
                                                &RecInd::counts399, &RecInd::total447);
             b[0] = '0';
             return b;
         },
         [](const char* r, std::int32_t) { return IndexFault(r, JournalRecords()); }},
        {"lkh", int(sizeof(RecLkh)),
         [] {
             const RecLkh r = NewLkhRecord();
             return QByteArray(reinterpret_cast<const char*>(&r), qsizetype(sizeof r));
         },
         [](const char* r, std::int32_t) { return CustomerFault(r, JournalRecords()); }},
        {"mam", int(sizeof(RecMam)), BlankMonthRecord, MonthFault},
        {"klk", int(sizeof(RecKlk)), BlankWithholdingRecord, {}},
        {"nbs", int(sizeof(RecKlk)), BlankWithholdingRecord, {}},
        {"hkz", 384, [] { return QByteArray(384, ' '); }, {}},  // texts only
    };
    return files;
}

// The repair of a month file cut inside a record: the cut record is made
// whole as a blank month record (numbers 0, then blanks), and the records a
// month file holds are added as new ones.
void CompleteMonthFile(const QString& path) {
    CompleteCutRecord(path, int(sizeof(RecMam)), BlankFiller(BlankMonthRecord(), MonthFault));
    RecordFile f;
    f.open(path, int(sizeof(RecMam)), RecordFile::Access::Shared);
    RecordFileLock lock(f);
    const QByteArray blank = BlankMonthRecord();
    for (std::int32_t n = f.count() + 1; n <= kMamRecords; ++n) f.write(n, static_cast<const void*>(blank.constData()));
    f.sync();
}

// Journal lines whose customer and account stand on one side of the books:
// named with their month and reference so that the bookkeeper can mend them;
// they are read as they are stored.
void NameClashingLines() {
    if (gIndPath.isEmpty()) return;
    const QString kltPath = gIndPath + QStringLiteral("klt"), indPath = gIndPath + QStringLiteral("ind");
    if (HostPath(kltPath).isEmpty() || HostPath(indPath).isEmpty()) return;
    RecordFile klt, ind;
    if (klt.tryOpen(kltPath, int(sizeof(RecKlt)), RecordFile::Access::ReadOnly) != 0 ||
        ind.tryOpen(indPath, int(sizeof(RecInd)), RecordFile::Access::ReadOnly) != 0)
        return;
    const QString text = ClashingLinesMessage(FindClashingLines(klt, ind));
    if (text.isEmpty()) return;
    MsgBoxRequest r;
    r.text = text;
    ShowMsgBox(r);
}

} // namespace

bool IsDateOrBlank(const char* d) {
    if (std::memcmp(d, "        ", 8) == 0) return true;
    for (int i = 0; i < 8; ++i)
        if (d[i] < '0' || d[i] > '9') return false;
    auto num = [d](int at, int width) {
        int v = 0;
        for (int i = 0; i < width; ++i) v = v * 10 + (d[at + i] - '0');
        return v;
    };
    const int year = num(4, 4);
    return year >= 1900 && year <= 2099 && QDate::isValid(year, num(2, 2), num(0, 2));
}

bool IsAmount(double v) { return std::isfinite(v) && std::fabs(v) < 1e13; }

bool IsPlainText(const char* field, int width, bool zeroBytes) {
    for (int i = 0; i < width; ++i) {
        const auto b = static_cast<unsigned char>(field[i]);
        if (b == 0 && zeroBytes) continue;
        if (b < 0x20 || b == 0x7F || (b >= 0x80 && IsUndefinedCp1255(Cp1255ToUnicode(b)))) return false;
    }
    return true;
}

bool IsSideOrBlank(char mark) { return mark == ' ' || IsDebitByte(mark) || IsCreditByte(mark); }

YearFileDamage GarbledRecordsDamage(const QString& path, const RecordFaults& faults) {
    YearFileDamage d;
    d.path = path;
    d.reason = faults.count == 1
                   ? QStringLiteral("תוכן הרשומה מספר ") + QString::number(faults.first) +
                         QStringLiteral(" אינו תקין: ") + faults.reason
                   : QString::number(faults.count) + QStringLiteral(" רשומות אינן תקינות, הראשונה מספר ") +
                         QString::number(faults.first) + QStringLiteral(": ") + faults.reason;
    d.repair = QStringLiteral("לא ניתן לתקן את הקובץ בתוכנה: יש לשחזר אותו מגיבוי (גיבוי ושיחזור בכווץ)");
    return d;
}

CutRecordFiller BlankFiller(std::function<QByteArray(std::int32_t)> blankOf, RecordFault fault) {
    return [blankOf = std::move(blankOf), fault = std::move(fault)](char* record, int kept, std::int32_t number) {
        const QByteArray blank = blankOf(number);
        const int length = int(blank.size());
        int from = std::min(kept, length);
        for (;;) {
            std::memcpy(record + from, blank.constData() + from, std::size_t(length - from));
            if (from == 0 || !fault || fault(record, number).isEmpty()) return;
            const bool zero = blank[from - 1] == '\0';
            while (from > 0 && (blank[from - 1] == '\0') == zero) --from;
        }
    };
}

CutRecordFiller BlankFiller(const QByteArray& blank, RecordFault fault) {
    return BlankFiller([blank](std::int32_t) { return blank; }, std::move(fault));
}

std::optional<YearFileDamage> CutInsideRecordDamage(const QString& path, int recordLength, CutRecordFiller fill) {
    const QString host = HostPath(path);
    const QFileInfo info(host);
    if (host.isEmpty() || !info.isFile() || recordLength <= 0 || info.size() % recordLength == 0) return std::nullopt;
    const qint64 last = info.size() / recordLength + 1;
    YearFileDamage d;
    d.path = path;
    d.reason = QStringLiteral("אורך הקובץ אינו מספר שלם של רשומות: הרשומה האחרונה (מספר ") + QString::number(last) +
               QStringLiteral(") נקטעה");
    d.repair = QStringLiteral("הרשומה האחרונה תושלם כרשומה ריקה: השדות שנשמרו בה במלואם לא יאבדו, ומספרה לא יינתן שוב");
    d.completes = [path, recordLength, fill] {
        // As CompleteCutRecord makes it: what was kept of the record, the
        // rest zero, then the filler.
        QFile file;
        if (!OpenRegularFileForReading(file, HostPath(path))) throw FileError(kErrDeviceIo, path);
        const qint64 at = file.size() / recordLength * recordLength;
        const int kept = int(file.size() - at);
        QByteArray record(recordLength, '\0');
        if (kept == 0 || !file.seek(at) || file.read(record.data(), kept) != kept) throw FileError(kErrDeviceIo, path);
        if (fill) fill(record.data(), kept, std::int32_t(at / recordLength + 1));
        return record;
    };
    d.fix = [path, recordLength, fill = std::move(fill)] { CompleteCutRecord(path, recordLength, fill); };
    return d;
}

void SetYearFileDamageSource(std::function<std::vector<YearFileDamage>()> source) { Source() = std::move(source); }

// The most of a mark that its readers take in.
constexpr qint64 kMarkReadLimit = qint64(64) << 20;

std::vector<YearFileDamage> FindYearFileDamage() {
    std::vector<YearFileDamage> found;
    if (gIndPath.isEmpty()) return found;
    for (const SharedFile& f : SharedFiles())
        if (auto d = CutInsideRecordDamage(gIndPath + QLatin1String(f.ext), f.recordLength, BlankFiller(f.blank(), f.fault)))
            found.push_back(*d);
    // A month file cut inside a record is made whole as a month file.
    for (YearFileDamage& d : found)
        if (d.path == gIndPath + QStringLiteral("mam")) d.fix = [path = d.path] { CompleteMonthFile(path); };

    // The contents of the last records (the journal's links, the accounts'
    // chains are checked against the journal's length).
    const QString klt = gIndPath + QStringLiteral("klt");
    const std::int32_t journal = WholeRecordsOf(klt, int(sizeof(RecKlt)));
    const auto check = [&found](std::optional<YearFileDamage> d) {
        if (d) found.push_back(std::move(*d));
    };
    check(CheckRecords(klt, int(sizeof(RecKlt)), kJournalTail,
                       [journal](const char* r, std::int32_t) { return JournalFault(r, journal); }));
    check(CheckRecords(gIndPath + QStringLiteral("ind"), int(sizeof(RecInd)), kIndexTail,
                       [journal](const char* r, std::int32_t) { return IndexFault(r, journal); }));
    check(CheckRecords(gIndPath + QStringLiteral("lkh"), int(sizeof(RecLkh)), kCustomerTail,
                       [journal](const char* r, std::int32_t) { return CustomerFault(r, journal); }));
    check(CheckRecords(gIndPath + QStringLiteral("mam"), int(sizeof(RecMam)), kMamRecords, MonthFault));
    // The mark of the journal's transfer of the year (and an earlier
    // version's, in the station's folder).
    for (YearFileDamage& d : TransferMarkDamage()) found.push_back(std::move(d));
    // The journal's record of the transfer's lines, torn.
    if (std::optional<YearFileDamage> d = TransferLinesMarkDamage()) found.push_back(std::move(*d));
    // Every mark of the year and of the business file that cannot be read:
    // the run it speaks for cannot tell what it wrote.
    const QString folder = gIndPath.left(gIndPath.lastIndexOf(QLatin1Char('\\')) + 1);
    QStringList marks;
    try {
        marks = MarksIn(HostPath(folder), gTikNumber, MarkPlace::Year, gShnatMasNum, true);
    } catch (const FileError& e) {
        // A folder whose marks cannot be listed cannot tell which runs were cut.
        YearFileDamage d;
        d.path = folder;
        d.reason = QStringLiteral("לא ניתן לקרוא את רשימת הקבצים בתיקיה (") + FileErrorDescription(e.number()) +
                   QStringLiteral(")") + LinkRefusalNote(e.path());
        d.repair = QStringLiteral("שחזור התיק מגיבוי");
        found.push_back(std::move(d));
    }
    for (const QString& name : marks) {
        QByteArray bytes;
        if (ReadRegularFile(HostPath(folder + name), kMarkReadLimit, bytes) || errno == ENOENT) continue;
        YearFileDamage d;
        d.path = folder + name;
        d.reason = QStringLiteral("לא ניתן לקרוא את הסימון (") + FileErrorDescription(FileErrorFromErrno(errno)) +
                   QStringLiteral(")");
        d.repair = QStringLiteral("שחזור התיק מגיבוי");
        found.push_back(std::move(d));
    }
    if (Source())
        for (YearFileDamage& d : Source()()) found.push_back(std::move(d));
    return found;
}

QString YearFileDamageMessage(const std::vector<YearFileDamage>& damage) {
    QString text = damage.size() == 1 ? QStringLiteral("נמצא קובץ פגום בתיק ") : QStringLiteral("נמצאו קבצים פגומים בתיק ");
    text += gTikNumber + QStringLiteral(" לשנת ") + gShnatMas + QStringLiteral(":");
    bool repairs = false, restores = false;
    for (const YearFileDamage& d : damage) {
        text += QStringLiteral("\n") + d.path + QStringLiteral(" - ") + d.reason;
        // The files kept with it are named too: nothing is written into them.
        if (!d.kept.isEmpty())
            text += QStringLiteral("\n") + QStringLiteral("ואיתו נשמרים ללא כתיבה גם: ") + d.kept.join(QStringLiteral(", "));
        (d.fix ? repairs : restores) = true;
    }
    text += QStringLiteral("\n") + QStringLiteral("לא ייכתב דבר בקבצים אלה עד שיתוקנו.");
    if (repairs) text += QStringLiteral("\n") + QStringLiteral("לתיקון: שרות - בדיקה ותיקון קבצים פגומים");
    if (restores)
        text += QStringLiteral("\n") + QStringLiteral("קובץ שתוכנו אינו תקין יש לשחזר מגיבוי: גיבוי ושיחזור בכווץ");
    return text;
}

void ClearYearFileMarks() {
    for (const QString& host : Marked()) ClearRecordFileDamage(host);
    Marked().clear();
}

std::vector<YearFileDamage> MarkDamagedYearFiles() {
    ClearYearFileMarks();
    std::vector<YearFileDamage> damage = FindYearFileDamage();
    for (const YearFileDamage& d : damage) {
        for (const QString& path : QStringList{d.path} + d.kept) {
            const QString host = HostPath(path);
            if (host.isEmpty()) continue;
            MarkRecordFileDamaged(host, d.reason);
            Marked() << host;
        }
    }
    return damage;
}

void TellYearFileDamage(const std::vector<YearFileDamage>& damage) {
    if (damage.empty()) return;
    Beep();
    MsgBoxRequest r;
    r.text = YearFileDamageMessage(damage);
    ShowMsgBox(r);
}

bool CheckYearFiles() {
    const std::vector<YearFileDamage> damage = MarkDamagedYearFiles();
    if (damage.empty()) {
        NameClashingLines();
        return true;
    }
    TellYearFileDamage(damage);
    return false;
}

} // namespace kem
