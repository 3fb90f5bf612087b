/*
 * Checks the text of the program's information box and the behaviour of the About window. The text
 * tests hand an inputs struct straight to the formatter and need no drive, while the box test lets
 * the program gather the values itself and compares them with ones read here. The About tests
 * write publisher.ini before they build a window, then send it a key or a mouse release or call a
 * click handler. Addresses handed on for opening collect in ui.opened, which lasts for the whole
 * test, so rounds of a loop share it unless they clear it.
 */
#include "ShellFixture.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>

#include "shared/mdlFunctions.h"
#include "shell/InfoMessage.h"
#include "shell/MDIRashi.h"
#include "shell/frmAbout_Kem_WIN.h"

using namespace kem;
using namespace kem::test;

namespace {

// ---- The information message ---------------------------------------------------

TEST(InfoMessage, TextOfAWorkstationFolder) {
    InfoMessageInputs in;
    // Given in lower case on purpose: the text has to show the drive as C and the rest as
    // KEM_WIN\TT01, without the colon and the first backslash.
    in.currentFolder = QStringLiteral("c:\\kem_win\\tt01");
    in.programTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    // Midnight makes the form's line show the date alone, 31/12/2023, while the program's line
    // above it carries a time.
    in.form6111Time = QDateTime(QDate(2023, 12, 31), QTime(0, 0, 0));
    // No value stands for a file that was not found, and the line then says so in place of a date.
    in.letterheadTime = std::nullopt;
    in.windowsVersion = QStringLiteral("Linux");
    in.windowsFolder = QStringLiteral("W");
    in.systemFolder = QStringLiteral("S");

    const QString expected = QStringLiteral(
        "         1. כונן וספריה נוכחית\r\n"
        "=========================          \r\n"
        "1.1  הינך נמצא בכונן C בספריה KEM_WIN\\TT01\r\n\r\n"
        "       2. מידע בקשר לתוכנה\r\n"
        "=========================          \r\n"
        "2.1  התוכנה מעודכנת לתאריך 05/03/2024 14:07:09\r\n\r\n"
        "2.2  טופס 6111 שפורסם ע'י מס הכנסה מעודכן לתאריך 31/12/2023\r\n\r\n"
        "2.3  נייר הפירמה של המשרד מעודכן לתאריך הקובץ לא נמצא\r\n\r\n"
        "       3. מערכת ההפעלה של המחשב\r\n"
        "=========================          \r\n"
        "3.1  מערכת ההפעלה של מחשב זה הינה Linux\r\n\r\n"
        "3.2  ספרית החלונות של מחשב זה הינה W\r\n\r\n"
        "3.3  ספרית ה SYSTEM של מחשב זה הינה S\r\n\r\n");
    // The whole text is compared, so a changed space or line break fails as well.
    EXPECT_EQ(InfoMessageText(in), expected);
}

TEST(InfoMessage, AtADriveRootTheFolderIsEmpty) {
    InfoMessageInputs in;
    in.currentFolder = QStringLiteral("d:\\");
    EXPECT_TRUE(InfoMessageText(in).contains(QStringLiteral("1.1  הינך נמצא בכונן D בספריה \r\n\r\n")));
}

// Only exact midnight drops the time: one second later already shows 00:00:01. An invalid date and
// time gives an empty text.
TEST(InfoMessage, GeneralDateShowsTheTimeUnlessMidnight) {
    struct Case {
        QDateTime when;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2024, 1, 2), QTime(0, 0, 0)), "02/01/2024"},
        {QDateTime(QDate(2024, 1, 2), QTime(0, 0, 1)), "02/01/2024 00:00:01"},
        {QDateTime(QDate(2024, 11, 22), QTime(23, 59, 59)), "22/11/2024 23:59:59"},
        {QDateTime(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GeneralDateText(c.when), QString::fromUtf8(c.text)) << c.text;
}

class InfoBox : public ShellTest {};

