// scripts/run.sh as the second user of a computer whose first user built the
// program: the build folder is the first user's, which the second may read
// and not write. The build is a small one of the same kind as the program's
// (CMake and Ninja, its sources found by a glob that the build checks each
// time), whose Kem_Win starts the program; each user is a child process with
// a user id of its own, so the test runs as root only. The program shows on
// an X server of the test's.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/XServer.h"

namespace {

// Users of no account of their own, each with a group of its own.
constexpr uid_t kFirstUser = 61011;
constexpr uid_t kSecondUser = 61012;

// The first user's sources: Kem_Win is made from Kem_Win.in, and the build
// lists the folder's *.in files as the program's build lists its sources.
const char* const kProject = R"(cmake_minimum_required(VERSION 3.16)
project(runscript NONE)
file(GLOB inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*.in)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/src/app/Kem_Win
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/Kem_Win.in ${CMAKE_BINARY_DIR}/src/app/Kem_Win
  DEPENDS ${inputs})
add_custom_target(Kem_Win ALL DEPENDS ${CMAKE_BINARY_DIR}/src/app/Kem_Win)
)";

bool WriteFile(const QString& path, const QByteArray& text, uid_t owner, QFile::Permissions mode) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return false;
    f.close();
    return f.setPermissions(mode) && ::chown(QFile::encodeName(path).constData(), owner, gid_t(owner)) == 0;
}

