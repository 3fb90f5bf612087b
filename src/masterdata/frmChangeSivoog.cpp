/*
 * Lets the user move one account to another class and then rebuilds the pick lists. A list button
 * opens the modal chooser, which hands its result back in the global gChosenLakoach; the account
 * is then shown and the class boxes are enabled. Ticking a box enables the confirm button, which
 * writes the new group to the index, rebuilds the lists and returns the window to its empty state.
 * The order is enforced by enabling and disabling controls, so ClearChoice has to run after each
 * change.
 */
#include "masterdata/frmChangeSivoog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmChooseCust.h"
#include "masterdata/globals.h"
#include "masterdata/mdlChooseGrids.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/settingsfiles.h"
#include "platform/RecordUpdate.h"

namespace kem {

// Box 4 has no class and gives -1. ChangeLkhSivoog stores the result as it comes, so it must be
// called with 0, 1, 2, 3 or 5.
int SivoogNewGroup(int box) {
    switch (box) {
    case 0: return 0;
    case 1: return 501;
    case 2: return 901;
    case 3: return 951;
    case 5: return 1011;
    default: return -1;
    }
}

PickListWrite ChangeLkhSivoog(std::int32_t account, int box) {
    OpenFileLkh();
    const auto group = std::int16_t(SivoogNewGroup(box));
    // The callback touches the group alone, so the record's other fields are left as they are.
    UpdateRecord(gLkhFile, account, gRecLkh, [group](RecLkh& r) { r.group = group; });
    for (int kind : {kKindCustomers, kKindSuppliers, kKindBanks, kKindCardCompanies}) {
        const QString file = ChooseGridFile(kind);
        if (FileExists(file)) DeleteFile(file);
    }
    // This global is shared with the chooser, so the kind picked earlier is lost here; cmdRClick
    // sets it again before each opening.
    gLakoachKind = kKindWholeIndex;
    return BuildChooseGrids();
}

frmChangeSivoog::frmChangeSivoog(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmChangeSivoog"));
    // The window deletes itself when closed, so the pointer returned by ShowChangeSivoog must not
    // be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("שינוי סיווג"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(9000), TwipsToPixels(5670));

    auto* layout = new QVBoxLayout(this);
    auto* fraLists = new QGroupBox(
        QStringLiteral("בחר לקוח, ספק, בנק או חברת כרטיסי אשראי מאחת הרשימות ולאחר מכן שנה את סיווגו למטה"), this);
    fraLists->setObjectName(QStringLiteral("Frame1"));
    auto* lists = new QHBoxLayout(fraLists);
    const char* const listCaptions[5] = {"לקוחות", "ספקים/ ק.משנה", "בנקים", "חברות כ.אשראי", "סעיפי מאזן"};
    for (int i = 0; i < 5; ++i) {
        cmdR[i] = new QPushButton(QString::fromUtf8(listCaptions[i]), fraLists);
        cmdR[i]->setObjectName(QStringLiteral("cmdR(%1)").arg(i));
        lists->addWidget(cmdR[i]);
        connect(cmdR[i], &QPushButton::clicked, this, [this, i] { cmdRClick(i); });
    }
    layout->addWidget(fraLists);

    auto* account = new QGridLayout();
    // Puts a caption in column col and its value in col + 1, and returns the value label. With col
    // 2 the value lands in column 3, which is why the stretches below go to columns 1, 3 and 5.
    const auto label = [&](const char* name, const char* caption, int col) {
        // The caption keeps its whole text; the value is one line high.
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        account->addWidget(l, 0, col);
        auto* v = new QLabel(this);
        v->setFrameShape(QFrame::Panel);
        v->setFrameShadow(QFrame::Sunken);
        v->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        v->setMinimumHeight(v->fontMetrics().height() + 6);
        SetTextAlign(v, TextAlign::Right);
        account->addWidget(v, 0, col + 1);
        return v;
    };
    lblSiduri = label("Label1", "מס' סדורי", 0);
    lblSiduri->setObjectName(QStringLiteral("lblSiduri"));
    lblKod = label("Label2", "קוד", 2);
    lblKod->setObjectName(QStringLiteral("lblKod"));
    lblSham = label("Label3", "שם", 4);
    lblSham->setObjectName(QStringLiteral("lblSham"));
    account->setColumnStretch(1, 1);
    account->setColumnStretch(3, 2);
    account->setColumnStretch(5, 4);
    layout->addLayout(account);

    auto* fraSivoog = new QGroupBox(QStringLiteral("סווג את החשבון שלעיל בקבוצה המסומנת"), this);
    fraSivoog->setObjectName(QStringLiteral("Frame2"));
    auto* boxes = new QHBoxLayout(fraSivoog);
    // Index 4 is left out, so chkSivoog[4] stays null and loops over the array must test for null.
    const int boxIndexes[5] = {0, 1, 2, 3, 5};
    const char* const boxCaptions[5] = {"לקוחות", "ספקים/ק.מ.", "בנקים", "חברות כ.אשראי", "סעיפי מאזן"};
    for (int k = 0; k < 5; ++k) {
        const int i = boxIndexes[k];
        chkSivoog[i] = new QCheckBox(QString::fromUtf8(boxCaptions[k]), fraSivoog);
        chkSivoog[i]->setObjectName(QStringLiteral("chkSivoog(%1)").arg(i));
        boxes->addWidget(chkSivoog[i]);
        // clicked is not emitted by setChecked, so clearing the other boxes in the handler does
        // not call it again.
        connect(chkSivoog[i], &QCheckBox::clicked, this, [this, i] { chkSivoogClick(i); });
    }
    layout->addWidget(fraSivoog);

    cmdIshur = new QPushButton(QStringLiteral("אישור"), this);
    cmdIshur->setObjectName(QStringLiteral("cmdIshur"));
    layout->addWidget(cmdIshur);
    connect(cmdIshur, &QPushButton::clicked, this, &frmChangeSivoog::cmdIshurClick);

    PlaceFormCentred(this);
    // Makes the chooser open for picking an account instead of editing keys.
    gChooseForKfula = false;
    ClearChoice();
}

frmChangeSivoog* frmChangeSivoog::ShowChangeSivoog(QWidget* parent) {
    auto* w = new frmChangeSivoog(parent);
    ShellShowChildWindow(w);
    return w;
}

void frmChangeSivoog::cmdRClick(int index) {
    // Buttons 0 to 3 serve directly as the list kind, so their order must agree with the kind
    // constants; button 4 is mapped by hand.
    gLakoachKind = index == 4 ? kKindBalanceSheet : index;
    // In mode 1 a click in the chooser returns the account here instead of opening its card.
    gChoosePickMode = 1;
    gChooseSortCol = 0;
    frmChooseCust::ShowChooser(this);
    // Closing the chooser from its title bar brings the main menus back, so they are hidden again
    // for this window.
    ShellHideMenusForForm();
    // The chooser zeroes gChosenLakoach when it loads, so 0 means it was closed without a choice.
    if (gChosenLakoach != 0)
        ShowChosenAccount();
    else
        ClearChoice();
}

void frmChangeSivoog::ShowChosenAccount() {
    if (gChosenLakoach <= 0) return;
    OpenFileLkh();
    gLkhFile.read(gChosenLakoach, gRecLkh);
    lblSiduri->setText(QString::number(gChosenLakoach));
    lblKod->setText(gRecLkh.code.trimmed());
    lblSham->setText(gRecLkh.name.trimmed());
    for (QCheckBox* b : chkSivoog)
        if (b) b->setEnabled(true);
}

// Makes the boxes exclusive while still allowing none: unticking the ticked box leaves any false
// and disables the confirm button.
void frmChangeSivoog::chkSivoogClick(int index) {
    bool any = false;
    for (int i = 0; i < 6; ++i) {
        if (!chkSivoog[i]) continue;
        if (i != index) chkSivoog[i]->setChecked(false);
        any = any || chkSivoog[i]->isChecked();
    }
    cmdIshur->setEnabled(any);
}

void frmChangeSivoog::cmdIshurClick() {
    int box = -1;
    for (int i = 0; i < 6; ++i)
        if (chkSivoog[i] && chkSivoog[i]->isChecked()) box = i;
    if (box < 0 || gChosenLakoach <= 0) return;
    MsgBoxRequest m;
    m.text = QStringLiteral("מאחר שהסיווג שונה, נא המתן בסבלנות לעדכון הטבלאות\nנא לחץ על אישור לעדכון הטבלאות");
    gMsgAnswer = ShowMsgBox(m);
    const PickListWrite lists = ChangeLkhSivoog(gChosenLakoach, box);
    ShowMessage(lists.ok() ? QStringLiteral("שוחזרו טבלאות לקוחות,ספקים/קבלני משנה,בנקים")
                           : PickListsNotWrittenText(lists, false),
                QString(), true);
    // Leaves the boxes disabled, so the next change has to start from a list button.
    ClearChoice();
}

void frmChangeSivoog::ClearChoice() {
    for (QCheckBox* b : chkSivoog) {
        if (!b) continue;
        b->setChecked(false);
        b->setEnabled(false);
    }
    cmdIshur->setEnabled(false);
    lblSiduri->clear();
    lblKod->clear();
    lblSham->clear();
    ShellHideMenusForForm();
}

void frmChangeSivoog::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    ShellBackToMainMenu();
}

} // namespace kem
