// The signing certificate's password and the key it is kept with. The
// password of the business file's certificate is every station's; that of
// a certificate outside the data, chosen at one station, is its user's
// alone: no file of the shared data folder gives it, to another station
// user either. The key is read as every file of the data folder is: a FIFO
// or a link at its name is refused at once, and told.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include "docprint/SignedPdf.h"
#include "docprint/globals.h"
#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/PdfSign.h"
#include "platform/SecretStore.h"
#include "settings/frmHagdarotHatima.h"
#include "settings/signingsettings.h"
#include "shared/globals.h"
#include "support/BusinessFile.h"
#include "support/OtherUsers.h"
#include "support/Stations.h"
#include "support/TempDrive.h"
#include "support/TestCertificate.h"

using namespace kem;
using namespace kem::test;

namespace {

constexpr const char* kChildTest = "SigningSecretsChild.Works";
constexpr uid_t kHer = 61001;
constexpr uid_t kHis = 61002;
const QString kHerPassword = QStringLiteral("Her-Pass-77");
const QString kHerNewPassword = QStringLiteral("Her-New-88");

void WriteFile(const QString& host, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(host).path());
    QFile f(host);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& host) {
    QFile f(host);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A station user of this computer: her own home, her own settings in it,
// the data folder's drive named there as the README sets it up.
void BecomeStationUser(uid_t uid, const QString& home, const QString& root) {
    BecomeUser(uid);
    if (::testing::Test::HasFatalFailure()) return;
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    DriveMap::loadFrom(home + QStringLiteral("/.config/kem_win/drives.ini"));
    ASSERT_EQ(DriveMap::hostFolder(QChar('C')), root);
    ASSERT_TRUE(DriveMap::localSettingsFolder().startsWith(home));
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\"));
    gRoot = QStringLiteral("C:\\kem_win\\");
    gTikFolderNumber = QStringLiteral("0001");
}

class SigningSecretsChild : public ::testing::Test {
protected:
    // Her station as the earlier version left it: her certificate outside
    // the data kept in her own settings, its password in the shared
    // signing.ini (which then names no certificate), encrypted with the data
    // root's key. Her next signing signs, her next save keeps the password,
    // in her own settings.
    static void her(const QString& home) {
        const QString certificate = home + QStringLiteral("/own.p12");
        const QString stored = EncryptSecret(kHerPassword, SigningKeyFile());
        ASSERT_TRUE(IsStoredSecret(stored));
        WriteFile(HostPath(QStringLiteral("C:\\kem_win\\0001\\signing.ini")),
                  "[General]\nCertificateFile=\nCertificatePassword=" + stored.toLatin1() + "\nStampPicture=\n");
        {
            QSettings local(DriveMap::localSettingsFolder() + QStringLiteral("/signing.ini"), QSettings::IniFormat);
            local.setValue(QStringLiteral("c__kem_win_0001_/CertificateFile"), certificate);
        }
        ScriptedInteraction ui;
        const SigningSettings before = ReadSigningSettings();
        EXPECT_EQ(before.certificateFile, certificate);
        EXPECT_EQ(before.password, kHerPassword) << "her password is lost";
        EXPECT_EQ(CheckSigningCertificate(before.certificateFile, before.password), kPdfSignOk);

        frmHagdarotHatima w;
        EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblPasswordState"))->text(),
                  QStringLiteral("שמורה סיסמה. השאר את השדה ריק כדי לא לשנותה"));
        w.cmdShmor_Click();
        ASSERT_EQ(w.result(), QDialog::Accepted) << ui.lastText().toStdString();
        const SigningSettings after = ReadSigningSettings();
        EXPECT_EQ(after.certificateFile, certificate);
        EXPECT_EQ(after.password, kHerPassword);
        EXPECT_EQ(CheckSigningCertificate(after.certificateFile, after.password), kPdfSignOk);
        struct stat st {};
        EXPECT_TRUE(::stat(QFile::encodeName(OwnSigningKeyFile()).constData(), &st) == 0 && (st.st_mode & 077) == 0)
            << "her key is hers alone";

        // A new certificate of hers, its password typed.
        const QString renewed = home + QStringLiteral("/renewed.p12");
        WriteFile(renewed, MakeP12(kHerNewPassword.toUtf8().constData()));
        w.findChild<QLineEdit*>(QStringLiteral("txtCertificateFile"))->setText(renewed);
        w.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(kHerNewPassword);
        w.cmdShmor_Click();
        EXPECT_EQ(ReadSigningSettings().password, kHerNewPassword) << ui.lastText().toStdString();
    }

    // Everything of the data folder he can read, every key among it tried
    // on every stored secret: none gives her password.
    static void his(const QString& root, const QString& herHome) {
        QList<QByteArray> texts;
        QStringList keys;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) continue;
            texts << f.readAll();
            if (texts.last().size() == 32) keys << file;
        }
        ASSERT_TRUE(keys.contains(root + QStringLiteral("/kem_win/signing.key"))) << "the data root's key is his to read";
        EXPECT_FALSE(QFile(herHome + QStringLiteral("/.config/kem_win/signing.key")).open(QIODevice::ReadOnly));
        static const QRegularExpression secret(QStringLiteral("v1:[A-Za-z0-9+/=]+"));
        int tried = 0;
        for (const QByteArray& text : texts) {
            EXPECT_FALSE(text.contains(kHerPassword.toUtf8()) || text.contains(kHerNewPassword.toUtf8()));
            for (auto m = secret.globalMatch(QString::fromLatin1(text)); m.hasNext();) {
                const QString stored = m.next().captured();
                for (const QString& key : keys) {
                    ++tried;
                    const QString found = DecryptSecret(stored, key).value_or(QString());
                    EXPECT_TRUE(found != kHerPassword && found != kHerNewPassword) << key.toStdString();
                }
            }
        }
        RecordProperty("secrets tried", tried);
        const QString read = ReadSigningSettings().password;
        EXPECT_TRUE(read != kHerPassword && read != kHerNewPassword);
    }
};

