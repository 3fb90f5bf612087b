/*
 * Shows one customer's ledger card in a grid, with sorting, subtotals, a date cut, copying and a
 * switch to another tax year. ShowKartis keeps a single window and takes the customer from
 * gChosenLakoach; load reads the record and lays out the window, and BuildKartis fills the grid
 * from the KartisYear held in year_. lastRow_ marks the end of the card's own lines, and sorting,
 * balances and cuts depend on it. The card as first built is saved to a grid file before it is
 * changed, so the program's year can be restored without a rebuild.
 */
#include "cards/frmShowKartis_LK.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

#include "cards/CardWindowParts.h"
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
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/WindowLook.h"
#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/prevyear.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shell/globals.h"

namespace kem {

namespace {

// The one open card window, or null. ShowKartis sets it; closeEvent and the destructor clear it.
frmShowKartis_LK* sCurrent = nullptr;

// The order is the option number that sortBy and showSubtotals receive, so a caption cannot be
// moved without changing what its option does.
const char16_t* const kSortCaptions[8] = {u"מספר תנועה", u"חודש קליטה", u"תאריך ערך",   u"מספר אסמכתא",
                                          u"פרטים",      u"סכום עולה",  u"סכום יורד", u"חודש בתאריך ערך"};

const KartisCardSetup kCardSetup{.gridName = "vsC",
                                 .sortFrameName = "fraMiun",
                                 .sortCaptions = &kSortCaptions,
                                 .printCaption = u"הדפסת הכרטיס",
                                 .fixedRows = kKartisFixedRows,
                                 .pageCol = kKartisPageCol,
                                 .printMargins = 300,
                                 .firstSortOn = true};

// The document kind that the issuing window holds, selected again with its
// files under the program's document prefix.
void SelectMismachKind(int kind) {
    using Selector = void (*)();
    // Both tables are indexed by kind - 1 and must stay in step: kind 3 takes OpenMismachKabala
    // with layout 2, kind 10 takes OpenMismachHafkada with layout 3.
    static const Selector selectors[12] = {OpenMismachIska,  OpenMismachHeshKab, OpenMismachKabala,
                                           OpenMismachHesh,  OpenMismachKbz,     OpenMismachThIska,
                                           OpenMismachTzIska, OpenMismachThMas,  OpenMismachTzMas,
                                           OpenMismachHafkada, OpenMismachTM,   OpenMismachShovarPkHz};
    // The layout family of each kind: 1 documents with lines, 2 receipts, 3 deposit vouchers.
    static const int layouts[12] = {1, 1, 2, 1, 2, 1, 1, 1, 1, 3, 1, 1};
    // A kind outside 1..12 leaves the globals as they are and keeps the table lookups in bounds.
    if (kind < 1 || kind > 12) return;
    // Kind and layout are in place before the selector runs, so code it calls sees the new pair.
    gMismachKind = kind;
    gMismachLayout = layouts[kind - 1];
    selectors[kind - 1]();
}

} // namespace

// The base class is constructed first, so its grid and sort frame already exist when vsC and
// fraMiun take them over as this window's names for them.
frmShowKartis_LK::frmShowKartis_LK(QWidget* parent)
    : KartisCardWindow(kCardSetup, parent), vsC(grid_), fraMiun(sortFrame_) {
    setObjectName(QStringLiteral("frmShowKartis_LK"));
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("תצוגת כרטיס"));
    connect(vsC, &VsGrid::MouseMove, this, [this](int, int, double, double) { GridMouseMove(); });
    connect(vsC, &VsGrid::DblClick, this, &frmShowKartis_LK::GridDblClick);
}

frmShowKartis_LK::~frmShowKartis_LK() {
    // The test matters when a newer window has already taken the place: destroying the old one
    // must not clear its pointer.
    if (sCurrent == this) sCurrent = nullptr;
}

frmShowKartis_LK* frmShowKartis_LK::current() { return sCurrent; }

frmShowKartis_LK* frmShowKartis_LK::ShowKartis(QWidget* parent) {
    if (frmShowKartis_LK* w = sCurrent) {
        // An open window is reloaded just for a different customer. For the same one it comes
        // forward as the user left it, with its sort, cut and year.
        if (gChosenLakoach != w->account_) w->reload(gChosenLakoach);
        BringChildForward(w);
        return w;
    }
    auto* w = new frmShowKartis_LK(parent);
    // Set before showFirst, so code that runs during the showing can already find the window
    // through current().
    sCurrent = w;
    w->showFirst();
    return w;
}

