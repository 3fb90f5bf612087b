/*
 * Edits two groups of settings in one modal dialog: those for signing documents and those for
 * mailing them from this station. The constructor reads both and fills the boxes, and the buttons
 * beside the boxes run an open dialog. cmdShmor_Click checks the input, writes the signing
 * settings, then the mail settings, and closes the window when both writes succeed. Two values
 * travel outside the boxes: the stored password, used when its box is left empty, and the mail
 * arguments, which are written back as read.
 */
#include "settings/frmHagdarotHatima.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "masterdata/FormSupport.h"
#include "platform/Controls.h"
#include "platform/DataRoot.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/PdfSign.h"
#include "platform/cp1255.h"
#include "settings/signingsettings.h"
#include "shared/mdlFunctions.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The character count sets a minimum width, not a limit on the text. Enter moves on to the next
// field.
QLineEdit* Box(QWidget* parent, const char* name, int characters) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setMinimumWidth(t->fontMetrics().averageCharWidth() * characters);
    InstallEnterMovesNext(t);
    return t;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter could press one;
    // here Enter belongs to moving between the boxes.
    b->setAutoDefault(false);
    return b;
}

// A file chosen with the open dialog into a box: the box keeps what the
// dialog gave when the user cancels.
void ChooseInto(QLineEdit* box, const QString& title, const QString& filter) {
    // The dialog starts from the file now in the box and accepts existing files only.
    FileDialogRequest r;
    r.title = title;
    r.filter = filter;
    r.fileName = box->text();
    r.mustExist = true;
    QString path;
    if (ShowOpenDialog(r, path)) box->setText(path);
}

// Shows why the save was refused and puts the cursor where the user can mend it. The caller must
// return afterwards, since this does not stop the save by itself.
void Refuse(const QString& text, QLineEdit* box) {
    ShowMessage(text, ProgramTitle(), true);
    box->setFocus();
}

} // namespace

