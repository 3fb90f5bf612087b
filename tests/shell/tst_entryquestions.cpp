// The questions an entry into a business file asks, in the program's words:
// each kind of question with its box, its buttons and what its answers mean,
// and what the recovery of a restore cut off is told as.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/Interaction.h"
#include "shared/mdlFunctions.h"
#include "shared/tikentryquestions.h"
#include "shared/tikfiles.h"
#include "shell/EntryQuestions.h"
#include "support/TempDrive.h"

using namespace kem;
using namespace kem::test;

namespace {

// One row of the table: the question put, the box expected for it, and the two answers fed to that
// box. Ask must return true for `yes` and false for `no`, so Retry/Cancel and Yes/No boxes go
// through the same loop.
struct QuestionCase {
    const char* name;
    TikEntryQuestion question;
    QString text;
    MsgButtons buttons;
    MsgIcon icon;
    int yes;  // the answer that means "again" (or "keep the restored files")
    int no;
};

// Fills in the kind and the tik alone. A case that sets nothing more therefore shows the wording
// used when the details are missing.
TikEntryQuestion Question(TikEntryQuestion::Kind kind) {
    TikEntryQuestion q;
    q.kind = kind;
    q.tik = QStringLiteral("0001");
    return q;
}

TEST(EntryQuestions, EachQuestionIsAskedInTheProgramsWordsAndItsAnswerIsKept) {
    RegisterEntryQuestions();
    TikEntryQuestion maintained = Question(TikEntryQuestion::Kind::Maintained);
    maintained.station = QStringLiteral("תחנה מספר 4 (C:\\kem_win\\tt03)");
    // The station stays empty, and the expected text then drops the colon and the station's line
    // instead of showing an empty one.
    TikEntryQuestion unnamed = Question(TikEntryQuestion::Kind::Maintained);
    TikEntryQuestion lock = Question(TikEntryQuestion::Kind::LockUnavailable);
    lock.lock.lockFile = QStringLiteral("C:\\kem_win\\0001\\0001.lck");
    lock.lock.error = ENOLCK;
    TikEntryQuestion waits = Question(TikEntryQuestion::Kind::RecoveryWaits);
    // Two stations, to show that each gets a line of its own, in list order; `alone` leaves the
    // list empty and its text has no such part.
    waits.stations = {QStringLiteral("תחנה מספר 1 (C:\\kem_win)"), QStringLiteral("תחנה מספר 4 (C:\\kem_win\\tt03)")};
    TikEntryQuestion alone = Question(TikEntryQuestion::Kind::RecoveryWaits);
    TikEntryQuestion damaged = Question(TikEntryQuestion::Kind::DamagedRestore);
    damaged.found.kind = SwapRecovery::Kind::Damaged;
    // The same `found` is handed to InterruptedRestoreText when the expected text is built, so the
    // two must describe one state.
    damaged.found.journalDamaged = true;

    // The opening shared by the two maintenance cases and the two waiting ones. The lock case
    // words its first line without "כעת" and so spells it out itself.
    const QString retry = QStringLiteral("לא ניתן להיכנס כעת לתיק 0001\n");
    const QuestionCase cases[] = {
        {"maintained by a station named", maintained,
         retry + QStringLiteral("כי מתבצעת בו פעולת תחזוקה בתחנה אחרת:\nתחנה מספר 4 (C:\\kem_win\\tt03)\n"
                                "ניתן לנסות שוב בסיום הפעולה באותה תחנה"),
         MsgButtons::RetryCancel, MsgIcon::Exclamation, kMsgRetry, kMsgCancel},
        {"maintained by a station its lock does not name", unnamed,
         retry + QStringLiteral("כי מתבצעת בו פעולת תחזוקה בתחנה אחרת\nניתן לנסות שוב בסיום הפעולה באותה תחנה"),
         MsgButtons::RetryCancel, MsgIcon::Exclamation, kMsgRetry, kMsgCancel},
        {"a lock that cannot be had", lock,
         QStringLiteral("לא ניתן להיכנס לתיק 0001\n") + TikLockUnavailableText(lock.lock) +
             QStringLiteral("\nללא נעילת הקובץ תחנה אחרת עלולה להחליף את קבצי התיק בזמן העבודה בו, ולכן לא ניתן לעבוד "
                            "בתיק עד שהקובץ יינעל\nנסה שוב, או בחר ביטול לחזרה לרשימת התיקים"),
         MsgButtons::RetryCancel, MsgIcon::Exclamation, kMsgRetry, kMsgCancel},
        {"a recovery that waits for two stations", waits,
         retry + QStringLiteral("כי שיחזור של התיק נקטע באמצעו, ויש להשלים אותו או לבטל אותו כשאין בתיק תחנה אחרת.\n"
                                "בתיק עובדים כעת בתחנות:\nתחנה מספר 1 (C:\\kem_win)\nתחנה מספר 4 (C:\\kem_win\\tt03)\n"
                                "נא צא מהתיק בכל התחנות האחרות ונסה שוב"),
         MsgButtons::RetryCancel, MsgIcon::Exclamation, kMsgRetry, kMsgCancel},
        {"a recovery that waits, no station named", alone,
         retry + QStringLiteral("כי שיחזור של התיק נקטע באמצעו, ויש להשלים אותו או לבטל אותו כשאין בתיק תחנה אחרת\n"
                                "נא צא מהתיק בכל התחנות האחרות ונסה שוב"),
         MsgButtons::RetryCancel, MsgIcon::Exclamation, kMsgRetry, kMsgCancel},
        {"a restore whose journal is damaged", damaged,
         InterruptedRestoreText(QStringLiteral("0001"), damaged.found) +
             QStringLiteral("\nהאם להשלים את השיחזור?\nכן - הקבצים מהגיבוי יוצבו במקום כל הקבצים שהשיחזור החליף\n"
                            "לא - הקבצים המקוריים יוחזרו למקומם, והקבצים החדשים שנוספו בשיחזור יוסרו"),
         MsgButtons::YesNo, MsgIcon::Question, kMsgYes, kMsgNo},
    };
    // Null until RegisterEntryQuestions has run; the assert below ends the test before the loop
    // would use a null pointer.
    TikEntryQuestions* questions = GetTikEntryQuestions();
    ASSERT_NE(questions, nullptr);
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new one for each case, so that the counts of boxes and beeps below belong to this case
        // alone.
        ScriptedInteraction ui;
        // The answers are queued before the questions are asked and are taken in this order: the
        // first Ask gets `yes`, the second `no`.
        ui.answer(c.yes);
        ui.answer(c.no);
        // The same question is put twice with opposite answers, so a result that ignored the
        // answer would fail one of the two lines.
        EXPECT_TRUE(questions->Ask(c.question));
        EXPECT_FALSE(questions->Ask(c.question));
        // An assert, because shown[0] is read right after it.
        ASSERT_EQ(ui.shown.size(), 2);
        EXPECT_EQ(ui.shown[0].text, c.text);
        EXPECT_EQ(ui.shown[0].buttons, c.buttons);
        EXPECT_EQ(ui.shown[0].icon, c.icon);
        EXPECT_EQ(ui.shown[0].title, ProgramTitle());
        // One beep for each box: two questions, two beeps.
        EXPECT_EQ(ui.beeps, 2);
    }
    // The registered questions are program-wide state; clearing them keeps this test's
    // registration from reaching the next one.
    SetTikEntryQuestions(nullptr);
}

