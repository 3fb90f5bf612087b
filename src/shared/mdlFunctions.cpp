#include "shared/mdlFunctions.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QWidget>

#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/runtime.h"

namespace kem {

namespace {

// Blanks only, as the old Trim: tabs and other white space stay.
QString TrimBlanks(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == u' ') ++from;
    while (to > from && s[to - 1] == u' ') --to;
    return s.mid(from, to - from);
}

void ShowOk(const QString& text, const QString& title, MsgIcon icon = MsgIcon::None) {
    MsgBoxRequest r;
    r.text = text;
    r.title = title;
    r.buttons = MsgButtons::Ok;
    r.icon = icon;
    ShowMsgBox(r);
}

// The date of a "day/month/year" text as the date check reads it: day and
// month of one or two digits, a year of one to four digits (one or two digits
// take their century from YearFromTwoDigits), any of "/", "-", "." between.
QDate ReadTypedDate(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,2})[/.-]([0-9]{1,2})[/.-]([0-9]{1,4})$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return {};
    int year = m.captured(3).toInt();
    if (m.captured(3).size() <= 2) YearFromTwoDigits(year);
    if (year < 1) return {};
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
}

} // namespace

QString ProgramTitle() { return kProgramName; }

// The program runs on no Windows version; the print preview treats this
// answer as the newer family, as it does every name outside 95/98/ME.
QString WindowsVersionName() { return QStringLiteral("לא ידועה"); }

void SetKeyboardEnglish() { SetKeyboardLayout(kLayoutEnglish); }
void SetKeyboardHebrew() { SetKeyboardLayout(kLayoutHebrew); }
void SetKeyboardByLanguage() {
    if (gHebrew)
        SetKeyboardHebrew();
    else
        SetKeyboardEnglish();
}

void CheckDate(const QString& date, const QString& prompt) {
    gDateError = false;
    const int year = int(Val(date.right(4)));
    const int month = int(Val(date.mid(3, 2)));
    QString refusal;
    if (!ReadTypedDate(date).isValid())
        refusal = QStringLiteral("התאריך לא חוקי");
    else if (year < 1900 || year > 3000 || month < 1 || month > 12)
        refusal = QStringLiteral("נא לתקן את התאריך");
    if (refusal.isEmpty()) return;
    Beep();
    ShowOk(prompt.isEmpty() ? refusal : prompt, QString());
    gDateError = true;
}

QString PadRight(const QString& value, int width) {
    return value.size() >= width ? value : value + QString(width - value.size(), u' ');
}

QString PadLeft(const QString& value, int width) {
    return value.size() >= width ? value : QString(width - value.size(), u' ') + value;
}

QString PadZeros(const QString& value, int width) {
    return value.size() >= width ? value : QString(width - value.size(), u'0') + value;
}

QString PadZeros(qint64 value, int width) { return PadZeros(QString::number(value), width); }

QString MonthName(int month) {
    static const char16_t* const hebrew[12] = {u"ינואר", u"פברואר", u"מרץ",    u"אפריל",   u"מאי",     u"יוני",
                                               u"יולי",  u"אוגוסט", u"ספטמבר", u"אוקטובר", u"נובמבר", u"דצמבר"};
    static const char16_t* const english[12] = {u"January", u"February", u"March",     u"April",
                                                u"May",     u"June",     u"July",      u"August",
                                                u"September", u"October", u"November", u"December"};
    if (month >= 1 && month <= 12) return QString::fromUtf16(gHebrew ? hebrew[month - 1] : english[month - 1]);
    if (month == 13) return QString();
    Beep();
    ShowOk(QStringLiteral("החודש המוגדר אינו חוקי"), ProgramTitle(), MsgIcon::Exclamation);
    return QString();
}

int AmountMask(double amount) {
    struct Range {
        double from, to;
        const char* sample;
    };
    static const Range ranges[] = {
        {1, 999, "999"},
        {1000, 9999, "9,999"},
        {10000, 99999, "99,999"},
        {100000, 999999, "999,999"},
        {1000000, 9999999, "9,999,999"},
        {10000000, 99999999, "99,999,999"},
        {100000000, 999999999, "999,999,999"},
        {1000000000, 9999999999.0, "9,999,999,999"},
        {10000000000.0, 99999999999.0, "99,999,999,999"},
    };
    for (const Range& r : ranges) {
        if (amount >= r.from && amount <= r.to) {
            gAmountMask = QString::fromLatin1(r.sample);
            return int(gAmountMask.size());
        }
    }
    return 0;
}

