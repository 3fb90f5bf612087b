/*
 * Edits the reminder text and the 13 flags of one tax year of a business file. The free functions
 * derive the file paths from gTikFolder and gTikNumber and read and write the files; the window
 * holds the shown year in year_ and its text file in gTizkorotPath. Saving writes to
 * gTizkorotPath, so Chkiftosave has to run before either of them moves to another year. gDirty
 * marks text the user changed, and loadingText_ keeps the program's own loading from setting it.
 */
#include "shell/frmTizkorot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "platform/RegularFile.h"
#include "platform/Controls.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/FontMap.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/cp1255.h"
#include "shared/apperrors.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {

// ---- Files --------------------------------------------------------------------

QString TizkorotFolder() { return gTikFolder + QStringLiteral("\\tz\\"); }

QString TizkorotTextPath(const QString& year) {
    // File number 0123 and year 2024 give tz01232024.txt.
    return TizkorotFolder() + QStringLiteral("tz") + gTikNumber + year + QStringLiteral(".txt");
}

// Cuts the three letters of the extension and keeps the dot: tz01232024.txt becomes
// tz01232024.hdsh. The path must therefore end in a three-letter extension.
QString TizkorotFlagsPath(const QString& textPath) { return textPath.left(textPath.size() - 3) + QStringLiteral("hdsh"); }

QString TizkorotKey(const QString& flagsPath) {
    // The name is "tz" + the four-digit file number + the year.
    return QStringLiteral("\\") + PathFileName(flagsPath).mid(2, 3);
}

QString ReadTizkorotText(const QString& textPath) {
    QFile f;
    if (!OpenRegularFileForReading(f, HostPath(textPath))) return QString();
    QString all = FromCp1255(f.readAll());
    // The pairs are replaced before the single CRs; the other way round each CR LF would become
    // two line ends. For example "a CR LF b CR LF" splits into a, b and an empty piece, which is
    // removed below, and is returned as "a CR LF b".
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace(QChar('\r'), QChar('\n'));
    QStringList lines = all.split(QChar('\n'));
    // The line end of the last line closes it; it opens no further line.
    if (all.endsWith(QChar('\n'))) lines.removeLast();
    return lines.join(QStringLiteral("\r\n"));
}

void WriteTizkorotText(const QString& textPath, const QString& text) {
    QString t = text;
    // Brings the line ends down to LF first, so that text already holding CR LF does not end up
    // with CR CR LF. An empty text is written as a single CR LF, which ReadTizkorotText returns as
    // empty again.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar('\n'), QStringLiteral("\r\n"));
    WriteFileAtomically(textPath, ToCp1255(t + QStringLiteral("\r\n")));
}

std::int32_t FindHdshRecord(const RecordFile& file, const QString& key, RecHdsh* rec) {
    const std::int32_t n = file.count();
    RecHdsh r;
    // Records are numbered from 1, which leaves 0 free to mean "not found". On 0 the caller's rec
    // is left untouched.
    for (std::int32_t i = 1; i <= n; ++i) {
        file.read(i, r);
        if (r.key.str() == key) {
            if (rec) *rec = r;
            return i;
        }
    }
    return 0;
}

bool ReadTizkorotFlags(const QString& textPath, std::array<std::int16_t, kTizkorotFlags>& flags) {
    // Cleared before the first test, so every return of false leaves zeros and not the values of
    // an earlier call.
    flags.fill(0);
    const QString path = TizkorotFlagsPath(textPath);
    if (!FileExists(path)) return false;
    // A file object of its own: this can be called without a window and does not disturb the one
    // an open window holds.
    RecordFile f;
    if (f.tryOpen(path, kHdshRecordLength) != 0) return false;
    RecHdsh r;
    if (FindHdshRecord(f, TizkorotKey(path), &r) == 0) return false;
    for (int j = 0; j < kTizkorotFlags; ++j) flags[std::size_t(j)] = r.flags[j];
    return true;
}

QStringList TizkorotYears() {
    QStringList years;
    const QStringList names =
        ListFiles(TizkorotFolder(), QStringLiteral("tz") + gTikNumber + QStringLiteral("*.txt"));
    // The year starts after "tz" and a four-character file number: tz01232024.txt gives 2024. A
    // file number of another length would shift it.
    for (const QString& name : names) years.append(name.mid(6, 4));
    return years;
}

