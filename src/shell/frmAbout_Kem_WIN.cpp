/*
 * Builds the About box in its constructor and shows it modally through ShowAbout. The publisher's
 * settings are read during construction and decide which address rows appear; they are read again
 * when the web page is opened without a main window. The two links are plain labels, so the dialog
 * filters their events and turns a mouse release into Label5_Click or Label9_Click, which both go
 * through OpenPublisherLink. Closing passes through done, which hands the screen back to the main
 * menu.
 */
#include "shell/frmAbout_Kem_WIN.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "shell/MDIRashi.h"
#include "shell/PublisherSettings.h"
#include "shell/ShellForms.h"

namespace kem {
namespace {

// The publisher's web page, or a new mail message to the publisher: through
// the main window when there is one, else straight through the shell. A link
// that no program can open does nothing.
void OpenPublisherLink(bool mail) {
    // The return inside this branch matters: without it the same link would be opened a second
    // time by the code below.
    if (MDIRashi* w = MDIRashi::current()) {
        if (mail)
            w->SendMailToTilo();
        else
            w->ConnectToTilowebsite();
        return;
    }
    // The web address is read at the moment of the click, not taken from the text of the label.
    if (mail)
        OpenPublisherMail();
    else
        OpenWebPage(ReadPublisherSettings().webSite);
}

QFrame* MakeLine(QWidget* parent, const char* name) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The label only looks like a link. It reacts to the mouse because the constructor installs the
// dialog as its event filter; a new link needs that too, and a branch in eventFilter.
QLabel* MakeLink(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color: blue; font-weight: bold; text-decoration: underline;"));
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

frmAbout_Kem_WIN::frmAbout_Kem_WIN(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout_Kem_WIN"));
    // CustomizeWindowHint with only the title hint leaves the title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setLayoutDirection(Qt::RightToLeft);
    setStyleSheet(QStringLiteral("QDialog { background: #FFFFC0; }"));
    // Sizes are given in twips, 1440 to the inch. At 96 dpi that is 15 to a pixel, so 4770 by 5055
    // comes to 318 by 337 pixels.
    setFixedSize(TwipsToPixels(4770), TwipsToPixels(5055));

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("תוכנת תבלית להנה\"ח חדצידית      והפקת חש'/קב' גירסה 2.00"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    layout->addWidget(Label1);
    Line1 = MakeLine(this, "Line1");
    layout->addWidget(Line1);

    // The program has no picture of its own here; the place stays empty.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(TwipsToPixels(1380), TwipsToPixels(900));
    Image1->setScaledContents(true);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);

    Label6 = new QLabel(QStringLiteral("תוכנה זאת מאפשרת הנה\"ח חדצידית ללא הגבלת תיקים והפקת חשבוניות/קבלות והפקדות.  "
                                       "כמו כן, קיימים בתוכנה מסמכים מיוחדים עבור גירסת עורכי דין."),
                        this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setWordWrap(true);
    layout->addWidget(Label6);
    Line2 = MakeLine(this, "Line2");
    layout->addWidget(Line2);

    // The addresses are Latin text: their rows read left to right.
    const PublisherSettings p = ReadPublisherSettings();
    auto* links = new QWidget(this);
    links->setLayoutDirection(Qt::LeftToRight);
    auto* grid = new QGridLayout(links);
    grid->setContentsMargins(0, 0, 0, 0);
    Label10 = new QLabel(QStringLiteral("Home Page:"), links);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label5 = MakeLink(links, "Label5", p.webSite);
    Label11 = new QLabel(QStringLiteral("E-MAIL:"), links);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label9 = MakeLink(links, "Label9", p.mail);
    grid->addWidget(Label10, 0, 0);
    grid->addWidget(Label5, 0, 1);
    grid->addWidget(Label11, 1, 0);
    grid->addWidget(Label9, 1, 1);
    grid->setColumnStretch(1, 1);
    // An address not given is left out with its caption.
    Label10->setVisible(!p.webSite.trimmed().isEmpty());
    Label11->setVisible(!p.mail.trimmed().isEmpty());
    // isVisibleTo asks whether the caption would show once its parent does. isVisible would be
    // false here for both, since the dialog is not on screen yet, and the block would stay hidden.
    // With only a mail address, Label10 is hidden, Label11 is not, and the block stays.
    links->setVisible(Label10->isVisibleTo(links) || Label11->isVisibleTo(links));
    layout->addWidget(links);
    for (QLabel* link : {Label5, Label9}) link->installEventFilter(this);
    Line3 = MakeLine(this, "Line3");
    layout->addWidget(Line3);

    Command1 = new QPushButton(QStringLiteral("אישור"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    layout->addWidget(Command1, 0, Qt::AlignHCenter);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}

// The window lives on the stack, so each call builds a new one with freshly read addresses and
// destroys it on return.
void frmAbout_Kem_WIN::ShowAbout(QWidget* parent) {
    frmAbout_Kem_WIN w(parent);
    RunModal(&w);
}

void frmAbout_Kem_WIN::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    PlaceOnScreenCentre(this);
}

// The release is acted on and then still passed to QDialog, so the label gets its normal handling
// too. The mouse button is not tested: a right click follows the link as well.
bool frmAbout_Kem_WIN::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) {
        if (watched == Label5) Label5_Click();
        if (watched == Label9) Label9_Click();
    }
    return QDialog::eventFilter(watched, e);
}

void frmAbout_Kem_WIN::Label5_Click() { OpenPublisherLink(false); }

void frmAbout_Kem_WIN::Label9_Click() { OpenPublisherLink(true); }

// Enter, Esc and the button all end here.
void frmAbout_Kem_WIN::done(int r) {
    // accept and reject both arrive here. The base call comes first because it hides the dialog,
    // so the main menu returns only after the box is gone.
    QDialog::done(r);
    ShellBackToMainMenu();
}

} // namespace kem
