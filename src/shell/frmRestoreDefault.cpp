#include "shell/frmRestoreDefault.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>

#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "shared/globals.h"
#include "shell/mdlResize.h"

namespace kem {
namespace {

const QChar kMarkLtr(0x200E); // character 253 of code page 1255

// Clears the stored layout of the current window; false when there is no
// current window or its record cannot be read or written.
bool ClearStoredLayout() {
    if (!gResizeForm || !gResizeFile.isOpen() || gResizeFormNo < 1 || gResizeFormNo > kResizeRecordCount)
        return false;
    try {
        gResizeFile.read(gResizeFormNo, gRecResize);
        RecResize& r = gRecResize;
        r.formLeft = r.formTop = r.formWidth = r.formHeight = 0;
        for (int i = 0; i < kResizeMaxControls; ++i)
            r.ctlLeft[i] = r.ctlTop[i] = r.ctlWidth[i] = r.ctlHeight[i] = r.ctlX2[i] = r.ctlY2[i] = 0;
        // Every stored column of every grid slot.
        for (auto& col : r.colWidth)
            for (float& w : col) w = 0;
        gResizeFile.write(gResizeFormNo, r);
    } catch (const FileError&) {
        return false;
    }
    return true;
}

} // namespace

frmRestoreDefault::frmRestoreDefault(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmRestoreDefault"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::FramelessWindowHint);
    setFixedSize(TwipsToPixels(4680), TwipsToPixels(3195));
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move((s->geometry().width() - width()) / 2, (s->geometry().height() - height()) / 2);

    MsgBoxRequest ask;
    ask.text = QStringLiteral("?") + kMarkLtr + QStringLiteral("האם לשחזר ברירת מחדל של עיצוב החלון הנוכחי");
    ask.buttons = MsgButtons::YesNo;
    gMsgAnswer = ShowMsgBox(ask);
    if (gMsgAnswer != kMsgYes) return;

    MsgBoxRequest notice;
    notice.text = QStringLiteral("!") + kMarkLtr + QStringLiteral("נא שים לב") + QStringLiteral("\r\n") +
                  QStringLiteral(".") + kMarkLtr + QStringLiteral("לאחר שיבוצע השיחזור, ייעלם החלון הנוכחי הפעיל") +
                  QStringLiteral("\r\n") + QStringLiteral(".") + kMarkLtr +
                  QStringLiteral("כאשר תחזור אליו תקבל את העיצוב של ברירת המחדל");
    ShowMsgBox(notice);

    if (!ClearStoredLayout()) return;
    gFormSizeStored = true;
    // The window closes; its unload stores nothing more.
    QWidget* window = gResizeForm;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

void RestoreFormDefaults() {
    frmRestoreDefault w;
}

} // namespace kem
