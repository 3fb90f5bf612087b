#include "backup/mdlKvatzimPgumim.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>

#include <QFileInfo>

#include "backup/ServiceMessages.h"
#include "issuing/DocumentSave.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlTnua.h"
#include "issuing/records.h"
#include "platform/DriveMap.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "platform/RecordUpdate.h"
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
// How far back from their ends the line and movement files are read, and
// how many of the last headers have their first line read.
constexpr std::int32_t kLineTail = 64;
constexpr std::int32_t kMovementTail = 1024;
constexpr std::int32_t kHeadTail = 64;

// The header and line files of each kind (records of 1024 bytes; the
// document number at offset 2 and the customer at offset 0 of both, the
// first line at offset 14 of the header), and the second pair of the kinds
// with a receipt or payment part. The receipt kinds' lines are payment lines.
struct KindFiles {
    int kind;
    const char* head;
    const char* line;
    const char* partHead;
    const char* partLine;
    bool paymentLines;
};
constexpr KindFiles kKinds[] = {
    {kMismachIska, "hir", "him", nullptr, nullptr, false},
    {kMismachHeshKab, "hhr", "hhm", "khr", "khm", false},
    {kMismachKabala, "kbr", "kbm", nullptr, nullptr, true},
    {kMismachHesh, "mr1", "mm1", nullptr, nullptr, false},
    {kMismachKbz, "kdr", "kdm", nullptr, nullptr, true},
    {kMismachThIska, "thr", "thm", nullptr, nullptr, false},
    {kMismachTzIska, "tzr", "tzm", nullptr, nullptr, false},
    {kMismachThMas, "hsr", "hsm", nullptr, nullptr, false},
    {kMismachTzMas, "zsr", "zsm", nullptr, nullptr, false},
    {kMismachHafkada, "hfr", "hfm", nullptr, nullptr, true},
    {kMismachTM, "tmr", "tmm", nullptr, nullptr, false},
    {kMismachShovar, "str", "stm", "ktr", "ktm", false},
};

QString DocPath(const char* ext) { return gMismachPath + QLatin1String(ext); }

// Opens a file of the year; false when it is missing (nothing is created).
bool OpenExisting(RecordFile& f, const QString& path, int recordLength,
                  RecordFile::Access access = RecordFile::Access::ReadOnly) {
    const QString host = HostPath(path);
    return !host.isEmpty() && QFileInfo(host).isFile() && f.tryOpen(path, recordLength, access) == 0;
}

// Whole records of an open file (a record cut short is not one).
std::int32_t WholeRecords(const RecordFile& f) { return std::int32_t(f.length() / f.recordLength()); }

// What a document left in the line and movement files: its customer, its
// first line record, the day it was saved, and the movements of its lines.
struct DocTrace {
    std::int16_t customer = 0;
    std::int32_t firstLine = 0;
    QString date;
    int lineMovements = 0;
};

// The document numbers the last lines of a line file carry, with their
// traces (from kLineTail records back, or further while the numbers are
// at least `from`).
void TraceLines(const QString& path, std::int32_t from, std::map<std::int32_t, DocTrace>& docs) {
    RecordFile f;
    if (!OpenExisting(f, path, kDocLength)) return;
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

QString MovementFault(const RecTna& m) {
    if (!IsDateOrBlank(m.Date.bytes)) return kNotADate;
    switch (m.SourceKind) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12:
    case kTnaShovarPayment: case kTnaTM:
        break;
    default:
        return QStringLiteral("סוג תנועה מחוץ לתחום");
    }
    if (!IsAmount(m.Amount) || !IsAmount(m.AmountNet)) return kNotAnAmount;
    if (!IsSideOrBlank(m.DebitCredit.bytes[0])) return kBadSide;
    if (m.Customer < 0) return kNegativeCustomer;
    const char t = m.Transferred.bytes[0];
    if (t != '0' && t != '1' && t != ' ') return QStringLiteral("סימן העברה ליומן שגוי");
    return {};
}

