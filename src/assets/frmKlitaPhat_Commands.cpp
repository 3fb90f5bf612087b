// The register commands of the asset window: the keys of its grid and the
// split frame.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "assets/AssetForms.h"
#include "assets/PhatFiles.h"
#include "assets/frmKlitaPhat.h"
#include "assets/globals.h"
#include "platform/Interaction.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/windowregistry.h"
#include "platform/RecordUpdate.h"

namespace kem {

namespace {

// The register record of a row's asset (frmKlitaPhat::rowAsset); false for
// 0, a row that holds no asset, the record then blank.
bool ReadRowAsset(std::int32_t n, RecRnp& rec) {
    rec = NewRecRnp();
    if (n < 1) return false;
    gRnpFile.read(n, rec);
    return true;
}

} // namespace

// The asset number and grid row go into the globals before the window opens, because the sale
// wizard copies both in its constructor. A row that holds no asset ends the command silently.
void frmKlitaPhat::SellAsset() {
    gMisparNeches = rowAsset(VsP->Row());
    gNechesGridRow = VsP->Row();
    if (gMisparNeches < 1) return;
    // The refusal is judged on the stored register record, not on what the grid's cells show.
    gRnpFile.read(gMisparNeches, gRecRnp);
    const QString refusal = SellRefusal(gRecRnp, gShnatMasNum);
    if (!refusal.isEmpty()) {
        AssetMessage(refusal);
        return;
    }
    if (!OpenRegisteredWindow(QStringLiteral("frmMechiratNeches")))
        AssetMessage(QStringLiteral("אפשרות זו עדיין אינה זמינה בגירסה זו של התוכנה"));
}

void frmKlitaPhat::CancelSale() {
    gMisparNeches = std::int32_t(VsP->ValueMatrix(VsP->Row(), kPcNeches));
    gNechesGridRow = VsP->Row();
    RecRnp rec;
    ReadRowAsset(rowAsset(gNechesGridRow), rec);
    const QString refusal = CancelSaleRefusal(rec, gShnatMasNum);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, QString(), false);
        return;
    }
    AskYesNo(QStringLiteral("האם לבטל את מכירת נכס מספר ") + QString::number(gMisparNeches) + QStringLiteral("?"),
             QString(), 0);
    if (gMsgAnswer != kMsgYes) return;
    // Asset n has its row at kPhatFixedRows + n - 1, so asset 1 sits right below the fixed rows. A
    // number past the grid's last row has no cell to blank. Ten blanks match the width of a
    // dd/mm/yyyy date.
    for (std::int32_t n : CancelAssetSale(gMisparNeches, gPhatMode, gShnatMasNum)) {
        const int row = kPhatFixedRows + n - 1;
        if (row < VsP->Rows()) VsP->setTextMatrix(row, kPcMechira, QString(10, QChar(' ')));
    }
    ShowMessage(QStringLiteral("בוטלה מכירת נכס מספר ") + QString::number(gMisparNeches), QString(), false);
}

void frmKlitaPhat::CancelAllSalesOfYear() {
    gWorkPath = GraPath(gPhatMode);
    if (!FileHasData(gWorkPath)) {
        ShowMessage(QStringLiteral("לא נמצאו מכירות נכסים בשנת המס ") + gShnatMas, QString(), false);
        return;
    }
    AskYesNo(QStringLiteral("האם ברצונך לבטל את כל מכירות הנכסים בשנת המס ") + gShnatMas + QStringLiteral("?"),
             QString(), 0);
    if (gMsgAnswer != kMsgYes) return;
    CancelAllSales(gPhatMode, gShnatMasNum);
    // Rows are matched by how the cell's text ends: in tax year 2015 a sale of 31/12/2015 is
    // blanked, while one of 31/12/2014 stays.
    for (int r = kPhatFixedRows; r < VsP->Rows(); ++r)
        if (VsP->TextMatrix(r, kPcMechira).endsWith(gShnatMas))
            VsP->setTextMatrix(r, kPcMechira, QString(10, QChar(' ')));
    ShowMessage(QStringLiteral("בוטלו כל מכירות הנכסים בשנת המס ") + gShnatMas, QString(), false);
}

void frmKlitaPhat::AllowMainAsset() {
    ShowMessage(QStringLiteral("כעת באפשרותך לרשום את מספר הנכס הראשי"), QString(), false);
    mainAssetAllowed_ = true;
    VsP->setFocus();
}

void frmKlitaPhat::UnlockAccum() { gAccumLockOn = false; }

// Fixes the row, its cost and its accumulated depreciation in splitRow_, splitCost_ and
// splitAccum_. cmdIshur_Click works from these, so moving the grid's current row afterwards does
// not change what is split.
void frmKlitaPhat::StartSplit() {
    const int row = VsP->Row();
    if (row < kPhatFixedRows) return;
    RecRnp rec;
    const bool inRegister = ReadRowAsset(rowAsset(row), rec);
    const QString refusal = SplitRefusal(rec, inRegister);
    if (!refusal.isEmpty()) {
        AssetMessage(refusal);
        return;
    }
    splitCost_ = CLngRoundOr0(VsP->ValueMatrix(row, kPcMehir));
    splitAccum_ = CLngRoundOr0(VsP->ValueMatrix(row, kPcNizbar));
    splitRow_ = row;
    // The boxes keep the texts of an earlier split until here. They must be empty before
    // updateSplitSum, or old pieces would enter the new sum.
    for (int i = 0; i < 10; ++i) {
        TxtK[std::size_t(i)]->clear();
        TxtA[std::size_t(i)]->clear();
    }
    LblP[0]->setText(QStringLiteral("פיצול נכס מספר ") + QString::number(rowAsset(row)) + QStringLiteral(" - ") +
                     VsP->TextMatrix(row, kPcShem) + QStringLiteral(" - ") + QStringLiteral("עלות ") +
                     QString::number(splitCost_) + QStringLiteral(" ") + QStringLiteral("ש") + QChar(0x22) +
                     QStringLiteral("ח"));
    LblP[3]->setText(QStringLiteral("סה\"כ עלות"));
    updateSplitSum();
    FraPizul->setGeometry(rect());
    FraPizul->show();
    FraPizul->raise();
    TxtK[0]->setFocus();
}