// ---- The window -------------------------------------------------------------------

namespace {

const QString kTitle = QStringLiteral("קליטה/עדכון/מחיקת תזכורות");
const QString kLabelPrefix = QStringLiteral("עדכון תזכורות לשנת מס ");

MsgBoxRequest RightToLeftQuestion(const QString& text) {
    MsgBoxRequest r;
    r.text = text;
    r.buttons = MsgButtons::YesNo;
    return r;
}

void Tell(const QString& text) {
    MsgBoxRequest r;
    r.text = text;
    ShowMsgBox(r);
}

} // namespace

frmTizkorot::frmTizkorot(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTizkorot"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(12285), TwipsToPixels(8160));

    txtTizkorot = new QPlainTextEdit(this);
    txtTizkorot->setObjectName(QStringLiteral("txtTizkorot"));
    txtTizkorot->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtTizkorot->setLayoutDirection(Qt::RightToLeft);
    QFont font(MapFontName(QStringLiteral("Miriam Fixed")));
    font.setPointSizeF(9.75);
    txtTizkorot->setFont(font);
    // Set as the document's default, so it also holds for each text that ShowText loads later.
    QTextOption right = txtTizkorot->document()->defaultTextOption();
    right.setAlignment(AlignFlags(TextAlign::Right, {}));
    right.setTextDirection(Qt::RightToLeft);
    txtTizkorot->document()->setDefaultTextOption(right);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("QLabel { color: #ff0000; background-color: #ffffc0; }"));

    cmdShmor = new QPushButton(QStringLiteral("שמור את התזכורות הנ\"ל"), this);
    cmdShmor->setObjectName(QStringLiteral("cmdShmor"));
    cmdShmor->setStyleSheet(QStringLiteral("QPushButton { background-color: #00c000; }"));

    fraHodesh = new QGroupBox(QStringLiteral("חודשי קליטה שבהם תופיע התזכורת"), this);
    fraHodesh->setObjectName(QStringLiteral("fraHodesh"));
    auto* months = new QGridLayout(fraHodesh);
    chkHodesh[0] = new QCheckBox(QStringLiteral("בכניסה לתיק"), fraHodesh);
    months->addWidget(chkHodesh[0], 0, 0, 1, 2);
    lblHodeshKlita = new QLabel(QStringLiteral("בכניסה לחודש קליטה"), fraHodesh);
    lblHodeshKlita->setObjectName(QStringLiteral("lblHodeshKlita"));
    months->addWidget(lblHodeshKlita, 1, 0, 1, 2);
    for (int m = 1; m <= 12; ++m) {
        chkHodesh[m] = new QCheckBox(QString::number(m), fraHodesh);
        // Two months to a row, below the two rows already used: month 5 goes to row 4, column 0,
        // and month 12 to row 7, column 1.
        months->addWidget(chkHodesh[m], 2 + (m - 1) / 2, (m - 1) % 2);
    }
    // The index is also the position in the record's flags: 0 is the entry into the business file,
    // 1 to 12 are the entry months.
    for (int i = 0; i < kTizkorotFlags; ++i) chkHodesh[i]->setObjectName(QStringLiteral("chkHodesh(%1)").arg(i));
    // The flags cannot be ticked until ShowText has loaded a year.
    fraHodesh->setEnabled(false);

    const char* const options[3] = {"בחר שנת מס קיימת של תזכורות",
                                    "בחר שנת מס חדשה לתזכורות. רשום את שנת המס והקש אנטר",
                                    "בחר שנת מס  קיימת של תזכורת לצורך מחיקת התזכורות שלה."};
    for (int i = 0; i < 3; ++i) {
        optTizkorot[i] = new QRadioButton(QString::fromUtf8(options[i]), this);
        optTizkorot[i]->setObjectName(QStringLiteral("optTizkorot(%1)").arg(i));
        // The three can all be clear at once; a click sets one.
        optTizkorot[i]->setAutoExclusive(false);
        connect(optTizkorot[i], &QRadioButton::clicked, this, [this, i] { optTizkorotClick(i); });
    }
    cboTizkorot = new QComboBox(this);
    cboTizkorot->setObjectName(QStringLiteral("cboTizkorot"));
    cboTizkorot->setEnabled(false);
    cboTizkorot1 = new QComboBox(this);
    cboTizkorot1->setObjectName(QStringLiteral("cboTizkorot1"));
    cboTizkorot1->setEnabled(false);
    mskDateTizkorot = new DateBox(this, QStringLiteral("####"));
    mskDateTizkorot->setObjectName(QStringLiteral("mskDateTizkorot"));
    mskDateTizkorot->setEnabled(false);
    mskDateTizkorot->installEventFilter(this);
    connect(cboTizkorot, &QComboBox::activated, this, &frmTizkorot::cboTizkorotClick);
    connect(cboTizkorot1, &QComboBox::activated, this, &frmTizkorot::cboTizkorot1Click);
    connect(cmdShmor, &QPushButton::clicked, this, &frmTizkorot::cmdShmorClick);
    // Any change the user makes to the text.
    connect(txtTizkorot, &QPlainTextEdit::textChanged, this, [this] {
        if (!loadingText_) gDirty = true;
    });

    auto* choose = new QGridLayout;
    choose->addWidget(optTizkorot[0], 0, 0);
    choose->addWidget(cboTizkorot, 0, 1);
    choose->addWidget(optTizkorot[1], 1, 0);
    choose->addWidget(mskDateTizkorot, 1, 1);
    choose->addWidget(optTizkorot[2], 2, 0);
    choose->addWidget(cboTizkorot1, 2, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(fraHodesh);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(txtTizkorot, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(body, 1);
    layout->addLayout(choose);
    layout->addWidget(cmdShmor);

    // Centred across the screen, 600 twips above the vertical centre.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.left() + (g.width() - width()) / 2,
             g.top() + std::max(0, (g.height() - height()) / 2 - TwipsToPixels(600)));
    }

    // Must come before FillYearLists, which searches the folder built from gTikFolder.
    gTikFolder = gRoot + gTikNumber;
    FillYearLists();
    // gTizkorotPath is shared and may still hold the path of an earlier window; Activate sets it
    // for the current tax year once the window appears.
    if (!gTizkorotPath.isEmpty() && FileHasData(TizkorotFlagsPath(gTizkorotPath))) ReadFlags();
}

