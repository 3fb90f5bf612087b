#include "masterdata/frmIL.h"

#include <algorithm>

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmChooseCust.h"
#include "masterdata/globals.h"
#include "masterdata/mdlCountries.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/WindowLook.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"

namespace kem {
namespace {

frmIL* gOpenCard = nullptr;

struct BoxDef {
    const char* name;
    const char* label;   // caption of its label
    int maxLength;
    QString LakoachCardBoxes::*field;
    int row, col;        // place on the card's grid (label beside the box)
};

// The text boxes of the card with their labels and typing limits.
const BoxDef kBoxes[] = {
    {"txtMisparLakoha", "מספר סדורי", 5, &LakoachCardBoxes::txtMisparLakoha, 0, 0},
    {"txtKodLakoha", "קוד לקוח", 10, &LakoachCardBoxes::txtKodLakoha, 0, 1},
    {"txtShameLakoha", "שם לקוח", 40, &LakoachCardBoxes::txtShameLakoha, 0, 2},
    {"txtStreet", "רחוב", 14, &LakoachCardBoxes::txtStreet, 1, 0},
    {"txtNumber", "מספר", 5, &LakoachCardBoxes::txtNumber, 1, 1},
    {"txtTown", "עיר", 14, &LakoachCardBoxes::txtTown, 1, 2},
    {"txtMikud", "מיקוד", 7, &LakoachCardBoxes::txtMikud, 1, 3},
    {"txtTaDoar", "תא דואר", 5, &LakoachCardBoxes::txtTaDoar, 2, 0},
    {"txtMikudTaDoar", "מיקוד תא דואר", 7, &LakoachCardBoxes::txtMikudTaDoar, 2, 1},
    {"txtTownDoar", "עיר תא דואר", 14, &LakoachCardBoxes::txtTownDoar, 2, 2},
    {"txtStreet1", "רחוב", 14, &LakoachCardBoxes::txtStreet1, 4, 0},
    {"txtNumber1", "מספר", 5, &LakoachCardBoxes::txtNumber1, 4, 1},
    {"txtTown1", "עיר", 14, &LakoachCardBoxes::txtTown1, 4, 2},
    {"txtMikud1", "מיקוד", 7, &LakoachCardBoxes::txtMikud1, 4, 3},
    {"txtTel1", "מס' טלפון", 13, &LakoachCardBoxes::txtTel1, 5, 0},
    {"txtTel2", "מס' טלפון נוסף", 13, &LakoachCardBoxes::txtTel2, 5, 1},
    {"txtFax", "מס' פקס", 13, &LakoachCardBoxes::txtFax, 5, 2},
    {"txtKvuza", "מס' קבוצה", 4, &LakoachCardBoxes::txtKvuza, 6, 0},
    {"txtHatach", "מס' חתך", 2, &LakoachCardBoxes::txtHatach, 6, 1},
    {"txtTaarif", "תעריף כולל מע\"מ", 6, &LakoachCardBoxes::txtTaarif, 6, 2},
    {"txtIshKesher", "שם איש קשר", 10, &LakoachCardBoxes::txtIshKesher, 7, 0},
    {"txtTelIshKesher", "טל. של איש הקשר", 13, &LakoachCardBoxes::txtTelIshKesher, 7, 1},
    {"txtUserName", "שם משתמש", 12, &LakoachCardBoxes::txtUserName, 7, 2},
    {"txtEmail", "דואר אלק'", 40, &LakoachCardBoxes::txtEmail, 8, 0},
    {"txtEmailSherutShnati", "דואר אלק' לצורך משלוח חש שרות שנתי", 40, &LakoachCardBoxes::txtEmailSherutShnati, 8, 1},
    {"txtOsekmorshe", "מס' עוסק מורשה", 9, &LakoachCardBoxes::txtOsekmorshe, 9, 0},
    {"txtTz", "מס' תעודת זהות", 9, &LakoachCardBoxes::txtTz, 9, 1},
    {"txtTikNik", "מס' תיק ניכויים", 9, &LakoachCardBoxes::txtTikNik, 9, 2},
    {"txtAhoozNikooi", "% ניכוי שאושר לספק/קבלן משנה", 2, &LakoachCardBoxes::txtAhoozNikooi, 10, 0},
    {"txtSoogNikooi", "סוג הניכוי לספק/קבלן משנה. לקבלת טבלת הסיווגים הקש הקשה כפולה על התיבה משמאל", 2,
     &LakoachCardBoxes::txtSoogNikooi, 10, 1},
    {"txtIsuk", "עיסוק", 14, &LakoachCardBoxes::txtIsuk, 10, 2},
    {"txtNameIzkoor", "מינוח אחוזי שכ\"ט", 10, &LakoachCardBoxes::txtNameIzkoor, 11, 0},
    {"txtParameterIzkoor", "הפרמטר לאחוזי שכ\"ט", 10, &LakoachCardBoxes::txtParameterIzkoor, 11, 1},
};

QString LabelName(const QString& box) {
    if (box == QStringLiteral("txtKodLakoha")) return QStringLiteral("lbl1Kod");
    if (box == QStringLiteral("txtShameLakoha")) return QStringLiteral("lbl1Sham");
    return QStringLiteral("lbl") + box.mid(3);
}

QPushButton* Button(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

frmIL::frmIL(QWidget* parent) : QDialog(parent), card_(gLakoachKind) {
    setObjectName(QStringLiteral("frmIL"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    build();
    gOpenCard = this;

    // Load.
    gFormLoading = true;
    FillPshoomaList(cboPshooma, kLakoachPshoomaMax);
    applyKind();
    card_.load();
    fromBoxes();
    gFormLoading = false;
    gDirty = false;
    SetKeyboardHebrew();
    adjustSize();
    PlaceFormCentred(this);
}

frmIL::~frmIL() {
    if (gOpenCard == this) gOpenCard = nullptr;
}

frmIL* frmIL::current() { return gOpenCard; }

void frmIL::ShowCard(QWidget* parent) {
    frmIL card(parent);
    RunModal(&card);
}

void frmIL::ShowNewCard(QWidget* parent) {
    // No account's number: the card starts a new one, at the number the
    // index gives as it loads (not one read earlier, which another station
    // may have taken since).
    gLkhRecNo = 0;
    ShowCard(parent);
}

void frmIL::build() {
    auto* grid = new QGridLayout(this);
    const QString mailCaption =
        QStringLiteral("כתובת למשלוח דואר אם לא הוגדר תא דואר לעיל והכתובת למשלוח דואר שונה מהכתובת הרשומה לעיל");
    lblMailCaption = new QLabel(mailCaption, this);
    lblMailCaption->setObjectName(QStringLiteral("lblMailCaption"));
    grid->addWidget(lblMailCaption, 3, 0, 1, 8);

    for (const BoxDef& d : kBoxes) {
        const QString name = QString::fromLatin1(d.name);
        auto* label = new QLabel(QString::fromUtf8(d.label), this);
        label->setObjectName(LabelName(name));
        label->setWordWrap(true);
        // A long caption breaks over lines of its own width, all of them shown.
        if (label->fontMetrics().horizontalAdvance(label->text()) > TwipsToPixels(1650)) {
            KeepWrappedCaptionWhole(label);
            label->setMinimumHeight(label->heightForWidth(label->minimumWidth()));
        }
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(d.maxLength);
        if (name == QStringLiteral("txtOsekmorshe") || name == QStringLiteral("txtTz") || name == QStringLiteral("txtTikNik"))
            SetDigitsOnly(edit, d.maxLength);
        SetTextAlign(edit, TextAlign::Right);
        label->setBuddy(edit);
        grid->addWidget(label, d.row, d.col * 2);
        // The name (40 characters) has the rest of its row, as wide as the
        // boxes of two more fields.
        const int span = name == QStringLiteral("txtShameLakoha") ? 3 : 1;
        grid->addWidget(edit, d.row, d.col * 2 + 1, 1, span);
        edits_.insert(name, edit);
        labels_.insert(name, label);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, &frmIL::markDirty);
    }
    edits_.value(QStringLiteral("txtMisparLakoha"))->setReadOnly(true);
    edits_.value(QStringLiteral("txtSoogNikooi"))->setReadOnly(true);

    auto* lblPassword = new QLabel(QStringLiteral("סיסמא"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setMaxLength(5);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->installEventFilter(this);
    grid->addWidget(lblPassword, 8, 4);
    grid->addWidget(txtPassword, 8, 5);
    connect(txtPassword, &QLineEdit::textEdited, this, [this] {
        card_.boxes().passwordTyped = true;
        markDirty();
    });

    auto* lblRemark = new QLabel(QStringLiteral("הערות כלליות ללקוח"), this);
    lblRemark->setObjectName(QStringLiteral("lblRemarkKlali"));
    txtRemarkKlali = new QPlainTextEdit(this);
    txtRemarkKlali->setObjectName(QStringLiteral("txtRemarkKlali"));
    txtRemarkKlali->setFixedHeight(TwipsToPixels(900));
    grid->addWidget(lblRemark, 12, 0);
    grid->addWidget(txtRemarkKlali, 12, 1, 1, 7);
    connect(txtRemarkKlali, &QPlainTextEdit::textChanged, this, &frmIL::markDirty);

    const auto combo = [&](const char* name, const char* label, int row, int col, int span) {
        auto* l = new QLabel(QString::fromUtf8(label), this);
        l->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name).mid(3));
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->installEventFilter(this);
        if (*label) grid->addWidget(l, row, col);
        else l->hide();
        grid->addWidget(c, row, col + 1, 1, span);
        labels_.insert(c->objectName(), l);
        connect(c, &QComboBox::activated, this, &frmIL::markDirty);
        return c;
    };
    cboCountry = combo("cboCountry", "שם מדינה וקוד מדינה", 13, 0, 3);
    cboPshooma = combo("cboPshooma", "סמל פקיד שומה", 13, 4, 3);
    cboToshav = combo("cboToshav", "מעמד תושב", 14, 0, 1);
    cboMaamad = combo("cboMaamad", "מעמד ברשות המיסים", 14, 2, 1);
    cboMismachMemuhshav = combo("cboMismachMemuhshav", "", 14, 4, 3);
    cboCountry->addItems(CountryEntries());
    cboToshav->addItems(ToshavEntries());
    cboMaamad->addItems(MaamadEntries());
    cboMismachMemuhshav->addItems(MismachMemuhshavEntries());

    cmdIshur = Button(this, "cmdIshur");
    cmdIshur->setText(QStringLiteral("שמור"));
    cmdBitul = Button(this, "cmdBitul");
    cmdBitul->setText(QStringLiteral("צא ללא שמירה"));
    cmdAddCust = Button(this, "cmdAddCust");
    cmdChooseCust = Button(this, "cmdChooseCust");
    cmdDifduf = Button(this, "cmdDifduf");
    cmdFirstCust = Button(this, "cmdFirstCust");
    cmdLastCust = Button(this, "cmdLastCust");
    cmdNextCust = Button(this, "cmdNextCust");
    cmdPreviousCust = Button(this, "cmdPreviousCust");
    int c = 0;
    for (QPushButton* b : {cmdIshur, cmdBitul, cmdAddCust, cmdChooseCust, cmdFirstCust, cmdPreviousCust, cmdNextCust,
                           cmdLastCust})
        grid->addWidget(b, 15, c++);
    grid->addWidget(cmdDifduf, 16, 0, 1, 3);
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->installEventFilter(this);
    }
    connect(cmdIshur, &QPushButton::clicked, this, &frmIL::cmdIshurClick);
    connect(cmdBitul, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdAddCust, &QPushButton::clicked, this, &frmIL::cmdAddCustClick);
    connect(cmdChooseCust, &QPushButton::clicked, this, &frmIL::cmdChooseCustClick);
    connect(cmdDifduf, &QPushButton::clicked, this, &frmIL::cmdDifdufClick);
    connect(cmdFirstCust, &QPushButton::clicked, this, [this] { browse(&LakoachCard::first); });
    connect(cmdLastCust, &QPushButton::clicked, this, [this] { browse(&LakoachCard::last); });
    connect(cmdNextCust, &QPushButton::clicked, this, [this] { browse(&LakoachCard::next); });
    connect(cmdPreviousCust, &QPushButton::clicked, this, [this] { browse(&LakoachCard::previous); });

    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    grid->addWidget(Prg1, 16, 4, 1, 4);
    Prg1->hide();

    // The withholding-type table, hidden until asked for.
    vsN = new VsGrid(this);
    vsN->setObjectName(QStringLiteral("vsN"));
    vsN->setCols(2);
    vsN->setRows(1);
    vsN->setFixedRows(1);
    vsN->setTextMatrix(0, 1, SoogNikooiHeader());
    for (const SoogNikooi& s : SoogNikooiTable()) vsN->AddItem(QString::fromLatin1(s.code) + QChar(u'\t') + s.text);
    vsN->setColWidth(0, 600);
    vsN->setColWidth(1, 14000);
    vsN->hide();
    connect(vsN, &VsGrid::Click, this, &frmIL::soogNikooiRowClicked);
}

void frmIL::applyKind() {
    const int kind = card_.kind();
    const LakoachCaptions cap = LakoachCaptionsOfKind(kind);
    setWindowTitle(cap.window);
    labels_.value(QStringLiteral("txtKodLakoha"))->setText(cap.lbl1Kod);
    labels_.value(QStringLiteral("txtShameLakoha"))->setText(cap.lbl1Sham);
    cmdNextCust->setText(cap.cmdNextCust);
    cmdPreviousCust->setText(cap.cmdPreviousCust);
    cmdFirstCust->setText(cap.cmdFirstCust);
    cmdLastCust->setText(cap.cmdLastCust);
    cmdAddCust->setText(cap.cmdAddCust);
    cmdChooseCust->setText(cap.cmdChooseCust);
    cmdDifduf->setText(Cut99Caption(false));

    const auto showBox = [this](const char* name, bool on) {
        edits_.value(QString::fromLatin1(name))->setVisible(on);
        labels_.value(QString::fromLatin1(name))->setVisible(on);
    };
    showBox("txtNameIzkoor", kind == kKindCustomers);
    showBox("txtParameterIzkoor", kind == kKindCustomers);
    showBox("txtAhoozNikooi", kind == kKindSuppliers);
    showBox("txtSoogNikooi", kind == kKindSuppliers);
    labels_.value(QStringLiteral("cboToshav"))
        ->setText(kind == kKindSuppliers ? QStringLiteral("זיהוי הספק") : QStringLiteral("מעמד תושב"));
    if (kind == kKindBanks) {
        lblMailCaption->hide();
        showBox("txtStreet1", false);
        labels_.value(QStringLiteral("txtNumber1"))->setText(QStringLiteral("מס בנק"));
        labels_.value(QStringLiteral("txtTown1"))->setText(QStringLiteral("חשבון"));
        labels_.value(QStringLiteral("txtMikud1"))->setText(QStringLiteral("סניף"));
    }
}

// ---- Boxes ---------------------------------------------------------------

void frmIL::toBoxes() {
    LakoachCardBoxes& b = card_.boxes();
    for (const BoxDef& d : kBoxes) b.*d.field = edits_.value(QString::fromLatin1(d.name))->text();
    b.txtRemarkKlali = txtRemarkKlali->toPlainText();
    b.txtPassword = txtPassword->text();
    b.cboCountry = cboCountry->currentIndex();
    b.cboPshooma = PshoomaChoice(cboPshooma);
    b.cboToshav = cboToshav->currentIndex();
    b.cboMaamad = cboMaamad->currentIndex();
    b.cboMismachMemuhshav = cboMismachMemuhshav->currentIndex();
}

void frmIL::fromBoxes() {
    const bool loading = gFormLoading;
    gFormLoading = true;
    const LakoachCardBoxes& b = card_.boxes();
    for (const BoxDef& d : kBoxes) edits_.value(QString::fromLatin1(d.name))->setText(b.*d.field);
    txtRemarkKlali->setPlainText(b.txtRemarkKlali);
    txtPassword->setText(b.txtPassword);
    // The stored password is never shown; a mask tells that there is one.
    txtPassword->setPlaceholderText(b.passwordStored ? QStringLiteral("*****") : QString());
    cboCountry->setCurrentIndex(b.cboCountry);
    SetPshoomaChoice(cboPshooma, b.cboPshooma);
    cboToshav->setCurrentIndex(b.cboToshav);
    cboMaamad->setCurrentIndex(b.cboMaamad);
    cboMismachMemuhshav->setCurrentIndex(b.cboMismachMemuhshav);
    gFormLoading = loading;
}

void frmIL::markDirty() {
    if (!gFormLoading) gDirty = true;
}

void frmIL::focusRefused() {
    const char* name = nullptr;
    switch (card_.refusedBox()) {
    case LakoachBox::Code: name = "txtKodLakoha"; break;
    case LakoachBox::Name: name = "txtShameLakoha"; break;
    case LakoachBox::Street: name = "txtStreet"; break;
    case LakoachBox::Number: name = "txtNumber"; break;
    case LakoachBox::Town: name = "txtTown"; break;
    case LakoachBox::Kvuza: name = "txtKvuza"; break;
    case LakoachBox::Osekmorshe: name = "txtOsekmorshe"; break;
    case LakoachBox::Tz: name = "txtTz"; break;
    case LakoachBox::None: return;
    }
    if (QLineEdit* e = edits_.value(QString::fromLatin1(name))) e->setFocus();
}

// ---- Showing, saving, browsing -------------------------------------------------

void frmIL::ShowLakoachInIL() {
    card_.showAccount();
    fromBoxes();
}

void frmIL::AddNewAccount() {
    card_.startNew();
    fromBoxes();
    gDirty = true;
}

bool frmIL::saveIfDirty() {
    if (!gDirty) return true;
    toBoxes();
    const LakoachSaveResult r = card_.save(gAddNewMode);
    fromBoxes();
    if (r == LakoachSaveResult::Refused) {
        focusRefused();
        return false;
    }
    return r != LakoachSaveResult::Failed;
}

void frmIL::cmdIshurClick() {
    toBoxes();
    const LakoachSaveResult r = card_.save(gAddNewMode);
    fromBoxes();
    if (r == LakoachSaveResult::Refused) {
        focusRefused();
        return;
    }
    if (r == LakoachSaveResult::Saved && gAddNewMode) close();
}

void frmIL::browse(bool (LakoachCard::*step)()) {
    if (!saveIfDirty()) return;
    if ((card_.*step)()) fromBoxes();
}

void frmIL::cmdAddCustClick() {
    if (!saveIfDirty()) return;
    AddNewAccount();
}

void frmIL::cmdChooseCustClick() {
    saveIfDirty();   // a refusal does not keep the chooser from opening
    frmChooseCust::ShowChooser(this);
}

void frmIL::cmdDifdufClick() {
    card_.toggleCut99();
    cmdDifduf->setText(Cut99Caption(card_.includeCut99()));
}

// ---- The withholding-type table -------------------------------------------------

void frmIL::openSoogNikooiTable() {
    hiddenByTable_.clear();
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == vsN || !w->isVisible()) continue;
        hiddenByTable_.append(w);
        w->hide();
    }
    vsN->setGeometry(0, 0, width(), height());
    vsN->show();
    vsN->raise();
    if (!gFormLoading) gDirty = true;
}

void frmIL::soogNikooiRowClicked() {
    if (vsN->Row() >= vsN->FixedRows()) {
        edits_.value(QStringLiteral("txtSoogNikooi"))->setText(vsN->TextMatrix(vsN->Row(), 0));
        gDirty = true;
    }
    vsN->hide();
    for (QWidget* w : hiddenByTable_) w->show();
    hiddenByTable_.clear();
    edits_.value(QStringLiteral("txtSoogNikooi"))->setFocus();
}

// ---- Keys ------------------------------------------------------------------------

bool frmIL::eventFilter(QObject* watched, QEvent* e) {
    const QString name = watched->objectName();
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F1) {
            ShellShowContextHelp(0, false);
            return true;
        }
        if (k->key() == Qt::Key_F10) {
            close();
            return true;
        }
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && watched != txtRemarkKlali && !qobject_cast<QPushButton*>(watched)) {
            if (name == QStringLiteral("txtTelIshKesher") && card_.kind() != kKindSuppliers)
                edits_.value(QStringLiteral("txtUserName"))->setFocus();
            else
                SendKeysShell(QStringLiteral("{TAB}"), false);
            return true;
        }
        if (name == QStringLiteral("txtSoogNikooi")) {
            // Filled only from the table.
            const bool navigation = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
            return !navigation;
        }
        if (name == QStringLiteral("txtEmail") && !k->text().isEmpty()) {
            const QChar c = k->text().at(0);
            const bool allowed = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                                 c == u'.' || c == u'@' || c == u'-' || c == u'_' || c == QChar(8);
            if (!allowed && c.isPrint()) {
                Beep();
                return true;
            }
        }
    } else if (e->type() == QEvent::MouseButtonDblClick && name == QStringLiteral("txtSoogNikooi")) {
        openSoogNikooiTable();
        return true;
    } else if (e->type() == QEvent::FocusIn &&
               (name == QStringLiteral("txtUserName") || name == QStringLiteral("txtEmail"))) {
        SetKeyboardEnglish();
    } else if (e->type() == QEvent::FocusOut &&
               (name == QStringLiteral("txtUserName") || name == QStringLiteral("txtEmail"))) {
        SetKeyboardHebrew();
    }
    return QDialog::eventFilter(watched, e);
}

