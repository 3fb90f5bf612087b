/*
 * Lets the user resize the current layout window from the keyboard while a small modal strip with
 * one button is open. Key presses reach the button, where the dialog's event filter takes them
 * first and passes their character to StepFormSize. The button must therefore hold the focus:
 * showing or activating the window gives it back, and losing it to another control ends the
 * window. Each ending goes through done, which stores the size if that has not happened yet.
 */
#include "shell/frmChangeFormSize.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/FontMap.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "shell/mdlResize.h"

namespace kem {
namespace {

// A button whose long caption wraps over several lines.
class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // QPushButton draws its caption on one line. The style therefore paints the button with the
    // text removed, and the caption is then drawn over it with word wrap, 6 pixels in from the
    // sides and 4 from top and bottom.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        opt.text.clear();
        style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect().adjusted(6, 4, -6, -4), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
};

} // namespace

frmChangeFormSize::frmChangeFormSize(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChangeFormSize"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(TwipsToPixels(4425), TwipsToPixels(1680));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QDialog#frmChangeFormSize { background-color: #ff0000; }"));

    cmdChangeFormSize = new WrappingButton(this);
    cmdChangeFormSize->setObjectName(QStringLiteral("cmdChangeFormSize"));
    cmdChangeFormSize->setLayoutDirection(Qt::RightToLeft);
    cmdChangeFormSize->setGeometry((width() - TwipsToPixels(4215)) / 2, (height() - TwipsToPixels(1455)) / 2,
                                   TwipsToPixels(4215), TwipsToPixels(1455));
    cmdChangeFormSize->setStyleSheet(QStringLiteral("QPushButton { background-color: #ff8000; }"));
    QFont font(MapFontName(QStringLiteral("David")));
    font.setPointSizeF(9.75);
    cmdChangeFormSize->setFont(font);
    // The caption is one long instruction; the button wraps it.
    cmdChangeFormSize->setText(QStringLiteral(
        "להגדלת רוחב הטופס לחץ במקלדת על הספרה   1    להקטנת רוחב הטופס לחץ במקלדת על הספרה  2   "
        "להגדלת גובה הטופס  לחץ במקלדת על הספרה   3   להקטנת גובה הטופס לחץ במקלדת על הספרה  4    "
        "לסיום לחץ על כפתור זה עם העכבר   "));
    cmdChangeFormSize->setAutoDefault(false);
    cmdChangeFormSize->installEventFilter(this);
    connect(cmdChangeFormSize, &QPushButton::clicked, this, [this] { accept(); });
    Place();
}

void frmChangeFormSize::ShowChangeFormSize() {
    frmChangeFormSize w;
    RunModal(&w);
}

// Centres the strip across the screen and lifts it above the middle by half of 1050 twips: at 96
// dpi that is 70 pixels, so it sits 35 pixels higher. With no screen known it stays where it is.
void frmChangeFormSize::Place() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height() - TwipsToPixels(1050)) / 2);
}

void frmChangeFormSize::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Place();
    // Without the focus on the button, the number keys would not pass through eventFilter.
    cmdChangeFormSize->setFocus(Qt::OtherFocusReason);
}

void frmChangeFormSize::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // On return from another window the strip is placed again and the button regains the focus, so
    // the keys go on working.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        Place();
        cmdChangeFormSize->setFocus(Qt::ActiveWindowFocusReason);
    }
}

bool frmChangeFormSize::eventFilter(QObject* watched, QEvent* e) {
    if (watched == cmdChangeFormSize) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            // Keys that carry no text, such as the arrows or Shift, skip this branch and get their
            // normal handling.
            if (!k->text().isEmpty()) {
                StepFormSize(KeyAsciiOf(k->text().at(0)));
                // Space and Enter are no steps: they press the button.
                return k->key() != Qt::Key_Space && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            // The focus moving to another control of the program ends the window;
            // switching to another program does not.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
                QMetaObject::invokeMethod(this, [this] { accept(); }, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmChangeFormSize::done(int result) {
    // done can be reached twice, for example by a click and by a queued accept from a lost focus.
    // The flag lets the menu and storing steps run once.
    if (!unloaded_) {
        unloaded_ = true;
        ShellHideMenusForForm();
        if (!gFormSizeStored) SaveFormSize();
    }
    QDialog::done(result);
}

} // namespace kem