frmTizkorot::~frmTizkorot() { flagsFile_.close(); }

void frmTizkorot::ShowTizkorot() {
    // The window lives on the stack, so it is destroyed, and its flags file closed, when this
    // function returns.
    frmTizkorot w;
    RunModal(&w);
}

void frmTizkorot::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A modal window: activated once, when it appears (message boxes over it
    // do not start it again).
    if (!activated_) {
        activated_ = true;
        Activate();
    }
}

void frmTizkorot::Activate() {
    for (QRadioButton* o : optTizkorot) o->setChecked(false);
    gDirty = false;
    year_ = gShnatMas;
    // Set even when the year has no file yet. The field then stays empty, but a save knows where
    // to write and creates the file.
    gTizkorotPath = TizkorotTextPath(year_);
    if (FileExists(gTizkorotPath)) {
        ShowText();
        ReadFlags();
        SetKeyboardHebrew();
        FocusText();
    }
}

void frmTizkorot::FocusText() { txtTizkorot->setFocus(Qt::OtherFocusReason); }

void frmTizkorot::FillYearLists() {
    // While this is set the two list handlers return at once. Both lists are rebuilt from the file
    // names on disk and go back to item 0, a prompt and not a year.
    filling_ = true;
    cboTizkorot->clear();
    cboTizkorot1->clear();
    cboTizkorot->addItem(QStringLiteral("שנת מס לעדכון"));
    cboTizkorot1->addItem(QStringLiteral("שנת מס למחיקה"));
    const QStringList years = TizkorotYears();
    cboTizkorot->addItems(years);
    cboTizkorot1->addItems(years);
    cboTizkorot->setCurrentIndex(0);
    cboTizkorot1->setCurrentIndex(0);
    filling_ = false;
}

