/*
 * Builds the income-tax module's About box: a title, a description, one clickable label and a
 * button. The dialog filters the label's events, and a mouse release on it opens a picture below
 * the publisher's site address. Closing by any dialog result runs done, which brings the main menu
 * back if a main window exists.
 */
#include "shell/frmAbout_MH.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "shell/MDIRashi.h"
#include "shell/PublisherSettings.h"
#include "shell/ShellForms.h"

namespace kem {

frmAbout_MH::frmAbout_MH(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout_MH"));
    // No title hint is given, so the box has no title bar; the button and Esc close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setLayoutDirection(Qt::RightToLeft);
    setStyleSheet(QStringLiteral("QDialog { background: #FFFFC0; }"));
    resize(TwipsToPixels(4770), TwipsToPixels(4365));

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("תוכנת תבלית-מס הכנסה     גירסה 2.00"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    layout->addWidget(Label1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setStyleSheet(QStringLiteral("color: green;"));
    // The run of 21 spaces sets the two sentences apart inside the one word-wrapped label.
    Label2->setText(QStringLiteral("תוכנה זאת מטפלת בהפקת טופסי פחת, רווחי הון, התאמות הוצאות רכב ועוד דוחות של מס הכנסה.") +
                    QString(21, QLatin1Char(' ')) +
                    QStringLiteral("התוכנה משולבת כמודולים בתוכנת הנה'ח חד צדדית נוכחית."));
    layout->addWidget(Label2);
    LblIshoorMH = new QLabel(QStringLiteral("לחץ כאן לתצוגת אישור מס הכנסה"), this);
    LblIshoorMH->setObjectName(QStringLiteral("LblIshoorMH"));
    LblIshoorMH->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    LblIshoorMH->setCursor(Qt::PointingHandCursor);
    LblIshoorMH->installEventFilter(this);
    layout->addWidget(LblIshoorMH);
    Command1 = new QPushButton(QStringLiteral("אישור"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setStyleSheet(QStringLiteral("background: rgb(128,255,128);"));
    Command1->setDefault(true);
    layout->addWidget(Command1, 0, Qt::AlignHCenter);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}

// The position is set at each showing, after the base class has handled the event.
void frmAbout_MH::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    PlaceBelowMenus(this);
}

bool frmAbout_MH::eventFilter(QObject* watched, QEvent* e) {
    if (watched == LblIshoorMH && e->type() == QEvent::MouseButtonRelease) LblIshoorMH_Click();
    return QDialog::eventFilter(watched, e);
}

void frmAbout_MH::LblIshoorMH_Click() {
    QString site = ReadPublisherSettings().webSite;
    // Without a site address there is nothing to build on, so the click does nothing.
    if (site.isEmpty()) return;
    // The slash is added only when it is lacking, so the path below neither runs into the site's
    // name nor follows a double slash.
    if (!site.endsWith(QLatin1Char('/'))) site += QLatin1Char('/');
    OpenWebPage(site + QStringLiteral("images1/ishoormh.jpg")); // web pages only, as every link
}

void frmAbout_MH::done(int r) {
    // The dialog is hidden first and the menu restored after it, so the menu does not come back
    // while the box is still open.
    QDialog::done(r);
    if (MDIRashi* w = MDIRashi::current()) w->BackToMainMenu();
}

} // namespace kem