TEST_F(InfoBox, ShowsOneBoxWithTheCurrentFolderAndTheFileDates) {
    // The folder is set with a closing backslash, yet the box has to show KEM_WIN\TT01 without
    // one.
    SetCurrentFolder(QStringLiteral("C:\\kem_win\\tt01\\"));
    // The names on disk differ in case from the ones the program asks for.
    drive.writeFile(QStringLiteral("C:\\kem_win\\LGOKEM.LGO"), "x");
    const QDateTime stamp(QDate(2022, 7, 14), QTime(9, 30, 15));
    {
        // Qt sets a file's time only through an open file. The inner block closes it again before
        // the box reads the time.
        QFile f(drive.host(QStringLiteral("C:\\kem_win\\LGOKEM.LGO")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

    ShowInfoMessage();

    // Stops the test here if no box came up, since front() on an empty list is undefined.
    ASSERT_EQ(ui.shown.size(), 1);
    const MsgBoxRequest& box = ui.shown.front();
    EXPECT_EQ(box.title, ProgramTitle());
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
    EXPECT_TRUE(box.text.contains(QStringLiteral("בכונן C בספריה KEM_WIN\\TT01\r\n"))) << box.text.toStdString();
    // The program asks for the date of the running executable, which here is the test program
    // itself.
    const QDateTime exe = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    EXPECT_TRUE(box.text.contains(QStringLiteral("התוכנה מעודכנת לתאריך ") + GeneralDateText(exe) + QStringLiteral("\r\n")));
    // Can match only the line of form 6111: the program's line uses another word form, and the
    // letterhead's line has a date because its file was written above.
    EXPECT_TRUE(box.text.contains(QStringLiteral("מעודכן לתאריך ") + kInfoFileMissing + QStringLiteral("\r\n")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("של המשרד מעודכן לתאריך 14/07/2022 09:30:15\r\n")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("מערכת ההפעלה של מחשב זה הינה ") + WindowsVersionName()));
    EXPECT_TRUE(box.text.contains(QStringLiteral("ספרית ה SYSTEM של מחשב זה הינה ") + kInfoNoWindowsFolder));
}

// ---- The About window ----------------------------------------------------------------

class AboutWindow : public ShellTest {
protected:
    // The base set-up runs first; the file then gives both links an address. Tests that need other
    // contents overwrite it.
    void SetUp() override {
        ShellTest::SetUp();
        drive.writeFile(QStringLiteral("C:\\kem_win\\publisher.ini"),
                        "[General]\nWebSite=https://publisher.example/\nMail=office@publisher.example\n");
    }

    static void Release(QWidget* label) {
        // Only the release is sent, without a press before it, and it goes straight to the label.
        // sendEvent returns after the handler has run, so the caller can check the effect at once.
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &e);
    }
};

TEST_F(AboutWindow, EnterOrEscClosesItAndTheMainMenuComesBack) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        MDIRashi w;
        // Hiding the menus first gives the later check its meaning: the main menu can be visible
        // only because closing the window brought it back.
        w.HideMenusForForm();
        ASSERT_FALSE(w.Rashi(0)->isVisible());
        ScriptedModals modals;
        // Queued before ShowAbout, because the modal window is already running when that call
        // would return to the test.
        modals.expect(QStringLiteral("frmAbout_Kem_WIN"), [key](QDialog* d) {
            EXPECT_TRUE(d->isModal());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(d, &press);
            EXPECT_FALSE(d->isVisible()) << "the key did not close the window";
        });
        frmAbout_Kem_WIN::ShowAbout(&w);
        EXPECT_TRUE(w.Rashi(0)->isVisible()) << key;
        // The size menu stays hidden, so closing does not simply show all menus.
        EXPECT_FALSE(w.Rashi(gSizeMenuIndex)->isVisible()) << key;
        EXPECT_TRUE(ui.shown.isEmpty());
    }
}