// The last movements of the movement file: the documents they name, by
// kind, and the movements that hold what no movement may.
struct MovementTraces {
    std::map<int, std::map<std::int32_t, DocTrace>> byKind;
    RecordFaults faults;
};
MovementTraces TraceMovements() {
    MovementTraces traces;
    RecordFile f;
    if (!OpenExisting(f, DocPath("tna"), kTnaLength)) return traces;
    const std::int32_t n = WholeRecords(f);
    const QString year = gShnatMas.size() == 4 ? gShnatMas : QString();
    RecordScanner scan(f, std::max(1, n - kMovementTail + 1), n);
    while (const char* rec = scan.next()) {
        const RecTna m = RecordAt<RecTna>(rec);
        traces.faults.add(scan.number(), MovementFault(m));
        const int kind = MismachKindOfMovement(m.SourceKind);
        const std::int32_t number = std::int32_t(Val(m.DocNumber.str()));
        // Movements the year opening carried over from last year (open
        // amounts of the cash box) name last year's documents.
        if (kind == 0 || number <= 0 || (!year.isEmpty() && m.Date.str().mid(4, 4) != year)) continue;
        DocTrace& t = traces.byKind[kind][number];
        t.date = m.Date.str(); // the last movement of the document
        if (m.Customer) t.customer = m.Customer;
        if (m.SourceKind == TnaSourceKindOf(kind) && m.Amount != 0) ++t.lineMovements;
    }
    return traces;
}

