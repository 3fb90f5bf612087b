// A run of appended records recorded in its mark: finished from where it
// stopped, at its own places, whoever finishes it.
#include <gtest/gtest.h>

#include <vector>

#include <QByteArray>

#include "platform/RecordFile.h"
#include "shared/runmark.h"
#include "support/TempDrive.h"

using namespace kem;

namespace {

constexpr int kLength = 16;

QByteArray Rec(char c) { return QByteArray(kLength, c); }

QByteArray At(const RecordFile& f, std::int32_t n) {
    QByteArray b(kLength, '\0');
    f.read(n, b.data());
    return b;
}

QByteArray Contents(const RecordFile& f) {
    QByteArray all;
    for (std::int32_t n = 1; n <= f.count(); ++n) all += At(f, n).left(1);
    return all;
}

struct Fixture {
    test::TempDrive drive;
    RecordFile file;
    Fixture() { file.open(QStringLiteral("C:\\kem_win\\lines.dat"), kLength, RecordFile::Access::Shared); }
    RunPlan plan(const QByteArray& items) {
        RunPlan p;
        p.kind = QStringLiteral("lines");
        p.station = RunStationName();
        p.year = QStringLiteral("2024");
        p.month = 3;
        for (char c : items) p.items.push_back(Rec(c));
        return p;
    }
    // A run that a station began and that ended after `written` records
    // (as a killed station leaves it).
    void cut(RunMark& mark, const QByteArray& items, int written) {
        RunPlan p = plan(items);
        const std::int32_t first = file.count() + 1;
        mark.begin(p, first);
        for (int i = 0; i < written; ++i) file.write(first + i, static_cast<const void*>(p.items[std::size_t(i)].constData()));
    }
};

} // namespace

TEST(RunMark, ACutRunIsFinishedAfterWhatOthersAppendedAndNothingTwice) {
    Fixture f;
    f.file.append(static_cast<const void*>(Rec('x').constData()));
    RunMark mark(QStringLiteral("C:\\kem_win\\lines.run"));
    f.cut(mark, "abcd", 2);
    // Another station's record after the cut: as every writer that appends,
    // it notes first how far the cut run came.
    NoteRunReached(f.file, mark);
    f.file.append(static_cast<const void*>(Rec('y').constData()));

    const std::optional<RunState> s = mark.unfinished();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->plan.month, 3);
    EXPECT_EQ(s->plan.year, QStringLiteral("2024"));
    EXPECT_EQ(s->plan.station, RunStationName());
    const std::optional<RunProgress> seen = RecordsRunProgress(f.file, mark);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->written, 2);
    EXPECT_EQ(Contents(f.file), QByteArray("xaby")) << "telling how far it came writes nothing";

    // The redo itself is cut after one more record, then finished.
    RunMark again(QStringLiteral("C:\\kem_win\\lines.run"));
    ASSERT_TRUE(again.unfinished());
    again.step(2, f.file.count() + 1);
    f.file.write(f.file.count() + 1, static_cast<const void*>(Rec('c').constData()));
    NoteRunReached(f.file, again);
    f.file.append(static_cast<const void*>(Rec('z').constData()));

    const std::optional<RunProgress> done = FinishRecordsRun(f.file, again);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->whole);
    EXPECT_EQ(done->written, 4);
    EXPECT_EQ(done->places, (std::vector<std::int32_t>{2, 3, 5, 7}));
    EXPECT_EQ(Contents(f.file), QByteArray("xabyczd"));
    EXPECT_FALSE(RunMark::HasUnfinished(QStringLiteral("C:\\kem_win\\lines.run")));
    EXPECT_FALSE(FinishRecordsRun(f.file, again)) << "a settled run is not finished again";
}

