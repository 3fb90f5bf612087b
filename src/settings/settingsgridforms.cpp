#include "settings/settingsgridforms.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "issuing/mdlMismachim.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmTezoogatIndex.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "settings/globals.h"
#include "settings/settingsgrids.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {
namespace {

// The column of the index account's key in the income keys grid.
constexpr int kIndexKeyCol = 3;

bool Checked(const VsGrid& g, int row, int col) {
    return g.Cell(CellProp::Checked, row, col).toInt() == int(CellCheck::Checked);
}

void SaveGridFile(const VsGrid& grid, const QString& path) {
    if (!grid.SaveGrid(path))
        ShowMessage(QStringLiteral("לא ניתן לשמור את טבלת הבחירה") + QStringLiteral("\r\n") + path, ProgramTitle(), true);
}

} // namespace

// ---- Shared frame of the three windows -----------------------------------------

frmSettingsGrid::frmSettingsGrid(const QString& formName, const QString& gridName, const QString& pickName,
                                 const QString& pickLabel, bool pickMode, QWidget* parent)
    : SettingsDialog(parent), pickMode_(pickMode) {
    setObjectName(formName);
    grid_ = new VsGrid(this);
    grid_->setObjectName(gridName);
    pick_ = new VsGrid(this);
    pick_->setObjectName(pickName);
    pick_->hide();
    lblT = new QLabel(pickLabel, this);
    lblT->setObjectName(QStringLiteral("lblT"));
    lblT->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblT);
    layout->addWidget(grid_, 1);
    layout->addWidget(pick_, 1);

    connect(grid_, &VsGrid::AfterRowColChange, this, [this](int, int, int, int) {
        const int want = reachableCol(grid_->Col());
        if (want != grid_->Col()) grid_->setCol(want);
    });
    connect(grid_, &VsGrid::BeforeEdit, this, [this](int, int col, bool& cancel) {
        if (reachableCol(col) != col) {
            cancel = true;
            return;
        }
        const int limit = editLimit(col);
        if (limit >= 0) grid_->setEditMaxLength(limit);
    });
    connect(grid_, &VsGrid::AfterEdit, this, [this](int row, int col) { GridAfterEdit(row, col); });
    connect(pick_, &VsGrid::Click, this, [this] { PickClick(); });
    // Enter moves on, in the grid and in the cell's editor.
    connect(grid_, &VsGrid::KeyDown, this, [this](int& key, int shift) {
        if (key != kKeyReturn || shift) return;
        key = 0;
        MoveToNextCell();
    });
    connect(grid_, &VsGrid::KeyDownEdit, this, [this](int, int, int& key, int shift) {
        if (key != kKeyReturn || shift) return;
        key = 0;
        if (grid_->FinishEditing()) MoveToNextCell();
    });
}

void frmSettingsGrid::MoveToNextCell() {
    const int row = grid_->Row(), col = grid_->Col();
    if (col >= lastCol()) {
        if (row < grid_->Rows() - 1) grid_->Select(row + 1, reachableCol(1));
        return;
    }
    grid_->Select(row, reachableCol(col + 1));
}

void frmSettingsGrid::finishLoad(const QString& pickCaption, const QString& pickFile) {
    gDirty = false;
    if (pickMode_) {
        grid_->hide();
        setWindowTitle(pickCaption);
        lblT->show();
        pick_->LoadGrid(pickFile);
        pick_->show();
        pick_->setFocus();
    } else {
        fill(*grid_);
        grid_->setEditable(GridEditable::KeyboardMouse);
        if (grid_->Rows() > 1) grid_->Select(1, 1);
        grid_->setFocus();
    }
    SetKeyboardHebrew();
    PlaceFormCentred(this);
}

void frmSettingsGrid::GridAfterEdit(int row, int col) {
    if (store(row, col)) gDirty = true;
}

void frmSettingsGrid::PickClick() {
    const int row = pick_->MouseRow() >= 0 ? pick_->MouseRow() : pick_->Row();
    if (row <= 0 || row >= pick_->Rows()) return;
    if (pick(row)) accept();
}

void frmSettingsGrid::unload() {
    clearFlags();
    if (gDirty && !pickMode_) {
        SaveGridFile(*grid_, gridFile());
        gDirty = false;
    }
}

// ---- Income account keys ---------------------------------------------------------