// The label written here is also the figure that cmdIshur_Click compares with the split cost, so
// it has to be refreshed whenever a cost changes.
void frmKlitaPhat::updateSplitSum() {
    std::vector<QString> costs;
    for (QLineEdit* t : TxtA) costs.push_back(t->text());
    LblSachP->setText(QString::number(SplitCostSum(costs)));
}

// Marks and saves the split row first, then gives each piece a row of its own, and last puts the
// split date on the register record. Without a split in progress splitRow_ is -1 and nothing
// happens.
void frmKlitaPhat::cmdIshur_Click() {
    if (splitRow_ < kPhatFixedRows) return;
    // The pieces must add up to the cost exactly: for a cost of 1000, 600 and 300 are refused and
    // 600 and 400 go on.
    if (std::int32_t(Val(LblSachP->text())) != splitCost_) {
        AssetMessage(QStringLiteral("סך עלות הנכסים שונה מעלות הנכס שפוצל") + QChar('\n') +
                     QStringLiteral("עלות הנכס שפוצל הינו סך ") + QString::number(splitCost_) + QChar('\n') +
                     QStringLiteral("נא לתקן את העלויות עד להגעה לסך הנ'ל"));
        return;
    }
    const QString year = gShnatMas;
    VsP->setTextMatrix(splitRow_, kPcPizul, QStringLiteral("01/01/") + year);
    changedRows_.insert(splitRow_);
    // If the split row cannot be saved, the command ends before a row is made for a piece, and the
    // frame stays open.
    if (!saveRow(splitRow_)) return;

    std::vector<std::int32_t> costs;
    for (QLineEdit* t : TxtA) costs.push_back(CLngRoundOr0(Val(t->text())));
    // The shares are worked out from the whole list of ten costs, so shares[i] belongs to the
    // piece in costs[i], skipped boxes included.
    const std::vector<std::int32_t> shares = SplitAccumShares(costs, splitCost_, splitAccum_);
    bool first = true;
    for (int i = 0; i < 10; ++i) {
        // A piece without a cost above 0 gets no row, even when a name was typed for it.
        if (costs[std::size_t(i)] <= 0) continue;
        int row = lastRow();
        // The empty new row takes the first piece, unless it already holds an asset.
        if (!first || !newRows_.contains(row)) row = appendNewRow();
        first = false;
        // These columns pass unchanged from the split asset to the piece; name, cost and
        // accumulated depreciation are the piece's own.
        for (int c : {int(kPcKvuza), int(kPcRechisha), int(kPcAhooz), int(kPcRashi), int(kPcRechev)})
            VsP->setTextMatrix(row, c, VsP->TextMatrix(splitRow_, c));
        VsP->setTextMatrix(row, kPcShem, TxtK[std::size_t(i)]->text());
        VsP->setTextMatrix(row, kPcMehir, TxtA[std::size_t(i)]->text());
        VsP->setTextMatrix(row, kPcNizbar, QString::number(shares[std::size_t(i)]));
        // The split date belongs to the asset that was split, so a piece starts with that column
        // empty, along with the other columns listed.
        for (int c : {int(kPcPizul), int(kPcHafala), int(kPcMechira), int(kPcIluz), int(kPcKizuz), int(kPcRevaKizuz)})
            VsP->setTextMatrix(row, c, QString());
        changedRows_.insert(row);
        saveRow(row);
    }
    const std::int32_t n = std::int32_t(VsP->ValueMatrix(splitRow_, kPcNeches));
    if (n >= 1 && n <= gRnpFile.count()) {
        RecRnp rec{};
        // The record holds the date without slashes, 01012015, where the grid's cell holds
        // 01/01/2015.
        UpdateRecord(gRnpFile, n, rec, [&year](RecRnp& r) { r.datepizul.set(QStringLiteral("0101") + year); });
    }
    VsP->setTopRow(lastRow());
    AddEmptyAssetRow();
    changedRows_.clear();
    ShowMessage(QStringLiteral("טבלת הנכסים עודכנה"), QString(), false);
    FraPizul->hide();
    // A value below the fixed rows makes a repeated confirmation return at its first test.
    splitRow_ = -1;
}

// Nothing is written before cmdIshur_Click, so leaving the split only hides the frame and forgets
// the row.
void frmKlitaPhat::cmdBitul_Click() {
    AskYesNo(QStringLiteral("האם לצאת ללא שמירת הפיצול?"), QString(), 99);
    if (gMsgAnswer != kMsgYes) return;
    FraPizul->hide();
    splitRow_ = -1;
}

} // namespace kem
