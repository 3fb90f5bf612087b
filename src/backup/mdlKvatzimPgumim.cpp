#include "backup/mdlKvatzimPgumim.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include <QFileInfo>

#include "backup/ServiceMessages.h"
#include "issuing/DocumentSave.h"
#include "issuing/globals.h"
#include "issuing/mdlHafaka.h"
#include "issuing/mdlMismachim.h"
#include "issuing/mdlPtihatShana.h"
#include "issuing/mdlTnua.h"
#include "issuing/records.h"
#include "journal/TnaTransfer.h"
#include "platform/DriveMap.h"
#include "platform/RecordFile.h"
#include "platform/RecordFileDamage.h"
#include "platform/RecordUpdate.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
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
// first line record, the day it was saved, and its movements: of its lines,
// of its payments and of the tax withheld (and a payment voucher's kind, as
// its payments carry it).
struct DocTrace {
    std::int16_t customer = 0;
    std::int32_t firstLine = 0;
    QString date;
    int lineMovements = 0;
    int paymentMovements = 0;
    int withheldMovements = 0;
    QString shovarKind;
};

// The movement kinds of a document kind's payments and of its tax withheld,
// as its save makes them (0 for a kind without payments).
int PaymentSourceOf(int kind) { return TnaSourceKindOf(PaymentMovementKindsOf(kind).payments); }
int WithheldSourceOf(int kind) { return TnaSourceKindOf(PaymentMovementKindsOf(kind).withheld); }
// A movement of the tax withheld by a document of `kind`: marked so, or,
// where it takes the kind of the document's lines (a payment voucher, whose
// save writes it as a line's), without the income code every line has.
bool IsWithheldMovement(const RecTna& m, int kind) {
    if (m.SourceKind != WithheldSourceOf(kind)) return false;
    return TnaIsWithholding(m) || (KindHasLinesGrid(kind) && m.SourceKind == TnaSourceKindOf(kind) && m.IncomeCode == 0);
}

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
        // A line that holds what no line may (a negative customer) names no
        // document: its number is damage.
        if (line.Number <= 0 || line.Customer < 0) continue;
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

// A blank movement, as a save appends one before its document's header is
// written: no reader takes it.
QByteArray BlankMovement() {
    QByteArray b = BlankRecord<RecTna>(&RecTna::SourceKind, &RecTna::Customer, &RecTna::PratimCode,
                                       &RecTna::IncomeCode, &RecTna::Bank, &RecTna::Branch, &RecTna::PaymentType,
                                       &RecTna::AmountNet, &RecTna::Amount, &RecTna::zero105, &RecTna::zero109,
                                       &RecTna::zero114, &RecTna::BankAccount);
    RecTna m = RecordAt<RecTna>(b.constData());
    m.zero87.set(QStringLiteral("0"));
    EmptyMovement(m);
    return QByteArray(reinterpret_cast<const char*>(&m), qsizetype(sizeof m));
}

// The last movements of the movement file: the documents they name, by
// kind, and the movements that hold what no movement may. Records of zero
// bytes at its end are records it lost (its length grew, their contents
// never came), not movements.
struct MovementTraces {
    std::map<int, std::map<std::int32_t, DocTrace>> byKind;
    RecordFaults faults;
    std::int32_t records = 0;  // the movements before the lost records
    std::int32_t zeroed = 0;   // the records of zero bytes after them
    bool fromStart = false;    // every movement was read
};
bool AllZero(const char* rec, int length) {
    return std::all_of(rec, rec + length, [](char b) { return b == 0; });
}
MovementTraces TraceMovements() {
    MovementTraces traces;
    RecordFile f;
    if (!OpenExisting(f, DocPath("tna"), kTnaLength)) {
        traces.fromStart = true;
        return traces;
    }
    const std::int32_t n = WholeRecords(f);
    std::int32_t end = n;
    for (char rec[kTnaLength]; end >= 1; --end) {
        f.read(end, rec);
        if (!AllZero(rec, kTnaLength)) break;
    }
    traces.records = end;
    traces.zeroed = n - end;
    const std::int32_t from = std::max(1, end - kMovementTail + 1);
    traces.fromStart = from == 1;
    const QString year = gShnatMas.size() == 4 ? gShnatMas : QString();
    RecordScanner scan(f, from, end);
    while (const char* rec = scan.next()) {
        const RecTna m = RecordAt<RecTna>(rec);
        const QString fault = MovementFault(m);
        traces.faults.add(scan.number(), fault);
        if (!fault.isEmpty()) continue;  // a damaged movement names no document
        const int kind = MismachKindOfMovement(m.SourceKind);
        const std::int32_t number = std::int32_t(Val(m.DocNumber.str()));
        // Movements the year opening carried over from last year (open
        // amounts of the cash box) name last year's documents; a document
        // of the year may be saved after the year's end.
        if (kind == 0 || number <= 0 || (!year.isEmpty() && m.Date.str().mid(4, 4) < year)) continue;
        DocTrace& t = traces.byKind[kind][number];
        t.date = m.Date.str(); // the last movement of the document
        if (m.Customer) t.customer = m.Customer;
        if (m.Amount == 0) continue;
        if (IsWithheldMovement(m, kind)) {
            ++t.withheldMovements;
        } else if (m.SourceKind == PaymentSourceOf(kind)) {
            ++t.paymentMovements;
            if (m.SourceKind == kTnaShovarPayment) t.shovarKind = m.ShovarKind.str();
        } else if (m.SourceKind == TnaSourceKindOf(kind)) {
            ++t.lineMovements;
        }
    }
    return traces;
}