void frmTizkorot::ShowText() {
    // Covers both the clearing and the filling, since each can emit textChanged and would
    // otherwise mark the freshly loaded text as changed by the user.
    loadingText_ = true;
    txtTizkorot->clear();
    QString text = ReadTizkorotText(gTizkorotPath);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtTizkorot->setPlainText(text);
    loadingText_ = false;
    Label1->setText(kLabelPrefix + year_);
    fraHodesh->setEnabled(true);
}

void frmTizkorot::ReadFlags() {
    // The one file object serves every year, so the file of the year before is closed first. The
    // newly opened one stays open until the next read or save of flags, or until the window
    // closes.
    flagsFile_.close();
    const QString path = TizkorotFlagsPath(gTizkorotPath);
    if (flagsFile_.tryOpen(path, kHdshRecordLength) != 0) return;
    if (flagsFile_.count() == 0) {
        for (QCheckBox* c : chkHodesh) c->setChecked(false);
        return;
    }
    RecHdsh r;
    if (FindHdshRecord(flagsFile_, TizkorotKey(path), &r) == 0) return;
    // Only the value 1 counts as ticked; SaveFlags writes nothing but 0 and 1.
    for (int j = 0; j < kTizkorotFlags; ++j) chkHodesh[j]->setChecked(r.flags[j] == 1);
}

void frmTizkorot::SaveFlags() {
    flagsFile_.close();
    const QString path = TizkorotFlagsPath(gTizkorotPath);
    flagsFile_.open(path, kHdshRecordLength);
    const QString key = TizkorotKey(path);
    // Taken before the search and held to the end of the function, so finding the record, choosing
    // its number and writing it are one step. Otherwise two stations could each find no record and
    // both add one.
    RecordFileLock lock(flagsFile_); // one record a year, also with two stations
    std::int32_t n = FindHdshRecord(flagsFile_, key);
    // No record for the key yet: the new one goes after the last, so an empty file gets record 1.
    if (n == 0) n = flagsFile_.count() + 1;
    RecHdsh r;
    r.key.set(key);
    for (int j = 0; j < kTizkorotFlags; ++j) r.flags[j] = chkHodesh[j]->isChecked() ? 1 : 0;
    r.blank30.clear();
    flagsFile_.write(n, r);
}

void frmTizkorot::Chkiftosave() {
    if (gDirty) {
        Beep();
        const int answer = ShowMsgBox(RightToLeftQuestion(QStringLiteral("חלו שינויים בתזכורות לשנת מס ") + year_ +
                                                          QStringLiteral("\r\n") +
                                                          QStringLiteral("האם לשמור את השינויים?")));
        // Saves under the year still shown, which is why callers change year_ and gTizkorotPath
        // only after this method.
        if (answer == kMsgYes) cmdShmorClick();
    }
    gDirty = false;
}

void frmTizkorot::cmdShmorClick() {
    if (gTizkorotPath.isEmpty()) return;
    try {
        // The folder has to exist before the text can be written. The lists are refilled after the
        // text is on disk, because a year appears in them only through its text file.
        CreateFolder(TizkorotFolder());
        WriteTizkorotText(gTizkorotPath, txtTizkorot->toPlainText());
        FillYearLists();
        SaveFlags();
    } catch (const FileError& e) {
        Beep();
        Tell(QStringLiteral("השמירה לא בוצעה") + QStringLiteral("\r\n") + e.path());
        // gDirty stays set, so after a failed press of the button the next change of year asks
        // again.
        return;
    }
    Beep();
    Tell(QStringLiteral("השמירה בוצעה!"));
    gDirty = false;
}

void frmTizkorot::optTizkorotClick(int index) {
    // The buttons are not exclusive by themselves, so this loop clears the other two. It also sets
    // the clicked one again, since a click on a button already set would switch it off.
    for (int i = 0; i < 3; ++i) optTizkorot[i]->setChecked(i == index);
    // Only the input that belongs to the chosen option can be used.
    cboTizkorot->setEnabled(index == 0);
    mskDateTizkorot->setEnabled(index == 1);
    cboTizkorot1->setEnabled(index == 2);
    if (index == 1) mskDateTizkorot->setFocus(Qt::OtherFocusReason);
}