void frmShowKartis_LK::load() {
    // Reloading reuses the window, so the flag is cleared to let the next unload do its work
    // again.
    unloaded_ = false;
    account_ = gChosenLakoach;
    progress_ = ActiveWindowProgress();

    RecalcItrotLK();
    // With no entries there is nothing to measure progress against, so the bar is hidden instead
    // of being given an empty range.
    if (progress_) {
        if (gKltCount < 1) progress_->setVisible(false);
        else progress_->setRange(1, 0, gKltCount, 0);
    }

    cutApplied_ = false;
    gKartisPikadon = KartisTrustLayout();
    // Notifications stay off while the grid is set up and filled, and must be turned on again
    // after BuildKartis, whose early return for an empty card also leads back there.
    vsC->gridModel()->setNotify(false);
    SetUpKartisGrid(vsC, gKartisPikadon);
    const int width = gKartisPikadon ? 13300 : 13095;
    const int gridWidth = gKartisPikadon ? 13100 : 12670;
    setFixedSize(TwipsToPixels(width), TwipsToPixels(7770));
    // The controls hang on the grid's two edges. In the plain layout x0 is (13095 - 12670) / 2 -
    // 60 = 152 and right is 12822; in the trust layout they are 40 and 13140. A new grid width
    // therefore moves the panels with it.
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
    // Emptied first, so that account 0 shows a blank record and not the customer read before.
    rec = RecLkh{};
    if (account_ > 0) gLkhFile.read(account_, rec);
    // The window keeps its own copy because gRecLkh is shared and may hold another customer by the
    // time the card is rebuilt or copied.
    rec_ = rec;
    // The code identifies the customer in another year's files, where the account number can
    // differ; see showYear.
    accountCode_ = rec.code.trimmed();
    yearAccount_ = account_;
    cutShown_ = false;
    year_ = KartisYear::Current(gKartisPikadon);
    WriteKartisTitleRows(vsC, account_, rec, gShnatMas);

    BuildKartis();
    vsC->gridModel()->setNotify(true);
    // initialLastRow_ keeps the program's year's value while yearLastRow_ follows the year on
    // show. showProgramYear needs the first to get back.
    initialLastRow_ = yearLastRow_ = lastRow_;
    fillCutDates();
    fillYears(gShnatMasNum);
    // After a reload the grid file may still hold the previous customer's card, so it must not
    // count as a saved copy.
    firstBuiltSaved_ = false;
}

// Saves the card once, and just while it shows the program's year uncut. A failed save leaves the
// flag false, and restoreCard then rebuilds the card.
void frmShowKartis_LK::beforeChange() {
    if (firstBuiltSaved_ || !year_->isCurrent() || cutApplied_) return;
    firstBuiltSaved_ = vsC->SaveGrid(QStringLiteral("kartis.gkr"));
}

void frmShowKartis_LK::BuildKartis() {
    HourglassScope hourglass;
    const KartisRules& rules = year_->rules();
    const bool cardCompany = AccountClassOfGroup(rec_.group) == AccountClass::CardCompany;
    KartisCard card = BuildKartisCard(*year_, yearAccount_, cardCompany, progress_);
    gTnaFirstUntransferred = card.firstUntransferred;
    gKartisRowMark = QStringLiteral(" ");
    gKartisSideMark = QStringLiteral(" ");

    if (card.empty()) {
        // Points at the last heading row, so the range of card lines from kKartisFixedRows to
        // lastRow_ is empty.
        lastRow_ = kKartisFixedRows - 1;
        if (progress_) progress_->setVisible(false);
        ShowMessage(QStringLiteral("אין נתונים לכרטיס לקוח מספר ") + QString::number(account_) +
                        QStringLiteral("\r\n") + rec_.name.trimmed(),
                    QString(), true);
        return;
    }
    gKartisRowMark = card.lastMark;
    // Room for every row of the card at once: its lines, the totals, a
    // breakdown row per counter account at most, and the tax withheld.
    constexpr int kSummaryRows = 16;
    // Taken out now because the card itself is moved into AppendKartisLines, while these rows are
    // needed last.
    const std::vector<KartisWithholding> withholding = std::move(card.withholding);
    // With 3 rows present, 200 lines, 120 counter accounts and 2 withholding rows, room is made
    // for 3 + 200 + 120 + 2 + 16 = 341 rows.
    vsC->gridModel()->reserveRows(vsC->Rows() + int(card.size()) + rules.indCount() + int(withholding.size()) +
                                  kSummaryRows);
    // The rows come in the order of the option on.
    AppendKartisLines(vsC, std::move(card), rules, sortOptionOn());
    // Must be read between the lines and the totals: if the grid has 203 rows now, lastRow_ is
    // 202, and the rows added below stay out of sorting and balances.
    lastRow_ = vsC->Rows() - 1;
    vsC->Select(0, 0);
    CalcKartisBalance(vsC, lastRow_, rules.trust);
    AppendKartisTotals(vsC, rules.trust);
    AppendKartisBreakdown(vsC, *year_);
    if (progress_) progress_->setVisible(false);
    // Column widths are fitted before the withholding rows are added, so those rows have no part
    // in them.
    vsC->AutoSize(0, kKcSide);
    AppendKartisWithholding(vsC, withholding);
}

