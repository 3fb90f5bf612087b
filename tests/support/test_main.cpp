// Every test executable runs with a QApplication on the offscreen platform,
// with the same fonts and the same date on every machine:
// - fontconfig sees only the font packages scripts/install-deps.sh installs
//   (Culmus and Liberation), whatever else the machine has or its own
//   fontconfig settings say, and the application font is fixed, so that
//   widths, wraps and fallbacks measure the same everywhere;
// - the computer's date is fixed at the start of the run, so that a run
//   across midnight compares every "today" with the same day.
#include <utility>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList missing;
    const QByteArray config = WriteFontConfig(missing);
    if (!config.isEmpty()) qputenv("FONTCONFIG_FILE", config);
    QApplication app(argc, argv);
    app.setLayoutDirection(Qt::RightToLeft);
    QFont font = QApplication::font();
    font.setFamily(kem::FallbackFontFamily());
    QApplication::setFont(font);
    kem::SetComputerDateForTests(QDate::currentDate());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new FontsInstalled(missing));
    return RUN_ALL_TESTS();
}
