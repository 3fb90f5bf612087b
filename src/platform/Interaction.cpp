#include "platform/Interaction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include "platform/DriveMap.h"

namespace kem {
namespace {

QString gRequestedLayout = kLayoutHebrew;

class DesktopInteraction final : public InteractionHandler {
public:
    int messageBox(const MsgBoxRequest& r) override {
        QMessageBox box;
        box.setLayoutDirection(Qt::RightToLeft);
        box.setWindowTitle(r.title);
        box.setText(r.text);
        switch (r.icon) {
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::None: break;
        }
        if (r.buttons == MsgButtons::YesNo) {
            QPushButton* yes = box.addButton(QStringLiteral("כן"), QMessageBox::YesRole);
            QPushButton* no = box.addButton(QStringLiteral("לא"), QMessageBox::NoRole);
            box.setDefaultButton(r.defaultButton == 0 ? yes : no);
            box.setEscapeButton(no);
            box.exec();
            return box.clickedButton() == yes ? kMsgYes : kMsgNo;
        }
        QPushButton* ok = box.addButton(QStringLiteral("אישור"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
        return kMsgOk;
    }
    void beep() override { QApplication::beep(); }
    void keyboardLayout(const QString&) override {}
    bool shellOpen(const QString& target) override {
        // An address with a scheme of its own ("https://", "mailto:") goes to
        // the desktop as it is; anything else is a file of the program's drives
        // (a drive letter is no scheme).
        static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
        const QUrl url = scheme.match(target).hasMatch() ? QUrl(target) : QUrl::fromLocalFile(HostPath(target));
        return QDesktopServices::openUrl(url);
    }
};

DesktopInteraction& desktop() {
    static DesktopInteraction d;
    return d;
}

InteractionHandler* gHandler = nullptr;

} // namespace

InteractionHandler& Interaction() { return gHandler ? *gHandler : desktop(); }
void SetInteractionHandler(InteractionHandler* handler) { gHandler = handler; }

int ShowMsgBox(const MsgBoxRequest& request) { return Interaction().messageBox(request); }
void Beep() { Interaction().beep(); }
void SetKeyboardLayout(const QString& layoutId) {
    gRequestedLayout = layoutId;
    Interaction().keyboardLayout(layoutId);
}
QString RequestedKeyboardLayout() { return gRequestedLayout; }
bool ShellOpen(const QString& target) { return Interaction().shellOpen(target); }

} // namespace kem