// The documents of a kind numbered `from` or more that journal lines name:
// a line the transfer made of a movement carries the movement's kind and
// its document's number.
void TraceJournal(int kind, std::int32_t from, std::map<std::int32_t, DocTrace>& docs) {
    RecordFile klt;
    if (!OpenExisting(klt, gIndPath + QStringLiteral("klt"), int(sizeof(RecKlt)))) return;
    RecordScanner scan(klt, 1, WholeRecords(klt));
    while (const RecKlt* r = scan.nextAs<RecKlt>()) {
        if (r->soogmismach == 0 || MismachKindOfMovement(r->soogmismach) != kind) continue;
        const double number = Val(r->asmachta.trimmed());
        if (number < from || number > 2147483647.0) continue;
        DocTrace& t = docs[std::int32_t(number)];
        if (t.date.isEmpty()) t.date = r->date.str();
        if (t.customer == 0 && r->misparlk > 0) t.customer = r->misparlk;
    }
}

// What the lines, movements and journal of one kind tell of its documents,
// and which of them were saved: a document was saved when its movements or
// the journal lines made of them show it. Lines alone prove nothing (they may
// be another year's, or garbled).
struct KindTraces {
    std::map<std::int32_t, DocTrace> docs;
    std::set<std::int32_t> saved;
};
KindTraces TraceKind(const KindFiles& k, std::int32_t from, const MovementTraces& movements) {
    KindTraces t;
    if (const auto it = movements.byKind.find(k.kind); it != movements.byKind.end()) t.docs = it->second;
    for (const auto& doc : t.docs) t.saved.insert(doc.first);
    TraceLines(DocPath(k.line), from, t.docs);
    if (k.partLine) TraceLines(DocPath(k.partLine), from, t.docs);
    return t;
}
// The documents the journal shows saved added: read only where the
// movements leave numbers past the headers unshown (their movements lost
// too), since it reads the whole journal.
void TraceKindInJournal(const KindFiles& k, std::int32_t from, KindTraces& t) {
    std::map<std::int32_t, DocTrace> journal;
    TraceJournal(k.kind, from, journal);
    for (const auto& [number, trace] : journal) {
        t.saved.insert(number);
        DocTrace& d = t.docs[number];
        if (d.date.isEmpty()) d.date = trace.date;
        if (d.customer == 0) d.customer = trace.customer;
    }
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

// The documents past the last header that were saved: from `next` on, each
// number its movements or the journal show, one after the other. A number
// past them that the lines or movements carry is no lost document's (lines
// of another year's file, garbled records, a number past one never saved):
// `farthest` is then above `top`, and no header may be made for it.
struct LostHeads {
    std::int32_t top = 0;          // the last document shown saved (next - 1 when none)
    std::int32_t farthest = 0;     // the highest number the lines, movements and journal carry
    std::int32_t farthestSaved = 0;// the highest number shown saved
    bool proven() const { return farthest <= top; }
};
LostHeads FindLostHeads(const KindTraces& traces, std::int32_t next) {
    LostHeads lost;
    lost.top = next - 1;
    lost.farthest = traces.docs.empty() ? 0 : traces.docs.rbegin()->first;
    lost.farthestSaved = traces.saved.empty() ? 0 : *traces.saved.rbegin();
    for (auto it = traces.saved.lower_bound(next); it != traces.saved.end() && *it == lost.top + 1; ++it) ++lost.top;
    return lost;
}

// The check of one kind's header file against its lines and movements. The
// caller holds the header file's lock, which every save of the kind holds
// from its first write to its header: a document whose lines or movements
// are there without its header lost its header, unless a save of the kind
// was cut off and not yet settled (the lines of the number it took are then
// taken back by the next save of the kind). The repair adds the headers of
// the documents shown saved and nothing more; when the lines or movements
// carry numbers that no run of saved documents leads to, nothing is added.
std::optional<YearFileDamage> ShortHeadDamage(const KindFiles& k, std::int32_t first, std::int32_t count,
                                              bool unsettledSave, const MovementTraces& movements) {
    const QString headPath = DocPath(k.head);
    const std::int32_t next = first + count;
    KindTraces traces = TraceKind(k, next, movements);
    LostHeads lost = FindLostHeads(traces, next);
    if (lost.farthest < next || (lost.farthest == next && unsettledSave)) return std::nullopt;
    if (!lost.proven()) {
        TraceKindInJournal(k, next, traces);
        lost = FindLostHeads(traces, next);
    }
    YearFileDamage d;
    d.path = headPath;
    const QString heads = QStringLiteral("יש בו כותרות של ") + QString::number(count) +
                          QStringLiteral(" מסמכים בלבד (עד מספר ") + QString::number(next - 1) + QStringLiteral(")");
    if (!lost.proven()) {
        if (lost.farthestSaved > lost.top)
            d.reason = heads + QStringLiteral(", אך בשורות או בתנועות יש מספר מסמך ") +
                       QString::number(lost.farthestSaved) + QStringLiteral(" שאינו בא אחרי מסמכיו: אין בהן דבר של המסמך ") +
                       QString::number(lost.top + 1) + QStringLiteral(" (שורות או תנועות פגומות, או קובץ של שנה אחרת)");
        else
            d.reason = heads + QStringLiteral(", ובשורות יש מסמכים עד מספר ") + QString::number(lost.farthest) +
                       QStringLiteral(" שאין להם תנועות ולא שורות ביומן: השורות לבדן אינן מוכיחות שמסמכים אלה נשמרו") +
                       QStringLiteral(" (קובץ שורות של שנה אחרת, או שורות פגומות)");
        d.repair = QStringLiteral("לא ניתן לתקן את הקבצים בתוכנה: לא ייכתבו כותרות שהקבצים אינם מוכיחים;") +
                   QStringLiteral(" יש לשחזר אותם מגיבוי (גיבוי ושיחזור בכווץ)");
        return d;
    }
    const std::int32_t top = lost.top;
    d.reason = heads + QStringLiteral(", אך התנועות (או היומן) מראות מסמכים עד מספר ") + QString::number(top);
    d.repair = QStringLiteral("יתווספו כותרות למסמכים ") + QString::number(next) + QStringLiteral(" עד ") +
               QString::number(top) + QStringLiteral(" (הלקוח, השורה הראשונה והתאריך מתוך השורות והתנועות),") +
               QStringLiteral(" והמסמך הבא יקבל את המספר ") + QString::number(top + 1) +
               QStringLiteral("; יש לבדוק את פרטי המסמכים האלה");
    d.fix = [headPath, first, top, kind = &k] {
        // Counted again under the file's lock: the repair adds only what is
        // still missing, and only what the files still prove.
        RecordFile f;
        f.open(headPath, kDocLength, RecordFile::Access::ReadOnly);
        const std::int32_t from = first + f.count();
        KindTraces found = TraceKind(*kind, from, TraceMovements());
        LostHeads again = FindLostHeads(found, from);
        if (!again.proven()) {
            TraceKindInJournal(*kind, from, found);
            again = FindLostHeads(found, from);
        }
        if (!again.proven() || again.top < top) throw FileError(kErrBadRecordLength, headPath);
        f.close();
        ClearRecordFileDamage(HostPath(headPath));
        f.open(headPath, kDocLength, RecordFile::Access::Shared);
        RecordFileLock lock(f);
        if (first + f.count() != from) throw FileError(kErrBadRecordLength, headPath);
        for (std::int32_t n = from; n <= top; ++n) {
            const auto doc = found.docs.find(n);
            if (doc == found.docs.end()) throw FileError(kErrBadRecordLength, headPath);
            f.append(RebuiltHead(n, doc->second));
        }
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

// A blank header numbered as record n of its file is (first + n - 1; 0 for
// the headers that take their number from their first payment line), and
// the filler of a header cut short.
CutRecordFiller HeadFiller(std::int32_t first, bool paymentLines) {
    return BlankFiller(
        [first](std::int32_t n) {
            QByteArray b = BlankRecord<RecMismachHead>(&RecMismachHead::Customer, &RecMismachHead::Number,
                                                       &RecMismachHead::FirstLine, &RecMismachHead::TaxWithheld,
                                                       &RecMismachHead::Total);
            RecMismachHead h = RecordAt<RecMismachHead>(b.constData());
            h.Number = first > 0 ? first + n - 1 : 0;
            h.Structure.set(QString(QChar(kStructureRegular)));
            h.zero108.set(QStringLiteral("0"));
            h.zero140.set(QStringLiteral("0"));
            return QByteArray(reinterpret_cast<const char*>(&h), qsizetype(sizeof h));
        },
        [paymentLines](const char* r, std::int32_t) { return HeadFault(FieldsOf(r), paymentLines); });
}

QByteArray BlankLine(bool paymentLine) {
    if (paymentLine)
        return BlankRecord<RecKabalaLine>(&RecKabalaLine::Customer, &RecKabalaLine::Number, &RecKabalaLine::LineKind,
                                          &RecKabalaLine::Amount, &RecKabalaLine::PaymentType, &RecKabalaLine::Bank,
                                          &RecKabalaLine::Branch, &RecKabalaLine::KbzNumber, &RecKabalaLine::KbzLine,
                                          &RecKabalaLine::BankAccount);
    return BlankRecord<RecMismachLine>(&RecMismachLine::Customer, &RecMismachLine::Number,
                                       &RecMismachLine::IncomeCode, &RecMismachLine::PratimCode,
                                       &RecMismachLine::SumNet, &RecMismachLine::SumGross, &RecMismachLine::PaidSoFar,
                                       &RecMismachLine::PaidIskaLine, &RecMismachLine::zero93,
                                       &RecMismachLine::zero97);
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
    std::optional<std::int32_t> foreign; // a number on such a line that no header's
                                         // lines reach there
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
    // A first line taken by another document's is one of a document of this
    // file whose lines begin at or before it (saved after the loss); any
    // other number there is no document's of this file.
    std::map<std::int32_t, std::int32_t> firstLineOf;
    for (const HeadLines& h : heads) {
        auto [at, added] = firstLineOf.emplace(h.number, h.firstLine);
        if (!added) at->second = std::min(at->second, h.firstLine);
    }
    const auto taken = [&](std::int32_t record, std::int32_t number) {
        const auto owner = firstLineOf.find(number);
        if ((owner == firstLineOf.end() || owner->second > record) && !lost.foreign) lost.foreign = number;
    };
    const HeadLines& last = byLine.back();
    const Walk w = walk(last);
    const int moved = movementsOf(w.number);
    if (last.firstLine > lost.lines)
        lost.neededEnd = last.firstLine + std::max(1, moved) - 1;
    else if (w.present == 0) {
        lost.overwritten.push_back(last);
        RecMismachLine l{};
        file.read(last.firstLine, l);
        taken(last.firstLine, l.Number);
    }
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
        if (l.Number != it->number) {
            lost.overwritten.push_back(*it);
            taken(it->firstLine, l.Number);
        }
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
    if (lost.foreign) throw FileError(kErrBadRecordLength, linePath);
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
    if (lost.foreign) {
        // Not lines saved after a loss: the lines of a document no header of
        // the file has (a garbled file, or another year's).
        d.reason += QStringLiteral(": יש בו שורות של מסמך ") + QString::number(*lost.foreign) +
                    QStringLiteral(", שאין לו כותרת בקובץ הכותרות (המסמכים ") + docs + QStringLiteral(")");
        d.repair = QStringLiteral("לא ניתן לתקן את הקובץ בתוכנה: לא ייכתבו שורות שהקבצים אינם מוכיחים;") +
                   QStringLiteral(" יש לשחזר אותו מגיבוי (גיבוי ושיחזור בכווץ)");
        return d;
    }
    d.reason += QStringLiteral(" (אבדו שורות של המסמכים ") + docs + QStringLiteral(")");
    d.repair = QStringLiteral("השורות שאבדו של המסמכים ") + docs + QStringLiteral(" לא ישוחזרו:") +
               QStringLiteral(" במקומן יבואו שורות ריקות של אותם מסמכים, כך ששורה חדשה לא תיכנס למקומן;") +
               QStringLiteral(" יש לבדוק את המסמכים האלה מול העתקיהם");
    d.fix = [headPath, linePath, paymentLines, movementKind] {
        RepairLostLines(headPath, linePath, paymentLines, movementKind);
    };
    return d;
}

// What a line holds that no line may: a negative customer or document
// number, an amount that is no number, nothing but zero bytes (the program
// writes blanks into the texts of every line it makes).
QString LineFault(const char* bytes, bool paymentLine) {
    if (AllZero(bytes, kDocLength)) return QStringLiteral("רשומה של אפסים בלבד");
    if (paymentLine) {
        const RecKabalaLine l = RecordAt<RecKabalaLine>(bytes);
        if (l.Customer < 0) return kNegativeCustomer;
        if (l.Number < 0) return QStringLiteral("מספר מסמך שגוי");
        return IsAmount(l.Amount) ? QString() : kNotAnAmount;
    }
    const RecMismachLine l = RecordAt<RecMismachLine>(bytes);
    if (l.Customer < 0) return kNegativeCustomer;
    if (l.Number < 0) return QStringLiteral("מספר מסמך שגוי");
    return IsAmount(l.SumNet) && IsAmount(l.SumGross) && IsAmount(l.PaidSoFar) ? QString() : kNotAnAmount;
}

// The lines of a lines file whose last lines are garbled are named as such,
// and nothing is made from them; otherwise what its headers show is lost.
RecordFaults LineFaults(const RecordFile& lines, bool paymentLines) {
    RecordFaults faults;
    const std::int32_t n = WholeRecords(lines);
    RecordScanner scan(lines, std::max(1, n - kLineTail + 1), n);
    while (const char* rec = scan.next()) faults.add(scan.number(), LineFault(rec, paymentLines));
    return faults;
}
bool LinesGarbled(const QString& linePath, bool paymentLines) {
    RecordFile lines;
    return OpenExisting(lines, linePath, kDocLength) && lines.length() % kDocLength == 0 &&
           LineFaults(lines, paymentLines).count > 0;
}

void CheckLines(const QString& headPath, const QString& linePath, bool paymentLines, int movementKind,
                const std::vector<HeadLines>& heads, const MovementTraces& movements,
                std::vector<YearFileDamage>& found) {
    RecordFile lines;
    if (!OpenExisting(lines, linePath, kDocLength) || lines.length() % kDocLength != 0) return;
    const RecordFaults faults = LineFaults(lines, paymentLines);
    if (faults.count > 0) {
        found.push_back(GarbledRecordsDamage(linePath, faults));
        return;
    }
    if (auto d = LostLinesDamage(headPath, linePath, paymentLines, movementKind,
                                 FindLostLines(heads, lines, paymentLines, MovementsOf(movements, movementKind))))
        found.push_back(*d);
}

// A document whose movements are not all in the movements file: its header,
// and those of its lines with an amount, of its payment lines and of its
// line of the tax withheld whose movements are missing.
struct LostMovement {
    const KindFiles* kind;
    HeadLines head;  // its number the document's
    QString date;
    // Of a payment voucher: "1" deposit, "2" client expenses, as its
    // payments that are there carry it or its lines' income codes tell it;
    // empty when nothing tells.
    QString shovarKind;
    std::vector<RecMismachLine> lines;
    std::vector<RecKabalaLine> withheld;
    std::vector<RecKabalaLine> payments;
    std::size_t count() const { return lines.size() + withheld.size() + payments.size(); }
};

// The payment lines of a document from record `first` on (while they carry
// its number; 0: the number of the first), with an amount: the tax withheld
// (the line marked "@") and the payments.
void PaymentLinesOf(const RecordFile& file, std::int32_t first, std::int32_t& number,
                    std::vector<RecKabalaLine>& withheld, std::vector<RecKabalaLine>& payments) {
    const std::int32_t count = WholeRecords(file);
    for (std::int32_t r = first; first > 0 && r <= count; ++r) {
        RecKabalaLine l{};
        file.read(r, l);
        if (number == 0 && r == first) number = l.Number;
        if (l.Number != number) break;
        if (l.Amount == 0 || l.LineKind == 98) continue;  // a stand-in for a lost line moves nothing
        (IsWithholdingLine(l) ? withheld : payments).push_back(l);
    }
}

// The kind of a payment voucher as the income codes of its lines with an
// amount tell it: the save takes on a deposit voucher only the code whose
// index account is the deposits', on a client-expenses voucher only the
// client expenses'. Empty when a line's code names neither, or they
// disagree, or the year's income codes cannot be read.
QString ShovarKindOfLines(const std::vector<RecMismachLine>& lines) {
    RecordFile kdd;
    if (!OpenExisting(kdd, DocPath("kdd"), int(sizeof(RecKdd)))) return {};
    const QString pikadon = PikadonKey().trimmed(), hotzLakoach = HotzLakoachKey().trimmed();
    QString kind;
    for (const RecMismachLine& line : lines) {
        const int code = line.IncomeCode;
        if (line.SumGross == 0 || code < 1 || code > kIncomeCodeCount) continue;
        RecKdd rec{};
        if (code > WholeRecords(kdd) || !kdd.read(code, rec)) return {};
        const QString key = rec.indKey.str().trimmed();
        const QString told = key == pikadon ? QStringLiteral("1") : key == hotzLakoach ? QStringLiteral("2") : QString();
        if (told.isEmpty() || (!kind.isEmpty() && told != kind)) return {};
        kind = told;
    }
    return kind;
}

// Each line with an amount, each payment and the tax withheld leave one
// movement, appended by the document's save in that order after those of
// every document saved before it. When the movements file lost its last
// records, the documents concerned are each kind's last ones: from its last
// header back to the first document whose movements are all there. With no
// such document they are told only when every movement was read. The
// documents the year's opening carried from last year (dated before the
// year) have their movements in last year's file.
void FindLostMovements(const KindFiles& k, const RecordFile& head, const std::vector<HeadLines>& heads,
                       const MovementTraces& movements, std::vector<LostMovement>& lost) {
    if (TnaSourceKindOf(k.kind) == 0) return;
    RecordFile lines, partHeads, partLines;
    if (!OpenExisting(lines, DocPath(k.line), kDocLength)) return;
    const bool part = k.partHead && OpenExisting(partHeads, DocPath(k.partHead), kDocLength) &&
                      OpenExisting(partLines, DocPath(k.partLine), kDocLength);
    const std::int32_t count = WholeRecords(lines);
    const auto& moved = MovementsOf(movements, k.kind);
    const QString year = gShnatMas.size() == 4 ? gShnatMas : QString();
    std::vector<LostMovement> found;
    bool allThere = false;
    int looked = 0;
    for (auto h = heads.rbegin(); h != heads.rend() && looked < kHeadTail; ++h, ++looked) {
        char bytes[kDocLength];
        head.read(h->record, bytes);
        const QString date = QString::fromLatin1(FieldsOf(bytes).date, 8);
        if (!year.isEmpty() && date.trimmed().size() == 8 && date.mid(4, 4) < year) break;
        LostMovement doc{&k, *h, date, {}, {}, {}, {}};
        if (k.paymentLines) {
            PaymentLinesOf(lines, h->firstLine, doc.head.number, doc.withheld, doc.payments);
        } else {
            for (std::int32_t r = h->firstLine; r <= count; ++r) {
                RecMismachLine l{};
                lines.read(r, l);
                if (l.Number != h->number) break;
                if (l.SumGross != 0) doc.lines.push_back(l);
            }
            // The receipt or payment part: its header stands at the record of
            // the document's header.
            RecKabalaHead partHead{};
            if (part && partHeads.read(h->record, partHead) && partHead.Number == h->number) {
                std::int32_t number = h->number;
                PaymentLinesOf(partLines, partHead.FirstLine, number, doc.withheld, doc.payments);
            }
        }
        if (doc.count() == 0) continue;
        // A voucher's lines tell its kind, all of them, those whose movements
        // are there too.
        const std::vector<RecMismachLine> voucherLines = k.kind == kMismachShovar ? doc.lines : std::vector<RecMismachLine>();
        const auto m = moved.find(doc.head.number);
        const DocTrace none;
        const DocTrace& there = m == moved.end() ? none : m->second;
        const auto drop = [](auto& made, int present) {
            made.erase(made.begin(), made.begin() + std::min<std::ptrdiff_t>(present, std::ptrdiff_t(made.size())));
        };
        drop(doc.lines, there.lineMovements);
        drop(doc.withheld, there.withheldMovements);
        drop(doc.payments, there.paymentMovements);
        if (doc.count() == 0) {
            allThere = true;
            break;
        }
        if (!there.shovarKind.trimmed().isEmpty()) doc.shovarKind = there.shovarKind;
        else if (k.kind == kMismachShovar && !doc.payments.empty()) doc.shovarKind = ShovarKindOfLines(voucherLines);
        found.push_back(std::move(doc));
    }
    if (allThere || movements.fromStart) lost.insert(lost.end(), found.rbegin(), found.rend());
}

// Keeps the values of variables and puts them back when it goes.
template <class... T> class KeptValues {
public:
    explicit KeptValues(T&... v) : refs_(v...), values_(v...) {}
    ~KeptValues() { refs_ = values_; }
    KeptValues(const KeptValues&) = delete;
    KeptValues& operator=(const KeptValues&) = delete;

private:
    std::tuple<T&...> refs_;
    std::tuple<T...> values_;
};

// The movement variables of a document's save, and the movement they make,
// dated on the document's day.
void SetDocumentOf(const LostMovement& doc, int madeAs) {
    gMismachKind = madeAs;
    gNextMismachNumber = doc.head.number;
    gDocLakoach = doc.head.customer;
}
RecTna DatedMovement(const LostMovement& doc) {
    RecTna m = BuildTnaMovement();
    if (IsDateOrBlank(doc.date.toLatin1().constData()) && !doc.date.trimmed().isEmpty()) m.Date.set(doc.date);
    return m;
}

// The movement a line of a document leaves, as its save made it.
RecTna LineMovement(const LostMovement& doc, const RecMismachLine& line) {
    SetDocumentOf(doc, doc.kind->kind);
    gRecMismachLine = line;
    gCurKod = line.IncomeCode;
    gPratimCode = line.PratimCode;
    gTnuaKoteretPm = line.PratimTitle.str();
    gTnuaText = line.Details.str();
    gSchoomLeloMam = line.SumNet;
    gSchoomKollelMam = line.SumGross;
    gTnuaMismachNifra = QString(6, QLatin1Char(' '));
    // A line of a tax invoice/receipt that repays a transaction account names
    // it, as the line of the account it repays does.
    if (doc.kind->kind == kMismachHeshKab && line.PaidIskaLine > 0) {
        RecordFile him;
        RecMismachLine paid{};
        if (OpenExisting(him, DocPath("him"), kDocLength) && him.read(line.PaidIskaLine, paid) && paid.Number > 0)
            gTnuaMismachNifra = QString::number(paid.Number);
    }
    gTnuaMisparLk = 0;
    RecTna m = DatedMovement(doc);
    if (m.Date.str() == doc.date) m.DueDate.set(doc.date);
    return m;
}

// The movement of a payment line of a document, or of its line of the tax
// withheld, as its save made it.
RecTna PaymentMovement(const LostMovement& doc, const RecKabalaLine& line, bool withheld) {
    const int kind = doc.kind->kind;
    const PaymentMovementKinds made = PaymentMovementKindsOf(kind);
    SetDocumentOf(doc, withheld ? made.withheld : made.payments);
    if (gDocLakoach == 0) gDocLakoach = line.Customer;
    gRecKabalaLine = line;
    gCurKod = 0;
    gPratimCode = 0;
    gTnuaKoteretPm.clear();
    gTnuaText = line.Details.str();
    gSchoomLeloMam = 0;
    gSchoomKollelMam = line.Amount;
    gTnuaPeraon = line.DueDate.str();
    if (withheld) {
        gTnuaMisparCheck = QStringLiteral("@     ");
        gTnuaMisparBank = 0;
        gTnuaMisparSnif = 0;
        gTnuaSoogTashlum = 0;
        gTnuaMisparHeshbon = QString(10, QLatin1Char(' '));
        gTnuaMismachNifra = QString(6, QLatin1Char(' '));
        gTnuaMisparLk = 0;
    } else {
        gTnuaMisparCheck = line.Cheque.str();
        gTnuaMisparBank = line.Bank;
        gTnuaMisparSnif = line.Branch;
        gTnuaSoogTashlum = line.PaymentType;
        gTnuaMisparHeshbon = line.Account.str();
        gTnuaMismachNifra = line.KbzNumber > 0 ? QString::number(line.KbzNumber) : QString(6, QLatin1Char(' '));
        gTnuaMisparLk = line.BankAccount;
        gShovarKind = doc.shovarKind == QLatin1String("1") ? 1 : 2;  // told: see LostMovementsDamage
    }
    return DatedMovement(doc);
}

// Every document of the year whose movements are lost, each kind read under
// its header file's lock; nothing of a kind with a save not yet settled.
std::vector<LostMovement> FindAllLostMovements(const MovementTraces& movements) {
    std::vector<LostMovement> lost;
    for (const KindFiles& k : kKinds) {
        RecordFile head;
        if (!OpenExisting(head, DocPath(k.head), kDocLength, RecordFile::Access::Shared) ||
            head.length() % kDocLength != 0)
            continue;
        RecordFileLock lock(head);
        if (HasUnsettledSave(DocPath(k.head))) continue;
        FindLostMovements(k, head, ReadHeads(head, k.paymentLines).heads, movements, lost);
    }
    return lost;
}

QString LostMovementList(const std::vector<LostMovement>& lost) {
    QStringList text;
    for (const LostMovement& d : lost) text << QString::number(d.head.number);
    return text.join(QStringLiteral(", "));
}

// The repair of a movements file that lost its last records: the movements
// of the documents' lines, payments and tax withheld are made again from
// those lines, as their saves made them, where the lost records were (records of zero bytes) and after them;
// lost records left over become blank movements, which no reader takes.
void RepairLostMovements() {
    const QString path = DocPath("tna");
    ClearRecordFileDamage(HostPath(path));
    RecordFile tna;
    tna.open(path, kTnaLength, RecordFile::Access::Shared);
    RecordFileLock lock(tna);
    const MovementTraces movements = TraceMovements();
    const std::vector<LostMovement> lost = FindAllLostMovements(movements);
    // The rebuilt movements are made from the movement variables of issuing,
    // as the saver makes them; those of the window are put back after.
    KeptValues kept(gMismachKind, gNextMismachNumber, gDocLakoach, gCurKod, gPratimCode, gTnuaKoteretPm,
                    gTnuaText, gSchoomLeloMam, gSchoomKollelMam, gTnuaMismachNifra, gTnuaMisparLk,
                    gRecMismachLine, gRecKabalaLine, gTnuaMisparCheck, gTnuaMisparBank, gTnuaMisparSnif,
                    gTnuaMisparHeshbon, gTnuaSoogTashlum, gTnuaPeraon, gShovarKind);
    std::int32_t at = movements.records;
    for (const LostMovement& doc : lost) {
        for (const RecMismachLine& line : doc.lines) tna.write(++at, LineMovement(doc, line));
        for (const RecKabalaLine& line : doc.withheld) tna.write(++at, PaymentMovement(doc, line, true));
        for (const RecKabalaLine& line : doc.payments) tna.write(++at, PaymentMovement(doc, line, false));
    }
    const QByteArray blank = BlankMovement();
    for (; at < movements.records + movements.zeroed; ) tna.write(++at, static_cast<const void*>(blank.constData()));
    tna.sync();
}

std::optional<YearFileDamage> LostMovementsDamage(const MovementTraces& movements) {
    const std::vector<LostMovement> lost = FindAllLostMovements(movements);
    if (lost.empty() && movements.zeroed == 0) return std::nullopt;
    YearFileDamage d;
    d.path = DocPath("tna");
    const QString docs = LostMovementList(lost);
    if (lost.empty()) {
        d.reason = QString::number(movements.zeroed) + QStringLiteral(" הרשומות האחרונות בו ריקות מכל תוכן (אפסים)");
        d.repair = QStringLiteral("הרשומות הריקות יהיו תנועות ריקות, שדבר אינו קורא אותן");
    } else {
        d.reason = QStringLiteral("אבדו בו הרשומות האחרונות: חסרות בו תנועות של המסמכים ") + docs +
                   QStringLiteral(", שהכותרות והשורות שלהם קיימות, והם לא יגיעו ליומן");
        d.repair = QStringLiteral("התנועות של המסמכים ") + docs +
                   QStringLiteral(" ייבנו מחדש מתוך שורותיהם ושורות התשלום שלהם (הלקוח, הקוד, הפרטים, הסכום ופרטי התשלום,") +
                   QStringLiteral(" ובתאריך המסמך), כדי שיועברו ליומן; יש לבדוק אותן מול העתקי המסמכים");
    }
    d.fix = RepairLostMovements;
    // A payment voucher's payments are made again only with the kind they
    // were saved with, which prints on the journal's lines.
    QStringList untold;
    for (const LostMovement& doc : lost)
        if (doc.kind->kind == kMismachShovar && !doc.payments.empty() && doc.shovarKind.isEmpty())
            untold << QString::number(doc.head.number);
    if (!untold.isEmpty()) {
        d.fix = {};
        d.repair = QStringLiteral("לא ניתן לתקן את הקובץ בתוכנה, כי שורות שובר התשלום ") +
                   untold.join(QStringLiteral(", ")) +
                   QStringLiteral(" אינן מראות אם הוא שובר תשלום פקדון או שובר תשלום הוצ' לקוח;") +
                   QStringLiteral(" יש לשחזר את הקבצים מגיבוי (גיבוי ושיחזור בכווץ)");
    }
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
        if (auto d = ShortHeadDamage(k, first, count, unsettled, movements)) {
            // Headers are not made from garbled lines: their first lines and
            // customers would be the damage's.
            if (d->fix && (LinesGarbled(DocPath(k.line), k.paymentLines) ||
                           (k.partLine && LinesGarbled(DocPath(k.partLine), true)))) {
                d->fix = {};
                d->repair = QStringLiteral("לא ניתן לתקן את הקבצים בתוכנה, כי קובץ השורות פגום;") +
                            QStringLiteral(" יש לשחזר אותם מגיבוי (גיבוי ושיחזור בכווץ)");
            }
            found.push_back(*d);
        }
    if (!head.isOpen() || !whole) return;

    HeadPass pass = ReadHeads(head, k.paymentLines);
    if (pass.faults.count > 0) found.push_back(GarbledRecordsDamage(headPath, pass.faults));
    // The lines of documents with lines each leave a movement when they
    // carry an amount; payment lines are counted by their headers only.
    const int movementKind = k.paymentLines ? 0 : k.kind;
    CheckLines(headPath, DocPath(k.line), k.paymentLines, movementKind, pass.heads, movements, found);
    if (!k.partHead) return;
    RecordFile partHead;
    if (!OpenExisting(partHead, DocPath(k.partHead), kDocLength) || partHead.length() % kDocLength != 0) return;
    HeadPass part = ReadHeads(partHead, true);
    if (part.faults.count > 0) found.push_back(GarbledRecordsDamage(DocPath(k.partHead), part.faults));
    CheckLines(DocPath(k.partHead), DocPath(k.partLine), true, 0, part.heads, movements, found);
}

} // namespace

std::vector<YearFileDamage> FindDocumentFileDamage() {
    std::vector<YearFileDamage> found;
    if (gMismachPath.isEmpty()) return found;
    auto cut = [&found](const QString& path, int length, CutRecordFiller fill) {
        if (auto d = CutInsideRecordDamage(path, length, std::move(fill))) found.push_back(*d);
    };
    cut(DocPath("hms"), kHmsLength, BlankFiller(BlankRecord<RecHms>(&RecHms::firstNumber)));
    // A movement cut before its last fields names no document whole: it
    // becomes a blank movement, and the movements lost in it are made again.
    cut(DocPath("tna"), kTnaLength, [](char* record, int kept, std::int32_t) {
        const QByteArray blank = BlankMovement();
        const int from = kept < int(offsetof(RecTna, blank150)) ? 0 : kept;
        std::memcpy(record + from, blank.constData() + from, std::size_t(kTnaLength - from));
    });
    for (YearFileDamage& d : found)
        if (d.path == DocPath("tna")) {
            d.fix = [complete = d.fix] {
                complete();
                RepairLostMovements();
            };
            d.repair = QStringLiteral("הרשומה האחרונה תהיה תנועה ריקה, שדבר אינו קורא אותה, ותנועות המסמכים") +
                       QStringLiteral(" שאבדו בה ייבנו מחדש מתוך שורותיהם");
        }
    cut(gIndPath + QStringLiteral("ktl"), kKtlLength,
        BlankFiller(BlankRecord<RecKtl>(&RecKtl::incomeCode, &RecKtl::pratimCode, &RecKtl::amount)));
    RecordFile kindSettings;
    const bool haveSettings = OpenExisting(kindSettings, DocPath("hms"), kHmsLength);
    for (const KindFiles& k : kKinds) {
        RecHms s{};
        if (haveSettings && kindSettings.length() >= std::int64_t(k.kind) * kHmsLength) kindSettings.read(k.kind, s);
        cut(DocPath(k.head), kDocLength, HeadFiller(s.firstNumber, k.paymentLines));
        cut(DocPath(k.line), kDocLength, BlankFiller(BlankLine(k.paymentLines)));
        if (k.partHead) {
            cut(DocPath(k.partHead), kDocLength, HeadFiller(0, true));
            cut(DocPath(k.partLine), kDocLength, BlankFiller(BlankLine(true)));
        }
    }
    // The mark of the year's opening: a damaged one tells nothing of what the
    // opening wrote.
    if (std::optional<YearFileDamage> d = YearOpeningMarkDamage()) found.push_back(std::move(*d));
    const MovementTraces movements = TraceMovements();
    if (QFileInfo(HostPath(DocPath("tna"))).size() % kTnaLength == 0) {
        if (movements.faults.count > 0)
            found.push_back(GarbledRecordsDamage(DocPath("tna"), movements.faults));
        else if (auto d = LostMovementsDamage(movements))
            found.push_back(*d);
    }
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
        if (!alone.held()) {
            TellTikMaintenanceRefused(alone);
            return;
        }
        for (YearFileDamage& d : damage) {
            if (!d.fix) continue;  // named again below: to be restored from a backup
            try {
                d.fix();
            } catch (const FileError& e) {
                failed += QStringLiteral("\r\n") + d.path + QStringLiteral(" - ") + FileErrorDescription(e.number());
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
