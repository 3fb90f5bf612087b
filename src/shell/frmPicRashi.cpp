#include "shell/frmPicRashi.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/ColorRef.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "shared/tikhooks.h"
#include "shell/MDIRashi.h"
#include "shell/PublisherSettings.h"
#include "shell/UnwiredHandlers.h"

namespace kem {
namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QString& style, double points,
                  bool centred = true) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("David CLM"));
    f.setPointSizeF(points);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("background: transparent; ") + style);
    SetTextAlign(l, centred ? TextAlign::Centre : TextAlign::Right);
    return l;
}

} // namespace

frmPicRashi::frmPicRashi(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPicRashi"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    resize(TwipsToPixels(10065), TwipsToPixels(7455));
    setAutoFillBackground(true);
    setBackColour(ColorFromRef(0x00DDA9A2));

    const QString darkBlue = QStringLiteral("color: #0000C0;");
    Label2 = MakeLabel(this, "Label2", QString(), QStringLiteral("color: blue;"), 18);
    Label1 = MakeLabel(this, "Label1", QStringLiteral("תוכנת תבלית"), darkBlue, 32.25);
    Label6 = MakeLabel(this, "Label6", QStringLiteral("להפקת"), darkBlue, 27.75);
    Label14 = MakeLabel(this, "Label14", QStringLiteral("חשבוניות / קבלות"), darkBlue, 27.75);
    Label12 = MakeLabel(this, "Label12", QStringLiteral("והנה\"ח  חדצידית"), darkBlue, 27.75);
    Label7 = MakeLabel(this, "Label7", QString(), QStringLiteral("color: black;"), 12.75);
    Label4 = MakeLabel(this, "Label4", QString(), QStringLiteral("color: black;"), 12.75);
    Label10 = MakeLabel(this, "Label10", QStringLiteral("אתר הבית:"), QStringLiteral("color: black;"), 12.75, false);
    Label5 = MakeLabel(this, "Label5", QString(), QStringLiteral("color: blue; text-decoration: underline;"), 9.75, false);
    Label11 = MakeLabel(this, "Label11", QStringLiteral("דואר אלק':"), QStringLiteral("color: black;"), 12.75, false);
    Label9 = MakeLabel(this, "Label9", QString(), QStringLiteral("color: blue; text-decoration: underline;"), 9.75, false);
    Label8 = MakeLabel(this, "Label8", QString(), QStringLiteral("color: black;"), 12.75);
    Label13 = MakeLabel(this, "Label13", QString(), QStringLiteral("color: black;"), 12.75);
    Label3 = MakeLabel(this, "Label3", QString(), QStringLiteral("color: #00A0FF;"), 12.75);
    for (QLabel* link : {Label5, Label9}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }

    auto* layout = new QVBoxLayout(this);
    for (QLabel* l : {Label2, Label1, Label6, Label14, Label12, Label7, Label4}) layout->addWidget(l);
    auto* links = new QGridLayout;
    links->addWidget(Label10, 0, 0);
    links->addWidget(Label5, 0, 1);
    links->addWidget(Label11, 1, 0);
    links->addWidget(Label9, 1, 1);
    layout->addLayout(links);
    for (QLabel* l : {Label8, Label13, Label3}) layout->addWidget(l);
    loadPublisher();
}

void frmPicRashi::loadPublisher() {
    const PublisherSettings p = ReadPublisherSettings();
    Label2->setText(p.name);
    Label7->setText(p.street);
    Label4->setText(p.postalAddress);
    Label5->setText(p.webSite);
    Label9->setText(p.mail);
    // An address not given is left out with its caption.
    Label10->setVisible(!p.webSite.trimmed().isEmpty());
    Label11->setVisible(!p.mail.trimmed().isEmpty());
    Label8->setText(p.phone);
    Label13->setText(p.fax);
    Label3->setText(p.notice);
}

void frmPicRashi::setBackColour(const QColor& colour) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
}

QPoint frmPicRashi::placement() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect s = screen->geometry();
    return {std::max(0, (s.width() - width()) / 2), std::max(0, (s.height() - height() - TwipsToPixels(1200)) / 2)};
}

void frmPicRashi::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        if (auto& show = GetShellHandlers().ShowHelpBook) show();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_F10) {
        e->accept();
        if (MDIRashi* w = MDIRashi::current()) w->close();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool frmPicRashi::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) {
        if (MDIRashi* w = MDIRashi::current()) {
            if (watched == Label5) w->ConnectToTilowebsite();
            if (watched == Label9) w->SendMailToTilo();
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace kem
