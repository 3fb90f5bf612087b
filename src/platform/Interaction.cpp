#include "platform/Interaction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>

#include <cerrno>
#include <memory>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/TextAlign.h"
#include "platform/WindowLook.h"
#include "platform/WrittenFile.h"
#include "platform/cp1255.h"

namespace kem {
namespace {

QString gRequestedLayout = kLayoutHebrew;

} // namespace

QWidget* BoxOwner() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    // Right after a dialog of the desktop closes (the printer's, a file's)
    // no window of the program is active yet: the box stands over the
    // program's main window, where every other box stands, not alone in
    // the middle of the screen behind it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QMainWindow")) return w;
    return nullptr;
}

namespace {

class DesktopInteraction final : public InteractionHandler {
public:
    int messageBox(const MsgBoxRequest& r) override {
        QWidget* caller = BoxOwner();
        std::unique_ptr<QMessageBox> box(CreateMessageBox(r, caller));
        box->exec();
        const QMessageBox::ButtonRole role = box->buttonRole(box->clickedButton());
        if (r.buttons == MsgButtons::YesNo) return role == QMessageBox::YesRole ? kMsgYes : kMsgNo;
        if (r.buttons == MsgButtons::RetryCancel) return role == QMessageBox::AcceptRole ? kMsgRetry : kMsgCancel;
        return kMsgOk;
    }
    void beep() override { QApplication::beep(); }
    void keyboardLayout(const QString&) override {}
    bool shellOpen(const QString& file) override {
        // A file is handed over as a copy in this user's own private
        // folder: the desktop's program opens it by name, later, and the
        // name in a shared folder may by then be another user's link.
        if (IsCheckedFolder(file)) return QDesktopServices::openUrl(QUrl::fromLocalFile(HostPath(file)));
        const QString copy = CopyForTheDesktop(file);
        return !copy.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(copy));
    }
    bool openAddress(const QUrl& address) override { return QDesktopServices::openUrl(address); }
    bool openOwnCopy(const QString& hostCopy, const QString&) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(hostCopy));
    }
};

DesktopInteraction& desktop() {
    static DesktopInteraction d;
    return d;
}

InteractionHandler* gHandler = nullptr;

} // namespace

