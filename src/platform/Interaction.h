#pragma once
// Everything that would wait for a person or reach outside the program goes
// through here, so that a test can script it: message boxes, the beep, the
// keyboard layout, the shell's open.
#include <QString>
#include <QStringList>
#include <QUrl>

class QMessageBox;
class QWidget;

namespace kem {

class StoredName;
class WrittenFile;

enum class MsgButtons { Ok, YesNo, RetryCancel };
enum class MsgIcon { None, Exclamation, Information, Question, Critical };

// Standard message-box results.
inline constexpr int kMsgOk = 1;
inline constexpr int kMsgCancel = 2;
inline constexpr int kMsgRetry = 4;
inline constexpr int kMsgYes = 6;
inline constexpr int kMsgNo = 7;

struct MsgBoxRequest {
    QString text;
    QString title;
    MsgButtons buttons = MsgButtons::Ok;
    int defaultButton = 0; // 0 first, 1 second, ...
    MsgIcon icon = MsgIcon::None;
};

// The program's name, in Hebrew: the title of its boxes and of the main
// window while no business file is open, and of a box that names none.
inline const QString kProgramName = QStringLiteral("תבלית");

// Keyboard layout identifiers.
inline const QString kLayoutHebrew = QStringLiteral("0000040D");
inline const QString kLayoutEnglish = QStringLiteral("00000409");

class InteractionHandler {
public:
    virtual ~InteractionHandler() = default;
    // Returns kMsgOk, kMsgYes, kMsgNo, kMsgRetry or kMsgCancel.
    virtual int messageBox(const MsgBoxRequest& request) = 0;
    virtual void beep() = 0;
    virtual void keyboardLayout(const QString& layoutId) = 0;
    // Opens a file (a program path or a host path) with the desktop's
    // program for it: never taken for an address, whatever it reads.
    virtual bool shellOpen(const QString& file) = 0;
    // Opens an address (a web page, a mail to write) with the desktop's
    // program of its scheme; a handler that keeps no other record of them
    // is given its text as shellOpen's.
    virtual bool openAddress(const QUrl& address) { return shellOpen(address.toString()); }
    // Opens with the desktop's program a copy in this user's own private
    // folder (`hostCopy`) of a file the program wrote (`written`, as it
    // named it); by default as any file is opened.
    virtual bool openOwnCopy(const QString& hostCopy, const QString& written) {
        (void)written;
        return shellOpen(hostCopy);
    }
};

// The handler in force; the desktop one unless a test installed its own.
InteractionHandler& Interaction();
// nullptr restores the desktop handler.
void SetInteractionHandler(InteractionHandler* handler);

// The right-to-left message box the desktop shows for a request: every line
// at its right edge, the buttons named in Hebrew, the given one the default,
// wide enough for its title. The caller owns it; exec() shows it.
QMessageBox* CreateMessageBox(const MsgBoxRequest& request, QWidget* parent = nullptr);

// Shorthands.
int ShowMsgBox(const MsgBoxRequest& request);
void Beep();
void SetKeyboardLayout(const QString& layoutId);
// The layout asked for last (the switch changes nothing else).
QString RequestedKeyboardLayout();
// A file and an address are of two types: a name, whatever it reads
// ("mailto:…?attach=…" too), is opened only as a file, and an address only
// by OpenAddress, which opens no file ("file:" or no scheme: false).
bool ShellOpen(const QString& file);
bool OpenAddress(const QUrl& address);
// A file named in a file other station users can write (a job's picture, a
// help book's document), opened by the desktop only when it lies in the data
// root; one outside it is refused and told (NotInDataRootText), and nothing
// of it is read. False then.
bool ShellOpen(const StoredName& file);
// "<path>\r\nהקובץ אינו בתיקיית הנתונים ולכן לא ייפתח"
QString NotInDataRootText(const QString& path);
// The window a box of the program stands over: the modal one, the active
// one, or else the program's main window.
QWidget* BoxOwner();
// Hands a file the program has just written to the desktop's program for
// it: a copy in this user's private folder of the bytes written, read back
// as written (WrittenFile.h). A name that no longer holds them (or a link
// there) is refused and told after a beep, `what` naming the file (as
// "המסמך" or "הגיליון"), and nothing is opened.
enum class WrittenOpen { Opened, NoProgram, Refused };
WrittenOpen HandWrittenToDesktop(const WrittenFile& written, const QString& what);
// HandWrittenToDesktop, and when the desktop has no program for it, says
// where it was written after a beep. False unless opened.
bool OpenWrittenFile(const WrittenFile& written, const QString& what);
void TellWrittenFileNotOpened(const QString& written, const QString& what);
// What a print that wrote nothing tells: the printer failed, or the PDF file
// (a path of the program's, or of the host outside its drives) could not be
// made.
QString PrinterFaultText();
QString PdfNotWrittenText(const QString& file);

} // namespace kem
