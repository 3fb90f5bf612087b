// Two stations typing into one journal at the same time: each new row takes
// the next record of the file when it is written, and shows it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QThread>

#include "JournalFixture.h"
#include "platform/DriveMap.h"
#include "platform/Interaction.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kRootVar = "KEM_JOURNAL_CHILD_ROOT";
constexpr const char* kTagVar = "KEM_JOURNAL_CHILD_TAG";
constexpr int kRowsPerStation = 200;

} // namespace

// One station: the journal window on March, rows typed one after another,
// each saved as the cursor moves on to the new row. Writes what every row
// it typed shows in its first column.
TEST(JournalStationChild, TypesRows) {
    const QString root = QString::fromLocal8Bit(qgetenv(kRootVar));
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    const QString tag = QString::fromLocal8Bit(qgetenv(kTagVar));
    DriveMap::useRootForTests(root);
    UseBusinessFile(QStringLiteral("0001"), 2024);
    JournalLinkSpy link;
    SetUpJournalGlobals(&link);
    ScriptedInteraction ui;
    OpenFileInd();
    OpenFileKlt();
    OpenFileMam();
    OpenFileLkh();
    ui.answer(kMsgYes); // go on with March
    frmTakTash w;
    w.Load();
    ASSERT_EQ(w.lastRow(), 2);
    QFile(root + "/ready." + tag).open(QIODevice::WriteOnly);

    QElapsedTimer t;
    t.start();
    while (!QFile::exists(root + "/go") && t.elapsed() < 30000) QThread::usleep(200);
    QList<int> rows;
    for (int i = 1; i <= kRowsPerStation; ++i) {
        const int last = w.lastRow();
        JournalLine l = TypedLine(w, last);
        l[kJcPratim] = tag + QString::number(i);
        w.putLine(last, l);
        gDirty = true;
        w.AddNewGridRow(); // the cursor leaves the row, which saves it
        ASSERT_EQ(w.lastRow(), last + 1) << "the row was not left";
        rows << last;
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
    SetMasterDataLink(nullptr);
}

TEST(JournalStations, TwoStationsTypingIntoOneMonthKeepEveryRow) {
    JournalFixture f;
    f.addCustomers(5);
    f.addMovements({Klt(QStringLiteral("03032024"), 3, 1, 10)});
    f.setMonthFirst(3, 1);
    f.setFirstDraft(1);
    CloseSharedFiles();

    QProcess children[2];
    const QString tags[2] = {"A", "B"};
    for (int c = 0; c < 2; ++c) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRootVar, f.book.drive().root());
        env.insert(kTagVar, tags[c]);
        children[c].setProcessEnvironment(env);
        children[c].start(QCoreApplication::applicationFilePath(), {"--gtest_filter=JournalStationChild.TypesRows"});
        ASSERT_TRUE(children[c].waitForStarted());
    }
    // Both windows are open on March before either types a row.
    QElapsedTimer t;
    t.start();
    while (!(QFile::exists(f.book.drive().root() + "/ready.A") && QFile::exists(f.book.drive().root() + "/ready.B")) &&
           t.elapsed() < 60000)
        QThread::msleep(5);
    QFile(f.book.drive().root() + "/go").open(QIODevice::WriteOnly);
    for (QProcess& p : children) {
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }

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
