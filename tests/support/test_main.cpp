// Every test executable runs with a QApplication on the offscreen platform,
// with the same fonts and the same date on every machine:
// - fontconfig sees only the font packages scripts/install-deps.sh installs
//   (Culmus and Liberation), whatever else the machine has or its own
//   fontconfig settings say, and the application font is fixed, so that
//   widths, wraps and fallbacks measure the same everywhere;
// - the computer's date is fixed at the start of the run, so that a run
//   across midnight compares every "today" with the same day;
// - every test has a temporary folder of its own (TMPDIR), removed with
//   everything in it when the test ends: what a test, the program's code
//   under it or a child station of it leaves in the temporary folder is
//   never left in the system's, nor seen by the next test.
#include <cstdlib>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QSaveFile>
#include <QStringList>

#include "platform/FontMap.h"
#include "shared/ComputerDate.h"

namespace {

// The folders of the Debian packages culmus and fonts-liberation.
const char* const kFontFolders[] = {"/usr/share/fonts/truetype/culmus", "/usr/share/fonts/truetype/liberation"};

// A fontconfig file naming only those folders, in the temporary folder;
// its path, or empty when a folder is missing or the file cannot be written.
QByteArray WriteFontConfig(QStringList& missing) {
    QString dirs;
    for (const char* folder : kFontFolders) {
        if (!QFileInfo(QString::fromLatin1(folder)).isDir()) missing << QString::fromLatin1(folder);
        dirs += QStringLiteral("  <dir>%1</dir>\n").arg(QString::fromLatin1(folder));
    }
    if (!missing.isEmpty()) return {};
    const QString cache = QDir::temp().filePath(QStringLiteral("kem-tests-fontconfig"));
    QDir().mkpath(cache);
    // The system's cache serves the folders when it is current; ours when not.
    const QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                        "<fontconfig>\n%1  <cachedir>%2</cachedir>\n"
                                        "  <cachedir>/var/cache/fontconfig</cachedir>\n</fontconfig>\n")
                             .arg(dirs, cache);
    const QString path = QDir(cache).filePath(QStringLiteral("fonts.conf"));
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text.toUtf8()) return QFile::encodeName(path);
    current.close();
    // Runs in parallel replace it whole, never half-written.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) return {};
    return QFile::encodeName(path);
}

// Fails every test of the run when the fonts are not there.
class FontsInstalled : public ::testing::Environment {
public:
    explicit FontsInstalled(QStringList missing) : missing_(std::move(missing)) {}
    void SetUp() override {
        if (!missing_.isEmpty())
            GTEST_FAIL() << "the tests need the fonts of scripts/install-deps.sh; missing: "
                         << missing_.join(QStringLiteral(", ")).toStdString();
        if (!QFontDatabase::families().contains(kem::FallbackFontFamily()))
            GTEST_FAIL() << "fontconfig does not list " << kem::FallbackFontFamily().toStdString();
    }

private:
    QStringList missing_;
};

// Removes a folder and everything below it, also what a test left with no
// permission to enter or write (links are removed, never followed).
void RemoveTestFolder(const QString& folder) {
    if (folder.isEmpty()) return;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    (void)::chmod(QFile::encodeName(folder).constData(), 0700);
    while (it.hasNext()) {
        const QString d = it.next();
        if (!QFileInfo(d).isSymLink()) (void)::chmod(QFile::encodeName(d).constData(), 0700);
    }
    QDir(folder).removeRecursively();
}

// TMPDIR of each test: a fresh folder in the run's own, made before the test
// and removed after it; the run's own folder (in the temporary folder the
// run was given) goes at the end of the run.
class TestTemporaryFolders : public ::testing::EmptyTestEventListener {
public:
    explicit TestTemporaryFolders(QByteArray run) : run_(std::move(run)) {}
    void OnTestStart(const ::testing::TestInfo&) override {
        QByteArray folder = run_ + "/test-XXXXXX";
        if (::mkdtemp(folder.data())) {
            // As the system's temporary folder: a test's process that takes
            // another user's id (a second station user) makes its own there.
            (void)::chmod(folder.constData(), 01777);
            test_ = folder;
            qputenv("TMPDIR", folder);
        }
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        qputenv("TMPDIR", run_);
        RemoveTestFolder(QFile::decodeName(test_));
        test_.clear();
    }

private:
    QByteArray run_;
    QByteArray test_;
};

} // namespace

int main(int argc, char** argv) {
    // The run's temporary folder, in the one the run was given.
    const QByteArray systemTemp = QFile::encodeName(QDir::tempPath());
    QByteArray run = systemTemp + "/kem-tests-XXXXXX";
    if (!::mkdtemp(run.data())) run.clear();
    if (!run.isEmpty()) {
        // Each test's folder is reached by every user, as the system's.
        (void)::chmod(run.constData(), 0711);
        qputenv("TMPDIR", run);
        // Qt's runtime folder too, where the platform would otherwise make
        // one in the system's temporary folder.
        const QByteArray runtime = run + "/runtime";
        if (::mkdir(runtime.constData(), 0700) == 0) qputenv("XDG_RUNTIME_DIR", runtime);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList missing;
    const QByteArray config = WriteFontConfig(missing);
    if (!config.isEmpty()) qputenv("FONTCONFIG_FILE", config);
    int result = 0;
    {
        QApplication app(argc, argv);
        app.setLayoutDirection(Qt::RightToLeft);
        QFont font = QApplication::font();
        font.setFamily(kem::FallbackFontFamily());
        QApplication::setFont(font);
        kem::SetComputerDateForTests(QDate::currentDate());
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::AddGlobalTestEnvironment(new FontsInstalled(missing));
        if (!run.isEmpty()) ::testing::UnitTest::GetInstance()->listeners().Append(new TestTemporaryFolders(run));
        result = RUN_ALL_TESTS();
    }
    // The fonts' settings, in the run's folder, are read until the
    // application is gone.
    qputenv("TMPDIR", systemTemp);
    RemoveTestFolder(QFile::decodeName(run));
    return result;
}