// Lines and movements of one kind.
std::map<std::int32_t, DocTrace> TraceKind(const KindFiles& k, std::int32_t from, const MovementTraces& movements) {
    std::map<std::int32_t, DocTrace> docs;
    if (const auto it = movements.byKind.find(k.kind); it != movements.byKind.end()) docs = it->second;
    TraceLines(DocPath(k.line), from, docs);
    if (k.partLine) TraceLines(DocPath(k.partLine), from, docs);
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

// The check of one kind's header file against its lines and movements. The
// caller holds the header file's lock, which every save of the kind holds
// from its first write to its header: a document whose lines or movements
// are there without its header lost its header, unless a save of the kind
// was cut off and not yet settled (the lines of the number it took are then
// taken back by the next save of the kind).
std::optional<YearFileDamage> ShortHeadDamage(const KindFiles& k, std::int32_t first, std::int32_t count,
                                              bool unsettledSave, const MovementTraces& movements) {
    const QString headPath = DocPath(k.head);
    const std::int32_t next = first + count;
    const std::map<std::int32_t, DocTrace> docs = TraceKind(k, next, movements);
    if (docs.empty()) return std::nullopt;
    const std::int32_t top = docs.rbegin()->first;
    if (top < next || (top == next && unsettledSave)) return std::nullopt;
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

// What one header tells of its document's lines.
struct HeadLines {
    std::int32_t number;
    std::int32_t firstLine;
    std::int16_t customer;
    std::int32_t record;
};

// The fields of a header that the checks read (the first bytes, laid out
// alike in both kinds of header), copied out of the stored record.
struct HeadFields {
    std::int16_t customer;
    std::int32_t number;
    const char* date;
    std::int32_t firstLine;
    float taxWithheld;
};
HeadFields FieldsOf(const char* bytes) {
    HeadFields f;
    std::memcpy(&f.customer, bytes + offsetof(RecMismachHead, Customer), sizeof f.customer);
    std::memcpy(&f.number, bytes + offsetof(RecMismachHead, Number), sizeof f.number);
    f.date = bytes + offsetof(RecMismachHead, Date);
    std::memcpy(&f.firstLine, bytes + offsetof(RecMismachHead, FirstLine), sizeof f.firstLine);
    std::memcpy(&f.taxWithheld, bytes + offsetof(RecMismachHead, TaxWithheld), sizeof f.taxWithheld);
    return f;
}

QString HeadFault(const HeadFields& h, bool paymentLines) {
    if (!IsDateOrBlank(h.date)) return kNotADate;
    if (h.number < (paymentLines ? 0 : 1)) return QStringLiteral("מספר מסמך שגוי");
    if (h.customer < 0) return kNegativeCustomer;
    if (h.firstLine < 0) return QStringLiteral("מספר שורה ראשונה שלילי");
    if (!IsAmount(h.taxWithheld)) return kNotAnAmount;
    return {};
}

// Every header of a header file: what each holds wrong, and its lines.
struct HeadPass {
    RecordFaults faults;
    std::vector<HeadLines> heads;
};
HeadPass ReadHeads(const RecordFile& f, bool paymentLines) {
    HeadPass pass;
    const std::int32_t n = WholeRecords(f);
    pass.heads.reserve(std::size_t(n));
    RecordScanner scan(f, 1, n);
    while (const char* rec = scan.next()) {
        const HeadFields h = FieldsOf(rec);
        const QString fault = HeadFault(h, paymentLines);
        if (!fault.isEmpty()) {
            pass.faults.add(scan.number(), fault);
            continue;
        }
        if (h.firstLine > 0) pass.heads.push_back({h.number, h.firstLine, h.customer, scan.number()});
    }
    return pass;
}

// A line that stands in for one that was lost: the document's number and
// customer, no amount, nothing to pay.
QByteArray StandInLine(const HeadLines& h, bool paymentLine) {
    if (paymentLine) {
        RecKabalaLine l{};
        l.Customer = h.customer;
        l.Number = h.number;
        l.LineKind = 98;
        l.Details.clear();
        l.Cheque.clear();
        l.Account.clear();
        l.DueDate.clear();
        l.Redeemed.set(QStringLiteral("1"));
        l.blank97.clear();
        return QByteArray(reinterpret_cast<const char*>(&l), sizeof l);
    }
    RecMismachLine l{};
    l.Customer = h.customer;
    l.Number = h.number;
    l.PratimTitle.clear();
    l.Details.clear();
    l.Paid.set(QStringLiteral("1"));
    l.blank122.clear();
    return QByteArray(reinterpret_cast<const char*>(&l), sizeof l);
}

// The documents of a kind that the last movements name (none for kind 0).
const std::map<std::int32_t, DocTrace>& MovementsOf(const MovementTraces& movements, int kind) {
    static const std::map<std::int32_t, DocTrace> kNone;
    const auto it = movements.byKind.find(kind);
    return kind == 0 || it == movements.byKind.end() ? kNone : it->second;
}

// The documents of a header file whose lines are not in its lines file: the
// lines file lost its last records (the headers point past its end, or the
// last document has fewer lines than its lines' movements), or lines saved
// after such a loss took the records of older documents (whose first line
// then carries another number).
struct LostLines {
    std::int32_t lines = 0;              // the lines file's whole records
    std::int32_t neededEnd = 0;          // the last line record the headers need
    std::vector<HeadLines> beyondEnd;    // documents whose lines lay past the end
    std::vector<HeadLines> overwritten;  // documents whose first line is another's
    bool any() const { return neededEnd > lines || !overwritten.empty(); }
};

// The headers in the order of their first lines (as they are saved, unless
// the file was mended).
std::vector<HeadLines> ByFirstLine(const std::vector<HeadLines>& heads) {
    std::vector<HeadLines> byLine = heads;
    const auto earlier = [](const HeadLines& a, const HeadLines& b) { return a.firstLine < b.firstLine; };
    if (!std::is_sorted(byLine.begin(), byLine.end(), earlier)) std::stable_sort(byLine.begin(), byLine.end(), earlier);
    return byLine;
}

// The document whose lines a line record lies among (headers by first line).
const HeadLines* OwnerOf(const std::vector<HeadLines>& byLine, std::int32_t record) {
    const auto owner = std::upper_bound(byLine.begin(), byLine.end(), record,
                                        [](std::int32_t line, const HeadLines& h) { return line < h.firstLine; });
    return owner == byLine.begin() ? nullptr : &*std::prev(owner);
}

LostLines FindLostLines(const std::vector<HeadLines>& heads, const RecordFile& file, bool paymentLines,
                        const std::map<std::int32_t, DocTrace>& movements) {
    LostLines lost;
    lost.lines = WholeRecords(file);
    lost.neededEnd = lost.lines;
    if (heads.empty()) return lost;
    const std::vector<HeadLines> byLine = ByFirstLine(heads);
    // A document's lines: from its first line on while they carry its number
    // (a receipt's header of number 0 takes the number of its first line).
    struct Walk {
        std::int32_t number = 0;
        int present = 0;
    };
    const auto walk = [&](const HeadLines& h) {
        Walk w{h.number};
        for (std::int32_t r = h.firstLine; r <= lost.lines; ++r) {
            RecMismachLine l{};
            file.read(r, l);
            if (w.number == 0 && r == h.firstLine) w.number = l.Number;
            if (l.Number != w.number) break;
            ++w.present;
        }
        return w;
    };
    const auto movementsOf = [&](std::int32_t number) {
        const auto m = movements.find(number);
        return paymentLines || m == movements.end() ? 0 : m->second.lineMovements;
    };

    // The document with the last first line: its lines run to the end of the
    // file, as many at least as the movements of its lines (a line with an
    // amount leaves one).
    const HeadLines& last = byLine.back();
    const Walk w = walk(last);
    const int moved = movementsOf(w.number);
    if (last.firstLine > lost.lines)
        lost.neededEnd = last.firstLine + std::max(1, moved) - 1;
    else if (w.present == 0)
        lost.overwritten.push_back(last);
    else if (last.firstLine + w.present - 1 == lost.lines && moved > w.present)
        lost.neededEnd = lost.lines + moved - w.present;
    // Whose lines the records past the end held.
    for (std::int32_t r = lost.lines + 1; r <= lost.neededEnd; ++r)
        if (const HeadLines* h = OwnerOf(byLine, r))
            if (lost.beyondEnd.empty() || lost.beyondEnd.back().record != h->record) lost.beyondEnd.push_back(*h);
    // The first lines of the documents before it that lie in the file.
    std::int32_t checked = 0;
    for (auto it = std::next(byLine.rbegin()); it != byLine.rend() && checked < kHeadTail; ++it) {
        if (it->firstLine > lost.lines || it->number == 0) continue;
        ++checked;
        RecMismachLine l{};
        file.read(it->firstLine, l);
        if (l.Number != it->number) lost.overwritten.push_back(*it);
    }
    std::reverse(lost.overwritten.begin(), lost.overwritten.end());
    return lost;
}

QString DocumentList(const LostLines& lost) {
    std::vector<std::int32_t> numbers;
    for (const auto* v : {&lost.beyondEnd, &lost.overwritten})
        for (const HeadLines& h : *v) numbers.push_back(h.number);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList text;
    for (std::int32_t n : numbers) text << QString::number(n);
    return text.join(QStringLiteral(", "));
}

// The repair of a lines file that lost lines: stand-in lines of the
// documents' own numbers take the records past the end that the headers
// point at (so that no line saved later becomes theirs), and a document
// whose first line was taken by another's points at stand-in lines of its
// own at the end, as many as its lines' movements. The lines that were lost
// are not made again.
void RepairLostLines(const QString& headPath, const QString& linePath, bool paymentLines, int movementKind) {
    ClearRecordFileDamage(HostPath(linePath));
    RecordFile head, lines;
    head.open(headPath, kDocLength, RecordFile::Access::Shared);
    lines.open(linePath, kDocLength, RecordFile::Access::Shared);
    RecordFileLock headLock(head);
    RecordFileLock lineLock(lines);
    const HeadPass pass = ReadHeads(head, paymentLines);
    const MovementTraces movements = TraceMovements();
    const LostLines lost = FindLostLines(pass.heads, lines, paymentLines, MovementsOf(movements, movementKind));
    const std::vector<HeadLines> byLine = ByFirstLine(pass.heads);
    for (std::int32_t r = lost.lines + 1; r <= lost.neededEnd; ++r)
        if (const HeadLines* h = OwnerOf(byLine, r))
            lines.write(r, static_cast<const void*>(StandInLine(*h, paymentLines).constData()));
    const auto& moved = MovementsOf(movements, movementKind);
    for (const HeadLines& h : lost.overwritten) {
        const auto m = moved.find(h.number);
        const int count = std::max(1, m == moved.end() ? 0 : m->second.lineMovements);
        const QByteArray standIn = StandInLine(h, paymentLines);
        const std::int32_t at = lines.append(static_cast<const void*>(standIn.constData()));
        for (int i = 1; i < count; ++i) lines.append(static_cast<const void*>(standIn.constData()));
        RecMismachHead rec{};
        UpdateRecord(head, h.record, rec, [at](RecMismachHead& r) { r.FirstLine = at; });
    }
    lines.sync();
    head.sync();
}

std::optional<YearFileDamage> LostLinesDamage(const QString& headPath, const QString& linePath, bool paymentLines,
                                              int movementKind, const LostLines& lost) {
    if (!lost.any()) return std::nullopt;
    YearFileDamage d;
    d.path = linePath;
    const QString docs = DocumentList(lost);
    if (lost.neededEnd > lost.lines)
        d.reason = QStringLiteral("יש בו ") + QString::number(lost.lines) +
                   QStringLiteral(" שורות בלבד, אך הכותרות והתנועות מראות שורות עד מספר ") +
                   QString::number(lost.neededEnd);
    else
        d.reason = QStringLiteral("השורה הראשונה של מסמכים בו היא של מסמך אחר");
    d.reason += QStringLiteral(" (אבדו שורות של המסמכים ") + docs + QStringLiteral(")");
    d.repair = QStringLiteral("השורות שאבדו של המסמכים ") + docs + QStringLiteral(" לא ישוחזרו:") +
               QStringLiteral(" במקומן יבואו שורות ריקות של אותם מסמכים, כך ששורה חדשה לא תיכנס למקומן;") +
               QStringLiteral(" יש לבדוק את המסמכים האלה מול העתקיהם");
    d.fix = [headPath, linePath, paymentLines, movementKind] {
        RepairLostLines(headPath, linePath, paymentLines, movementKind);
    };
    return d;
}

// The checks of one kind: its headers, its header file against its lines
// and movements, and its lines files against its headers; all under the
// header file's lock, which every save of the kind holds.
void CheckKind(const KindFiles& k, std::int32_t first, const MovementTraces& movements,
               std::vector<YearFileDamage>& found) {
    const QString headPath = DocPath(k.head);
    RecordFile head;
    if (!OpenExisting(head, headPath, kDocLength, RecordFile::Access::Shared) &&
        !OpenExisting(head, headPath, kDocLength))
        head.close();
    std::optional<RecordFileLock> lock;
    bool unsettled = true;  // while it cannot be told, as a save not yet settled
    try {
        if (head.isOpen()) lock.emplace(head);
        unsettled = HasUnsettledSave(headPath);
    } catch (const FileError&) {
    }
    const bool whole = !head.isOpen() || head.length() % kDocLength == 0;
    const std::int32_t count = head.isOpen() ? RecordCount(head.length(), kDocLength) : 0;
    if (first > 0 && whole)
        if (auto d = ShortHeadDamage(k, first, count, unsettled, movements)) found.push_back(*d);
    if (!head.isOpen() || !whole) return;

    HeadPass pass = ReadHeads(head, k.paymentLines);
    if (pass.faults.count > 0) found.push_back(GarbledRecordsDamage(headPath, pass.faults));
    // The lines of documents with lines each leave a movement when they
    // carry an amount; payment lines are counted by their headers only.
    const int movementKind = k.paymentLines ? 0 : k.kind;
    RecordFile lines;
    if (OpenExisting(lines, DocPath(k.line), kDocLength) && lines.length() % kDocLength == 0)
        if (auto d = LostLinesDamage(headPath, DocPath(k.line), k.paymentLines, movementKind,
                                     FindLostLines(pass.heads, lines, k.paymentLines,
                                                   MovementsOf(movements, movementKind))))
            found.push_back(*d);
    if (!k.partHead) return;
    RecordFile partHead, partLines;
    if (!OpenExisting(partHead, DocPath(k.partHead), kDocLength) || partHead.length() % kDocLength != 0) return;
    HeadPass part = ReadHeads(partHead, true);
    if (part.faults.count > 0) found.push_back(GarbledRecordsDamage(DocPath(k.partHead), part.faults));
    if (OpenExisting(partLines, DocPath(k.partLine), kDocLength) && partLines.length() % kDocLength == 0)
        if (auto d = LostLinesDamage(DocPath(k.partHead), DocPath(k.partLine), true, 0,
                                     FindLostLines(part.heads, partLines, true, MovementsOf(movements, 0))))
            found.push_back(*d);
}

} // namespace

std::vector<YearFileDamage> FindDocumentFileDamage() {
    std::vector<YearFileDamage> found;
    if (gMismachPath.isEmpty()) return found;
    auto cut = [&found](const QString& path, int length) {
        if (auto d = CutInsideRecordDamage(path, length)) found.push_back(*d);
    };
    cut(DocPath("hms"), kHmsLength);
    cut(DocPath("tna"), kTnaLength);
    cut(gIndPath + QStringLiteral("ktl"), kKtlLength);
    for (const KindFiles& k : kKinds) {
        cut(DocPath(k.head), kDocLength);
        cut(DocPath(k.line), kDocLength);
        if (k.partHead) {
            cut(DocPath(k.partHead), kDocLength);
            cut(DocPath(k.partLine), kDocLength);
        }
    }
    const MovementTraces movements = TraceMovements();
    if (movements.faults.count > 0 && QFileInfo(HostPath(DocPath("tna"))).size() % kTnaLength == 0)
        found.push_back(GarbledRecordsDamage(DocPath("tna"), movements.faults));
    RecordFile hms;
    const bool settings = OpenExisting(hms, DocPath("hms"), kHmsLength);
    for (const KindFiles& k : kKinds) {
        RecHms s{};
        if (settings) hms.read(k.kind, s);
        CheckKind(k, s.firstNumber, movements, found);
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
    const bool repairs = std::any_of(damage.begin(), damage.end(), [](const YearFileDamage& d) { return bool(d.fix); });
    if (!repairs) {
        Tell(text, true);
        return;
    }
    text += QStringLiteral("\r\n") + kLtr + QStringLiteral("?") + QStringLiteral("האם לתקן את הקבצים");
    if (!Ask(text, true, true)) return;
    QString failed;
    {
        // The files change length: no other station may work in them now.
        // The lock is let go before anything waits for the user.
        TikMaintenanceLock alone;
        if (!alone.held()) return;
        for (YearFileDamage& d : damage) {
            if (!d.fix) continue;  // named again below: to be restored from a backup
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
    }
    // What the year opening would find now (what is left is named again).
    const bool whole = CheckYearFiles();
    if (!failed.isEmpty()) Tell(QStringLiteral("לא ניתן היה לתקן את הקבצים:") + failed, true);
    if (whole && failed.isEmpty()) Tell(QStringLiteral("הקבצים תוקנו"), true);
}

} // namespace kem
