/*
 * Edits the general document options in gRecHgdrWin and two start-up checks kept in a separate
 * file. The constructor loads the record into the controls, mending some flags that are out of
 * range. The colour and logo buttons belong to the document kind chosen in cboMismach and are
 * saved on each click. The other controls are collected and saved in unload, when the window
 * closes. bdk_ stays open from the constructor until then.
 */
#include "settings/frmHagdarotKlaliotMismach.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "masterdata/MasterDataLink.h"
#include "platform/FileError.h"
#include "platform/Twips.h"
#include "settings/documentoptions.h"
#include "settings/documentsettings.h"
#include "settings/records.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

// One table row ties a flag to its check box. The constructor creates and loads the boxes from
// this table and unload stores them through flagBoxes_, so a new option needs just a new row here.
struct FlagBox {
    HgdrFlag flag;
    const char* name;
    const char16_t* caption;
};

// The check boxes of the window, in the order they are shown.
const FlagBox kFlagBoxes[] = {
    {HgdrFlag::PrintCustomerNumber, "chkMisparLakoha", u"להדפיס מספר לקוח בכל מסמך"},
    {HgdrFlag::PrintCustomerCode, "chkKodLakoha", u"להדפיס קוד לקוח בכל מסמך"},
    {HgdrFlag::CustomerIdOnOriginal, "chkMakorAndCopy", u"להדפיס גם במקור וגם בהעתק (ברירת מחדל רק בהעתק)"},
    {HgdrFlag::chkStayHafaka, "chkStayHafaka", u"לאחר שמירת מסמך בהפקת מסמכים השאר בתפריט ההפקה"},
    {HgdrFlag::chkDontClean, "chkDontClean", u"אל תנקה את פרטי הלקוח האחרון שהופק לו מסמך"},
    {HgdrFlag::chkBitulHiuvHK, "chkBitulHiuvHK", u"אל תבצע חיוב אוטומטי בחשבונית/קבלה שלא סוגרת חשבון עסקה"},
    {HgdrFlag::chkNoKatalogi, "chkNoKatalogi", u"בהפקת חשבונית, הסתר את העמודה של מספר קטלוגי"},
    {HgdrFlag::chkLelomam, "chkLelomam", u"בהפקת חשבונית, לאחר הפרטים עבור לסכום ללא מע\"מ במקום לסכום כולל מע\"מ"},
    {HgdrFlag::chkTikHozlap, "chkTikHozlap", u"בהפקת מסמך, כלול בכל מקרה מספר תיק הוצל\"פ"},
    {HgdrFlag::chkCopyPertitakbul, "chkCopyPertitakbul",
     u"ברישום שורה ראשונה של תקבול הצע את פרטי התקבול של הלקוח כפי שנשמר לאחרונה על ידי התוכנה"},
    {HgdrFlag::ComputerisedDocsOn, "chkMismachMemuhshav",
     u"התוכנה גם מפיקה מסמכים ממוחשבים ללקוחות שמוגדר שהביעו הסכמתם לקבל מסמכים ממוחשבים"},
};

// The lists of blank lines and the flags they store.
const struct {
    HgdrFlag flag;
    const char* name;
    const char16_t* caption;
} kCountLists[4] = {
    {HgdrFlag::BlankLinesBeforeRemarks98, "cboRevahim1", u"שורות רווח בין סוף המסמך להערות קוד 98"},
    {HgdrFlag::BlankLinesBeforeFixedRemarks, "cboRevahim2", u"שורות רווח לפני ההערות הכלליות של המסמך"},
    {HgdrFlag::BlankLinesAfterAvur, "cboRevahim3", u"שורות רווח אחרי שורת עבור"},
    {HgdrFlag::BlankLinesAfterTitle, "cboRevahim4", u"שורות רווח אחרי כותרת המסמך ולפני שורת עבור"},
};

// The prompt fills index 0, so the list index is also the kind number that ZevaPrintMode and
// SemelPrintMode take: קבלה stands at index 5 and is kind 5. The order must therefore not change.
const char16_t* const kPrintKinds[kPrintKindCount + 1] = {
    u"נא בחר סוג מסמך", u"חשבון עסקה/תעודת חיוב", u"חשבונית מס/קבלה", u"קבלה זמנית לממסרים דחויים", u"חשבונית מס",
    u"קבלה", u"תעודת משלוח", u"שובר הפקדה/הוצאה", u"שובר תשלום פקדון/הוצאות לקוח", u"שובר העברה מחשבון לחשבון",
    u"תעודת חיוב עסקה", u"תעודת זיכוי עסקה", u"תעודת חיוב מס", u"תעודת זיכוי מס",
};