QMessageBox* CreateMessageBox(const MsgBoxRequest& r, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setLayoutDirection(Qt::RightToLeft);
    // A box that names no title carries the program's name, as every box of
    // the program does.
    const QString shownTitle = r.title.isEmpty() ? kProgramName : r.title;
    box->setWindowTitle(shownTitle);
    box->setTextFormat(Qt::PlainText);
    box->setText(r.text);
    // Every line at the right edge, a line that begins with a left-to-right
    // mark or a digit as well (the label lays each line out by its own
    // direction, which would mirror a right alignment that is not absolute).
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setAlignment(AlignFlags(TextAlign::Right, Qt::AlignVCenter));
    switch (r.icon) {
    case MsgIcon::Exclamation: box->setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box->setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box->setIcon(QMessageBox::Question); break;
    case MsgIcon::Critical: box->setIcon(QMessageBox::Critical); break;
    case MsgIcon::None: break;
    }
    if (r.buttons == MsgButtons::YesNo) {
        QPushButton* yes = box->addButton(QStringLiteral("כן"), QMessageBox::YesRole);
        QPushButton* no = box->addButton(QStringLiteral("לא"), QMessageBox::NoRole);
        box->setDefaultButton(r.defaultButton == 0 ? yes : no);
        box->setEscapeButton(no);
    } else if (r.buttons == MsgButtons::RetryCancel) {
        QPushButton* retry = box->addButton(QStringLiteral("נסה שוב"), QMessageBox::AcceptRole);
        QPushButton* cancel = box->addButton(QStringLiteral("ביטול"), QMessageBox::RejectRole);
        box->setDefaultButton(r.defaultButton == 0 ? retry : cancel);
        box->setEscapeButton(cancel);
    } else {
        QPushButton* ok = box->addButton(QStringLiteral("אישור"), QMessageBox::AcceptRole);
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    }
    // Wide enough for the whole title beside the title bar's buttons. (The
    // box sets its own size when shown: a spacer holds the width.)
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(TitleWidth(box, shownTitle), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

InteractionHandler& Interaction() { return gHandler ? *gHandler : desktop(); }
void SetInteractionHandler(InteractionHandler* handler) { gHandler = handler; }

int ShowMsgBox(const MsgBoxRequest& request) { return Interaction().messageBox(request); }
void Beep() { Interaction().beep(); }
void SetKeyboardLayout(const QString& layoutId) {
    gRequestedLayout = layoutId;
    Interaction().keyboardLayout(layoutId);
}
QString RequestedKeyboardLayout() { return gRequestedLayout; }
bool ShellOpen(const QString& file) { return Interaction().shellOpen(file); }

bool OpenAddress(const QUrl& address) {
    if (!address.isValid() || address.scheme().isEmpty() || address.isLocalFile() ||
        address.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        return false;
    return Interaction().openAddress(address);
}

QString NotInDataRootText(const QString& path) {
    return QChar(0x200E) + path + QStringLiteral("\r\n") + QStringLiteral("הקובץ אינו בתיקיית הנתונים ולכן לא ייפתח");
}

bool ShellOpen(const StoredName& file) {
    if (!IsInDataRoot(file)) {
        MsgBoxRequest box;
        box.text = NotInDataRootText(file.path());
        ShowMsgBox(box);
        return false;
    }
    // Beneath the drive's folder: the copy for the desktop follows no link.
    return Interaction().shellOpen(file.path());
}

WrittenOpen HandWrittenToDesktop(const WrittenFile& written, const QString& what) {
    const QString copy = CopyForTheDesktop(written);
    if (copy.isEmpty()) {
        const int error = errno;
        if (error != ESTALE && !IsLinkRefusal(error)) return WrittenOpen::NoProgram;
        // Another file stands under the name now: none is shown.
        Beep();
        MsgBoxRequest r;
        r.text = what + QStringLiteral(" לא נפתח") + ReadBackRefusalNote(written.path(), error);
        ShowMsgBox(r);
        return WrittenOpen::Refused;
    }
    return Interaction().openOwnCopy(copy, written.path()) ? WrittenOpen::Opened : WrittenOpen::NoProgram;
}

bool OpenWrittenFile(const WrittenFile& written, const QString& what) {
    const WrittenOpen opened = HandWrittenToDesktop(written, what);
    if (opened == WrittenOpen::NoProgram) TellWrittenFileNotOpened(written.path(), what);
    return opened == WrittenOpen::Opened;
}

void TellWrittenFileNotOpened(const QString& written, const QString& what) {
    Beep();
    MsgBoxRequest r;
    // A path of the host outside the program's drives opens with a slash,
    // which a right-to-left line would put at its far end.
    const QString shown = written.startsWith(QLatin1Char('/')) ? QChar(kLrm) + written : written;
    r.text = what + QStringLiteral(" נשמר בקובץ ") + shown + QStringLiteral("\r\n") +
             QStringLiteral("לא נמצאה תוכנה לפתיחתו");
    ShowMsgBox(r);
}

QString PrinterFaultText() {
    const QString crLf = QStringLiteral("\r\n");
    return QStringLiteral("יש תקלה במדפסת") + crLf + QStringLiteral("בדוק אם יש נייר או נייר תקוע") + crLf +
           QStringLiteral("או מדפסת כבויה") + crLf + QStringLiteral("או ייתכן, הגדרת DUPLEX למדפסת שלא תומכת ב DUPLEX");
}

QString PdfNotWrittenText(const QString& file) {
    return QStringLiteral("לא ניתן ליצור את קובץ ה PDF") + QStringLiteral("\r\n") + QChar(kLrm) + file +
           LinkRefusalNote(file);
}

} // namespace kem