// A recovery is told as the restore's own boxes tell it, with a beep only
// when it failed; one that did nothing is not told.
TEST(EntryQuestions, WhatARecoveryDidIsToldAndAFailureBeeps) {
    // Registered again here, since the test above clears the registration when it ends.
    RegisterEntryQuestions();
    TikEntryQuestions* questions = GetTikEntryQuestions();
    ASSERT_NE(questions, nullptr);
    SwapRecovery undone;
    undone.kind = SwapRecovery::Kind::Undone;
    SwapRecovery failed;
    failed.kind = SwapRecovery::Kind::Failed;
    failed.failedAt = QStringLiteral("/tmp/x/0001/0001.hkm");
    // Each recovery with the number of beeps expected. The default SwapRecovery is the one that
    // did nothing.
    const struct {
        const char* name;
        SwapRecovery done;
        int beeps;
    } cases[] = {{"undone", undone, 0}, {"failed", failed, 1}, {"nothing", SwapRecovery{}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedInteraction ui;
        questions->TellRecovered(QStringLiteral("0001"), c.done);
        // The expected text comes from the same function, so the check is that the box carries
        // that text unchanged, not how it is worded. An empty text means that no box may appear.
        const QString text = InterruptedRestoreText(QStringLiteral("0001"), c.done);
        if (text.isEmpty()) {
            EXPECT_TRUE(ui.shown.isEmpty());
        } else {
            ASSERT_EQ(ui.shown.size(), 1);
            EXPECT_EQ(ui.shown[0].text, text);
        }
        // Checked whether or not a box came up, so a recovery that is not told must be silent as
        // well.
        EXPECT_EQ(ui.beeps, c.beeps);
    }
    SetTikEntryQuestions(nullptr);
}

} // namespace
