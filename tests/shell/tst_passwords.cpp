/*
 * Exercises the stored passwords and the window that asks for them. The store tests write through
 * PasswordStore, then read the raw file from the fixture's drive or put bytes of their own in its
 * place and ask the store again. The window tests set the shell's global variables, queue a
 * scripted reaction to the modal window, run it, and then look at gResultOk and at the messages
 * collected in ui. CheckTikPassword joins the two halves: what it asks depends on what the store
 * holds.
 */
#include "ShellFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "shell/Guards.h"
#include "shell/frmSisma.h"
#include "support/Prompt.h"

using namespace kem;
using namespace kem::test;

namespace {

class Passwords : public ShellTest {};

// Types each answer into frmSisma and presses Enter until the window closes.
ScriptedModals::Step Answers(QStringList answers) {
    // The list is captured by value because the step runs later, when the argument of Answers is
    // already gone.
    return [answers](QDialog* d) {
        auto* w = static_cast<frmSisma*>(d);
        for (const QString& a : answers) {
            // An answer may close the window. The rest are then dropped, so a script may hold more
            // answers than the window accepts.
            if (!w->isVisible()) break;
            Type(w, "txtSisma", a);
            w->EnterPressed();
        }
    };
}

TEST_F(Passwords, TheStoreHoldsDigestsOnly) {
    PasswordStore::setProgram(42);
    PasswordStore::setTik(QStringLiteral("7"), 1234);
    const QByteArray stored = drive.readFile(QStringLiteral("C:\\kem_win\\sisma.pwd"));
    ASSERT_FALSE(stored.isEmpty());
    // No field of the store is a password (digests are base 64, which may
    // hold any pair of digits by chance).
    const QStringList fields = QString::fromLatin1(stored).split(QRegularExpression(QStringLiteral("\\s+")));
    for (const char* clear : {"42", "0042", "1234"}) EXPECT_FALSE(fields.contains(QString::fromLatin1(clear))) << clear;
    // The key word appears once for the one file password that was set.
    EXPECT_EQ(fields.count(QStringLiteral("tik")), 1);

    EXPECT_TRUE(PasswordMatches(PasswordStore::program(), 42));
    EXPECT_FALSE(PasswordMatches(PasswordStore::program(), 43));
    // File numbers compare by value.
    EXPECT_TRUE(PasswordMatches(PasswordStore::tik(QStringLiteral("0007")), 1234));
    EXPECT_FALSE(PasswordStore::tik(QStringLiteral("0001")).isSet());

    // Two digests of one number differ (salted); removing leaves the other.
    EXPECT_NE(HashPasswordNumber(42).digest, HashPasswordNumber(42).digest);
    // Zero removes the program password; the file password beside it must survive the rewrite of
    // the store.
    PasswordStore::setProgram(0);
    EXPECT_FALSE(PasswordStore::program().isSet());
    EXPECT_TRUE(PasswordStore::tik(QStringLiteral("7")).isSet());
}

TEST_F(Passwords, NumbersOutsideTheRangeMeanNoPassword) {
    // 10000 is the first number above the range and 9999, tried below, the last one inside it.
    for (int n : {0, 10000, -5}) {
        PasswordStore::setProgram(n);
        EXPECT_FALSE(PasswordStore::program().isSet()) << n;
    }
    PasswordStore::setProgram(9999);
    EXPECT_TRUE(PasswordMatches(PasswordStore::program(), 9999));
}

TEST_F(Passwords, MissingStoreHasNoPasswordsADamagedOneRefusesEveryNumber) {
    const QString store = QStringLiteral("C:\\kem_win\\sisma.pwd");
    EXPECT_FALSE(FileExists(store));
    EXPECT_FALSE(PasswordStore::damaged());
    EXPECT_FALSE(PasswordStore::program().isSet());

    PasswordStore::setProgram(42);
    PasswordStore::setTik(QStringLiteral("0003"), 77);
    // Two snapshots are kept: this one holds the program line and a tik line, the later one only
    // the program line, with a count of 1.
    const QByteArray two = drive.readFile(store);
    PasswordStore::setTik(QStringLiteral("0003"), 0);
    const QByteArray good = drive.readFile(store);
    QByteArray line;
    for (const QByteArray& l : good.split('\n'))
        if (l.startsWith("program ")) line = l; // program <iterations> <salt> <digest>
    // The split took the newline off, so the cases below add it again. They reuse the genuine salt
    // and digest, which leaves the one altered field as the reason for refusal.
    const QList<QByteArray> f = line.split(' ');
    // Fields 1 to 3 are indexed below, so a line of another shape must stop the test here.
    ASSERT_EQ(f.size(), 4);
    struct Case { const char* what; QByteArray text; };
    // The cut cases leave fewer password lines than the count announces. Several others have no
    // count line at all; the end of the test shows that this alone is no damage.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"comments only", "# Kem_Win passwords: salted PBKDF2-HMAC-SHA256 digests\n"},
        {"cut between two lines", two.left(two.lastIndexOf("tik "))},
        {"cut after its count", two.left(two.indexOf("program "))},
        {"count of another number", QByteArray(good).replace("count 1", "count 3")},
        {"huge iteration count", "program 2000000000 " + f[2] + ' ' + f[3] + '\n'},
        {"too few iterations", "program 1 " + f[2] + ' ' + f[3] + '\n'},
        {"digest cut short", "program " + f[1] + ' ' + f[2] + ' ' + f[3].left(8) + '\n'},
        {"not base 64", "program " + f[1] + " !!!! " + f[3] + '\n'},
        {"line of another form", good + "garbage\n"},
        {"file number not four digits", good + "tik 7/.. " + f[1] + ' ' + f[2] + ' ' + f[3] + '\n'},
        {"binary", QByteArray(300, '\xff')},
    };
    for (const Case& c : cases) {
        drive.writeFile(store, c.text);
        EXPECT_TRUE(PasswordStore::damaged()) << c.what;
        const PasswordHash h = PasswordStore::program();
        // A damaged store reports a password as set although no number fits it. Were it reported
        // as unset, damaging the file would open the program without a question.
        EXPECT_TRUE(h.isSet()) << c.what;
        // Zero belongs in this list because an empty answer is read as 0.
        for (int n : {0, 1, 42, 9999}) EXPECT_FALSE(PasswordMatches(h, n)) << c.what;
        // This file number has no line in the store, yet it is locked as well.
        EXPECT_TRUE(PasswordStore::tik(QStringLiteral("0001")).isSet()) << c.what;
        // Never rewritten over.
        EXPECT_THROW(PasswordStore::setProgram(7), FileError) << c.what;
        // The refused write must leave the damaged bytes as they were, so that they can still be
        // examined or repaired.
        EXPECT_EQ(drive.readFile(store), c.text) << c.what;
    }
    // A store that cannot be read.
    drive.writeFile(store, good);
    ASSERT_TRUE(QFile::setPermissions(drive.host(store), QFileDevice::WriteOwner));
    // Root can read the file whatever its mode says, so the check applies only when opening it
    // really fails.
    if (!QFile(drive.host(store)).open(QIODevice::ReadOnly)) EXPECT_TRUE(PasswordStore::damaged());
    // Reading must be allowed again before the checks that follow, which show that the same bytes
    // are accepted once they can be read.
    QFile::setPermissions(drive.host(store), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(PasswordStore::damaged());
    EXPECT_TRUE(PasswordMatches(PasswordStore::program(), 42));
    // A FIFO in its place is damaged too, and does not hold the program up.
    QFile::remove(drive.host(store));
    ASSERT_EQ(::mkfifo(QFile::encodeName(drive.host(store)).constData(), 0600), 0);
    bool damaged = false;
    // Opening a FIFO for reading normally blocks until a writer appears, and here none ever does.
    // The result comes out through the captured reference.
    EXPECT_TRUE(ReturnsPromptly(drive.host(store), [&] { damaged = PasswordStore::damaged(); }));
    EXPECT_TRUE(damaged);
    // The FIFO has to go before the next setProgram, which throws on a damaged store.
    QFile::remove(drive.host(store));
    // Once every password is removed the store still says so: no password.
    PasswordStore::setProgram(42);
    PasswordStore::setProgram(0);
    EXPECT_FALSE(PasswordStore::damaged());
    EXPECT_FALSE(PasswordStore::program().isSet());
    // A store written before the count was kept still holds its passwords.
    drive.writeFile(store, QByteArray("# Kem_Win passwords: salted PBKDF2-HMAC-SHA256 digests\n") + line + '\n');
    EXPECT_FALSE(PasswordStore::damaged());
    EXPECT_TRUE(PasswordMatches(PasswordStore::program(), 42));
}

TEST_F(Passwords, TheStoreBelongsToTheDataRootsGroupAndNoOneElse) {
    const QString root = drive.host(QStringLiteral("C:\\kem_win"));
    // The data root of an office: a group of its own when this user may
    // give one (another of the user's groups, or any group for root).
    gid_t group = ::getegid();
    // The first getgroups call, with size 0, only returns the number of groups. A failure gives
    // -1, which max turns into an empty vector.
    std::vector<gid_t> groups(size_t(std::max(0, ::getgroups(0, nullptr))));
    ::getgroups(int(groups.size()), groups.data());
    for (gid_t g : groups)
        if (g != group) group = g;
    if (::geteuid() == 0) group = 4242;
    // An owner of -1 leaves the owner unchanged. The group must be in place before setProgram
    // creates the store, because the new file is expected to take it over.
    ASSERT_EQ(::chown(QFile::encodeName(root).constData(), uid_t(-1), group), 0);
    PasswordStore::setProgram(42);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(drive.host(QStringLiteral("C:\\kem_win\\sisma.pwd"))).constData(), &st), 0);
    // The mask drops the file type bits from st_mode. What remains is read and write for owner and
    // group, and nothing for others.
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(st.st_gid, group);
}

