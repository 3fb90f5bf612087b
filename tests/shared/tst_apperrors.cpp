// A file error thrown inside a window's handler is told and the program goes on.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/FileError.h"
#include "platform/RecordFileDamage.h"
#include "shared/apperrors.h"
#include "shared/tikfiles.h"
#include "shared/tiklock.h"
#include "support/TempDrive.h"

namespace kem {
namespace {

QMouseEvent Click(QEvent::Type type, QWidget& w) {
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    return QMouseEvent(type, at, w.mapToGlobal(at), Qt::LeftButton,
                       type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
}

bool Deliver(QObject* to, QEvent* e) {
    return DeliverReportingFileErrors([&] { return QApplication::instance()->notify(to, e); });
}

TEST(AppErrors, AFileErrorInAClickHandlerIsToldAndTheNextClickRuns) {
    // Qt's libraries have no unwinding cleanups: the error leaving the first
    // click's handler leaves Qt's copy of the event and a guard of the button
    // behind (a few hundred bytes for each error told), which the leak check
    // of the sanitizer build is not to count.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
    struct LeakCheckBack {
        ~LeakCheckBack() { __lsan_enable(); }
    } leakCheckBack;
#endif
    test::ScriptedInteraction ui;
    QPushButton button(QStringLiteral("שמור"));
    button.resize(80, 30);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        if (++clicks == 1) throw FileError(kErrPermissionDenied, QStringLiteral("C:\\kem_win\\0001\\000126.klt"));
    });

    for (int round = 0; round < 2; ++round) {
        auto press = Click(QEvent::MouseButtonPress, button);
        auto release = Click(QEvent::MouseButtonRelease, button);
        Deliver(&button, &press);
        Deliver(&button, &release);
    }

    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("C:\\kem_win\\0001\\000126.klt")));
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("שגיאה מספר 70")));
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("תחנה אחרת")));
    EXPECT_FALSE(button.isDown()) << "the button is left pressed after the error";
}

TEST(AppErrors, OtherErrorsAskToCheckTheDrive) {
    const QString text = UnhandledFileErrorMessage(FileError(kErrDiskFull, QStringLiteral("C:\\kem_win\\0001\\000126.tna")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("ארעה שגיאה בפעולה שביקשת לבצע")));
    EXPECT_TRUE(text.contains(QStringLiteral("שגיאה מספר 61")));
    EXPECT_TRUE(text.contains(QStringLiteral("נא בדוק את הכונן")));
}

TEST(AppErrors, ADamagedFileSaysSoAndWhereItIsRepaired) {
    const QString text =
        UnhandledFileErrorMessage(FileError(kErrBadRecordLength, QStringLiteral("C:\\kem_win\\0001\\000126m.mr1")));
    EXPECT_TRUE(text.contains(QStringLiteral("C:\\kem_win\\0001\\000126m.mr1")));
    EXPECT_TRUE(text.contains(QStringLiteral("הקובץ פגום ולא נכתב בו דבר")));
    EXPECT_TRUE(text.contains(QStringLiteral("בדיקה ותיקון קבצים פגומים")));
}

// A file that another user of the computer made without letting the others
// write in it is named so, with how a shared data folder is set up, where a
// lock of the business file or a record file cannot be opened; a file that
// lets the group write, or one of this user, is not.
TEST(AppErrors, AFileAnotherUserMadeWithoutSharingIsToldSo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
    test::TempDrive drive;
    const QString lock = QStringLiteral("C:\\kem_win\\0001\\0001.lck");
    drive.writeFile(lock, QByteArray());
    const QByteArray host = QFile::encodeName(drive.host(lock));
    const auto made = [&host](uid_t owner, mode_t mode) {
        ASSERT_EQ(::chown(host.constData(), owner, gid_t(-1)), 0);
        ASSERT_EQ(::chmod(host.constData(), mode), 0);
    };
    TikLockOutcome refused;
    refused.kind = TikLockOutcome::Kind::Unavailable;
    refused.error = EACCES;
    refused.atOpen = true;
    refused.lockFile = lock;
    const QString setUp = QStringLiteral("set-group-id");

    made(4321, 0644);
    EXPECT_TRUE(UnsharedFileText(lock).contains(setUp));
    EXPECT_TRUE(TikLockUnavailableText(refused).contains(QStringLiteral("למשתמש אין הרשאה לפתוח את הקובץ\n") +
                                                         QStringLiteral("הקובץ נוצר על ידי משתמש אחר")))
        << TikLockUnavailableText(refused).toStdString();
    EXPECT_TRUE(UnhandledFileErrorMessage(FileError(kErrPermissionDenied, lock)).contains(setUp));
    made(4321, 0664);
    EXPECT_EQ(UnsharedFileText(lock), QString());
    EXPECT_FALSE(TikLockUnavailableText(refused).contains(setUp));
    made(::geteuid(), 0644);
    EXPECT_EQ(UnsharedFileText(lock), QString());
    EXPECT_TRUE(UnhandledFileErrorMessage(FileError(kErrPermissionDenied, lock)).contains(QStringLiteral("תפוס")));
}

} // namespace
} // namespace kem