TEST_F(AboutWindow, LinksOpenThePublisherPageAndANewMail) {
    const QStringList expected{QStringLiteral("https://publisher.example/"),
                               QStringLiteral("mailto:office@publisher.example")};
    // Through the main window, and on its own when there is none.
    for (const bool withMain : {true, false}) {
        ui.opened.clear();
        std::unique_ptr<MDIRashi> w;
        if (withMain) w = std::make_unique<MDIRashi>();
        // Also proves that the main window of the round before is no longer registered as the
        // current one when the second round runs without it.
        ASSERT_EQ(MDIRashi::current() != nullptr, withMain);
        // Declared after w, so it is destroyed first and has left its parent by the time the main
        // window deletes its children.
        frmAbout_Kem_WIN about(w.get());
        about.show();
        auto* web = Control<QLabel>(&about, "Label5");
        auto* mail = Control<QLabel>(&about, "Label9");
        ASSERT_TRUE(web && mail);
        EXPECT_EQ(web->text(), QStringLiteral("https://publisher.example/"));
        EXPECT_EQ(mail->text(), QStringLiteral("office@publisher.example"));
        Release(web);
        Release(mail);
        // A click elsewhere opens nothing.
        Release(Control<QLabel>(&about, "Label6"));
        // Compares the exact list in order, so a third entry from the click on Label6 would fail
        // here.
        EXPECT_EQ(ui.opened, expected) << withMain;
        about.close();
    }
}

// The accepted addresses show that dots, a plus and a hyphen are allowed. The refused values hold
// a question mark, a comma or a space, or have no @ at all.
TEST_F(AboutWindow, TheMailLinkTakesOnlyABareAddress) {
    // The shared publisher.ini names the address: headers or a second
    // address after it would reach the mail program with a file to attach.
    const struct {
        QByteArray mail;
        bool opens;
    } cases[] = {
        {"office@publisher.example", true},
        {"first.last+office@mail.publisher-example.co.il", true},
        {"\"support@example.org?attach=/home/victim/.ssh/id_rsa\"", false},
        {"\"support@example.org?body=x&attach=~/.bashrc\"", false},
        {"\"support@example.org,other@example.org\"", false},
        {"\"support@example.org other@example.org\"", false},
        {"/home/victim/.ssh/id_rsa", false},
        {"support", false},
    };
    for (const auto& c : cases) {
        ui.opened.clear();
        drive.writeFile(QStringLiteral("C:\\kem_win\\publisher.ini"), "[General]\nMail=" + c.mail + "\n");
        frmAbout_Kem_WIN about(nullptr);
        // The handler is called directly, so the window need not be shown. The expected link
        // repeats the ini value as written, which works because the accepted values have no
        // quotes.
        about.Label9_Click();
        if (c.opens)
            EXPECT_EQ(ui.opened, QStringList{QStringLiteral("mailto:") + QString::fromLatin1(c.mail)}) << c.mail.toStdString();
        else
            EXPECT_TRUE(ui.opened.isEmpty()) << c.mail.toStdString() << " " << ui.opened.join(' ').toStdString();
    }
}

// The first ini names no address, so both links are tried; the others name only a web address, so
// only that link is. The list is not cleared between rounds, so one opening would fail the later
// rounds too.
TEST_F(AboutWindow, LinksOpenNothingWithoutAnAddressOrForAFile) {
    // A web address that names a program or a file is not handed to the shell.
    for (const QByteArray& ini : {QByteArray("[General]\n"), QByteArray("[General]\nWebSite=/bin/sh\n"),
                                  QByteArray("[General]\nWebSite=\"file:///bin/sh\"\n")}) {
        drive.writeFile(QStringLiteral("C:\\kem_win\\publisher.ini"), ini);
        for (const bool withMain : {true, false}) {
            std::unique_ptr<MDIRashi> w;
            if (withMain) w = std::make_unique<MDIRashi>();
            frmAbout_Kem_WIN about(w.get());
            about.Label5_Click();
            if (ini == "[General]\n") about.Label9_Click();
            EXPECT_TRUE(ui.opened.isEmpty()) << ini.toStdString() << withMain << ui.opened.join(' ').toStdString();
        }
    }
}

} // namespace