TEST_F(Passwords, TypedTextReadsItsLeadingDigits) {
    struct Case {
        const char* typed;
        int number;
    } cases[] = {{"42", 42}, {"0042", 42}, {"", 0}, {"x42", 0}, {"42x", 42}, {"99999", 99999}};
    // Reading stops at the first character that is not a digit, so "42x" gives 42 and "x42" gives
    // 0, the same as no input. The range is not applied here: 99999 comes back whole.
    for (const Case& c : cases) EXPECT_EQ(TypedPasswordNumber(QString::fromLatin1(c.typed)), c.number) << c.typed;
}

TEST_F(Passwords, RightPasswordAtTheFirstTry) {
    // The hash goes straight into the global variable, so the store plays no part in this test.
    // Mode 1 compares with this one, mode 2 with gTikPassword.
    gGeneralPassword = HashPasswordNumber(42);
    gSismaMode = 1;
    // Cleared first, so that a true value afterwards can only come from the window.
    gResultOk = false;
    ScriptedModals modals;
    // The reaction must be queued before RunModal, which does not return until the window has
    // closed.
    modals.expect(QStringLiteral("frmSisma"), Answers({QStringLiteral("42")}));
    frmSisma w;
    RunModal(&w);
    EXPECT_TRUE(gResultOk);
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(Control<QLabel>(&w, "Label1")->text(), QStringLiteral("להפעלת התוכנה יש צורך בסיסמה"));
    EXPECT_EQ(Control<QLineEdit>(&w, "txtSisma")->maxLength(), 5);
}