// What a run wrote is known by the counts it recorded, not by what its
// records hold now: a record changed after it was written (a line
// corrected, a field another pass writes) stays written, and a record
// alike to one of its own that another writer appends after it is not its.
TEST(RunMark, ARecordTheRunWroteStaysWrittenWhateverIsDoneToIt) {
    Fixture f;
    RunMark mark(QStringLiteral("C:\\kem_win\\lines.run"));
    f.cut(mark, "abc", 2);
    f.file.write(1, static_cast<const void*>(Rec('X').constData())); // its first line corrected
    NoteRunReached(f.file, mark);
    f.file.append(static_cast<const void*>(Rec('c').constData())); // another's line, alike to its third
    const std::optional<RunProgress> done = FinishRecordsRun(f.file, mark);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->places, (std::vector<std::int32_t>{1, 2, 4}));
    EXPECT_EQ(Contents(f.file), QByteArray("Xbcc"));
    // The same with the count reached recorded by the run as it stopped.
    f.file.truncate(0);
    mark.settle(0);
    f.cut(mark, "ab", 2);
    mark.reach(2);
    f.file.write(2, static_cast<const void*>(Rec('Y').constData()));
    f.file.append(static_cast<const void*>(Rec('z').constData()));
    const std::optional<RunProgress> whole = FinishRecordsRun(f.file, mark);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->written, 2);
    EXPECT_EQ(Contents(f.file), QByteArray("aYz"));
}

// A run cut before its first write into an empty file recorded that it
// reached 0 records: a line another station appends after it is never
// taken for the run's own.
TEST(RunMark, AnEmptyFileReachedIsACountRecorded) {
    Fixture f;
    RunMark mark(QStringLiteral("C:\\kem_win\\lines.run"));
    f.cut(mark, "ab", 0);
    mark.reach(0);
    NoteRunReached(f.file, mark);
    f.file.append(static_cast<const void*>(Rec('z').constData()));
    const std::optional<RunProgress> done = FinishRecordsRun(f.file, mark);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->places, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(Contents(f.file), QByteArray("zab"));
}

TEST(RunMark, ANewRunFinishesTheCutOneFirstThenWritesItselfWhole) {
    Fixture f;
    RunMark mark(QStringLiteral("C:\\kem_win\\lines.run"));
    f.cut(mark, "ab", 0);
    RunProgress p;
    std::optional<RunProgress> before;
    AppendRecordsAsRun(f.file, mark, f.plan("cde"), p, &before);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->places, (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(p.whole);
    EXPECT_EQ(p.places, (std::vector<std::int32_t>{3, 4, 5}));
    EXPECT_EQ(Contents(f.file), QByteArray("abcde"));
    EXPECT_FALSE(mark.unfinished());
}

// A run left unfinished is never written over: a new run begun on its mark
// is refused with nothing written, and the stopped run stays to be finished
// (here, by the next run's start) whole and once.
TEST(RunMark, ARunLeftUnfinishedIsNeverWrittenOverByANewBegin) {
    Fixture f;
    RunMark mark(QStringLiteral("C:\\kem_win\\lines.run"));
    f.cut(mark, "ab", 1);
    RunPlan other = f.plan("xy");
    RunMark again(QStringLiteral("C:\\kem_win\\lines.run"));
    EXPECT_THROW(again.begin(other, f.file.count() + 1), FileError);
    const std::optional<RunState> s = again.unfinished();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->plan.items, f.plan("ab").items);
    RunProgress p;
    std::optional<RunProgress> before;
    AppendRecordsAsRun(f.file, again, f.plan("c"), p, &before);
    ASSERT_TRUE(before);
    EXPECT_EQ(Contents(f.file), QByteArray("abc"));
}

// A mark whose items were not all recorded never began: nothing is written
// for it. A mark not of the program's form is named, and settling it is its
// repair.
TEST(RunMark, AMarkNotBegunOrDamaged) {
    Fixture f;
    {
        RunMark mark(QStringLiteral("C:\\kem_win\\lines.run"));
        f.cut(mark, "abc", 0);
    }
    const QString host = f.drive.host(QStringLiteral("C:\\kem_win\\lines.run"));
    {
        QFile raw(host);
        ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
        raw.seek(raw.size() - 10);
        raw.write("garbage!!!");
    }
    RunMark mark(QStringLiteral("C:\\kem_win\\lines.run"));
    EXPECT_FALSE(mark.unfinished());
    EXPECT_FALSE(FinishRecordsRun(f.file, mark));
    EXPECT_EQ(f.file.count(), 0);

    {
        QFile raw(host);
        ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
        raw.write("garbage");
    }
    EXPECT_THROW(mark.unfinished(), RunMarkDamaged);
    EXPECT_THROW(RunMark::HasUnfinished(QStringLiteral("C:\\kem_win\\lines.run")), RunMarkDamaged);
    mark.settle(0);
    EXPECT_FALSE(mark.unfinished());
}
