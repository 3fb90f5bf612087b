#include "shared/kltfiles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "shared/globals.h"
#include "shared/indexvat.h"
#include "shared/journalrun.h"
#include "shared/mamfiles.h"
#include "shared/runtime.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

constexpr int kKltRecordLength = 256;
constexpr int kIndRecordLength = 1024;

bool IsMonth(int m) { return m >= 1 && m <= 12; }

// Numeric value of an account's type character ("x" and blank are 0).
int TypeValue(const RecInd& rec) { return static_cast<int>(Val(rec.type.str())); }

// Month record m of the month and VAT control file gets `record` as the
// month's first journal record.
void SetMonthFirstRecord(int m, std::int32_t record) {
    UpdateRecord(gMamFile, m, gRecMam, [record](RecMam& r) { r.monthFirstRecord() = record; });
}

// The first journal record of each month (indexed 1..12), walking the
// journal from its start: a month is taken only when it is later than every
// month met before it; 0 for a month never taken.
using MonthFirsts = std::array<std::int32_t, 13>;
MonthFirsts RisingMonthFirstRecords() {
    MonthFirsts first{};
    int last = 0;
    RecordScanner scan(gKltFile, 1, gKltCount);
    while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
        const int m = rec->chodesh;
        if (!IsMonth(m) || m <= last) continue;
        first[std::size_t(m)] = scan.number();
        last = m;
        if (last == 12) break;
    }
    return first;
}

} // namespace

void OpenFileKlt() {
    if (!gKltFile.isOpen()) {
        gWorkPath = gIndPath + QStringLiteral("klt");
        gKltFile.open(gWorkPath, kKltRecordLength, RecordFile::Access::Shared);
        // A journal replaced whose months were not built again after it: they
        // are now, under the journal's lock, so that no station appends to it
        // while they are read (a failure leaves the mark for the next
        // opening; a station that built them meanwhile removed it), before
        // the run below reads them for the month the journal's end is in.
        try {
            if (FileIsThere(MonthsToRebuildMarkPath())) {
                RecordFileLock lock(gKltFile);
                if (FileIsThere(MonthsToRebuildMarkPath())) RecomputeMonthFirstRecords();
            }
        } catch (const FileError&) {
        }
        // An entry of several lines that a station left part way is
        // finished before anything else reads the journal. A run mark that
        // cannot be read is named, with its repair, by the journal's next
        // entry of several lines; a finish that fails is done again by the
        // journal's next run or month chosen. A run that is not to be
        // finished here now (another station's still at work, one of another
        // tax year, kind or entry month) is left as it is, and told by the
        // journal window's entries and month choice. The journal is read as
        // it is. While the months are still to be built, the run waits.
        try {
            if (!FileIsThere(MonthsToRebuildMarkPath())) FinishJournalRun();
        } catch (const FileError&) {
        }
    }
    gKltCount = gKltFile.count();
    gFirstMovementMonth = 0;
    if (gKltCount > 0) {
        gKltFile.read(1, gRecKlt);
        if (IsMonth(gRecKlt.chodesh)) gFirstMovementMonth = gRecKlt.chodesh;
    }
}

std::int32_t OpenFileInd() {
    if (!gIndFile.isOpen()) {
        gWorkPath = gIndPath + QStringLiteral("ind");
        gIndFile.open(gWorkPath, kIndRecordLength, RecordFile::Access::Shared);
        // A copy of an index killed just after it went in place left the mark
        // of its rates naming it: made the year's before the index is worked in.
        SettleIndexVatMark();
    }
    gIndCount = gIndFile.count();
    return gIndCount;
}

FirstDraftInfo FirstDraftRecordOf(const RecordFile& klt, const RecordFile& mam) {
    FirstDraftInfo info;
    const std::int32_t count = klt.isOpen() ? klt.count() : 0;
    if (count == 0) return info;
    RecKlt last{};
    klt.read(count, last);
    const int m = last.chodesh;
    RecMam rec{};
    if (mam.isOpen()) mam.read(1, rec);
    info.stored = rec.special44();

    // The first draft record lies between the first movement of the last
    // entry month and count + 1. A month pointer never recorded (or pointing
    // outside the journal) stands for count + 1. When the last movement has
    // no valid month only the bounds of the journal apply.
    std::int32_t lowest = 1;
    info.monthFirstRecord = count + 1;
    if (IsMonth(m)) {
        info.lastMonth = m;
        RecMam month{};
        if (mam.isOpen()) mam.read(m, month);
        const std::int32_t first = month.monthFirstRecord();
        if (first > 0 && first <= count) info.monthFirstRecord = first;
        lowest = info.monthFirstRecord;
    }
    info.firstDraft = info.stored;
    if (info.stored > count + 1 || info.stored < lowest) info.firstDraft = info.monthFirstRecord;
    return info;
}

