#pragma once
// Two stations on one data folder: the test binary runs one of its own tests
// twice as child processes, tagged "A" and "B", on the parent's temporary
// drive. The children say when they are ready and start together, so that
// their writes to the shared files interleave.
//
// In the parent:   RunTwoStations(file.drive().root(), "SomeChild.Works");
// In the child:    const QString root = StationRoot();
//                  if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
//                  ... open the files ...; WaitForOtherStation(); ... work ...
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "platform/RecordFile.h"
#include "support/Waits.h"

namespace kem::test {

inline constexpr const char* kStationRootVar = "KEM_STATION_CHILD_ROOT";
inline constexpr const char* kStationTagVar = "KEM_STATION_CHILD_TAG";

// The drive root a child station works on; empty in the parent.
inline QString StationRoot() { return QString::fromLocal8Bit(qgetenv(kStationRootVar)); }
// "A" or "B" in a child station.
inline QString StationTag() { return QString::fromLocal8Bit(qgetenv(kStationTagVar)); }

// Starts `childTest` (a gtest filter) of this test binary as the station
// tagged `tag` on the drive `root`.
inline void StartStation(QProcess& child, const QString& root, const QString& tag, const char* childTest) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kStationRootVar), root);
    env.insert(QString::fromLatin1(kStationTagVar), tag);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QString::fromLatin1(childTest)});
    ASSERT_TRUE(child.waitForStarted());
}

// Runs `childTest` as the station tagged `tag` on the drive `root` and
// returns when it has ended, having passed. A station's long runs (thousands
// of calls) take about a minute under the sanitizers on a loaded machine:
// one that has not ended in three has hung.
inline void RunStation(const QString& root, const QString& tag, const char* childTest) {
    QProcess child;
    StartStation(child, root, tag, childTest);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(child.waitForFinished(180000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                out.contains(QStringLiteral("[  PASSED  ] 1 test")))
        << out.toStdString();
}

// Runs `childTest` as stations A and B on the drive `root`, started
// together; returns when both have ended, each having passed.
inline void RunTwoStations(const QString& root, const char* childTest) {
    const QString tags[2] = {QStringLiteral("A"), QStringLiteral("B")};
    QProcess children[2];
    for (int c = 0; c < 2; ++c) {
        StartStation(children[c], root, tags[c], childTest);
        if (::testing::Test::HasFatalFailure()) return;
    }
    for (int c = 0; c < 2; ++c) {
        const QString ready = root + QStringLiteral("/ready.") + tags[c];
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(ready) || HasEnded(children[c]); },
                              60000) &&
                    QFile::exists(ready))
            << "station " << tags[c].toStdString() << " not ready:\n" << children[c].readAll().toStdString();
    }
    QFile(root + QStringLiteral("/go")).open(QIODevice::WriteOnly);
    for (QProcess& p : children) {
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }
}

// A child station says it is ready and waits until both are; it fails
// when the parent's word does not come.
inline void WaitForOtherStation() {
    const QString root = StationRoot();
    QFile(root + QStringLiteral("/ready.") + StationTag()).open(QIODevice::WriteOnly);
    const QString go = root + QStringLiteral("/go");
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(go); }, 60000, std::chrono::microseconds(200)))
        << "no word to start from the parent";
}

// Another station's hold of a record file's lock, on a handle of its own
// opened with `flags` (O_WRONLY | O_APPEND to append in one write): the lock
// lies where every station takes it (asked of the lock the record file
// takes), and is waited for without a pause, so that it is taken the moment
// the other holder lets it go.
class EagerRecordLock {
public:
    EagerRecordLock(RecordFile& file, int flags) {
        fd_ = ::open(QFile::encodeName(file.hostPath()).constData(), flags | O_CLOEXEC);
        lock_.l_type = F_WRLCK;
        lock_.l_whence = SEEK_SET;
        RecordFileLock held(file);
        if (fd_ < 0 || ::fcntl(fd_, F_OFD_GETLK, &lock_) != 0) lock_.l_type = F_UNLCK;
        found_ = lock_.l_type == F_WRLCK;
        lock_.l_pid = 0;
    }
    ~EagerRecordLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    EagerRecordLock(const EagerRecordLock&) = delete;
    EagerRecordLock& operator=(const EagerRecordLock&) = delete;

    bool found() const { return found_; }
    int fd() const { return fd_; }
    bool heldByAnother() const {
        struct flock held = lock_;
        return ::fcntl(fd_, F_OFD_GETLK, &held) == 0 && held.l_type != F_UNLCK;
    }
    void take() const {
        struct flock held = lock_;
        while (::fcntl(fd_, F_OFD_SETLK, &held) != 0) {
            held = lock_;
        }
    }
    void release() const {
        struct flock free = lock_;
        free.l_type = F_UNLCK;
        ::fcntl(fd_, F_OFD_SETLK, &free);
    }

private:
    int fd_ = -1;
    struct flock lock_ {};
    bool found_ = false;
};

} // namespace kem::test
