// Two stations typing into one journal at the same time: each new row takes
// the next record of the file when it is written, and shows it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QThread>

#include "JournalFixture.h"
#include "platform/Interaction.h"
#include "support/Stations.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr int kRowsPerStation = 200;

// Five customers and a journal of one movement of March, whose rows the
// window shows from the first.
void PrepareMarch(JournalFixture& f) {
    f.addCustomers(5);
    f.addMovements({Klt(QStringLiteral("03032024"), 3, 1, 10)});
    f.setMonthFirst(3, 1);
    f.setFirstDraft(1);
}

} // namespace

// One station: the journal window on March, rows typed one after another,
// each saved as the cursor moves on to the new row. Writes what every row
// it typed shows in its first column.
TEST(JournalStationChild, TypesRows) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QString tag = StationTag();
    JournalStation station(root);
    ScriptedInteraction& ui = station.ui;
    ui.answer(kMsgYes); // go on with March
    frmTakTash w;
    w.Load();
    ASSERT_EQ(w.lastRow(), 2);
    WaitForOtherStation();
    QList<int> rows;
    for (int i = 1; i <= kRowsPerStation; ++i) {
        const int last = w.lastRow();
        JournalLine l = TypedLine(w, last);
        l[kJcPratim] = tag + QString::number(i);
        w.putLine(last, l);
        gDirty = true;
        w.AddNewGridRow(); // the cursor leaves the row, which saves it
        // The other station's rows written meanwhile come above it.
        ASSERT_GE(w.lastRow(), last + 1) << "the row was not left";
        rows << w.lastRow() - 1;
        if (i % 16 == 0) QThread::usleep(500); // let the other station in
    }
    EXPECT_TRUE(ui.shown.size() <= 1) << ui.lastText().toStdString();
    QByteArray shown;
    for (int r : rows)
        shown += w.grid()->TextMatrix(r, 0).toLatin1() + ' ' + w.lineAt(r)[kJcPratim].toLatin1() + '\n';
    QFile out(root + "/rows." + tag);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(shown);
    gDirty = false;
}

TEST(JournalStations, TwoStationsTypingIntoOneMonthKeepEveryRow) {
    JournalFixture f;
    PrepareMarch(f);
    CloseSharedFiles();

    // Both windows are open on March before either types a row.
    RunTwoStations(f.book.drive().root(), "JournalStationChild.TypesRows");

    const QString tags[2] = {"A", "B"};
    OpenFileKlt();
    ASSERT_EQ(gKltFile.count(), 1 + 2 * kRowsPerStation);
    QHash<QString, int> seen;
    int turns = 0; // where the next record is the other station's
    for (std::int32_t n = 2; n <= gKltFile.count(); ++n) {
        const RecKlt r = f.klt(n);
        ++seen[r.pratim.trimmed()];
        if (n > 2 && r.pratim.at(0) != f.klt(n - 1).pratim.at(0)) ++turns;
        EXPECT_EQ(r.chodesh, 3);
        EXPECT_EQ(r.schoomkollelmam, 1170);
    }
    EXPECT_GT(turns, 2) << "the stations did not type at the same time";
    for (const QString& tag : tags)
        for (int i = 1; i <= kRowsPerStation; ++i)
            EXPECT_EQ(seen.value(tag + QString::number(i)), 1) << (tag + QString::number(i)).toStdString();

    // Each window's row shows the record that holds what was typed in it.
    for (const QString& tag : tags) {
        QFile in(f.book.drive().root() + "/rows." + tag);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        int count = 0;
        for (const QByteArray& row : in.readAll().split('\n')) {
            if (row.isEmpty()) continue;
            const QList<QByteArray> parts = row.split(' ');
            ASSERT_EQ(parts.size(), 2);
            EXPECT_EQ(f.klt(parts[0].toInt()).pratim.trimmed(), QString::fromLatin1(parts[1])) << row.toStdString();
            ++count;
        }
        EXPECT_EQ(count, kRowsPerStation);
    }
}