frmHagdarotHachnasot::frmHagdarotHachnasot(QWidget* parent)
    : frmSettingsGrid(QStringLiteral("frmHagdarotHachnasot"), QStringLiteral("vsH"), QStringLiteral("vsH1"),
                      QStringLiteral("נא לחץ עם העכבר על שורת חשבון ההכנסה המבוקש"), gHachnasotFromHafaka, parent),
      kfula_(gChooseForKfula && !gHachnasotFromHafaka) {
    setWindowTitle(QStringLiteral("קביעת מפתחות חשבון של הכנסות"));
    cmdNext = new QPushButton(QStringLiteral("הבא"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setAutoDefault(false);
    cmdNext->hide();
    layout()->addWidget(cmdNext);
    connect(cmdNext, &QPushButton::clicked, this, [this] { accept(); });
    connect(pick_, &VsGrid::BeforeEdit, this, [](int, int, bool& cancel) { cancel = true; });
    // An index key must name an account of the index.
    connect(grid_, &VsGrid::ValidateEdit, this, [this](int row, int col, bool& cancel) {
        if (col != kIndexKeyCol || kfula_) return;
        const QString key = grid_->EditText();
        if (IncomeKeyNamesAccount(key)) return;
        AskYesNo(UnknownIncomeKeyQuestion(key), ProgramTitle(), 99);
        cancel = true;
        if (gMsgAnswer != kMsgYes) return; // the user stays in the cell
        grid_->FinishEditing(true);
        pickIndexKey(row);
    });
    connect(grid_, &VsGrid::DblClick, this, [this] { PickIndexKey(); });
    resize(TwipsToPixels(9000), TwipsToPixels(kfula_ ? 7170 : 8400));
    if (kfula_) {
        setWindowTitle(QStringLiteral("עדכון מפתחות חשבונות הכנסות של הנה'ח כפולה"));
        cmdNext->show();
    }
    finishLoad(QStringLiteral("חשבונות הכנסות לצורך בחירת חשבון הכנסה"), gGridFileGh);
    if (kfula_) grid_->Select(1, 4);
}

void frmHagdarotHachnasot::ShowHachnasot() {
    if (gHachnasotSetup) {
        CreateGridFileGh();
        return;
    }
    frmHagdarotHachnasot w(QApplication::activeWindow());
    RunModal(&w);
}

void frmHagdarotHachnasot::fill(VsGrid& grid) { BuildGhGrid(*grid.gridModel()); }

bool frmHagdarotHachnasot::store(int row, int col) {
    StoreGhCell(row, col, grid_->TextMatrix(row, col), Checked(*grid_, row, col));
    return true;
}

void frmHagdarotHachnasot::PickIndexKey() {
    if (pickMode_ || kfula_ || grid_->Col() != kIndexKeyCol) return;
    if (grid_->IsEditing()) grid_->FinishEditing(true);
    pickIndexKey(grid_->Row());
}

void frmHagdarotHachnasot::pickIndexKey(int row) {
    if (row < 1 || row >= grid_->Rows()) return;
    OpenFileInd();
    gIndFormMode = 2;
    gIndPrintMode = false;
    frmTezoogatIndex::ShowIndex(this);
    // The viewer brings the main menus back when it closes.
    ShellHideMenusForForm();
    const std::int32_t account = gChosenIndAccount;
    if (account < 1 || account > gIndFile.count()) return;
    gIndFile.read(account, gRecInd);
    grid_->setTextMatrix(row, kIndexKeyCol, gRecInd.key.trimmed());
    GridAfterEdit(row, kIndexKeyCol);
}

bool frmHagdarotHachnasot::pick(int row) {
    const QString name = pick_->TextMatrix(row, 1).trimmed();
    if (name.isEmpty()) return false;
    gCurKod = row;
    gPickedText = name;
    return true;
}

int frmHagdarotHachnasot::editLimit(int col) const {
    switch (col) {
    case 1: return 30;
    case kIndexKeyCol: return 8;
    case 4: return 10;
    default: return -1;
    }
}

int frmHagdarotHachnasot::reachableCol(int col) const {
    if (kfula_) return 4;
    return frmSettingsGrid::reachableCol(col);
}

QString frmHagdarotHachnasot::gridFile() const {
    gGridFileGh = gIndPath + QStringLiteral("gh");
    return gGridFileGh;
}

void frmHagdarotHachnasot::clearFlags() {
    gHachnasotFromHafaka = false;
    gChooseForKfula = false;
}

// ---- Short details -----------------------------------------------------------------

frmHagdarotPratimMekuzarim::frmHagdarotPratimMekuzarim(QWidget* parent)
    : frmSettingsGrid(QStringLiteral("frmHagdarotPratimMekuzarim"), QStringLiteral("VsP"), QStringLiteral("vsP1"),
                      QStringLiteral("נא לחץ עם העכבר על שורת פרטים מבוקשת"), gPratimFromHafaka, parent) {
    setWindowTitle(QStringLiteral("הגדרות פרטים מקוצרים"));
    connect(pick_, &VsGrid::BeforeEdit, this, [](int, int, bool& cancel) { cancel = true; });
    resize(TwipsToPixels(3600), TwipsToPixels(8400));
    finishLoad(QStringLiteral("פרטים מקוצרים לצורך בחירה"), gGridFileGp);
}

void frmHagdarotPratimMekuzarim::ShowPratimMekuzarim() {
    if (gPratimSetup) {
        CreateGridFileGp();
        return;
    }
    frmHagdarotPratimMekuzarim w(QApplication::activeWindow());
    RunModal(&w);
}

void frmHagdarotPratimMekuzarim::fill(VsGrid& grid) { BuildGpGrid(*grid.gridModel()); }

bool frmHagdarotPratimMekuzarim::store(int row, int col) {
    if (col != 1) return false;
    StoreGpCell(row, grid_->TextMatrix(row, col));
    return true;
}

bool frmHagdarotPratimMekuzarim::pick(int row) {
    const QString text = pick_->TextMatrix(row, 1).trimmed();
    if (text.isEmpty()) return false;
    gPratimCode = row;
    gPickedPratimText = text;
    return true;
}

QString frmHagdarotPratimMekuzarim::gridFile() const {
    gGridFileGp = gIndPath + QStringLiteral("gp");
    return gGridFileGp;
}

void frmHagdarotPratimMekuzarim::clearFlags() { gPratimFromHafaka = false; }

// ---- Catalogue numbers ---------------------------------------------------------------

frmHagdarotKtl::frmHagdarotKtl(QWidget* parent)
    : frmSettingsGrid(QStringLiteral("frmHagdarotKtl"), QStringLiteral("vsKtl"), QStringLiteral("vsKtl1"),
                      QStringLiteral("נא לחץ עם העכבר על שורת מספר קטלוגי מבוקש"), gKtlFromHafaka, parent) {
    setWindowTitle(QStringLiteral("הגדרות של מספרים קטלוגיים"));
    // The pick list takes edits, which nothing keeps; a click hands back the
    // row as it then stands.
    pick_->setEditable(GridEditable::KeyboardMouse);
    resize(TwipsToPixels(9000), TwipsToPixels(8400));
    if (!pickMode_) OpenFileKtl();
    finishLoad(QStringLiteral("טבלת מספרים קטלוגיים לצורך בחירת מספר קטלוגי"), gGridFileGktl);
}

void frmHagdarotKtl::ShowKtl() {
    if (gKtlSetup) {
        CreateGridFileGktl();
        return;
    }
    frmHagdarotKtl w(QApplication::activeWindow());
    RunModal(&w);
}

void frmHagdarotKtl::MoveToNextKtlCell() { MoveToNextCell(); }

void frmHagdarotKtl::fill(VsGrid& grid) { BuildGktlGrid(*grid.gridModel()); }

bool frmHagdarotKtl::store(int row, int col) { return StoreGktlCell(row, col, grid_->TextMatrix(row, col)); }

bool frmHagdarotKtl::pick(int row) {
    const double income = pick_->ValueMatrix(row, 1), pratim = pick_->ValueMatrix(row, 2);
    if (income <= 0 || pratim <= 0) return false;
    gPickedKtlNumber = row;
    gCurKod = CIntRound(income).value_or(0);
    gPratimCode = CIntRound(pratim).value_or(0);
    gPickedText = pick_->TextMatrix(row, 3);
    gPickedKtlAmount = pick_->ValueMatrix(row, 4);
    return true;
}

QString frmHagdarotKtl::gridFile() const { return gGridFileGktl; }

void frmHagdarotKtl::clearFlags() { gKtlFromHafaka = false; }

} // namespace kem