void frmTizkorot::cboTizkorotClick(int index) {
    // Item 0 is the prompt; choosing it changes nothing.
    if (filling_ || index < 1) return;
    Chkiftosave();
    year_ = cboTizkorot->itemText(index);
    gTizkorotPath = TizkorotTextPath(year_);
    if (FileExists(gTizkorotPath)) {
        ShowText();
        ReadFlags();
        SetKeyboardHebrew();
        FocusText();
    }
}

void frmTizkorot::mskDateTizkorotEnter() {
    const int year = int(Val(mskDateTizkorot->ClipText()));
    // Accepts 2001 to 2049; 2000 and 2050 are refused with a beep, and the focus stays in the
    // field. Accepted years have four digits, as TizkorotYears expects in the file names.
    if (year <= 2000 || year >= 2050) {
        Beep();
        mskDateTizkorot->setFocus(Qt::OtherFocusReason);
        return;
    }
    Chkiftosave();
    const QString y = QString::number(year);
    const QString path = TizkorotTextPath(y);
    try {
        CreateFolder(TizkorotFolder());
        // Only a year with no file gets an empty one: a file whose name
        // cannot be looked at is not written over.
        if (!FileIsThere(path)) WriteFileAtomically(path, QByteArray());
    } catch (const FileError& e) {
        Beep();
        Tell(QStringLiteral("לא ניתן לפתוח את התזכורות לשנת ") + y + QStringLiteral(" (שגיאה ") +
             QString::number(e.number()) + QStringLiteral(")") + QStringLiteral("\r\n") + e.path());
        return;
    }
    // The window moves to the new year only once its file is there; after an error above, the
    // earlier year stays shown and a save still goes to its file.
    year_ = y;
    gTizkorotPath = path;
    ShowText();
    ReadFlags();
    // Adds a year whose file was just created to both lists.
    FillYearLists();
    SetKeyboardHebrew();
    FocusText();
}

void frmTizkorot::cboTizkorot1Click(int index) {
    if (filling_ || index < 1) return;
    // Read before Chkiftosave, because a save there rebuilds the lists, and another year may then
    // stand at this index.
    const QString year = cboTizkorot1->itemText(index);
    // Concerns the text of the shown year, which need not be the year to be deleted; the question
    // about the deletion follows separately.
    Chkiftosave();
    Beep();
    MsgBoxRequest ask = RightToLeftQuestion(QStringLiteral("האם למחוק תזכורות של שנת מס ") + year + QStringLiteral("?"));
    if (ShowMsgBox(ask) != kMsgYes) return;
    const QString path = TizkorotTextPath(year);
    // RemoveFile reports an error by its return value, so the FileError below is built only to
    // carry the number and path into the message.
    if (const int error = RemoveFile(path); error != kErrNone) {
        Beep();
        Tell(SaveFailedMessage(QStringLiteral("תזכורות שנת מס ") + year + QStringLiteral(" לא נמחקו"),
                               FileError(error, path), QStringLiteral("הקובץ נשאר בדיסק כפי שהיה")));
        return;
    }
    // The field is emptied only if it shows the deleted year. year_ and gTizkorotPath keep their
    // values, so text typed afterwards and saved creates that year's file anew.
    if (year == year_) {
        loadingText_ = true;
        txtTizkorot->clear();
        loadingText_ = false;
        Label1->clear();
    }
    FillYearLists();
    for (QCheckBox* c : chkHodesh) c->setChecked(false);
    Tell(QString(QChar(kLrm)) + QStringLiteral("!") + QStringLiteral("בוצע"));
}

bool frmTizkorot::eventFilter(QObject* watched, QEvent* e) {
    if (watched == mskDateTizkorot && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            mskDateTizkorotEnter();
            // Enter must end here: passed on to QDialog it could press cmdShmor as the default
            // button and save instead of opening the year.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmTizkorot::done(int result) {
    // Esc and the close button also arrive here, through reject(), so each of these ways out asks
    // about unsaved text. The flag is set before the question, so a repeated call neither asks
    // again nor returns to the main menu twice.
    if (!unloaded_) {
        unloaded_ = true;
        Chkiftosave();
        flagsFile_.close();
        ShellBackToMainMenu();
    }
    QDialog::done(result);
}

} // namespace kem
