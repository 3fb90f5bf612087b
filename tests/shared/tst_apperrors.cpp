// A file error thrown inside a window's handler is told and the program goes on.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <QMouseEvent>
#include <QPushButton>

#include "platform/FileError.h"
#include "platform/RecordFileDamage.h"
#include "shared/apperrors.h"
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

} // namespace
} // namespace kem