// Another station that appends a movement to the journal each time the
// window has held the journal's lock, the moment it lets the lock go, from
// the file "go" on until the file "stop" appears: it watches the lock and
// waits for it without a pause, and appends in one write.
TEST(JournalAppenderChild, AppendsUntilTold) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    DriveMap::useRootForTests(root);
    UseBusinessFile(QStringLiteral("0001"), 2024);
    RecordFile klt;
    klt.open(gIndPath + QStringLiteral("klt"), 256);
    const EagerRecordLock lock(klt, O_WRONLY | O_APPEND);
    ASSERT_TRUE(lock.found()) << "the journal's lock was not found";
    RecKlt r = Klt(QStringLiteral("04032024"), 3, 1, 5);
    r.pratim.set(QStringLiteral("C"));
    WaitForOtherStation();
    QFile(root + QStringLiteral("/watching")).open(QIODevice::WriteOnly);
    QElapsedTimer t;
    t.start();
    for (long i = 1;; ++i) {
        if (lock.heldByAnother()) {
            lock.take();
            ASSERT_EQ(::write(lock.fd(), &r, sizeof r), ssize_t(sizeof r));
            lock.release();
        }
        if (i % 4096 == 0 && (QFile::exists(root + QStringLiteral("/stop")) || t.elapsed() > 180000)) break;
    }
}

TEST(JournalStations, EachSavedRowShowsItsOwnRecordWhileAnotherStationAppends) {
    JournalFixture f;
    PrepareMarch(f);
    const QString root = f.book.drive().root();
    QProcess appender;
    ASSERT_NO_FATAL_FAILURE(StartStation(appender, root, QStringLiteral("C"), "JournalAppenderChild.AppendsUntilTold"));
    const QString ready = root + QStringLiteral("/ready.C");
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(ready) || HasEnded(appender); }, 60000) &&
                QFile::exists(ready))
        << appender.readAll().toStdString();

    f.ui.answer(kMsgYes); // go on with March
    frmTakTash w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Load();
    QFile(root + QStringLiteral("/go")).open(QIODevice::WriteOnly);
    const QString watching = root + QStringLiteral("/watching");
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(watching) || HasEnded(appender); }, 60000) &&
                QFile::exists(watching))
        << appender.readAll().toStdString();
    // The other station's movement lands between the window's letting the
    // lock go and a count read after that only now and then: rows are typed
    // until that has happened often enough, however busy the machine (the
    // other station is seen to have written between two of the window's
    // rows), within a bound of rows and time.
    constexpr int kWantedBetween = 500, kMinRows = 2000, kMaxRows = 100000;
    std::int32_t previous = 0;
    int between = 0, rows = 0;
    QStringList wrong;
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= kMaxRows && (i <= kMinRows || between < kWantedBetween) && t.elapsed() < 120000; ++i) {
        const int row = w.lastRow();
        JournalLine l = TypedLine(w, row);
        l[kJcPratim] = QStringLiteral("W") + QString::number(i);
        w.putLine(row, l);
        gDirty = true;
        w.AddNewGridRow(); // the cursor leaves the row, which saves it
        // The other station's rows written meanwhile come above it.
        const int saved = w.lastRow() - 1;
        ASSERT_GE(saved, row) << "the row was not left";
        ASSERT_EQ(w.grid()->Row(), w.lastRow()) << "the cursor is on the new row";
        const std::int32_t n = w.grid()->TextMatrix(saved, 0).toInt();
        if (f.klt(n).pratim.trimmed() != l[kJcPratim])
            wrong << l[kJcPratim] + QStringLiteral(" shows record ") + QString::number(n);
        if (previous > 0 && n > previous + 1) ++between;
        previous = n;
        rows = i;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " rows, the first: " << wrong.value(0).toStdString();
    // Every record is shown, in order, each row with its own movement: the
    // numbers run on without a gap.
    QStringList gaps;
    for (int r = 1; r < w.lastRow(); ++r) {
        const std::int32_t shown = w.grid()->TextMatrix(r, 0).toInt();
        if (shown != r || f.klt(shown).pratim.trimmed() != w.grid()->TextMatrix(r, w.col(kJcPratim)))
            gaps << QString::number(r) + QStringLiteral(": ") + QString::number(shown);
    }
    EXPECT_TRUE(gaps.isEmpty()) << gaps.size() << " rows, the first: " << gaps.value(0).toStdString();
    QFile(root + QStringLiteral("/stop")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(appender.waitForFinished(60000));
    EXPECT_EQ(appender.exitCode(), 0) << appender.readAll().toStdString();
    EXPECT_GE(between, kWantedBetween) << "the other station wrote between " << between << " of " << rows
                                       << " rows only";
    gDirty = false;
}
