#include "backup/mdlKvatzimPgumim.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "backup/ServiceMessages.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/DriveMap.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/settingsfiles.h"
#include "shared/runtime.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"

namespace kem {
namespace {

constexpr int kDocLength = 1024;
constexpr int kTnaLength = 512;
constexpr int kHmsLength = 1024;
constexpr int kKtlLength = 256;
// How far back from their ends the line and movement files are read.
constexpr std::int32_t kLineTail = 64;
constexpr std::int32_t kMovementTail = 1024;

// The header and line files of each kind (records of 1024 bytes; the
// document number at offset 2 of both), and the second pair of the kinds
// with a receipt or payment part.
struct KindFiles {
    int kind;
    const char* head;
    const char* line;
    const char* partLine;
};
constexpr KindFiles kKinds[] = {
    {kMismachIska, "hir", "him", nullptr},     {kMismachHeshKab, "hhr", "hhm", "khm"},
    {kMismachKabala, "kbr", "kbm", nullptr},   {kMismachHesh, "mr1", "mm1", nullptr},
    {kMismachKbz, "kdr", "kdm", nullptr},      {kMismachThIska, "thr", "thm", nullptr},
    {kMismachTzIska, "tzr", "tzm", nullptr},   {kMismachThMas, "hsr", "hsm", nullptr},
    {kMismachTzMas, "zsr", "zsm", nullptr},    {kMismachHafkada, "hfr", "hfm", nullptr},
    {kMismachTM, "tmr", "tmm", nullptr},       {kMismachShovar, "str", "stm", "ktm"},
};

// Opens a file of the year for reading; false when it is missing.
bool OpenToRead(RecordFile& f, const QString& path, int recordLength) {
    return HostPath(path).size() > 0 && f.tryOpen(path, recordLength, RecordFile::Access::ReadOnly) == 0;
}

// Whole records of an open file (a record cut short is not one).
std::int32_t WholeRecords(const RecordFile& f) { return std::int32_t(f.length() / f.recordLength()); }

// What a document left in the line and movement files: its customer, its
// first line record and the day it was saved.
struct DocTrace {
    std::int16_t customer = 0;
    std::int32_t firstLine = 0;
    QString date;
};

// The document numbers the last lines of a line file carry, with their
// traces (from kLineTail records back, or further while the numbers are
// at least `from`).
void TraceLines(const QString& path, std::int32_t from, std::map<std::int32_t, DocTrace>& docs) {
    RecordFile f;
    if (!OpenToRead(f, path, kDocLength)) return;
    RecMismachLine line{};
    const std::int32_t n = WholeRecords(f);
    for (std::int32_t r = n; r >= 1; --r) {
        f.read(r, line);
        if (r <= n - kLineTail && line.Number < from) break;
        if (line.Number <= 0) continue;
        DocTrace& t = docs[std::int32_t(line.Number)]; // a copy: the record is packed
        t.firstLine = r;
        if (line.Customer) t.customer = line.Customer;
    }
}

// The same from the last movements of the movement file, by kind.
using KindTraces = std::map<int, std::map<std::int32_t, DocTrace>>;
KindTraces TraceMovements() {
    KindTraces byKind;
    RecordFile f;
    if (!OpenToRead(f, gMismachPath + QStringLiteral("tna"), kTnaLength)) return byKind;
    const std::int32_t n = WholeRecords(f);
    RecordScanner scan(f, std::max(1, n - kMovementTail + 1), n);
    while (const char* rec = scan.next()) {
        RecTna m;
        std::memcpy(&m, rec, sizeof m);
        const int kind = MismachKindOfMovement(m.SourceKind);
        const std::int32_t number = std::int32_t(Val(m.DocNumber.str()));
        if (kind == 0 || number <= 0) continue;
        DocTrace& t = byKind[kind][number];
        t.date = m.Date.str(); // the last movement of the document
        if (m.Customer) t.customer = m.Customer;
    }
    return byKind;
}

// Lines and movements of one kind.
std::map<std::int32_t, DocTrace> TraceKind(const KindFiles& k, std::int32_t from, const KindTraces& movements) {
    std::map<std::int32_t, DocTrace> docs;
    if (const auto it = movements.find(k.kind); it != movements.end()) docs = it->second;
    TraceLines(gMismachPath + QLatin1String(k.line), from, docs);
    if (k.partLine) TraceLines(gMismachPath + QLatin1String(k.partLine), from, docs);
    return docs;
}

// A header of a document whose header was lost: its number, and what its
// lines and movements tell.
RecMismachHead RebuiltHead(std::int32_t number, const DocTrace& t) {
    RecMismachHead h{};
    h.Number = number;
    h.Customer = t.customer;
    h.FirstLine = t.firstLine;
    h.Date.set(t.date);
    h.Structure.set(QString(QChar(kStructureRegular)));
    h.zero108.set(QStringLiteral("0"));
    h.zero140.set(QStringLiteral("0"));
    return h;
}

// The check of one kind's header file against its lines and movements.
std::optional<YearFileDamage> ShortHeadDamage(const KindFiles& k, std::int32_t first, const KindTraces& movements) {
    const QString headPath = gMismachPath + QLatin1String(k.head);
    RecordFile head;
    const std::int32_t count = OpenToRead(head, headPath, kDocLength) ? RecordCount(head.length(), kDocLength) : 0;
    head.close();
    const std::int32_t next = first + count;
    const std::map<std::int32_t, DocTrace> docs = TraceKind(k, next, movements);
    if (docs.empty() || docs.rbegin()->first <= next) return std::nullopt;
    const std::int32_t top = docs.rbegin()->first;
    YearFileDamage d;
    d.path = headPath;
    d.reason = QStringLiteral("יש בו כותרות של ") + QString::number(count) + QStringLiteral(" מסמכים בלבד (עד מספר ") +
               QString::number(next - 1) + QStringLiteral("), אך השורות והתנועות מראות מסמכים עד מספר ") +
               QString::number(top);
    d.repair = QStringLiteral("יתווספו כותרות למסמכים ") + QString::number(next) + QStringLiteral(" עד ") +
               QString::number(top) + QStringLiteral(" (הלקוח, השורה הראשונה והתאריך מתוך השורות והתנועות),") +
               QStringLiteral(" והמסמך הבא יקבל את המספר ") + QString::number(top + 1) +
               QStringLiteral("; יש לבדוק את פרטי המסמכים האלה");
    d.fix = [headPath, first, top, kind = &k] {
        // Counted again under the file's lock: the repair adds only what is
        // still missing.
        ClearRecordFileDamage(HostPath(headPath));
        RecordFile f;
        f.open(headPath, kDocLength, RecordFile::Access::Shared);
        RecordFileLock lock(f);
        const std::int32_t from = first + f.count();
        std::map<std::int32_t, DocTrace> found = TraceKind(*kind, from, TraceMovements());
        for (std::int32_t n = from; n <= top; ++n) f.append(RebuiltHead(n, found[n]));
        f.sync();
    };
    return d;
}

} // namespace

std::vector<YearFileDamage> FindDocumentFileDamage() {
    std::vector<YearFileDamage> found;
    if (gMismachPath.isEmpty()) return found;
    auto cut = [&found](const QString& path, int length) {
        if (auto d = CutInsideRecordDamage(path, length)) found.push_back(*d);
    };
    cut(gMismachPath + QStringLiteral("hms"), kHmsLength);
    cut(gMismachPath + QStringLiteral("tna"), kTnaLength);
    cut(gIndPath + QStringLiteral("ktl"), kKtlLength);
    for (const KindFiles& k : kKinds) {
        cut(gMismachPath + QLatin1String(k.head), kDocLength);
        cut(gMismachPath + QLatin1String(k.line), kDocLength);
        if (k.partLine) {
            cut(gMismachPath + (k.kind == kMismachHeshKab ? QStringLiteral("khr") : QStringLiteral("ktr")), kDocLength);
            cut(gMismachPath + QLatin1String(k.partLine), kDocLength);
        }
    }
    RecordFile hms;
    if (!OpenToRead(hms, gMismachPath + QStringLiteral("hms"), kHmsLength)) return found;
    const KindTraces movements = TraceMovements();
    for (const KindFiles& k : kKinds) {
        RecHms settings{};
        hms.read(k.kind, settings);
        if (settings.firstNumber <= 0) continue;
        if (auto d = ShortHeadDamage(k, settings.firstNumber, movements)) found.push_back(*d);
    }
    return found;
}

void BdikatKvatzimPgumim() {
    std::vector<YearFileDamage> damage = FindYearFileDamage();
    if (damage.empty()) {
        Tell(QStringLiteral("לא נמצאו קבצים פגומים בתיק ") + gTikNumber + QStringLiteral(" לשנת ") + gShnatMas, true);
        return;
    }
    QString text = QStringLiteral("נמצאו קבצים פגומים:");
    for (const YearFileDamage& d : damage)
        text += QStringLiteral("\r\n") + d.path + QStringLiteral(" - ") + d.reason + QStringLiteral("\r\n") +
                QStringLiteral("התיקון: ") + d.repair;
    text += QStringLiteral("\r\n") + kLtr + QStringLiteral("?") + QStringLiteral("האם לתקן את הקבצים");
    if (!Ask(text, true, true)) return;
    {
        // The files change length: no other station may work in them now.
        TikMaintenanceLock alone;
        if (!alone.held()) return;
        QString failed;
        for (YearFileDamage& d : damage) {
            try {
                d.fix();
            } catch (const FileError& e) {
                failed += QStringLiteral("\r\n") + d.path + QStringLiteral(" (") + FileErrorDescription(e.number()) +
                          QStringLiteral(")");
            }
        }
        // The counts of the year as the repaired files give them.
        OpenFileLkh();
        OpenFileKlt();
        OpenFileMam();
        OpenFileInd();
        if (!failed.isEmpty()) {
            CheckYearFiles();
            Tell(QStringLiteral("לא ניתן היה לתקן את הקבצים:") + failed, true);
            return;
        }
    }
    // What the year opening would find now (nothing, or it is named again).
    if (CheckYearFiles()) Tell(QStringLiteral("הקבצים תוקנו"), true);
}

} // namespace kem