frmHagdarotHatima::frmHagdarotHatima(QWidget* parent) : SettingsDialog(parent) {
    setObjectName(QStringLiteral("frmHagdarotHatima"));
    setWindowTitle(QStringLiteral("הגדרות חתימה דיגיטלית ושליחת מסמכים ממוחשבים"));

    txtCertificateFile = Box(this, "txtCertificateFile", 48);
    cmdCertificateFile = Button(this, "cmdCertificateFile", QStringLiteral("בחר..."));
    txtPassword = Box(this, "txtPassword", 24);
    txtPassword->setEchoMode(QLineEdit::Password);
    lblPasswordState = new QLabel(this);
    lblPasswordState->setObjectName(QStringLiteral("lblPasswordState"));
    lblPasswordState->setWordWrap(true);
    txtStampPicture = Box(this, "txtStampPicture", 48);
    cmdStampPicture = Button(this, "cmdStampPicture", QStringLiteral("בחר..."));
    txtMailFolder = Box(this, "txtMailFolder", 48);
    txtMailProgram = Box(this, "txtMailProgram", 48);
    cmdMailProgram = Button(this, "cmdMailProgram", QStringLiteral("בחר..."));
    cmdShmor = Button(this, "cmdShmor", QStringLiteral("שמור"));
    cmdBitul = Button(this, "cmdBitul", QStringLiteral("ביטול"));

    auto* business = new QLabel(QStringLiteral("חתימה דיגיטלית של התיק (לכל התחנות)"), this);
    auto* station = new QLabel(QStringLiteral("שליחת המסמך החתום בדואר (בתחנה זו)"), this);
    for (QLabel* l : {business, station}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }

    auto* g = new QGridLayout(this);
    // The last widget of a grid row advances the counter. The business title takes row 0; the
    // certificate's label, box and button share row 1, and the button's row++ moves on to 2. The
    // save and cancel buttons end up in row 9.
    int row = 0;
    g->addWidget(business, row++, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("קובץ תעודת החתימה (PKCS#12)"), this), row, 0);
    g->addWidget(txtCertificateFile, row, 1);
    g->addWidget(cmdCertificateFile, row++, 2);
    g->addWidget(new QLabel(QStringLiteral("סיסמת התעודה"), this), row, 0);
    g->addWidget(txtPassword, row++, 1, Qt::AlignRight);
    g->addWidget(lblPasswordState, row++, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("תמונת החותמת שבחתימה"), this), row, 0);
    g->addWidget(txtStampPicture, row, 1);
    g->addWidget(cmdStampPicture, row++, 2);
    // An empty row, one text line high, separates the business settings from those of the station.
    g->setRowMinimumHeight(row++, lblPasswordState->fontMetrics().height());
    g->addWidget(station, row++, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("תוכנת הדואר"), this), row, 0);
    g->addWidget(txtMailProgram, row, 1);
    g->addWidget(cmdMailProgram, row++, 2);
    g->addWidget(new QLabel(QStringLiteral("תיקיית קבצי הבקשה של תוכנת הדואר"), this), row, 0);
    g->addWidget(txtMailFolder, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdShmor);
    buttons->addWidget(cmdBitul);
    buttons->addStretch();
    g->addLayout(buttons, row, 0, 1, 3);
    g->setColumnStretch(1, 1);

    connect(cmdCertificateFile, &QPushButton::clicked, this, [this] { cmdCertificateFile_Click(); });
    connect(cmdStampPicture, &QPushButton::clicked, this, [this] { cmdStampPicture_Click(); });
    connect(cmdMailProgram, &QPushButton::clicked, this, [this] { cmdMailProgram_Click(); });
    connect(cmdShmor, &QPushButton::clicked, this, [this] { cmdShmor_Click(); });
    // Cancel writes nothing; the files keep what the constructor read.
    connect(cmdBitul, &QPushButton::clicked, this, [this] { reject(); });

    const SigningSettings signing = ReadSigningSettings();
    // Settings that were not read are not shown as empty ones: saving over
    // them is refused too.
    if (!signing.settingsRead) ShowMessage(SigningSettingsUnreadText(), ProgramTitle(), true);
    // A key that another user replaced by a link, a FIFO or anything but a
    // file is named, never waited on.
    if (!signing.passwordReadable && !LinkRefusalNote(signing.keyFile).isEmpty())
        ShowMessage(QStringLiteral("לא ניתן לקרוא את מפתח ההצפנה של סיסמת תעודת החתימה") + LinkRefusalNote(signing.keyFile),
                    ProgramTitle(), true);
    txtCertificateFile->setText(signing.certificateFile);
    txtStampPicture->setText(signing.stampPicture);
    // Kept out of the password box, which stays empty; cmdShmor_Click uses this value when nothing
    // is typed.
    storedPassword_ = signing.password;
    // An unreadable password counts as stored although its text is empty. With an empty, readable
    // password the flag is false.
    passwordStored_ = !signing.password.isEmpty() || !signing.passwordReadable;
    passwordReadable_ = signing.passwordReadable;
    showPasswordState();
    const MailSettings mail = ReadMailSettings();
    txtMailFolder->setText(mail.folder);
    txtMailProgram->setText(mail.program);
    // The window has no box for the arguments, so they are held here and go back unchanged with
    // the save; otherwise saving would empty them.
    mailArguments_ = mail.arguments;

    adjustSize();
    PlaceFormCentred(this);
}

// The dialog lives on the stack, so RunModal must return before it is destroyed. Results go
// through the settings, not through a return value.
void frmHagdarotHatima::ShowHatima() {
    frmHagdarotHatima w(QApplication::activeWindow());
    RunModal(&w);
}

// The unreadable case is tested first because passwordStored_ is true then as well, and the second
// text would tell the user to leave the box empty, which the save refuses.
void frmHagdarotHatima::showPasswordState() {
    // The password itself is never shown: an empty box keeps the stored one.
    if (!passwordReadable_)
        lblPasswordState->setText(QStringLiteral("הסיסמה השמורה אינה ניתנת לקריאה בתחנה זו: נא רשום אותה שוב"));
    else if (passwordStored_)
        lblPasswordState->setText(QStringLiteral("שמורה סיסמה. השאר את השדה ריק כדי לא לשנותה"));
    else
        lblPasswordState->setText(QStringLiteral("לא שמורה סיסמה"));
}

void frmHagdarotHatima::cmdCertificateFile_Click() {
    ChooseInto(txtCertificateFile, QStringLiteral("קובץ תעודת החתימה"),
               QStringLiteral("תעודות חתימה|*.p12;*.pfx|כל הקבצים|*.*"));
}

void frmHagdarotHatima::cmdStampPicture_Click() {
    ChooseInto(txtStampPicture, QStringLiteral("תמונת החותמת"),
               QStringLiteral("תמונות|*.png;*.jpg;*.jpeg;*.gif;*.bmp|כל הקבצים|*.*"));
}

