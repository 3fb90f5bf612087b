/*
 * Exercises shared helpers for dates, padding, amounts, ID numbers, message boxes, files, keyboard
 * layouts and window focus. Several of them hand back results through globals such as gDateError,
 * gAmountMask, gMsgAnswer and gLongEnough, so tests load a wrong or marker value first and then
 * look for the change. A test::ScriptedInteraction is created before the calls that may show a
 * box; it collects boxes, beeps and layouts and can supply an answer. Table rows stream their
 * input into the failure text, which tells which row broke.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "support/TempDrive.h"

using namespace kem;

namespace {

// Invisible left-to-right mark that opens the check-digit message of CheckIdNumber. An expected
// text without it looks the same on screen but compares unequal.
const QString kLrmText = QString(QChar(kLrm));

} // namespace

TEST(CheckDate, AcceptsRealDatesAndRefusesWithTheRightMessage) {
    struct Case {
        const char* date;
        const char* prompt;
        bool refused;
        const char* shown; // empty: no box
    };
    // Two messages are told apart: a date that does not exist (29/02 in 2013, though fine in 2012)
    // and a real date whose year is out of range (1899 or 3001, while 3000 passes). A non-empty
    // prompt replaces either message. The separators are not checked, so 15-06-2013 is accepted.
    const Case cases[] = {
        {"29/02/2012", "", false, ""},
        {"31/12/3000", "", false, ""},
        {"31/02/2013", "", true, "התאריך לא חוקי"},
        {"29/02/2013", "", true, "התאריך לא חוקי"},
        {"", "", true, "התאריך לא חוקי"},
        {"ab/cd/efgh", "", true, "התאריך לא חוקי"},
        {"__/__/____", "", true, "התאריך לא חוקי"},
        {"01/01/1899", "", true, "נא לתקן את התאריך"},
        {"01/01/3001", "", true, "נא לתקן את התאריך"},
        {"1/2/2013", "", true, "נא לתקן את התאריך"}, // the month is read at characters 4 and 5
        {"31/02/2013", "תאריך המסמך שגוי", true, "תאריך המסמך שגוי"},
        {"01/01/1899", "תאריך המסמך שגוי", true, "תאריך המסמך שגוי"},
        {"15-06-2013", "", false, ""},
    };
    for (const Case& c : cases) {
        // A new recorder for each row, so the counts below cover this row's call alone.
        test::ScriptedInteraction ui;
        gDateError = !c.refused; // the check must set it either way
        CheckDate(QString::fromUtf8(c.date), QString::fromUtf8(c.prompt));
        EXPECT_EQ(gDateError, c.refused) << c.date;
        const QString shown = QString::fromUtf8(c.shown);
        if (shown.isEmpty()) {
            EXPECT_TRUE(ui.shown.isEmpty()) << c.date;
            EXPECT_EQ(ui.beeps, 0) << c.date;
        } else {
            // ASSERT rather than EXPECT, because the lines below index shown[0], which an empty
            // list does not have.
            ASSERT_EQ(ui.shown.size(), 1) << c.date;
            EXPECT_EQ(ui.lastText(), shown) << c.date;
            EXPECT_EQ(ui.shown[0].buttons, MsgButtons::Ok);
            EXPECT_EQ(ui.shown[0].icon, MsgIcon::None);
            EXPECT_TRUE(ui.shown[0].title.isEmpty());
            EXPECT_EQ(ui.beeps, 1) << c.date;
        }
    }
}

TEST(MonthName, NamesSilentThirteenAndMessage) {
    test::ScriptedInteraction ui;
    gHebrew = true;
    EXPECT_EQ(MonthName(1), "ינואר");
    EXPECT_EQ(MonthName(3), "מרץ");
    EXPECT_EQ(MonthName(12), "דצמבר");
    gHebrew = false;
    EXPECT_EQ(MonthName(9), "September");
    // gHebrew is a global that MonthName reads on each call; nothing in this test puts its earlier
    // value back.
    gHebrew = true;
    // 13 is a special case: it gives an empty name like 0, 14 and -1 do, but without their box and
    // beep.
    EXPECT_EQ(MonthName(13), "");
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(ui.beeps, 0);

    for (int month : {0, 14, -1}) {
        // Created while the outer recorder is still alive; the boxes of this pass are expected in
        // the inner one.
        test::ScriptedInteraction bad;
        EXPECT_EQ(MonthName(month), "") << month;
        ASSERT_EQ(bad.shown.size(), 1) << month;
        EXPECT_EQ(bad.lastText(), "החודש המוגדר אינו חוקי");
        EXPECT_EQ(bad.shown[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(bad.shown[0].title, ProgramTitle());
        EXPECT_EQ(bad.beeps, 1);
    }
}

TEST(Padding, FillsUpToWidthAndNeverCuts) {
    EXPECT_EQ(PadZeros(QStringLiteral("7"), 4), "0007");
    EXPECT_EQ(PadZeros(QStringLiteral("12345"), 4), "12345");
    EXPECT_EQ(PadZeros(12, 4), "0012");
    // A null string counts as length 0, so both characters are zeros.
    EXPECT_EQ(PadZeros(QString(), 2), "00");
    EXPECT_EQ(PadRight(QStringLiteral("ab"), 5), "ab   ");
    EXPECT_EQ(PadRight(QStringLiteral("abcdef"), 5), "abcdef");
    EXPECT_EQ(PadLeft(QStringLiteral("ab"), 5), "   ab");
    EXPECT_EQ(PadLeft(QStringLiteral("שלום"), 4), "שלום");
    EXPECT_EQ(PadLeft(QStringLiteral("x"), 0), "x");
}

TEST(AmountMask, RangesAndGaps) {
    struct Case {
        double amount;
        int width;
        const char* mask;
    };
    // The width returned is the length of the mask with its commas: 1000 gives "9,999", five
    // characters, and 1000000000 gives "9,999,999,999", thirteen. Rows on both ends of a range,
    // such as 1 and 999, pin its limits.
    const Case cases[] = {
        {1, 3, "999"},
        {999, 3, "999"},
        {1000, 5, "9,999"},
        {99999, 6, "99,999"},
        {100000, 7, "999,999"},
        {5000000, 9, "9,999,999"},
        {99999999, 10, "99,999,999"},
        {123456789, 11, "999,999,999"},
        {1000000000, 13, "9,999,999,999"},
        {99999999999.0, 14, "99,999,999,999"},
    };
    for (const Case& c : cases) {
        // Neighbouring rows can share a mask, as 1 and 999 do; the marker keeps a row from passing
        // on what the row before it left.
        gAmountMask = QStringLiteral("x");
        EXPECT_EQ(AmountMask(c.amount), c.width) << c.amount;
        EXPECT_EQ(gAmountMask, QString::fromUtf8(c.mask)) << c.amount;
    }
    // The ranges run between whole numbers, so 999.5 falls in the gap after 999 and 9999.25 in the
    // gap after 9999. Zero, negatives and amounts past 99999999999 fit no range either. In all
    // these cases the result is 0 and the old mask stays, so a caller must look at the result
    // before using gAmountMask.
    for (double amount : {0.0, 0.5, 999.5, 9999.25, -5.0, 100000000000.0}) {
        gAmountMask = QStringLiteral("kept");
        EXPECT_EQ(AmountMask(amount), 0) << amount;
        EXPECT_EQ(gAmountMask, "kept") << amount;
    }
}

TEST(YearFromTwoDigits, CenturyWindowAndInPlaceResult) {
    struct Case {
        int year;
        int full;
    };
    // The century turns between 69 (2069) and 70 (1970). A negative year goes to the 1900 side:
    // 1900 - 1 = 1899.
    const Case cases[] = {{0, 2000}, {13, 2013}, {29, 2029}, {30, 2030}, {69, 2069},
                          {70, 1970}, {99, 1999}, {-1, 1899}};
    for (const Case& c : cases) {
        // The function overwrites its argument as well as returning the year, so it works on a
        // copy and the row keeps its input.
        int y = c.year;
        EXPECT_EQ(YearFromTwoDigits(y), c.full) << c.year;
        EXPECT_EQ(y, c.full) << c.year;
    }
}

TEST(CheckIdNumber, CheckDigitLengthAndZeros) {
    const QString field = QStringLiteral("מספר תעודת זהות");
    const QString lengthMsg = field + QStringLiteral(" צ.ל. בן 9 ספרות");
    const QString lengthMsgMode1 =
        lengthMsg + QStringLiteral("\nאם אין ") + field + QStringLiteral(" נא רשום 9 אפסים");
    const QString digitMsg = kLrmText + QStringLiteral("!נא שים לב\nספרת הביקורת של ") + field +
                             QStringLiteral(" אינה נכונה\nנא תקן את ") + field;
    const QString zerosMsg = QStringLiteral("נא רשום ") + field + QStringLiteral(" ולא 9 אפסים");
    struct Case {
        const char* number;
        int mode;
        int result;
        const char* trimmed;
        QString message; // empty: no box
    };
    // By the usual Israeli sum, digits are weighted 1 and 2 in turn and the digits of each product
    // are added: 12345678 gives 38, so 2 completes 40 and 1 does not. A character that is no digit
    // gets the length message; '/' is the code just below '0'. Nine zeros would pass the sum, so
    // they have a rule of their own: refused in modes 0 and 2, accepted in mode 1. The argument
    // comes back trimmed even when refused.
    const Case cases[] = {
        {"123456782", 0, 0, "123456782", {}},
        {" 123456782 ", 0, 0, "123456782", {}},
        {"000000018", 0, 0, "000000018", {}},
        {"123456781", 0, -1, "123456781", digitMsg},
        {"123456781", 1, -1, "123456781", digitMsg},
        {"12345678A", 0, -1, "12345678A", lengthMsg},
        {"0000000/0", 0, -1, "0000000/0", lengthMsg},
        {"1234/6782", 1, -1, "1234/6782", lengthMsgMode1},
        {"12345678", 0, -1, "12345678", lengthMsg},
        {"12345678", 2, -1, "12345678", lengthMsg},
        {"12345678", 1, -1, "12345678", lengthMsgMode1},
        {"", 1, -1, "", lengthMsgMode1},
        {"000000000", 0, -1, "000000000", zerosMsg},
        {"000000000", 2, -1, "000000000", zerosMsg},
        {"000000000", 1, 0, "000000000", {}},
        {" 000000000 ", 0, -1, "000000000", zerosMsg},
        {" 000000000 ", 1, 0, "000000000", {}},
    };
    for (const Case& c : cases) {
        test::ScriptedInteraction ui;
        QString number = QString::fromUtf8(c.number);
        EXPECT_EQ(CheckIdNumber(number, field, c.mode), c.result) << c.number << " mode " << c.mode;
        EXPECT_EQ(number, QString::fromUtf8(c.trimmed)) << c.number;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui.shown.isEmpty()) << c.number;
            EXPECT_EQ(ui.beeps, 0);
        } else {
            ASSERT_EQ(ui.shown.size(), 1) << c.number;
            EXPECT_EQ(ui.lastText(), c.message) << c.number << " mode " << c.mode;
            EXPECT_EQ(ui.shown[0].buttons, MsgButtons::Ok);
            EXPECT_EQ(ui.shown[0].title, ProgramTitle());
            EXPECT_EQ(ui.beeps, 1);
        }
    }
    // Pins the value of kLrm itself; the comparisons above would pass with a different mark on
    // both sides.
    EXPECT_TRUE(digitMsg.startsWith(QChar(0x200E)));
}

TEST(AskYesNo, DefaultButtonByCode) {
    struct Case {
        int code;
        int defaultButton;
    };
    // Button 0 is Yes and button 1 is No; of the codes listed, 0 alone starts on Yes.
    const Case cases[] = {{0, 0}, {1, 1}, {98, 1}, {99, 1}, {2, 1}, {3, 1}};
    for (const Case& c : cases) {
        test::ScriptedInteraction ui;
        gMsgAnswer = 0;
        AskYesNo(QStringLiteral("האם להדפיס את המסמך"), QStringLiteral("כותרת"), c.code);
        ASSERT_EQ(ui.shown.size(), 1) << c.code;
        EXPECT_EQ(ui.shown[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(ui.shown[0].defaultButton, c.defaultButton) << c.code;
        EXPECT_EQ(ui.shown[0].title, "כותרת");
        EXPECT_EQ(ui.beeps, 1);
        // Unanswered, the box gives its default button.
        EXPECT_EQ(gMsgAnswer, c.defaultButton == 0 ? kMsgYes : kMsgNo) << c.code;
    }
    test::ScriptedInteraction ui;
    // Code 99 has No as its default, so a Yes here can come only from the scripted answer.
    ui.answer(kMsgYes);
    AskYesNo(QStringLiteral("?"), QString(), 99);
    EXPECT_EQ(gMsgAnswer, kMsgYes);
}

TEST(AskYesNo, UnknownCodeBeepsAndShowsNothing) {
    test::ScriptedInteraction ui;
    // With an unknown code the earlier answer survives, so a caller that reads gMsgAnswer
    // afterwards sees the reply to some previous question.
    gMsgAnswer = kMsgNo;
    AskYesNo(QStringLiteral("?"), QString(), 5);
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(gMsgAnswer, kMsgNo);
}

TEST(ShowMessage, OkBoxBeepOnRequest) {
    test::ScriptedInteraction ui;
    gMsgAnswer = 0;
    ShowMessage(QStringLiteral("לא קיימים נתונים"), QString(), false);
    EXPECT_EQ(ui.beeps, 0);
    EXPECT_EQ(gMsgAnswer, kMsgOk);
    ShowMessage(QStringLiteral("לא קיימים נתונים"), QStringLiteral("t"), true);
    EXPECT_EQ(ui.beeps, 1);
    // Both calls used the same recorder, so the second box is at index 1.
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[1].buttons, MsgButtons::Ok);
    EXPECT_EQ(ui.shown[1].title, "t");
    EXPECT_EQ(ui.lastText(), "לא קיימים נתונים");
}

TEST(FileTests, HasDataAndLongEnough) {
    test::TempDrive drive;
    drive.writeFile(QStringLiteral("C:\\kem_win\\empty.dat"), QByteArray());
    drive.writeFile(QStringLiteral("C:\\kem_win\\one.dat"), QByteArray("x"));
    drive.writeFile(QStringLiteral("C:\\kem_win\\f29.dat"), QByteArray(29, 'a'));
    drive.writeFile(QStringLiteral("C:\\kem_win\\f30.dat"), QByteArray(30, 'a'));
    // Writing this file also makes the folder "sub", which is asked about below: a folder does not
    // count as a file with data, whatever it holds.
    drive.writeFile(QStringLiteral("C:\\kem_win\\sub\\x.dat"), QByteArray(40, 'a'));

    EXPECT_FALSE(FileHasData(QStringLiteral("C:\\kem_win\\empty.dat")));
    EXPECT_TRUE(FileHasData(QStringLiteral("C:\\kem_win\\one.dat")));
    EXPECT_TRUE(FileHasData(QStringLiteral("C:\\KEM_WIN\\ONE.DAT")));
    EXPECT_FALSE(FileHasData(QStringLiteral("C:\\kem_win\\missing.dat")));
    EXPECT_FALSE(FileHasData(QStringLiteral("C:\\kem_win\\sub")));

    struct Case {
        const char* path;
        bool longEnough;
    };
    // The limit lies between 29 and 30 bytes; a missing file counts as too short.
    const Case cases[] = {{"C:\\kem_win\\f29.dat", false},
                          {"C:\\kem_win\\f30.dat", true},
                          {"C:\\kem_win\\missing.dat", false},
                          {"C:\\kem_win\\empty.dat", false}};
    for (const Case& c : cases) {
        gLongEnoughPath = QString::fromUtf8(c.path);
        // Path and result both pass through globals. Starting from the opposite answer makes a
        // call that writes nothing fail.
        gLongEnough = !c.longEnough;
        FileLongEnough();
        EXPECT_EQ(gLongEnough, c.longEnough) << c.path;
    }
}

TEST(Keyboard, LayoutsByLanguage) {
    test::ScriptedInteraction ui;
    SetKeyboardEnglish();
    SetKeyboardHebrew();
    gHebrew = false;
    SetKeyboardByLanguage();
    gHebrew = true;
    SetKeyboardByLanguage();
    EXPECT_EQ(ui.layouts, QStringList({kLayoutEnglish, kLayoutHebrew, kLayoutEnglish, kLayoutHebrew}));
}

TEST(SendKeysShell, TabMovesToNextControlOfTheWindow) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* label = new QLabel(QStringLiteral("x"), &window); // takes no focus
    auto* disabled = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    disabled->setEnabled(false);
    layout->addWidget(first);
    layout->addWidget(label);
    layout->addWidget(disabled);
    layout->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    first->setFocus();
    // Focus takes effect only in an active window, so pending window events are handled before the
    // starting point is asserted.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), first);

    // Tab passes over the label, which takes no focus, and the disabled field, landing on the
    // fourth widget.
    SendKeysShell(QStringLiteral("{TAB}"), false);
    EXPECT_EQ(QApplication::focusWidget(), second);
    SendKeysShell(QStringLiteral("{TAB}"), false);
    EXPECT_EQ(QApplication::focusWidget(), first); // wraps round within the window
    SendKeysShell(QStringLiteral("x"), false);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST(SetTopMost, StaysOnTopHint) {
    QWidget window;
    window.show();
    EXPECT_EQ(SetTopMost(&window, true), 1);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags are changed, so SetTopMost has to show it again; this holds
    // for both directions.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(SetTopMost(&window, false), 0);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(SetTopMost(nullptr, true), 0);
}

TEST(Constants, MaxShanaAndWindowsVersion) {
    // Zeroed so that the years found below must come from SetMaxShana.
    gMaxShana = 0;
    gMaxShana2 = 0;
    SetMaxShana();
    EXPECT_EQ(gMaxShana, 2013);
    EXPECT_EQ(gMaxShana2, 2015);
    EXPECT_EQ(WindowsVersionName(), "לא ידועה");
    EXPECT_EQ(ProgramTitle(), QStringLiteral("תבלית"));
}