TEST_F(Passwords, ThreeWrongAnswersCloseTheWindowWithoutSuccess) {
    gTikPassword = HashPasswordNumber(42);
    gSismaMode = 2;
    gTikNumber = QStringLiteral("0007");
    gResultOk = false;
    ScriptedModals modals;
    // The fourth answer would be right: the window is closed by then.
    modals.expect(QStringLiteral("frmSisma"),
                  Answers({QStringLiteral("1"), QString(), QStringLiteral("41"), QStringLiteral("42")}));
    frmSisma w;
    RunModal(&w);
    EXPECT_FALSE(gResultOk);
    // The empty answer counts as an attempt just like the wrong numbers 1 and 41.
    EXPECT_EQ(w.attempts(), 3);
    ASSERT_EQ(ui.shown.size(), 3);
    for (const MsgBoxRequest& r : ui.shown)
        EXPECT_EQ(r.text, QStringLiteral("רשמת סיסמה פרטית לתיק מספר 0007 שאינה נכונה\r\nנסה שוב"));
    EXPECT_TRUE(Control<QLabel>(&w, "Label1")->text().startsWith(QStringLiteral("כדי לעבוד על תיק 0007 ")));
}

TEST_F(Passwords, EscClosesInEveryMode) {
    gGeneralPassword = HashPasswordNumber(42);
    gSismaMode = 1;
    gResultOk = false;
    ScriptedModals modals;
    modals.expect(QStringLiteral("frmSisma"), [](QDialog* d) { static_cast<frmSisma*>(d)->EscPressed(); });
    frmSisma w;
    RunModal(&w);
    // Leaving with Esc is no success, but unlike a wrong answer it brings up no message.
    EXPECT_FALSE(gResultOk);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(Passwords, FilePasswordCheck) {
    gTikFolderNumber = QStringLiteral("0007");
    gTikNumber = gTikFolderNumber;

    // No password: nothing asked, nothing changed.
    CheckTikPassword();
    EXPECT_FALSE(gMustChooseTik);

    PasswordStore::setTik(QStringLiteral("0007"), 42);
    {
        // The block ends this script before the next one is set up, so each call of
        // CheckTikPassword meets its own reaction.
        ScriptedModals modals;
        modals.expect(QStringLiteral("frmSisma"), Answers({QStringLiteral("42")}));
        CheckTikPassword();
    }
    EXPECT_FALSE(gMustChooseTik);
    EXPECT_FALSE(gTikPasswordFailed);

    {
        ScriptedModals modals;
        modals.expect(QStringLiteral("frmSisma"), [](QDialog* d) { static_cast<frmSisma*>(d)->EscPressed(); });
        CheckTikPassword();
    }
    // Giving up sets both flags: the caller must have another file chosen, and knows that the
    // password was the reason.
    EXPECT_TRUE(gMustChooseTik);
    EXPECT_TRUE(gTikPasswordFailed);
    EXPECT_FALSE(gResultOk);
    EXPECT_EQ(ui.lastText(), QStringLiteral("לא הצלחת לרשום סיסמה פרטית לתיק 0007\r\n"
                                            "ולכן תועבר לרשימת התיקים לצורך בחירת תיק אחר"));
}

} // namespace