// ---- Sorting, subtotals and the date cut -----------------------------------------

void frmShowKartis_LK::sortBy(int option) { SortKartisRows(vsC, lastRow_, option); }

void frmShowKartis_LK::recalcBalance() { CalcKartisBalance(vsC, lastRow_, gKartisPikadon); }

int frmShowKartis_LK::showSubtotals(int option) {
    return ShowKartisSubtotals(vsC, lastRow_, option, gKartisPikadon);
}

int frmShowKartis_LK::cutRows(qint64 from, qint64 to, bool fromSet, bool toSet) {
    return CutKartisRows(vsC, lastRow_, from, to, fromSet, toSet, gKartisPikadon);
}

void frmShowKartis_LK::restoreCard() {
    cutShown_ = false;
    // The saved grid serves the program's year alone. Another year, no saved copy or a failed load
    // goes on to the rebuild below.
    if (year_->isCurrent() && firstBuiltSaved_ && vsC->LoadGrid(QStringLiteral("kartis.gkr"))) {
        // The grid file brings back rows but not this window's count of card lines, so that is
        // restored separately.
        lastRow_ = yearLastRow_;
        return;
    }
    // BuildKartis appends to what the grid holds, so the old rows have to go first or the card
    // would appear twice.
    ClearKartisRows(vsC);
    vsC->gridModel()->setNotify(false);
    BuildKartis();
    vsC->gridModel()->setNotify(true);
    yearLastRow_ = lastRow_;
}

// ---- Copy -----------------------------------------------------------------------------

void frmShowKartis_LK::cmdToExcelClick() {
    // The heading cells are rewritten for the copy alone, and loading this file at the end undoes
    // it. It has a different name from kartis.gkr, so the first-built copy survives.
    vsC->SaveGrid(QStringLiteral("grid.gkr"));
    vsC->setTextMatrix(1, 5, KartisNameAndAddress(rec_));
    vsC->setTextMatrix(0, 2, QString());
    vsC->setTextMatrix(0, 3, QStringLiteral("תיק:"));
    for (int c = 6; c <= 10; ++c) vsC->setTextMatrix(1, c, QString());
    // The trust layout is copied through the side column, the plain one just through the credit
    // column.
    vsC->Select(0, 0, vsC->Rows() - 1, gKartisPikadon ? kKcSide : kKcCredit);
    vsC->CopySelection();
    ShowGridCopiedMessage();
    vsC->LoadGrid(QStringLiteral("grid.gkr"));
}

// ---- Grid events ----------------------------------------------------------------------