bool MakeFolder(const QString& path, uid_t owner, mode_t mode) {
    return QDir().mkpath(path) && ::chown(QFile::encodeName(path).constData(), owner, gid_t(owner)) == 0 &&
           ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// An X server of the test's, open to every user of the computer.
class XServer : public kem::test::XServer {
public:
    // Whether a window of the program stands maximised on the screen, as
    // the program shows its main window.
    bool mainWindowShown() const {
        const QString tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        static const QRegularExpression line(QStringLiteral(R"((0x[0-9a-f]+) .*\("Kem_Win" "Kem_Win"\))"));
        for (auto m = line.globalMatch(tree); m.hasNext();) {
            const QString id = m.next().captured(1);
            if (run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QStringLiteral("IsViewable")) &&
                run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")})
                    .contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")))
                return true;
        }
        return false;
    }

private:
    QString run(const QString& tool, QStringList args) const {
        QProcess p;
        p.start(tool, QStringList{QStringLiteral("-display"), display()} + args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

// A copy of a file that every user may read (and run, as `from` may), or a
// second name of it where the file system allows: the checkout may lie in
// a folder of root's that no other user may enter.
bool ShareWithEveryone(const QString& from, const QString& to) {
    if (!QDir().mkpath(QFileInfo(to).path())) return false;
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    struct stat st {};
    if (::stat(f.constData(), &st) != 0) return false;
    if (::link(f.constData(), t.constData()) != 0 && !QFile::copy(from, to)) return false;
    return ::chmod(t.constData(), (st.st_mode & 0111 ? 0755 : 0644)) == 0;
}

// The script, its helpers, the program and its shipped data, as a checkout
// every user may read: the script runs from there, as from a checkout in
// /opt that every user of the computer reads.
bool MakeReadableCheckout(const QString& top) {
    const QString scripts = QFileInfo(QStringLiteral(KEM_RUN_SCRIPT)).path();
    for (const char* name : {"run.sh", "install-deps.sh", "build.sh"})
        if (!ShareWithEveryone(scripts + u'/' + QLatin1String(name), top + QStringLiteral("/scripts/") + QLatin1String(name)))
            return false;
    if (!ShareWithEveryone(QStringLiteral(KEM_WIN_PROGRAM), top + QStringLiteral("/bin/Kem_Win"))) return false;
    const QString data = QDir::cleanPath(scripts + QStringLiteral("/../data"));
    QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!ShareWithEveryone(file, top + QStringLiteral("/share/kem_win/") + QDir(data).relativeFilePath(file)))
            return false;
    }
    QDirIterator folders(top, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext())
        if (::chmod(QFile::encodeName(folders.next()).constData(), 0755) != 0) return false;
    return ::chmod(QFile::encodeName(top).constData(), 0755) == 0;
}

// The checkout's install-deps.sh naming `absent`, a package this computer
// lacks, beside `beside` in the script's lists. The checkout's script is a
// name of the sources' own file: it is replaced, never written through.
bool NameAbsentPackage(const QString& checkout, const QByteArray& beside, const QByteArray& absent) {
    const QString script = checkout + QStringLiteral("/scripts/install-deps.sh");
    QFile in(script);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QByteArray text = in.readAll();
    in.close();
    const QByteArray line = "\n  " + beside;
    const qsizetype at = text.indexOf(QByteArray("\n  ") + beside);
    if (at < 0) return false;
    text.insert(at + line.size(), " " + absent);
    return QFile::remove(script) && WriteFile(script, text, 0, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
}

class RunScript : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "takes the ids of two users: runs as root only";
        ASSERT_TRUE(top_.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(top_.path()).constData(), 0755), 0);
        ASSERT_TRUE(MakeReadableCheckout(checkout()));
        ASSERT_TRUE(MakeFolder(firstHome(), kFirstUser, 0755));
        ASSERT_TRUE(MakeFolder(sources(), kFirstUser, 0755));
        ASSERT_TRUE(MakeFolder(secondHome(), kSecondUser, 0700));
        ASSERT_TRUE(WriteFile(sources() + QStringLiteral("/CMakeLists.txt"), kProject, kFirstUser,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        ASSERT_TRUE(WriteFile(sources() + QStringLiteral("/Kem_Win.in"),
                              QByteArray("#!/bin/sh\nexec '") + QFile::encodeName(checkout()) + "/bin/Kem_Win' \"$@\"\n", kFirstUser,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        // The first user builds.
        for (const QStringList& step : {QStringList{QStringLiteral("-S"), sources(), QStringLiteral("-B"), build(),
                                                    QStringLiteral("-G"), QStringLiteral("Ninja")},
                                        QStringList{QStringLiteral("--build"), build()}}) {
            QProcess cmake;
            start(cmake, kFirstUser, firstHome(), QStringLiteral("cmake"), step);
            ASSERT_TRUE(cmake.waitForFinished(60000));
            ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAll().toStdString();
        }
        ASSERT_TRUE(QFileInfo(build() + QStringLiteral("/src/app/Kem_Win")).isExecutable());
        ASSERT_FALSE(x_.display().isEmpty()) << "Xvfb did not start";
    }

    QString checkout() const { return top_.path() + QStringLiteral("/kem_win"); }
    QString firstHome() const { return top_.path() + QStringLiteral("/first"); }
    QString sources() const { return firstHome() + QStringLiteral("/kem"); }
    QString build() const { return firstHome() + QStringLiteral("/build"); }
    QString secondHome() const { return top_.path() + QStringLiteral("/second"); }

    // `program` as the user `uid` (its own group, umask 022) with a home of
    // its own and the test's X server: what a user's desktop gives it.
    void start(QProcess& p, uid_t uid, const QString& home, const QString& program, const QStringList& args) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("DISPLAY"), x_.display());
        env.insert(QStringLiteral("KEM_BUILD_DIR"), build());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setChildProcessModifier([uid] {
            const gid_t group = gid_t(uid);
            if (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(uid) != 0) ::_exit(126);
            ::umask(022);
        });
        p.start(program, args);
        p.waitForStarted();
    }
    void runScript(QProcess& p, uid_t uid) {
        start(p, uid, uid == kFirstUser ? firstHome() : secondHome(), QStringLiteral("bash"),
              {checkout() + QStringLiteral("/scripts/run.sh")});
    }

    // Whether the program's main window shows within a while, the script
    // still running (it became the program); the program ends after.
    ::testing::AssertionResult programStarts(QProcess& p) {
        QElapsedTimer t;
        t.start();
        bool shown = false;
        while (!shown && t.elapsed() < 60000 && p.state() == QProcess::Running) {
            p.waitForFinished(250);
            shown = x_.mainWindowShown();
        }
        const bool running = p.state() == QProcess::Running;
        p.kill();
        p.waitForFinished(10000);
        if (shown && running) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << (running ? "no main window shown" : "the script ended, exit code " + std::to_string(p.exitCode()))
               << ":\n" << p.readAll().toStdString();
    }

    // Every file and folder of the build with its size and time.
    QStringList buildListing() const {
        QStringList listing;
        QDirIterator it(build(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            listing << QStringLiteral("%1 %2 %3").arg(f.filePath()).arg(f.size()).arg(
                           f.lastModified().toMSecsSinceEpoch());
        }
        listing.sort();
        return listing;
    }
    // A file of the sources made newer than the build.
    void touchSource(const QString& name) {
        const QString path = sources() + u'/' + name;
        if (!QFileInfo::exists(path))
            ASSERT_TRUE(WriteFile(path, "", kFirstUser, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), nullptr), 0);
    }

    QTemporaryDir top_;
    XServer x_;
};

TEST_F(RunScript, TheSecondUserStartsTheFirstUsersBuildWithoutWritingInIt) {
    const QStringList before = buildListing();
    QProcess script;
    runScript(script, kSecondUser);
    EXPECT_TRUE(programStarts(script));
    EXPECT_EQ(buildListing(), before);
}

// A build behind its sources cannot be brought up to date by the second
// user: the script says so and what to do, and starts nothing; the first
// user's own start builds it again, after which the second user starts it.
TEST_F(RunScript, ABuildBehindItsSourcesIsRefusedToTheSecondUserAndBuiltByTheFirst) {
    const struct {
        const char* change;
        const char* file;
    } changes[] = {
        {"a source changed", "Kem_Win.in"},
        {"a source added where the build lists its sources", "added.in"},
        {"the build's own description changed", "CMakeLists.txt"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        touchSource(QString::fromLatin1(c.file));
        const QStringList before = buildListing();
        QProcess refused;
        runScript(refused, kSecondUser);
        ASSERT_TRUE(refused.waitForFinished(60000));
        const QString said = QString::fromUtf8(refused.readAll());
        EXPECT_EQ(refused.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("is not built from the sources as they are now")) &&
                    said.contains(QStringLiteral("scripts/build.sh --target Kem_Win")) &&
                    said.contains(QStringLiteral("KEM_BUILD_DIR=")))
            << said.toStdString();
        EXPECT_EQ(buildListing(), before);

        QProcess owner;
        runScript(owner, kFirstUser);
        EXPECT_TRUE(programStarts(owner));
        QProcess again;
        runScript(again, kSecondUser);
        EXPECT_TRUE(programStarts(again));
    }
}

// A second user who may not install packages starts the program when only
// building or testing it needs a package this computer lacks, and is told of
// it; a package the program itself needs to start stops it, named.
TEST_F(RunScript, TheSecondUserIsStoppedOnlyByAPackageTheProgramNeedsToStart) {
    ASSERT_TRUE(NameAbsentPackage(checkout(), "python3-openpyxl", "kem-absent-test-package"));
    QProcess started;
    runScript(started, kSecondUser);
    EXPECT_TRUE(programStarts(started));
    const QString told = QString::fromUtf8(started.readAll());
    EXPECT_TRUE(told.contains(QStringLiteral("not needed to run the program")) &&
                told.contains(QStringLiteral("apt-get install kem-absent-test-package")))
        << told.toStdString();

    ASSERT_TRUE(NameAbsentPackage(checkout(), "culmus", "kem-absent-run-package"));
    QProcess refused;
    runScript(refused, kSecondUser);
    ASSERT_TRUE(refused.waitForFinished(60000));
    const QString said = QString::fromUtf8(refused.readAll());
    EXPECT_EQ(refused.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("missing packages: kem-absent-run-package"))) << said.toStdString();
    EXPECT_FALSE(x_.mainWindowShown());
}

} // namespace
