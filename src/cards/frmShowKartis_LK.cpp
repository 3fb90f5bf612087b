#include "cards/frmShowKartis_LK.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include "cards/KartisGrid.h"
#include "cards/globals.h"
#include "cards/kartisbuild.h"
#include "cards/kartisyear.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/prevyear.h"
#include "shared/reclkh.h"
#include "shell/globals.h"

namespace kem {

namespace {

frmShowKartis_LK* sCurrent = nullptr;

const char16_t* const kSortCaptions[8] = {u"מספר תנועה", u"חודש קליטה", u"תאריך ערך",   u"מספר אסמכתא",
                                          u"פרטים",      u"סכום עולה",  u"סכום יורד", u"חודש בתאריך ערך"};

// The document kind that the issuing window holds, selected again with its
// files under the program's document prefix.
void SelectMismachKind(int kind) {
    using Selector = void (*)();
    static const Selector selectors[12] = {OpenMismachIska,  OpenMismachHeshKab, OpenMismachKabala,
                                           OpenMismachHesh,  OpenMismachKbz,     OpenMismachThIska,
                                           OpenMismachTzIska, OpenMismachThMas,  OpenMismachTzMas,
                                           OpenMismachHafkada, OpenMismachTM,   OpenMismachShovarPkHz};
    if (kind < 1 || kind > 12) return;
    gMismachKind = kind;
    selectors[kind - 1]();
}

} // namespace

frmShowKartis_LK::frmShowKartis_LK(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmShowKartis_LK"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    setWindowTitle(QStringLiteral("תצוגת כרטיס"));

    vsC = new VsGrid(this);
    vsC->setObjectName(QStringLiteral("vsC"));
    vsC->setEditable(GridEditable::None);

    fraMiun = new QGroupBox(QStringLiteral("אפשרויות מיון לפי"), this);
    fraMiun->setObjectName(QStringLiteral("fraMiun"));
    for (int i = 0; i < 8; ++i) {
        optMiun[std::size_t(i)] = new QRadioButton(QString::fromUtf16(kSortCaptions[i]), fraMiun);
        optMiun[std::size_t(i)]->setObjectName(QStringLiteral("optMiun_%1").arg(i));
        optMiun[std::size_t(i)]->setGeometry(TwipsToPixels(i < 4 ? 1950 : 90), TwipsToPixels(270 + (i % 4) * 330),
                                             TwipsToPixels(1800), TwipsToPixels(300));
    }
    optMiun[0]->setChecked(true);
    cmdShowST = new WrapButton(QStringLiteral("הצג סיכומי ביניים לפי המיון"), this);
    cmdShowST->setObjectName(QStringLiteral("cmdShowST"));
    cmdBitulST = new WrapButton(QStringLiteral("בטל תצוגת סיכומי הביניים "), this);
    cmdBitulST->setObjectName(QStringLiteral("cmdBitulST"));

    Fra2 = new QGroupBox(QStringLiteral("בחר חתך אחר"), this);
    Fra2->setObjectName(QStringLiteral("Fra2"));
    Label2 = new QLabel(QStringLiteral("מתאריך"), Fra2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label4 = new QLabel(QStringLiteral("עד תאריך"), Fra2);
    Label4->setObjectName(QStringLiteral("Label4"));
    cboFromDate = new QComboBox(Fra2);
    cboFromDate->setObjectName(QStringLiteral("cboFromDate"));
    cboToDate = new QComboBox(Fra2);
    cboToDate->setObjectName(QStringLiteral("cboToDate"));
    cmdIshur = new QPushButton(QStringLiteral("אשר חתך"), Fra2);
    cmdIshur->setObjectName(QStringLiteral("cmdIshur"));
    cmdBitul = new QPushButton(QStringLiteral("שחזר טבלה מקורית"), Fra2);
    cmdBitul->setObjectName(QStringLiteral("cmdBitul"));
    Label2->setGeometry(TwipsToPixels(2750), TwipsToPixels(300), TwipsToPixels(950), TwipsToPixels(300));
    cboFromDate->setGeometry(TwipsToPixels(300), TwipsToPixels(270), TwipsToPixels(2400), TwipsToPixels(330));
    Label4->setGeometry(TwipsToPixels(2750), TwipsToPixels(720), TwipsToPixels(950), TwipsToPixels(300));
    cboToDate->setGeometry(TwipsToPixels(300), TwipsToPixels(690), TwipsToPixels(2400), TwipsToPixels(330));
    cmdIshur->setGeometry(TwipsToPixels(2300), TwipsToPixels(1170), TwipsToPixels(1400), TwipsToPixels(400));
    cmdBitul->setGeometry(TwipsToPixels(100), TwipsToPixels(1170), TwipsToPixels(2100), TwipsToPixels(400));

    cmdPrint = new QPushButton(QStringLiteral("הדפסת הכרטיס"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdToExcel = new WrapButton(QStringLiteral("ביצוע פעולת 'העתק' של הטבלה לצורך הדבקה בגיליון אקסל או וורד או כל "
                                               "אוביקט אחר "),
                                this);
    cmdToExcel->setObjectName(QStringLiteral("cmdToExcel"));
    cboChoosDate = new QComboBox(this);
    cboChoosDate->setObjectName(QStringLiteral("cboChoosDate"));
    cmdShanaMekorit = new QPushButton(QStringLiteral("חזור לשנה מקורית"), this);
    cmdShanaMekorit->setObjectName(QStringLiteral("cmdShanaMekorit"));

    connect(vsC, &VsGrid::BeforeEdit, this, [](int, int, bool& cancel) { cancel = true; });
}

frmShowKartis_LK::~frmShowKartis_LK() {
    if (sCurrent == this) sCurrent = nullptr;
}

frmShowKartis_LK* frmShowKartis_LK::current() { return sCurrent; }

frmShowKartis_LK* frmShowKartis_LK::ShowKartis(QWidget* parent) {
    if (frmShowKartis_LK* w = sCurrent) {
        if (gChosenLakoach != w->account_) {
            const std::int32_t account = gChosenLakoach;
            w->unload();
            gChosenLakoach = account;
            w->load();
        }
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
        } else {
            w->raise();
            w->activateWindow();
        }
        return w;
    }
    auto* w = new frmShowKartis_LK(parent);
    sCurrent = w;
    w->load();
    ShellShowChildWindow(w);
    return w;
}

void frmShowKartis_LK::load() {
    unloaded_ = false;
    account_ = gChosenLakoach;
    progress_ = ActiveWindowProgress();

    RecalcItrotLK();
    if (progress_) {
        if (gKltCount < 1) progress_->setVisible(false);
        else progress_->setRange(1, 0, gKltCount, 0);
    }

    cutFlag_ = false;
    gKartisPikadon = KartisTrustLayout();
    vsC->gridModel()->setNotify(false);
    SetUpKartisGrid(vsC, gKartisPikadon);
    const int width = gKartisPikadon ? 13300 : 13095;
    const int gridWidth = gKartisPikadon ? 13100 : 12670;
    setFixedSize(TwipsToPixels(width), TwipsToPixels(7770));
    const int x0 = (width - gridWidth) / 2 - 60;
    vsC->setGeometry(TwipsToPixels(x0), TwipsToPixels(90), TwipsToPixels(gridWidth), TwipsToPixels(4900));
    const int right = x0 + gridWidth;
    fraMiun->setGeometry(TwipsToPixels(right - 3900), TwipsToPixels(5100), TwipsToPixels(3900), TwipsToPixels(1650));
    cmdShowST->setGeometry(TwipsToPixels(right - 3900), TwipsToPixels(6850), TwipsToPixels(1900), TwipsToPixels(480));
    cmdBitulST->setGeometry(TwipsToPixels(right - 1900), TwipsToPixels(6850), TwipsToPixels(1900), TwipsToPixels(480));
    Fra2->setGeometry(TwipsToPixels(right - 7850), TwipsToPixels(5100), TwipsToPixels(3800), TwipsToPixels(1650));
    cmdPrint->setGeometry(TwipsToPixels(right - 7850), TwipsToPixels(6850), TwipsToPixels(3800), TwipsToPixels(480));
    cboChoosDate->setGeometry(TwipsToPixels(x0), TwipsToPixels(5190), TwipsToPixels(3600), TwipsToPixels(360));
    cmdShanaMekorit->setGeometry(TwipsToPixels(x0), TwipsToPixels(5650), TwipsToPixels(3600), TwipsToPixels(420));
    cmdToExcel->setGeometry(TwipsToPixels(x0), TwipsToPixels(6250), TwipsToPixels(3600), TwipsToPixels(1080));
    PlaceFormCentred(this);

    RecLkh& rec = gRecLkh;
    rec = RecLkh{};
    if (account_ > 0) gLkhFile.read(account_, rec);
    year_ = KartisYear::Current(gKartisPikadon);
    WriteKartisTitleRows(vsC, account_, rec, gShnatMas);

    BuildKartis();
    vsC->gridModel()->setNotify(true);
    initialLastRow_ = lastRow_;
    FillKartisDateLists();

    cboChoosDate->clear();
    cboChoosDate->addItem(QStringLiteral("הדפס הכרטיס לשנת מס אחרת"));
    cboChoosDate->setCurrentIndex(0);
    cboChoosDate->addItems(ListKartisYears(gShnatMasNum));
    vsC->SaveGrid(QStringLiteral("kartis.gkr"));
}

void frmShowKartis_LK::BuildKartis() {
    HourglassScope hourglass;
    const KartisRules& rules = year_->rules();
    const bool cardCompany = AccountClassOfGroup(gRecLkh.group) == AccountClass::CardCompany;
    const KartisCard card = BuildKartisCard(*year_, account_, cardCompany, progress_);
    gTnaFirstUntransferred = card.firstUntransferred;
    gKartisRowMark = QStringLiteral(" ");
    gKartisSideMark = QStringLiteral(" ");

    if (card.lines.empty()) {
        if (progress_) progress_->setVisible(false);
        ShowMessage(QStringLiteral("אין נתונים לכרטיס לקוח מספר ") + QString::number(account_) +
                        QStringLiteral("\r\n") + gRecLkh.name.trimmed(),
                    QString(), true);
        return;
    }
    AppendKartisLines(vsC, card.lines, rules);
    gKartisRowMark = card.lines.back().mark;
    SortKartisFirstOrder(vsC);
    vsC->Select(0, 0);
    lastRow_ = vsC->Rows() - 1;
    CalcKartisBalance(vsC, lastRow_, rules.trust);
    AppendKartisTotals(vsC, rules.trust);
    AppendKartisBreakdown(vsC, *year_);
    if (progress_) progress_->setVisible(false);
    vsC->AutoSize(0, kKcSide);
    AppendKartisWithholding(vsC, card.withholding);
}

void frmShowKartis_LK::FillKartisDateLists() {
    cboFromDate->clear();
    cboToDate->clear();
    cboFromDate->addItems(KartisFromDates(year_->yearText()));
    cboToDate->addItems(KartisToDates(year_->yearText()));
    cboFromDate->setCurrentIndex(0);
    cboToDate->setCurrentIndex(11);
}

void frmShowKartis_LK::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    gChosenLakoach = 0;
    // Another year was read through the card's own files: the program's
    // year never left, so dropping them is the way back.
    year_.reset();
    if (gCallerFormName == QLatin1String("frmHafaka")) SelectMismachKind(gHafakaKindSaved[0]);
}

void frmShowKartis_LK::closeEvent(QCloseEvent* e) {
    unload();
    if (sCurrent == this) sCurrent = nullptr;
    QWidget::closeEvent(e);
}

} // namespace kem