void FileLongEnough() {
    gLongEnough = true;
    if (!(FileExists(gLongEnoughPath) && FileSize(gLongEnoughPath) >= 30)) gLongEnough = false;
}

int YearFromTwoDigits(int& year) {
    year = (year >= 0 && year <= 69) ? year + 2000 : year + 1900;
    return year;
}

// Nine zeros stand for no number: valid in mode 1 (a number that may be
// absent), refused in any other mode (a number that must be given).
int CheckIdNumber(QString& number, const QString& fieldName, int mode) {
    static const QString nineZeros = QStringLiteral("000000000");
    number = TrimBlanks(number);

    const auto refuse = [&](const QString& text) {
        Beep();
        ShowOk(text, ProgramTitle());
        return -1;
    };
    // Nine digits: the number also names files (the form-856 file).
    const bool digits = std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (number.size() != 9 || !digits) {
        if (mode == 1)
            return refuse(fieldName + QStringLiteral(" צ.ל. בן 9 ספרות\nאם אין ") + fieldName +
                          QStringLiteral(" נא רשום 9 אפסים"));
        return refuse(fieldName + QStringLiteral(" צ.ל. בן 9 ספרות"));
    }
    if (number == nineZeros && mode != 1)
        return refuse(QStringLiteral("נא רשום ") + fieldName + QStringLiteral(" ולא 9 אפסים"));
    if (!IdCheckDigitValid(number)) {
        return refuse(QString(QChar(kLrm)) + QStringLiteral("!נא שים לב\nספרת הביקורת של ") + fieldName +
                      QStringLiteral(" אינה נכונה\nנא תקן את ") + fieldName);
    }
    return 0;
}

bool IdCheckDigitValid(const QString& nineDigits) {
    if (nineDigits.size() != 9) return false;
    int sum = 0;
    for (int i = 0; i < 9; ++i) {
        const QChar c = nineDigits[i];
        if (c < u'0' || c > u'9') return false;
        if (i == 8) break;
        int v = (i % 2 == 0) ? c.unicode() - u'0' : (c.unicode() - u'0') * 2;
        if (v > 9) v = v / 10 + v % 10;
        sum += v;
    }
    return nineDigits[8] == QChar(u'0' + (10 - sum % 10) % 10);
}

bool StandsForNoNumber(const QString& trimmed) {
    return trimmed == QLatin1String("000000000") || trimmed == QLatin1String("999999999");
}

bool FileHasData(const QString& path) { return FileExists(path) && FileSize(path) > 0; }

void AskYesNo(const QString& prompt, const QString& title, int defaultCode) {
    Beep();
    int defaultButton = 0;
    switch (defaultCode) {
    case 0:
        defaultButton = 0;
        break;
    case 1:
    case 98:
    case 99:
        defaultButton = 1;
        break;
    case 2:
    case 3:
        // A third or fourth default button on a two-button box: the second.
        defaultButton = 1;
        break;
    default:
        return;
    }
    MsgBoxRequest r;
    r.text = prompt;
    r.title = title;
    r.buttons = MsgButtons::YesNo;
    r.defaultButton = defaultButton;
    gMsgAnswer = ShowMsgBox(r);
}

void ShowMessage(const QString& prompt, const QString& title, bool beep) {
    if (beep) Beep();
    MsgBoxRequest r;
    r.text = prompt;
    r.title = title;
    gMsgAnswer = ShowMsgBox(r);
}

void SendKeysShell(const QString& keys, bool) {
    if (keys.compare(QStringLiteral("{TAB}"), Qt::CaseInsensitive) != 0) return;
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    // The key as the user would press it, to the control that has the focus:
    // a box passes on to the next control, a grid that is being edited to
    // its next cell.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    if (QWidget* now = QApplication::focusWidget()) QApplication::sendEvent(now, &release);
}

int SetTopMost(QWidget* window, bool on) {
    if (!window) return 0;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a window flag hides the window.
    if (visible) window->show();
    return on ? 1 : 0;
}

void SetMaxShana() {
    gMaxShana = 2013;
    gMaxShana2 = 2015;
}

} // namespace kem