// Exactly 1 counts as ticked; a flag that gives 2, for example, shows an empty box.
bool Ticked(const RecHgdrWin& rec, HgdrFlag flag) { return FlagCount(OptionFlag(rec, flag)) == 1; }

// A flag that must be "0" or "1" becomes "0" when it is anything else.
void ZeroOrOne(RecHgdrWin& rec, HgdrFlag flag) {
    // The change is made in the record in memory; saving is left to others.
    const QChar c = OptionFlag(rec, flag);
    if (c != QChar('0') && c != QChar('1')) SetOptionFlag(rec, flag, QChar('0'));
}

} // namespace

frmHagdarotKlaliotMismach::frmHagdarotKlaliotMismach(QWidget* parent) : SettingsChildWindow(parent) {
    setObjectName(QStringLiteral("frmHagdarotKlaliotMismach"));
    setWindowTitle(QStringLiteral("הגדרות כלליות למסמכים"));
    SetLayoutRecord(this, 4);

    auto* layout = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    layout->addLayout(lists);
    cboSimun = countList("cboSimun");
    // countList filled in 0 to 3, which is replaced by the four marks. The position is the stored
    // code: 0 for no mark, 1 for =, 2 for * and 3 for the dash.
    cboSimun->clear();
    for (const char16_t* t : {u"ללא סימון", u"=", u"*", u"–"}) cboSimun->addItem(QString::fromUtf16(t));
    lists->addWidget(new QLabel(QStringLiteral("סימון מתחת להדפסת שם המסמך"), this), 0, 0);
    lists->addWidget(cboSimun, 0, 1, Qt::AlignRight);
    // Entry i of kCountLists belongs to cboRevahim[i] here, in the loading below and in unload.
    // The grid row is i + 1 because the marking list takes row 0.
    for (int i = 0; i < 4; ++i) {
        cboRevahim[i] = countList(kCountLists[i].name);
        lists->addWidget(new QLabel(QString::fromUtf16(kCountLists[i].caption), this), i + 1, 0);
        lists->addWidget(cboRevahim[i], i + 1, 1, Qt::AlignRight);
    }
    txtMenahelPail = new QLineEdit(this);
    txtMenahelPail->setObjectName(QStringLiteral("txtMenahelPail"));
    txtNameMenahelPail = new QLineEdit(this);
    txtNameMenahelPail->setObjectName(QStringLiteral("txtNameMenahelPail"));
    for (QLineEdit* t : {txtMenahelPail, txtNameMenahelPail}) {
        // The same 20 characters to which unload cuts both texts.
        t->setMaxLength(20);
        t->setFixedWidth(t->fontMetrics().averageCharWidth() * 24);
        // Lets eventFilter see the focus arriving in these two boxes.
        t->installEventFilter(this);
    }
    lists->addWidget(new QLabel(QStringLiteral("מינוח למנהל פעיל"), this), 5, 0);
    lists->addWidget(txtMenahelPail, 5, 1, Qt::AlignRight);
    lists->addWidget(new QLabel(QStringLiteral("שם המנהל הפעיל ליד החתימה"), this), 6, 0);
    lists->addWidget(txtNameMenahelPail, 6, 1, Qt::AlignRight);
    lists->setColumnStretch(2, 1);

    for (const FlagBox& f : kFlagBoxes) {
        // The flag is kept beside its box, so loading and storing walk the same pairs and cannot
        // get out of step.
        flagBoxes_.emplace_back(f.flag, check(f.name, QString::fromUtf16(f.caption)));
        layout->addWidget(flagBoxes_.back().second);
    }

    auto* kinds = new QHBoxLayout;
    layout->addLayout(kinds);
    cboMismach = new QComboBox(this);
    cboMismach->setObjectName(QStringLiteral("cboMismach"));
    for (const char16_t* t : kPrintKinds) cboMismach->addItem(QString::fromUtf16(t));
    // Room for all the kinds and the prompt, so the open list needs no scrolling.
    cboMismach->setMaxVisibleItems(kPrintKindCount + 1);
    Frame2 = new QGroupBox(QStringLiteral("הדפסה בצבע"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame3 = new QGroupBox(QStringLiteral("הדפסת סמל מסחרי"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    zevaGroup_ = new QButtonGroup(this);
    semelGroup_ = new QButtonGroup(this);
    auto* z = new QVBoxLayout(Frame2);
    const char16_t* zeva[3] = {u"הדפסת מקור בצבע והעתק בשחור לבן", u"הדפסת מקור והעתק בצבע", u"הדפסת מקור והעתק בשחור לבן"};
    for (int i = 0; i < 3; ++i) {
        optZeva[i] = new QRadioButton(QString::fromUtf16(zeva[i]), Frame2);
        optZeva[i]->setObjectName(QStringLiteral("optZeva(%1)").arg(i));
        // The button's id is the value stored for the kind: 0 for a colour original with a black
        // and white copy, 1 for both in colour, 2 for both in black and white.
        zevaGroup_->addButton(optZeva[i], i);
        z->addWidget(optZeva[i]);
    }
    auto* sm = new QVBoxLayout(Frame3);
    const char16_t* semel[2] = {u"בהדפסת מקור בלבד", u"בהדפסת מקור והעתק"};
    for (int i = 0; i < 2; ++i) {
        optSemel[i] = new QRadioButton(QString::fromUtf16(semel[i]), Frame3);
        optSemel[i]->setObjectName(QStringLiteral("optSemel(%1)").arg(i));
        semelGroup_->addButton(optSemel[i], i);
        sm->addWidget(optSemel[i]);
    }
    kinds->addWidget(cboMismach, 0, Qt::AlignTop);
    kinds->addWidget(Frame2);
    kinds->addWidget(Frame3);

    chkBdkKbz = check("chkBdkKbz", QStringLiteral("בכל כניסה לתוכנה בדוק סכומים פתוחים בקבלות זמניות"));
    chkBdkKupa = check("chkBdkKupa", QStringLiteral("בכל כניסה לתוכנה בדוק סכומים פתוחים בקופה"));
    layout->addWidget(chkBdkKbz);
    layout->addWidget(chkBdkKupa);

    connect(cboMismach, &QComboBox::activated, this, [this] { cboMismachClick(); });
    // idClicked answers a click and not setChecked, so cboMismachClick can show the stored modes
    // without saving them again.
    connect(zevaGroup_, &QButtonGroup::idClicked, this, [this](int i) { optZevaClick(i); });
    connect(semelGroup_, &QButtonGroup::idClicked, this, [this](int i) { optSemelClick(i); });

    // Loading.
    RecHgdrWin& rec = gRecHgdrWin;
    // The list has four entries, 0 to 3. A stored 7, for example, is set back to 0 in the record
    // before it is used as an index.
    if (FlagCount(OptionFlag(rec, HgdrFlag::TitleMarkingCode)) > 3)
        SetOptionFlag(rec, HgdrFlag::TitleMarkingCode, QChar('0'));
    cboSimun->setCurrentIndex(FlagCount(OptionFlag(rec, HgdrFlag::TitleMarkingCode)));
    // A larger count is shown as the last entry: a stored 5 appears as 3, and 3 is what unload
    // then stores.
    for (int i = 0; i < 4; ++i) cboRevahim[i]->setCurrentIndex(std::min(FlagCount(OptionFlag(rec, kCountLists[i].flag)), 3));
    txtMenahelPail->setText(ManagerTerm(rec));
    txtNameMenahelPail->setText(ManagerName(rec));
    // These three flags are brought to a plain 0 or 1 before the boxes are ticked from them.
    ZeroOrOne(rec, HgdrFlag::PrintCustomerNumber);
    ZeroOrOne(rec, HgdrFlag::PrintCustomerCode);
    ZeroOrOne(rec, HgdrFlag::chkCopyPertitakbul);
    for (const auto& [flag, box] : flagBoxes_) box->setChecked(Ticked(rec, flag));
    cboMismach->setCurrentIndex(0);
    // Setting the index in code does not raise activated, so the handler is called directly; with
    // the prompt selected it clears and disables both frames.
    cboMismachClick();
    try {
        // The two start-up checks live in record 1 of this file. When it cannot be read, both
        // boxes are disabled and the rest of the window works on.
        bdk_.open(BdkPath(), int(sizeof(RecBdk)));
        RecBdk flags{};
        bdk_.read(1, flags);
        chkBdkKbz->setChecked(flags.checkKbz.at(0) == QChar('1'));
        chkBdkKupa->setChecked(flags.checkKupa.at(0) == QChar('1'));
    } catch (const FileError&) {
        chkBdkKbz->setEnabled(false);
        chkBdkKupa->setEnabled(false);
    }
    resize(TwipsToPixels(9525), TwipsToPixels(8520));
}

frmHagdarotKlaliotMismach::~frmHagdarotKlaliotMismach() = default;

frmHagdarotKlaliotMismach* frmHagdarotKlaliotMismach::Open() {
    auto* w = new frmHagdarotKlaliotMismach;
    ShellShowChildWindow(w);
    return w;
}

// The entries are 0, 1, 2 and 3 in order, so the current index is the number itself and needs no
// conversion from text.
QComboBox* frmHagdarotKlaliotMismach::countList(const char* name) {
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i <= 3; ++i) c->addItem(QString::number(i));
    return c;
}

// The caller places the box in a layout; here it gets its parent and its object name.
QCheckBox* frmHagdarotKlaliotMismach::check(const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, this);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Shows the colour and logo modes of the chosen kind. Its steps are clearing the buttons, mending
// stored values that have no button, rereading the record and ticking the buttons.
void frmHagdarotKlaliotMismach::cboMismachClick() {
    const int k = cboMismach->currentIndex();
    // No button stands checked while no kind is chosen.
    for (QButtonGroup* g : {zevaGroup_, semelGroup_}) {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // while the buttons are cleared and then restored.
        g->setExclusive(false);
        for (QAbstractButton* b : g->buttons()) b->setChecked(false);
        g->setExclusive(true);
    }
    // Index 0 is the prompt and -1 means no selection; neither is a kind, so both frames are
    // disabled and the record is not touched.
    if (k < 1 || k > kPrintKindCount) {
        Frame2->setEnabled(false);
        Frame3->setEnabled(false);
        return;
    }
    // The mode picks one of three buttons, so a stored -1 or 3 would point outside optZeva. Such a
    // value becomes 0 and is saved before the record is read again below.
    if (ZevaPrintMode(gRecHgdrWin, k) < 0 || ZevaPrintMode(gRecHgdrWin, k) > 2) {
        ZevaPrintMode(gRecHgdrWin, k) = 0;
        SaveHagdarotRecord();
    }
    // The logo has two buttons, so here the range ends at 1.
    if (SemelPrintMode(gRecHgdrWin, k) < 0 || SemelPrintMode(gRecHgdrWin, k) > 1) {
        SemelPrintMode(gRecHgdrWin, k) = 0;
        WriteHagdarotRecord();
    }
    ReadHagdarotRecord();
    optZeva[ZevaPrintMode(gRecHgdrWin, k)]->setChecked(true);
    optSemel[SemelPrintMode(gRecHgdrWin, k)]->setChecked(true);
    Frame2->setEnabled(true);
    Frame3->setEnabled(true);
}

// Saved on the click, unlike the lists and check boxes, so choosing another kind afterwards loses
// nothing. The index is the button's id, 0 to 2.
void frmHagdarotKlaliotMismach::optZevaClick(int index) {
    const int k = cboMismach->currentIndex();
    // Without a chosen kind there is no entry to write to, so the click is ignored. The frames are
    // disabled then, but the handler also guards itself.
    if (k < 1 || k > kPrintKindCount) return;
    ZevaPrintMode(gRecHgdrWin, k) = std::int16_t(index);
    SaveHagdarotRecord();
}

void frmHagdarotKlaliotMismach::optSemelClick(int index) {
    const int k = cboMismach->currentIndex();
    if (k < 1 || k > kPrintKindCount) return;
    // 0 prints the logo on the original only, 1 on the original and the copy.
    SemelPrintMode(gRecHgdrWin, k) = std::int16_t(index);
    SaveHagdarotRecord();
}

bool frmHagdarotKlaliotMismach::eventFilter(QObject* watched, QEvent* e) {
    // Both boxes take Hebrew text, so the keyboard is switched as the focus arrives. The event is
    // passed on, so the box still handles its own focus.
    if (e->type() == QEvent::FocusIn && (watched == txtMenahelPail || watched == txtNameMenahelPail)) SetKeyboardHebrew();
    return SettingsChildWindow::eventFilter(watched, e);
}

bool frmHagdarotKlaliotMismach::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) ShellHideMenusForForm();
    return SettingsChildWindow::event(e);
}

void frmHagdarotKlaliotMismach::unload() {
    RecHgdrWin& rec = gRecHgdrWin;
    // The list index goes back as a flag character, the reverse of the FlagCount used in loading.
    for (int i = 0; i < 4; ++i) SetOptionFlag(rec, kCountLists[i].flag, CountFlag(cboRevahim[i]->currentIndex()));
    SetOptionFlag(rec, HgdrFlag::TitleMarkingCode, CountFlag(cboSimun->currentIndex()));
    for (const auto& [flag, box] : flagBoxes_) SetOptionFlag(rec, flag, OptionTick(box->isChecked()));
    // Text 0 is the term for the manager and text 1 the name beside the signature, each cut to 20
    // characters.
    rec.docTexts[0].set(txtMenahelPail->text().left(20));
    rec.docTexts[1].set(txtNameMenahelPail->text().left(20));
    SaveHagdarotRecord();
    // If the file could not be opened there is nothing to store, and this part is skipped.
    if (bdk_.isOpen()) {
        RecBdk flags{};
        // The record is read again before it is written, so that just the two flags change and its
        // other contents go back as they are in the file.
        bdk_.read(1, flags);
        flags.checkKbz.set(chkBdkKbz->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        flags.checkKupa.set(chkBdkKupa->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        bdk_.write(1, flags);
        bdk_.close();
    }
    ShellSaveFormSize(this);
    ShellBackToMainMenu();
}

} // namespace kem