void UpdateFirstDraftRecord() {
    gLastMovementMonth = 0;
    if (gKltCount == 0) {
        gFirstDraftRecord = 1;
        return;
    }
    gKltFile.read(gKltCount, gRecKlt);
    const FirstDraftInfo info = FirstDraftRecordOf(gKltFile, gMamFile);
    gLastMovementMonth = info.lastMonth;
    gMonthFirstRecord = info.monthFirstRecord;
    gFirstDraftRecord = info.firstDraft;
    if (info.firstDraft != info.stored) {
        UpdateRecord(gMamFile, 1, gRecMam, [](RecMam& r) { r.special44() = gFirstDraftRecord; });
    }
}

void FillMonthFirstRecords() {
    if (gKltCount == 0 || !gKltFile.isOpen()) return;
    std::array<bool, 13> seen{};
    int left = 12;
    RecordScanner scan(gKltFile, 1, gKltCount);
    while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
        const int m = rec->chodesh;
        if (!IsMonth(m) || seen[m]) continue;
        SetMonthFirstRecord(m, scan.number());
        seen[m] = true;
        if (--left == 0) break;
    }
}

void RebuildMonthFirstRecords() {
    OpenFileKlt();
    OpenFileMam();
    const MonthFirsts first = RisingMonthFirstRecords();
    for (int m = 1; m <= 12; ++m)
        if (first[std::size_t(m)] != 0) SetMonthFirstRecord(m, first[std::size_t(m)]);
}

void RecomputeMonthFirstRecords() {
    OpenFileKlt();
    OpenFileMam();
    // Worked out from the journal first, then each written over the old
    // one: no month passes through a pointer worse than both. The mark that
    // they must be built again is on the disk before the first write, so
    // that a run cut between the writes is done again at the journal's
    // next opening, by any station; it goes once they are flushed.
    const MonthFirsts first = RisingMonthFirstRecords();
    bool marked = FileIsThere(MonthsToRebuildMarkPath());
    for (int m = 1; m <= 12; ++m) {
        RecMam rec{};
        gMamFile.read(m, rec);
        if (rec.monthFirstRecord() == first[std::size_t(m)]) continue;
        if (!marked) {
            MarkMonthsToRebuild();
            marked = true;
        }
        UpdateRecord(gMamFile, m, rec, [&first, m](RecMam& r) { r.monthFirstRecord() = first[std::size_t(m)]; });
    }
    if (!marked) return;
    gMamFile.sync();
    // Left when it cannot be removed: the next opening builds them again.
    DeleteFile(MonthsToRebuildMarkPath());
}

QString MonthsToRebuildMarkPath() { return gIndPath + QStringLiteral("klt.mon"); }

void MarkMonthsToRebuild() { WriteFileAtomically(MonthsToRebuildMarkPath(), gShnatMas.toLatin1()); }

QString WrittenDateToday() { return YyyymmddFromDate(ProgramToday()); }

void NewOpeningBalanceRecord() {
    RecKlt& r = gRecKlt;
    r = RecKlt{}; // the empty record after the last one
    r.date.set(QStringLiteral("0101") + gShnatMas);
    r.soogmam.set(QStringLiteral("1"));
    r.soogmismach = 0;
    r.asmachtaOld.clear();
    r.asmachta.clear();
    // Customer numbers are record numbers of the customer index, which holds
    // at most 32767 accounts.
    r.misparlk = static_cast<std::int16_t>(gLoop);
    r.schoommam = 0;
    r.chodesh = static_cast<std::int16_t>(gToMonth);
    r.blank68.clear();
    r.nextInd = 0;
    r.zero75 = 0;
    r.nextLkh = 0;
    r.chequeNumber.clear();
    r.chequeBank = 0;
    r.chequeBranch = 0;
    r.chequeAccount.clear();
    r.chequeDueDate.clear();
    r.writtenDate.set(WrittenDateToday());
    r.blank119.clear();
    r.soogreshooma.clear();
    r.bruto874.clear(); // empty: the movement's own amount applies
    r.misparHakzaa.clear();
    r.filler.clear();
}