TEST_F(SigningSecretsChild, Works) {
    const QString root = StationRoot();
    if (root.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    // "<H|O> <her home> <his home>"
    const QStringList tag = StationTag().split(u' ');
    ASSERT_EQ(tag.size(), 3);
    const bool isHer = tag[0] == QLatin1String("H");
    BecomeStationUser(isHer ? kHer : kHis, isHer ? tag[1] : tag[2], root);
    if (HasFatalFailure()) return;
    if (isHer)
        her(tag[1]);
    else
        his(root, tag[1]);
}

// The data folder shared as the README sets it up, two station users of
// one group with a home of their own each: her own certificate's password,
// kept in the shared signing.ini by the earlier version, is no longer there
// after her next save, and neither the shared signing.ini nor the data
// root's key (nor anything else of the data folder) gives it to him.
TEST(SigningSecrets, HerOwnCertificatesPasswordIsNoOtherStationUsersToRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "takes the ids of two users: runs as root only";
    TempDrive drive;
    QTemporaryDir herHome, hisHome;
    ASSERT_TRUE(herHome.isValid() && hisHome.isValid());
    for (const char* folder : {"", "kem_win", "kem_win/0001"}) {
        const QByteArray f = QFile::encodeName(drive.root() + u'/' + QString::fromLatin1(folder));
        QDir().mkpath(QFile::decodeName(f));
        ASSERT_EQ(::chown(f.constData(), 0, kSharedGroup), 0);
        ASSERT_EQ(::chmod(f.constData(), 02770), 0);
    }
    WriteFile(herHome.filePath(QStringLiteral("own.p12")), MakeP12(kHerPassword.toUtf8().constData()));
    for (const auto& [home, uid] : {std::pair{herHome.path(), kHer}, std::pair{hisHome.path(), kHis}}) {
        WriteFile(home + QStringLiteral("/.config/kem_win/drives.ini"), "C=" + QFile::encodeName(drive.root()) + "\n");
        QDirIterator it(home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        QStringList mine{home};
        while (it.hasNext()) mine << it.next();
        for (const QString& p : mine) {
            const QByteArray h = QFile::encodeName(p);
            ASSERT_EQ(::chown(h.constData(), uid, uid), 0);
            ASSERT_EQ(::chmod(h.constData(), QFileInfo(p).isDir() ? 0700 : 0600), 0);
        }
    }
    const QString homes = u' ' + herHome.path() + u' ' + hisHome.path();
    RunStation(drive.root(), QStringLiteral("H") + homes, kChildTest);
    RunStation(drive.root(), QStringLiteral("O") + homes, kChildTest);
}

// Opens the FIFO's other end whenever a reader has waited on it past the
// deadline, so that a station held by it goes on and the test can tell it.
class FifoWatch {
public:
    FifoWatch(const QString& fifo, int deadlineMs)
        : fifo_(QFile::encodeName(fifo)), thread_([this, deadlineMs] {
              QElapsedTimer t;
              t.start();
              while (!done_) {
                  if (t.elapsed() > deadlineMs) {
                      const int fd = ::open(fifo_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                      if (fd >= 0) {
                          waited_ = true;
                          ::close(fd);
                      }
                  }
                  QThread::msleep(20);
              }
          }) {}
    ~FifoWatch() {
        done_ = true;
        thread_.join();
    }
    bool waited() const { return waited_; }

private:
    QByteArray fifo_;
    std::atomic<bool> done_{false}, waited_{false};
    std::thread thread_;
};

// Another station user puts a FIFO, or a link to a key of his making, in
// place of the data root's signing.key. The settings window opens at once
// and names it, its save is refused naming it (nothing saved, the FIFO or
// link left as it is), and the signing is refused naming it: never
// waiting, never reading through the link.
TEST(SigningSecrets, AFifoOrALinkAtTheKeyIsRefusedAtOnceAndTold) {
    BusinessFile file(QStringLiteral("0001"), 2013);
    ScriptedInteraction ui;
    QTemporaryDir home;
    file.drive().writeFile(QStringLiteral("C:\\certs\\tilo.p12"), MakeP12("secret"));
    ASSERT_TRUE(QDir().mkpath(file.drive().host(QStringLiteral("C:\\kem_win\\0001"))));
    SigningSettings settings;
    settings.certificateFile = QStringLiteral("C:\\certs\\tilo.p12");
    settings.password = QStringLiteral("secret");
    // Saved by a user whose own settings folder is not there yet (nothing
    // of hers to keep in it).
    ASSERT_FALSE(QFileInfo::exists(DriveMap::localSettingsFolder()));
    ASSERT_TRUE(WriteSigningSettings(settings));
    const QString key = SigningKeyFile();
    const QString ini = file.drive().host(QStringLiteral("C:\\kem_win\\0001\\signing.ini"));
    const QString copy = home.filePath(QStringLiteral("signing.key"));
    ASSERT_TRUE(QFile::copy(key, copy));
    const QByteArray stored = ReadFile(ini);
    const QString told = LinkRefusedText(key);
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link to a key elsewhere");
        ASSERT_TRUE(QFile::remove(key));
        if (fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(key).constData(), 0660), 0);
        else
            ASSERT_TRUE(QFile::link(copy, key));
        const QByteArray kept = ReadFile(copy);
        {
            FifoWatch watch(key, 10000);
            ui.shown.clear();
            frmHagdarotHatima w;
            auto told_in = [&](const QString& start) {
                for (const MsgBoxRequest& box : ui.shown)
                    if (box.text.startsWith(start) && box.text.contains(told)) return true;
                return false;
            };
            EXPECT_TRUE(told_in(QStringLiteral("לא ניתן לקרוא את מפתח ההצפנה של סיסמת תעודת החתימה")))
                << ui.lastText().toStdString();
            EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblPasswordState"))->text(),
                      QStringLiteral("הסיסמה השמורה אינה ניתנת לקריאה בתחנה זו: נא רשום אותה שוב"));
            w.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("secret"));
            ui.shown.clear();
            w.cmdShmor_Click();
            EXPECT_NE(w.result(), QDialog::Accepted);
            EXPECT_TRUE(told_in(QStringLiteral("לא ניתן לשמור את הגדרות החתימה"))) << ui.lastText().toStdString();
            EXPECT_EQ(ReadFile(ini), stored) << "nothing saved";

            ui.shown.clear();
            SignPdfDocument();
            EXPECT_TRUE(gSignError);
            EXPECT_TRUE(told_in(QStringLiteral("הסיסמה של תעודת החתימה שמורה בצורה שתחנה זו אינה יכולה לקרוא")))
                << ui.lastText().toStdString();
            gSignError = false;
            EXPECT_FALSE(watch.waited()) << "waited on the FIFO";
        }
        const QFileInfo at(key);
        EXPECT_EQ(at.isSymLink(), !fifo) << "the name is left as it was";
        EXPECT_EQ(ReadFile(copy), kept) << "written through the link";
    }
}

} // namespace