void frmHagdarotHatima::cmdMailProgram_Click() {
    ChooseInto(txtMailProgram, QStringLiteral("תוכנת הדואר"), QStringLiteral("כל הקבצים|*.*"));
    // The program is started by the computer itself, not through a drive letter.
    const QString host = HostPath(txtMailProgram->text());
    // A text without a colon stays as typed, and so does one for which HostPath gives nothing.
    // This also runs after a cancelled dialog, so a drive path typed by hand is converted too.
    if (!host.isEmpty() && txtMailProgram->text().contains(QChar(':'))) txtMailProgram->setText(host);
}

// Each check refuses and returns with the window still open, and the checks on the signing
// settings come before the first write.
void frmHagdarotHatima::cmdShmor_Click() {
    SigningSettings signing;
    signing.certificateFile = txtCertificateFile->text().trimmed();
    signing.stampPicture = txtStampPicture->text().trimmed();
    // An empty box is accepted and stores no certificate; a path that is given must exist. The
    // stamp picture follows the same rule.
    if (!signing.certificateFile.isEmpty() && !FileExists(signing.certificateFile)) {
        Refuse(QStringLiteral("קובץ תעודת החתימה לא נמצא") + kCrLf + QChar(kLrm) + signing.certificateFile,
               txtCertificateFile);
        return;
    }
    if (!signing.stampPicture.isEmpty() && !FileExists(signing.stampPicture)) {
        Refuse(QStringLiteral("קובץ תמונת החותמת לא נמצא") + kCrLf + QChar(kLrm) + signing.stampPicture,
               txtStampPicture);
        return;
    }
    // Taken without trimming, unlike the paths, because spaces can belong to a password.
    const QString typed = txtPassword->text();
    // With no readable password to fall back on, an empty box would store an empty password over
    // the one that is there.
    if (typed.isEmpty() && !passwordReadable_) {
        Refuse(QStringLiteral("הסיסמה השמורה אינה ניתנת לקריאה בתחנה זו") + kCrLf +
                   QStringLiteral("נא רשום את סיסמת התעודה"),
               txtPassword);
        return;
    }
    // Typing replaces the stored password; an empty box carries it over.
    signing.password = typed.isEmpty() ? storedPassword_ : typed;
    // The certificate must open with the password, or no document could be
    // signed with them.
    if (!signing.certificateFile.isEmpty()) {
        switch (CheckSigningCertificate(signing.certificateFile, signing.password)) {
        case kPdfSignOk: break;
        // The result decides which box gets the focus: an unreadable file points to the
        // certificate, other failures to the password.
        case kPdfSignNoCertificate:
            Refuse(QStringLiteral("לא ניתן לקרוא את קובץ תעודת החתימה") + kCrLf + QChar(kLrm) + signing.certificateFile,
                   txtCertificateFile);
            return;
        default:
            Refuse(QStringLiteral("קובץ תעודת החתימה אינו נפתח בסיסמה שנרשמה") + kCrLf +
                       QStringLiteral("נא בדוק את הסיסמה, ושהקובץ הוא תעודת חתימה (PKCS#12) עם המפתח שלה"),
                   txtPassword);
            // With the text selected, the next key typed replaces the rejected password.
            txtPassword->selectAll();
            return;
        }
    }
    if (!WriteSigningSettings(signing)) {
        // The link note must concern the key file this save would use: the station's own when the
        // certificate is kept here, otherwise the shared one.
        Refuse(QStringLiteral("לא ניתן לשמור את הגדרות החתימה") + kCrLf +
                   QStringLiteral("נא בדוק את ההרשאות של תיקיית הנתונים") +
                   LinkRefusalNote(KeptAtThisStation(signing.certificateFile) ? OwnSigningKeyFile() : SigningKeyFile()),
               txtPassword);
        return;
    }
    MailSettings mail;
    mail.folder = txtMailFolder->text().trimmed();
    mail.program = txtMailProgram->text().trimmed();
    mail.arguments = mailArguments_;
    // The signing settings are already stored at this point. If this write fails they remain so,
    // the window stays open, and another save writes both again.
    if (!WriteMailSettings(mail)) {
        Refuse(QStringLiteral("לא ניתן לשמור את הגדרות העברת הדואר") + kCrLf +
                   QStringLiteral("נא בדוק את ההרשאות של תיקיית הנתונים"),
               txtMailFolder);
        return;
    }
    // Reached after both writes succeeded, so a window closed by accept means that everything was
    // stored.
    accept();
}

// Drops the typed and the stored password, so neither the box nor the member holds one after
// closing.
void frmHagdarotHatima::unload() {
    txtPassword->clear();
    storedPassword_.clear();
}

} // namespace kem