bool MigrateAsmachtaOf(std::int32_t n, RecKlt& rec) {
    return UpdateRecord(gKltFile, n, rec, [](RecKlt& r) {
        if (!r.asmachta.isBlank() || r.asmachtaOld.isBlank()) return false;
        r.asmachta.set(r.asmachtaOld.str());
        return true;
    });
}

void MigrateAsmachta9() {
    RecordScanner scan(gKltFile, 1, gKltFile.count());
    while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
        if (!rec->asmachta.isBlank()) return;
        if (rec->asmachtaOld.isBlank()) continue;
        RecKlt migrated{};
        MigrateAsmachtaOf(scan.number(), migrated);
    }
}

void InitIndexRecord() {
    RecInd& r = gRecInd;
    r.chainFirst = 0;
    r.chainLast = 0;
    r.zero57 = 0;
    // Zero bytes over the packed arrays, which lie at any address.
    std::memset(static_cast<void*>(&r.sums63), 0, sizeof r.sums63);
    std::memset(static_cast<void*>(&r.sums159), 0, sizeof r.sums159);
    std::memset(static_cast<void*>(&r.sums255), 0, sizeof r.sums255);
    std::memset(static_cast<void*>(&r.counts351), 0, sizeof r.counts351);
    std::memset(static_cast<void*>(&r.counts399), 0, sizeof r.counts399);
    r.total447 = 0;
    switch (r.type.at(0).unicode()) {
    case '1': r.reportGroup.set(QStringLiteral("1")); break;
    case '2': r.reportGroup.set(QStringLiteral("3")); break;
    case '3': case '4': case '6': case '7': case '8': r.reportGroup.set(QStringLiteral("9")); break;
    case '5': r.reportGroup.set(QStringLiteral("5")); break;
    default: break; // any other type keeps its group
    }
    r.filler.clear();
}

void SumIndexByMonths() {
    gIndNetSums.assign(std::size_t(std::max(gIndCount, 0)) + 1, 0.0);
    gIndTypes.assign(std::size_t(std::max(gIndCount, 0)) + 1, 0);
    gRvFullYear = false;
    {
        RecordScanner scan(gIndFile, 1, gIndCount);
        while (const RecInd* rec = scan.nextAs<RecInd>()) gIndTypes[scan.number()] = TypeValue(*rec);
    }

    // An empty journal has no first or last month.
    gKltFirstMonth = 0;
    gKltLastMonth = 0;
    RecordScanner scan(gKltFile, 1, gKltCount);
    while (const RecKlt* rec = scan.nextAs<RecKlt>()) {
        const std::int32_t i = scan.number();
        const int m = rec->chodesh;
        if (i == 1) gKltFirstMonth = m;
        if (i == gKltCount) gKltLastMonth = m;
        if (m < gFromMonth || m > gToMonth) continue;
        // A movement without a valid account adds to no account.
        const int account = rec->misparindex;
        if (account >= 1 && account <= gIndCount) gIndNetSums[account] += rec->net();
    }
    if (gKltFirstMonth == gFromMonth && gKltLastMonth == gToMonth) gRvFullYear = true;
}

void LoadIndexTypes() {
    gIndTypes.assign(std::size_t(std::max(gIndCount, 0)) + 1, 0);
    gIndAdvancesFlags.assign(std::size_t(std::max(gIndCount, 0)) + 1, false);
    gRvFullYear = false;
    RecordScanner scan(gIndFile, 1, gIndCount);
    while (const RecInd* rec = scan.nextAs<RecInd>()) {
        const std::int32_t i = scan.number();
        gIndTypes[i] = TypeValue(*rec);
        const QChar type = rec->type.at(0);
        if ((type == QChar('1') || type == QChar('5')) && rec->advancesFlag.at(0) == QChar('1'))
            gIndAdvancesFlags[i] = true;
    }
}

} // namespace kem
