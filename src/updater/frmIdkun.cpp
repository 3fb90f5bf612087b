/*
 * Carries out one update package in a single dialog. Form_Load reads the kind word, checks the
 * package and leaves either the start button or one button per suitable drive. A click then goes
 * to cmdStart_Click, or through cmdKonan_Click to updateDrive, which copy files and start the
 * package's command files. Both branch on UpdateKind and LogoTik, so Form_Load has to run before a
 * click is handled. Success, failure and refusal all come down to end(), which sets ended_ and
 * closes the window.
 */
#include "updater/frmIdkun.h"

#include <algorithm>
#include <cstring>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include "platform/RegularFile.h"
#include "platform/DriveMap.h"
#include "platform/DriveTypes.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/WindowLook.h"

namespace kem {
namespace {

// U+200E, put around Latin file names so that they keep their own direction inside right-to-left
// Hebrew messages.
const QString kLtrMark = QString(QChar(0x200E));
const QString kFinishTitle = QStringLiteral("סיום עדכון");
const QString kProblemTitle = QStringLiteral("בעיה בהתקנה");
const QString kFinishText = QStringLiteral("העדכון הסתיים\nעבודה נעימה");

QRect TwipRect(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// Builds a hidden label; left and top are twips, colour is a style sheet colour such as
// rgb(255,0,0). Whoever needs the hint shows it later.
QLabel* MakeHint(QWidget* parent, const char* name, const QString& text, int left, int top, const char* colour) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSizeF(9.75);
    f.setBold(true);
    l->setFont(f);
    l->setAutoFillBackground(true);
    l->setStyleSheet(QStringLiteral("QLabel { background: rgb(255,255,192); color: %1; }").arg(QLatin1String(colour)));
    // Sized only after the font and style are set, because the size follows the text as it will be
    // drawn.
    l->adjustSize();
    l->move(TwipsToPixels(left), TwipsToPixels(top));
    l->hide();
    return l;
}

// Builds a Windows-style path: 'd' with "kem_win" gives D:\kem_win. Code that opens such a path
// itself passes it through HostPath first.
QString WinFolder(QChar letter, const QString& rest) {
    return QString(letter.toUpper()) + QStringLiteral(":\\") + rest;
}

} // namespace

// Only builds the widgets; the package is not read until Form_Load. Drive buttons and hints start
// hidden and the start button does not, so a kind that needs no choice of drive has nothing to
// switch.
frmIdkun::frmIdkun(const QString& packageFolder, QWidget* parent) : QDialog(parent), package_(packageFolder) {
    setObjectName(QStringLiteral("frmIdkun"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QString::fromUtf8(kUpdaterCaption));
    setFixedSize(TwipsToPixels(8100), TwipsToPixels(6795));

    // n runs from 1 in object names and click handlers, while cmdKonan, driveLetters and
    // DriveToolTips are indexed from 0, hence n - 1 throughout.
    for (int n = 1; n <= kDriveCount; ++n) {
        auto* b = new QPushButton(QString(driveLetters[n - 1].toUpper()), this);
        b->setObjectName(QStringLiteral("cmdKonan_%1").arg(n));
        QFont f = b->font();
        f.setPointSizeF(13.5);
        f.setBold(true);
        b->setFont(f);
        // Three rows of eight, in twips. Button 10 (L) has row 1 and column 1, so it stands at
        // left 840 + 840 = 1680 and top 1560 + 600 = 2160.
        const int row = (n - 1) / 8, col = (n - 1) % 8;
        b->setGeometry(TwipRect(840 + col * 840, 1560 + row * 600, 495, 375));
        b->hide();
        // n is captured by value: the loop variable is gone by the time a button is clicked.
        connect(b, &QPushButton::clicked, this, [this, n] { cmdKonan_Click(n); });
        cmdKonan[n - 1] = b;
    }

    cmdStart = new QPushButton(QStringLiteral("לחץ כאן להתחלת העדכון"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    cmdStart->setGeometry(TwipRect(4560, 4920, 1935, 855));
    cmdStart->setStyleSheet(QStringLiteral("QPushButton { background: rgb(128,255,128); font-weight: bold; }"));
    QFont sf = cmdStart->font();
    sf.setPointSizeF(9.75);
    sf.setBold(true);
    cmdStart->setFont(sf);
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });

    Label3 = MakeHint(this, "Label3", QStringLiteral("נא לחץ עם העכבר על  אחד הכוננים לעיל שבו יבוצע העדכון"), 1095, 3600,
                      "rgb(255,0,0)");
    Label4 = MakeHint(this, "Label4",
                      QStringLiteral("כדי לראות מה שם הפירמה שמוגדר בכל כונן, הצב את העכבר על כפתור כונן לעיל"), 120,
                      3960, "rgb(255,128,255)");
    Label2 = MakeHint(this, "Label2", QStringLiteral("..... נא המתן ....."), 2760, 5640, "rgb(0,0,255)");

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setGeometry(TwipRect(6120, 180, 1500, 825));
    KeepCaptionsWhole(this);
}

// Finds a package file whatever the case of its name, since the host file system may tell
// KOVEZ1.TXT from kovez1.txt. With no match the plain joined path is returned, so the caller meets
// a missing file when it tests or opens it.
QString frmIdkun::packageFile(const QString& name) const {
    const QDir dir(package_);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return dir.filePath(name);
}

// Each failed check shows its message through refuse, which also ends the run, so the returns here
// need no further clean-up. No drive is touched at this stage.
void frmIdkun::Form_Load() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    if (!readPackageItem(kKindFile, QStringLiteral("בחבילת העדכון חסר הקובץ kovez1.txt שבו רשום סוג העדכון"),
                         UpdateKind))
        return;
    // The kind table and the comparisons in this class are in lower case without blanks, so "
    // IHeshkab " has to become "iheshkab" before the lookup.
    UpdateKind = UpdateKind.toLower().trimmed();
    const UpdateKindInfo& kind = FindUpdateKind(UpdateKind);

    if (UpdateKind == QLatin1String("logokemwin_tik")) {
        if (!readPackageItem(kLogoTikFile, QStringLiteral("בחבילת העדכון חסר הקובץ kovez2.txt שבו רשום מספר התיק"),
                             LogoTik))
            return;
        // The number names a folder of the program folder: four digits and nothing else.
        static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
        // "0042" passes, while "42" and "12a4" are refused. updateDrive builds a folder and a file
        // name from this text, so the check also keeps path separators out of the target path.
        if (!fourDigits.match(LogoTik).hasMatch()) {
            refuse(QStringLiteral("מספר התיק בקובץ kovez2.txt אינו תקין") + QStringLiteral("\n") +
                   QStringLiteral("מספר תיק הוא בן ארבע ספרות"));
            return;
        }
    }
    setWindowTitle(UpdateCaption(UpdateKind, LogoTik));

    // The package's command files are run by this platform's shell.
    if (const char* command = CommandFileOf(kind); command && !QFileInfo(packageFile(QLatin1String(command))).isFile()) {
        refuse(QStringLiteral("בחבילת העדכון חסר קובץ הפקודות ") + kLtrMark + QLatin1String(command) + kLtrMark +
               QStringLiteral(" המתאים למערכת זו"));
        return;
    }

    // Only the two chosen-drive ways change the window. The others keep the start button the
    // constructor left visible.
    switch (kind.way) {
    case UpdateWay::ChosenDriveWithNames:
        prepareDriveButtons(true);
        break;
    case UpdateWay::ChosenDrive:
        prepareDriveButtons(false);
        break;
    default:
        break;
    }
}

// Reads no more than 4096 bytes, as only the first item is wanted. If the file cannot be opened,
// item keeps its earlier value, which is empty on the calls from Form_Load, so a missing file and
// a blank item end in the same refusal.
bool frmIdkun::readPackageItem(const char* file, const QString& missingText, QString& item) {
    QFile f;
    if (OpenRegularFileForReading(f, packageFile(QLatin1String(file)))) item = FirstSequentialItem(f.read(4096));
    if (item.trimmed().isEmpty()) {
        refuse(missingText);
        return false;
    }
    return true;
}

// Decides which drives get a button. A letter without a host folder is dropped first, then the
// type must be fixed or network, and only then is \kem_win looked for.
bool frmIdkun::driveHoldsProgramFolder(QChar letter) const {
    if (DriveMap::hostFolder(letter.toUpper()).isEmpty()) return false;
    const DriveType type = DriveTypeOf(letter);
    if (type != DriveType::Fixed && type != DriveType::Network) return false;
    return FolderExists(WinFolder(letter, QStringLiteral("kem_win")));
}

// Tells two cases apart: no letterhead file gives true with an empty name, while a file that
// exists but fails to open or read gives false, and prepareDriveButtons then offers no button for
// that drive.
bool frmIdkun::readOfficeName(QChar letter, QString& name) const {
    name.clear();
    const QString host = HostPath(WinFolder(letter, QStringLiteral("kem_win\\lgokem.lgo")));
    if (!QFileInfo::exists(host)) return true;  // no letterhead: an empty name
    QFile f;
    if (!OpenRegularFileForReading(f, host)) return false;
    RecLgo rec{};
    const QByteArray bytes = f.read(sizeof(RecLgo));
    if (f.error() != QFileDevice::NoError) return false;
    // A file shorter than the record fills just its beginning and the rest keeps its initial
    // value; the minimum keeps the copy within both buffers.
    std::memcpy(&rec, bytes.constData(), std::min<qsizetype>(bytes.size(), sizeof(RecLgo)));
    name = bytes.isEmpty() ? QString() : rec.officeName.trimmed();
    return true;
}

// Swaps the start button for the drive buttons. Without names the letterhead is not read at all,
// so an unreadable one costs a drive its button only when withNames is true.
void frmIdkun::prepareDriveButtons(bool withNames) {
    cmdStart->hide();
    Label3->show();
    Label4->show();
    for (int n = 1; n <= kDriveCount; ++n) {
        const QChar letter = driveLetters[n - 1];
        if (!driveHoldsProgramFolder(letter)) continue;
        if (withNames) {
            QString office;
            if (!readOfficeName(letter, office)) continue;
            DriveToolTips[n - 1] = QStringLiteral("שם המשרד: ") + office;
            cmdKonan[n - 1]->setToolTip(DriveToolTips[n - 1]);
        }
        cmdKonan[n - 1]->show();
    }
}

// SystemFiles ends with a notice and copies nothing, AllDrives starts a command for each suitable
// drive, and any other way goes straight to the closing message.
void frmIdkun::cmdStart_Click() {
    if (ended_) return;
    Label2->show();
    // Lets the wait label be painted before the work below occupies this thread.
    QCoreApplication::processEvents();
    const UpdateKindInfo& kind = FindUpdateKind(UpdateKind);
    if (kind.way == UpdateWay::SystemFiles) {
        // Files of the Windows system folder have no place on this system.
        Label2->hide();
        Beep();
        // The last word of the caption is taken as the file name, so a caption of this way has to
        // end with it after a space.
        const QString file = QString::fromUtf8(kind.caption).section(u' ', -1);
        finish(kLtrMark + file + QStringLiteral(" ") + QStringLiteral("הוא קובץ מערכת של Windows ואינו נדרש במערכת זו") +
                   QStringLiteral("\n") + QStringLiteral("לא הועתק דבר"),
               kFinishTitle);
        return;
    }
    if (kind.way == UpdateWay::AllDrives) {
        for (int n = 1; n <= kDriveCount; ++n) {
            currentDrive_ = driveLetters[n - 1];
            if (DriveMap::hostFolder(currentDrive_.toUpper()).isEmpty()) continue;
            const DriveType type = DriveTypeOf(currentDrive_);
            // Wider than the test for drive buttons, which admits fixed and network drives alone:
            // here only unknown and CD-ROM drives are left out.
            if (type == DriveType::Unknown || type == DriveType::CdRom) continue;
            if (!FolderExists(WinFolder(currentDrive_, QLatin1String(kind.driveFolder)))) continue;
            // Started without waiting, so the loop moves on while the command runs. A failure to
            // start stops the loop; commands already started for earlier drives are not undone.
            if (auto error = StartCommandFile(package_, QLatin1String(kAllDrivesCommand), QString(currentDrive_), false)) {
                fail(*error);
                return;
            }
            QCoreApplication::processEvents();
        }
    }
    Label2->hide();
    Beep();
    finish(kFinishText, kFinishTitle);
}

// The range check must come before cmdKonan is indexed. ended_ stops a further click once the run
// is over.
void frmIdkun::cmdKonan_Click(int n) {
    if (ended_ || n < 1 || n > kDriveCount) return;
    Label2->show();
    QCoreApplication::processEvents();
    // Taken from the button's caption, so the command file receives an upper-case letter here,
    // whereas cmdStart_Click passes the lower-case one from driveLetters.
    currentDrive_ = cmdKonan[n - 1]->text().at(0);
    if (auto error = updateDrive(currentDrive_)) {
        Beep();
        // This kind has its own text, naming the program file and the drive; the other kinds leave
        // the choice of text to fail. Either way the run ends and finish is not reached.
        if (UpdateKind == QLatin1String("iheshkab")) {
            MsgBoxRequest r;
            r.text = QStringLiteral("קיימת תקלה בהעתקת קבצים בתוכנת חש/קב והנה'ח חד צדדית.\n") +
                     QStringLiteral("אין אפשרות להעתיק את הקובץ ") + QLatin1String(kProgramFile) +
                     QStringLiteral(" לכונן ") + currentDrive_ + QStringLiteral("\n") +
                     QStringLiteral("התוכנה פתוחה במחשב זה\n") + QStringLiteral("או במחשב אחר אם ברשותך גירסת רשת\n") +
                     QStringLiteral("נא צא מהתוכנה בכל המחשבים ונסה לעדכן שוב.");
            r.title = QCoreApplication::applicationName();
            ShowMsgBox(r);
            end();
        } else {
            fail(*error);
        }
        return;
    }
    QCoreApplication::processEvents();
    finish(kFinishText, kFinishTitle);
}

// Branches on the kind word, not on its way. A kind not named in a test falls through to the last
// step, which just starts the command file with the drive letter.
std::optional<UpdateError> frmIdkun::updateDrive(QChar letter) {
    const QString programFolder = WinFolder(letter, QStringLiteral("kem_win"));
    if (UpdateKind == QLatin1String("logokemwin_tik")) {
        if (!FolderExists(programFolder)) return std::nullopt;
        const QString name = QStringLiteral("lgokem_") + LogoTik + QStringLiteral(".lgo");
        // With LogoTik 0042 and drive D, lgokem_0042.lgo goes to D:\kem_win\0042\lgokem_0042.lgo.
        return CopyReplacing(packageFile(name),
                             programFolder + QStringLiteral("\\") + LogoTik + QStringLiteral("\\") + name);
    }
    if (UpdateKind == QLatin1String("iheshkab")) {
        // The program file goes first: if it cannot be replaced, the command file is not started
        // and the error goes back to cmdKonan_Click.
        if (auto error = CopyReplacing(packageFile(QLatin1String(kProgramFile)),
                                       programFolder + QStringLiteral("\\") + QLatin1String(kProgramFile)))
            return error;
        auto error = StartCommandFile(package_, QLatin1String(kChosenDriveCommand), QString(letter), false);
        QCoreApplication::processEvents();
        return error;
    }
    if (UpdateKind == QLatin1String("openshana_heshkab")) return openYear(letter);
    // mashachnasa
    auto error = StartCommandFile(package_, QLatin1String(kChosenDriveCommand), QString(letter), false);
    QCoreApplication::processEvents();
    return error;
}

// Runs the command file to its end, reads the number of stations from the drive's letterhead and
// then brings the folders tt01, tt02 and so on up to date. The first failure stops the work, and
// stations already handled stay as they are.
std::optional<UpdateError> frmIdkun::openYear(QChar letter) {
    const QString programFolder = WinFolder(letter, QStringLiteral("kem_win"));
    if (!FolderExists(programFolder)) return std::nullopt;
    // The command file may itself replace numfl and hagdarot.kll of the
    // program folder: the workstation folders are prepared after it ends.
    if (auto error = StartCommandFile(package_, QLatin1String(kChosenDriveCommand), QString(letter), true))
        return error;
    // Cleared first, so that a missing or short file leaves no values from an earlier read.
    letterhead_ = RecLgo{};
    const QString lgo = HostPath(programFolder + QStringLiteral("\\lgokem.lgo"));
    int stations = 0;
    QFile f;
    if (OpenRegularFileForReading(f, lgo)) {
        const QByteArray bytes = f.read(sizeof(RecLgo));
        std::memcpy(&letterhead_, bytes.constData(), std::min<qsizetype>(bytes.size(), sizeof(RecLgo)));
        // The count is used only when at least 111 bytes were read; a shorter file leaves stations
        // at 0 and no folder is prepared.
        if (bytes.size() >= 111) stations = letterhead_.stationCount;
    }
    f.close();
    // Counts from 1 to 50 are accepted. With 0 or 51 the update still counts as done, without
    // station folders.
    if (stations < 1 || stations > 50) return std::nullopt;
    const QString numfl = HostPath(programFolder + QStringLiteral("\\numfl"));
    const QString settings = HostPath(programFolder + QStringLiteral("\\hagdarot.kll"));
    for (int w = 1; w <= stations; ++w) {
        // Two digits, padded with a zero: station 3 gives tt03 and station 12 gives tt12.
        const QString folder = programFolder + QStringLiteral("\\tt") + QStringLiteral("%1").arg(w, 2, 10, QChar(u'0'));
        // numfl is copied only into a folder created here, so an existing station keeps its own.
        // hagdarot.kll is replaced in each station folder on every run.
        if (!FolderExists(folder)) {
            if (!CreateFolder(folder)) return UpdateError{75, QStringLiteral("לא ניתן ליצור את התיקיה ") + folder};
            if (auto error = CopyReplacing(numfl, folder + QStringLiteral("\\numfl"))) return error;
        }
        if (auto error = CopyReplacing(settings, folder + QStringLiteral("\\hagdarot.kll"))) return error;
    }
    return std::nullopt;
}

void frmIdkun::finish(const QString& text, const QString& title) {
    MsgBoxRequest r;
    r.text = text;
    r.title = title;
    ShowMsgBox(r);
    end();
}

// Error 70 gets the file-in-use text alone; any other number is shown together with its
// description. The run ends after either, so a new attempt means starting the updater again.
void frmIdkun::fail(const UpdateError& error) {
    Label2->hide();
    Beep();
    QString text;
    if (error.number == 70) {
        text = QStringLiteral("אחד הקבצים נמצא בשימוש בתוכנה\n") +
               QStringLiteral("נא צא מכל התוכנות ונסה להתקין שוב את העדכון\n") +
               QStringLiteral("אם ברשותך גירסת רשת נא וודא שבכל התחנות ברשת\n") + QStringLiteral("לא עובדים עם התוכנה");
    } else {
        text = QStringLiteral("ארעה תקלה בעדכוני הקבצים\n") + error.description + QStringLiteral("\n") +
               QStringLiteral("מספר התקלה ") + QString::number(error.number) + QStringLiteral("\n") +
               QStringLiteral("נא צא מכל התוכנות ונסה להתקין שוב\n") +
               QStringLiteral("אם ברשותך גירסת רשת נא וודא שבכל התחנות ברשת\n") + QStringLiteral("לא עובדים עם התוכנה");
    }
    MsgBoxRequest r;
    r.text = text;
    r.title = kProblemTitle;
    ShowMsgBox(r);
    end();
}

// Used for faults of the package itself, found by Form_Load and readPackageItem before any drive
// is changed.
void frmIdkun::refuse(const QString& text) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    r.title = kProblemTitle;
    ShowMsgBox(r);
    end();
}

// The flag is set before close(), so ended() is already true when the window goes and a click
// still to be handled returns at once.
void frmIdkun::end() {
    ended_ = true;
    close();
}

} // namespace kem