void frmShowKartis_LK::GridMouseMove() {
    const int r = vsC->MouseRow();
    const int c = vsC->MouseCol();
    if (r <= 0 || c < 0) {
        vsC->setToolTipText(QString());
        return;
    }
    // Mouse moves come in quick succession, so work is done again just when the pointer enters
    // another cell.
    if (r == gGridTipRow && c == gGridTipCol) return;
    gGridTipRow = r;
    gGridTipCol = c;
    switch (c) {
    case kKcMark: {
        vsC->setMousePointer(GridPointer::Default);
        const QString& mark = vsC->TextMatrix(r, kKcMark);
        if (mark == QStringLiteral("ט"))
            vsC->setToolTipText(QStringLiteral("האות ט מסמלת ששורה זאת נקלטה בתנועות להנה'ח ונחשבת כשורת טיוטה"));
        else if (mark == QStringLiteral("מ"))
            vsC->setToolTipText(QStringLiteral("האות מ מסמלת ששורה זאת לא נקלטה עדיין בתנועות להנה'ח ונלקחה "
                                               "ישירות ממסמכי חש/קבלות"));
        else
            vsC->setToolTipText(QString());
        break;
    }
    case kKcAccount: {
        vsC->setMousePointer(GridPointer::Default);
        // The account number comes from its own column, not from the cell under the mouse. It is
        // checked against the shown year's index, so a row without a valid number gets an empty
        // tip.
        const std::int32_t k = std::int32_t(Val(vsC->TextMatrix(r, kKcAccountNo)));
        if (k >= 1 && k <= year_->rules().indCount())
            vsC->setToolTipText(QStringLiteral("קוד מספר ") + QString::number(k) + QStringLiteral(" - ") +
                                year_->AccountName(k));
        else
            vsC->setToolTipText(QString());
        break;
    }
    case kKcReference:
        // The custom pointer uses the same test as GridDblClick, so it appears where a double
        // click can reprint a document.
        vsC->setMousePointer(KartisRowDocumentKind(vsC, r) > 0 ? GridPointer::Custom : GridPointer::Default);
        break;
    default:
        vsC->setMousePointer(GridPointer::Default);
        vsC->setToolTipText(QString());
    }
}

void frmShowKartis_LK::GridDblClick() {
    if (vsC->Col() != kKcReference) return;
    const int kind = KartisRowDocumentKind(vsC, vsC->Row());
    if (kind <= 0) return;
    // The reprint is a hook set elsewhere; while it is unset the double click does nothing.
    if (const auto& reprint = GetKartisHooks().ReprintMismach) reprint(kind, vsC->TextMatrix(vsC->Row(), kKcReference));
}

// ---- Another tax year -------------------------------------------------------------------

void frmShowKartis_LK::showYear(std::unique_ptr<KartisYear> year) {
    year_ = std::move(year);
    yearAccount_ = account_;
    // Account numbers belong to a year, so in another year the customer is looked up by code.
    // account_ itself stays the program's year's number, ready for the return.
    if (!year_->isCurrent()) yearAccount_ = FindKartisAccount(*year_, accountCode_, account_);
    cutShown_ = false;
    vsC->setTextMatrix(0, 8, year_->yearText());
    fillCutDates();
}

void frmShowKartis_LK::showOtherYear(int year) {
    // The saved copy stays the program's year's.
    showYear(KartisYear::Other(year, gKartisPikadon));
    // Another year is built afresh and not saved: beforeChange refuses years that are not current,
    // so kartis.gkr keeps the program's year.
    ClearKartisRows(vsC);
    vsC->gridModel()->setNotify(false);
    BuildKartis();
    vsC->gridModel()->setNotify(true);
    yearLastRow_ = lastRow_;
}

void frmShowKartis_LK::showProgramYear() {
    showYear(KartisYear::Current(gKartisPikadon));
    // Has to precede restoreCard, which copies it into lastRow_ when the file loads. If the
    // program's year ends at row 202 and the other year ended at 57, skipping this would leave 145
    // lines out of later sorts.
    yearLastRow_ = initialLastRow_;
    restoreCard();
}

void frmShowKartis_LK::unload() {
    // A second call must not clear gChosenLakoach again, as it may by then hold a new choice.
    if (unloaded_) return;
    unloaded_ = true;
    gChosenLakoach = 0;
    // Another year was read through the card's own files: the program's
    // year never left, so dropping them is the way back.
    year_.reset();
    // When the card was called from frmHafaka, the document kind saved in gHafakaKindSaved[0] is
    // selected again, along with its layout.
    if (gCallerFormName == QLatin1String("frmHafaka")) SelectMismachKind(gHafakaKindSaved[0]);
}

void frmShowKartis_LK::keyPressEvent(QKeyEvent* e) {
    // F1 is handled here and goes no further; other keys are left to the base window.
    if (VbKeyCode(e) == kKeyF1) {
        ShellShowContextHelp(0, false);
        return;
    }
    KartisCardWindow::keyPressEvent(e);
}

void frmShowKartis_LK::closeEvent(QCloseEvent* e) {
    unload();
    // Cleared at closing and not left to the destructor, since the object can outlive its close. A
    // ShowKartis in between then creates a new window and does not bring forward a closed one.
    if (sCurrent == this) sCurrent = nullptr;
    QWidget::closeEvent(e);
}

} // namespace kem