void frmIL::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        ShellShowContextHelp(0, false);
        return;
    }
    if (e->key() == Qt::Key_F10) {
        close();
        return;
    }
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

void frmIL::reject() {
    if (closing_) QDialog::reject();
}

// ---- Closing ---------------------------------------------------------------------

void frmIL::closeEvent(QCloseEvent* e) {
    toBoxes();
    if (card_.asksOnClose()) {
        AskYesNo(LakoachCloseQuestion(), QString(), 0);
        if (gMsgAnswer == kMsgYes) {
            const LakoachSaveResult r = card_.save(gAddNewMode);
            fromBoxes();
            if (r == LakoachSaveResult::Refused) {
                focusRefused();
                e->ignore();
                return;
            }
            // The changes not saved stay on the card.
            if (r == LakoachSaveResult::Failed) {
                e->ignore();
                return;
            }
        }
    }
    if (card_.needsPickListRebuild(gAddNewMode)) {
        Prg1->setMin(0);
        Prg1->setMax(gLkhCount);
        Prg1->show();
        card_.rebuildPickList();
        Prg1->hide();
    }
    gAddNewMode = false;
    closing_ = true;
    QDialog::closeEvent(e);
    if (gOpenCard == this) gOpenCard = nullptr;
}

} // namespace kem
