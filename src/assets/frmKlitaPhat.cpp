#include "assets/frmKlitaPhat.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "assets/AssetForms.h"
#include "assets/PhatCalc.h"
#include "assets/frmIdkunKvuzotPhat.h"
#include "assets/frmShowShiurePhat.h"
#include "assets/globals.h"
#include "masterdata/MasterDataLink.h"
#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/TypedText.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "shared/apperrors.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/windowregistry.h"

namespace kem {

namespace {

QPointer<frmKlitaPhat>& TheWindow() {
    static QPointer<frmKlitaPhat> w;
    return w;
}


struct Heading {
    const char16_t* top;
    const char16_t* bottom;
    int width;
};
const Heading kHeadings[kPhatCols] = {
    {u"מספר", u"נכס", 510},           {u"קוד ", u"קבוצה", 615},       {u"", u"שם הנכס", 2475},
    {u"תאריך ", u"רכישה", 1095},      {u"מחיר", u"מקורי", 1050},      {u"", u"% פחת", 645},
    {u"פחת נצבר", u"לסוף ", 1050},    {u"תאריך", u"מכירה", 1095},     {u"תאריך", u"פיצול", 1095},
    {u"מס' נכס", u"ראשי", 660},       {u"סכום פחת", u"שנתי מאולץ", 1050}, {u"סימון לנכס", u"שהוא רכב", 960},
    {u"תאריך", u"הפעלה", 1095},       {u"קיזוז מנכס", u"מספר", 960},  {u"מספר הנכס שיצר", u"את הרווח המקוזז", 960},
};

QString TipOf(int col) {
    switch (col) {
    case kPcRashi:
        return QStringLiteral("ואח'כ רשום את מספר הנכס הראשי") + QChar(kRlm) + QStringLiteral(" F2 ") +
               QStringLiteral("אם נכס זה משמש כהשבחה/נכס מישני לנכס אחר הקש בשדה זה");
    case kPcKvuza: return QStringLiteral("לחץ כאן לחיצה כפולה עם העכבר לשליפת קוד קבוצה מתוך טבלה");
    case kPcAhooz: return QStringLiteral("לחץ כאן לחיצה כפולה עם העכבר לשליפת אחוז פחת מתוך טבלה");
    case kPcPizul:
        return QStringLiteral("ואח'כ פעל לפי ההוראות על המסך. יש צורך בפיצול כאשר מוכרים חלק מנכס") + QChar(kRlm) +
               QStringLiteral(" F3 ") + QStringLiteral("לפיצול נכס לחץ בשדה זה");
    case kPcMechira:
        return QStringLiteral("אין אפשרות לרשום כאן תאריך מכירה. תאריך המכירה יישתל כאן אוטומטית לאחר ביצוע מכירת הנכס");
    case kPcIluz:
        return QStringLiteral("בשדה זה רשום סכום פחת מאולץ אם ברצונך שלא יחושב פחת אוטומטי לפי שיעור פחת הקבוע בתקנות");
    default: return {};
    }
}

const QString kDatePrompt = QStringLiteral("תאריך הרכישה אינו חוקי");

} // namespace

frmKlitaPhat::frmKlitaPhat(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmKlitaPhat"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    build();
    TheWindow() = this;
    PlaceAssetForm(this);
    setWindowTitle(gPhatMode == 1 ? QStringLiteral("קליטת נכסים לטופס פחת חשבונאי")
                                  : QStringLiteral("קליטת נכסים לטופס פחת י") + QChar(0x22) + QStringLiteral("א"));
    LoadAssetGrid();
}

frmKlitaPhat::~frmKlitaPhat() {
    if (TheWindow() == this) TheWindow() = nullptr;
}

frmKlitaPhat* frmKlitaPhat::Instance() { return TheWindow(); }

frmKlitaPhat* frmKlitaPhat::Open() {
    if (frmKlitaPhat* w = TheWindow()) {
        w->show();
        w->raise();
        return w;
    }
    auto* w = new frmKlitaPhat;
    ShellShowChildWindow(w);
    return w;
}

void frmKlitaPhat::build() {
    VsP = new VsGrid(this);
    VsP->setObjectName(QStringLiteral("VsP"));
    VsP->setEditable(GridEditable::KeyboardMouse);
    VsP->setCols(kPhatCols);
    VsP->setRows(kPhatFixedRows);
    VsP->setFixedRows(kPhatFixedRows);
    VsP->setFixedCols(0);
    for (int c = 0; c < kPhatCols; ++c) {
        VsP->setColKey(c, QString::fromLatin1(kPhatColKeys[std::size_t(c)]));
        VsP->setTextMatrix(0, c, QString::fromUtf16(kHeadings[c].top));
        VsP->setTextMatrix(1, c, QString::fromUtf16(kHeadings[c].bottom));
        VsP->setColWidth(c, kHeadings[c].width);
        VsP->setFixedAlignment(c, CellAlign::CenterCenter);
    }
    VsP->setColAlignment(kPcShem, CellAlign::RightCenter);
    VsP->setColFormat(kPcMehir, QStringLiteral("#,###"));
    VsP->setColFormat(kPcAhooz, QStringLiteral("#.##"));
    VsP->setColFormat(kPcNizbar, QStringLiteral("#,###"));
    VsP->setColEditMask(kPcRechisha, QStringLiteral("##/##/####"));
    VsP->setColEditMask(kPcHafala, QStringLiteral("##/##/####"));

    const char16_t* const lines[3] = {u"למכירת נכס לחץ F7 כאשר הינך נמצא בשורת הנכס שנמכר",
                                      u"לביטול כל מכירות הנכסים בשנת המס הנוכחית לחץ Ctrl + F7",
                                      u"לביטול מכירת נכס לחץ F5 בשורת הנכס שנמכר"};
    auto* instructions = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Lbl2[std::size_t(i)] = new QLabel(QString::fromUtf16(lines[i]), this);
        Lbl2[std::size_t(i)]->setObjectName(QStringLiteral("Lbl2_%1").arg(i));
        instructions->addWidget(Lbl2[std::size_t(i)]);
    }
    const char16_t* const captions[4] = {u"י.פ. עלות", u"תוספות השנה", u"פחת נצבר שנה קודמת", u"יתרה להפחתה"};
    auto* totals = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        LBL1[std::size_t(i)] = new QLabel(QString::fromUtf16(captions[i]), this);
        LBL1[std::size_t(i)]->setObjectName(QStringLiteral("LBL1_%1").arg(i));
        lblSchoom[std::size_t(i)] = new QLabel(this);
        lblSchoom[std::size_t(i)]->setObjectName(QStringLiteral("lblSchoom_%1").arg(i));
        lblSchoom[std::size_t(i)]->setFrameShape(QFrame::Panel);
        lblSchoom[std::size_t(i)]->setFrameShadow(QFrame::Sunken);
        SetTextAlign(lblSchoom[std::size_t(i)], TextAlign::Left);
        lblSchoom[std::size_t(i)]->setMinimumWidth(TwipsToPixels(1500));
        totals->addWidget(LBL1[std::size_t(i)], 0, i);
        totals->addWidget(lblSchoom[std::size_t(i)], 1, i);
    }
    cmdPrint = new QPushButton(QStringLiteral("הדפס את טופס הפחת"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    auto* foot = new QHBoxLayout;
    foot->addLayout(instructions);
    foot->addStretch();
    foot->addLayout(totals);
    foot->addSpacing(TwipsToPixels(300));
    foot->addWidget(cmdPrint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(VsP, 1);
    layout->addLayout(foot);
    resize(TwipsToPixels(15315 + 700), TwipsToPixels(8400));

    // The split frame, over the whole window.
    FraPizul = new QFrame(this);
    FraPizul->setObjectName(QStringLiteral("FraPizul"));
    FraPizul->setFrameShape(QFrame::Box);
    FraPizul->setAutoFillBackground(true);
    auto* split = new QGridLayout(FraPizul);
    for (int i = 0; i < 4; ++i) {
        LblP[std::size_t(i)] = new QLabel(FraPizul);
        LblP[std::size_t(i)]->setObjectName(QStringLiteral("LblP_%1").arg(i));
    }
    LblP[1]->setText(QStringLiteral("כותרת"));
    LblP[2]->setText(QStringLiteral("סכום עלות"));
    LblP[3]->setText(QStringLiteral("סה\"כ עלות"));
    QFont title = LblP[0]->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() + 2);
    LblP[0]->setFont(title);
    split->addWidget(LblP[0], 0, 0, 1, 3);
    split->addWidget(LblP[1], 1, 0);
    split->addWidget(LblP[2], 1, 1);
    for (int i = 0; i < 10; ++i) {
        TxtK[std::size_t(i)] = new QLineEdit(FraPizul);
        TxtK[std::size_t(i)]->setObjectName(QStringLiteral("TxtK_%1").arg(i));
        TxtK[std::size_t(i)]->setMaxLength(40);
        TxtA[std::size_t(i)] = new QLineEdit(FraPizul);
        TxtA[std::size_t(i)]->setObjectName(QStringLiteral("TxtA_%1").arg(i));
        SetTextAlign(TxtA[std::size_t(i)], TextAlign::Left);
        TxtK[std::size_t(i)]->installEventFilter(this);
        TxtA[std::size_t(i)]->installEventFilter(this);
        // Whole shekels, typed or pasted.
        SetAmountBoxRule(TxtA[std::size_t(i)], 0, false);
        split->addWidget(TxtK[std::size_t(i)], 2 + i, 0);
        split->addWidget(TxtA[std::size_t(i)], 2 + i, 1);
        connect(TxtA[std::size_t(i)], &QLineEdit::textChanged, this, [this] { updateSplitSum(); });
    }
    LblSachP = new QLabel(FraPizul);
    LblSachP->setObjectName(QStringLiteral("LblSachP"));
    LblSachP->setFrameShape(QFrame::Panel);
    SetTextAlign(LblSachP, TextAlign::Left);
    split->addWidget(LblP[3], 12, 0);
    split->addWidget(LblSachP, 12, 1);
    cmdIshur = new QPushButton(QStringLiteral("אישור"), FraPizul);
    cmdIshur->setObjectName(QStringLiteral("cmdIshur"));
    cmdBitul = new QPushButton(QStringLiteral("ביטול"), FraPizul);
    cmdBitul->setObjectName(QStringLiteral("cmdBitul"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdIshur);
    buttons->addWidget(cmdBitul);
    buttons->addStretch();
    split->addLayout(buttons, 13, 0, 1, 3);
    split->setColumnStretch(2, 1);
    split->setColumnMinimumWidth(0, TwipsToPixels(4500));
    split->setRowStretch(14, 1);
    FraPizul->hide();

    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdIshur, &QPushButton::clicked, this, [this] { cmdIshur_Click(); });
    connect(cmdBitul, &QPushButton::clicked, this, [this] { cmdBitul_Click(); });
    connect(VsP, &VsGrid::BeforeEdit, this, &frmKlitaPhat::onBeforeEdit);
    connect(VsP, &VsGrid::AfterEdit, this, &frmKlitaPhat::onAfterEdit);
    connect(VsP, &VsGrid::AfterRowColChange, this, &frmKlitaPhat::SaveAssetRow);
    connect(VsP, &VsGrid::KeyDown, this, &frmKlitaPhat::onKeyDown);
    connect(VsP, &VsGrid::KeyDownEdit, this, [this](int, int, int& key, int shift) {
        if (key == 118 || key == 116) {   // F7, F5: the edit ends first
            if (!VsP->FinishEditing()) return;
            onKeyDown(key, shift);
        }
    });
    connect(VsP, &VsGrid::KeyPress, this, &frmKlitaPhat::onKeyPress);
    connect(VsP, &VsGrid::KeyPressEdit, this, &frmKlitaPhat::onKeyPressEdit);
    connect(VsP, &VsGrid::MouseMove, this, [this](int, int, double, double) { onMouseMove(); });
    connect(VsP, &VsGrid::MouseDown, this, [this](int button, int shift, double, double) { onMouseDown(button, shift); });
    connect(VsP, &VsGrid::DblClick, this, [this] { PickFromTable(); });
    qApp->installEventFilter(this);
}

void frmKlitaPhat::placeSplitFrame() { FraPizul->setGeometry(rect()); }

int frmKlitaPhat::lastRow() const { return VsP->Rows() - 1; }

void frmKlitaPhat::setCell(int row, int col, const QString& text) { VsP->setTextMatrix(row, col, text); }

// ---- Load ---------------------------------------------------------------------------

void frmKlitaPhat::LoadAssetGrid() {
    totals_ = AssetTotals{};
    gDateError = false;
    changedRows_.clear();
    yearMarkRows_.clear();
    captionRows_.clear();
    newRows_.clear();
    loaded_.clear();
    VsP->setRows(kPhatFixedRows);
    VsP->setColComboList(kPcRechev, VehicleKindList());
    VsP->setTextMatrix(1, kPcNizbar, QStringLiteral("לסוף ") + gShnatMasPrev);
    const std::int32_t count = gRnpFile.count();
    const bool busy = gRnpFile.length() > 500 * 1024;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    VsP->setRedraw(false);
    VsP->setRows(kPhatFixedRows + count);
    if (count > 0) {
        RecordScanner rnpScan(gRnpFile, 1, count);
        RecordScanner phtScan(gPhtFile, 1, count);
        const std::int32_t phtCount = gPhtFile.count();
        while (const RecRnp* rnp = rnpScan.nextAs<RecRnp>()) {
            const std::int32_t n = rnpScan.number();
            RecPht pht = NewRecPht();
            if (n <= phtCount)
                if (const RecPht* p = phtScan.nextAs<RecPht>()) pht = *p;
            const int row = kPhatFixedRows + n - 1;
            const auto cells = AssetCellTexts(*rnp, pht, n, count);
            for (int c = 0; c < kPhatCols; ++c) VsP->setTextMatrix(row, c, cells[std::size_t(c)]);
            if (rnp->kodkvuza < 1) {
                VsP->setCell(CellProp::BackColor, row, kPcShem, palette().color(QPalette::Button));
                VsP->setCell(CellProp::ForeColor, row, kPcShem, QColor(255, 0, 255));
                captionRows_.insert(row);
            }
            AddAssetToTotals(totals_, *rnp, pht, gShnatMasNum);
            loaded_.insert(n, AssetRecords{*rnp, pht});
        }
    }
    VsP->setRedraw(true);
    setTotals();
    SetKeyboardHebrew();
    VsP->setTopRow(lastRow());
    AddEmptyAssetRow();
    changedRows_.clear();
    if (busy) QApplication::restoreOverrideCursor();
}

void frmKlitaPhat::setTotals() {
    const std::int32_t values[4] = {totals_.openingCost, totals_.additions, totals_.accumPrior, totals_.balance()};
    for (int i = 0; i < 4; ++i) lblSchoom[std::size_t(i)]->setText(Format(values[i], QStringLiteral("#,##0")));
}

int frmKlitaPhat::appendNewRow() {
    VsP->setRows(VsP->Rows() + 1);
    const int row = lastRow();
    // The number the asset will likely get; it takes its own when written.
    VsP->setTextMatrix(row, kPcNeches, QString::number(std::max(row - 1, gRnpFile.count() + 1)));
    newRows_.insert(row);
    return row;
}

void frmKlitaPhat::AddEmptyAssetRow() {
    const int row = appendNewRow();
    VsP->setTextMatrix(row, kPcRechev, QStringLiteral("0"));
    VsP->setTopRow(std::max(kPhatFixedRows, VsP->TopRow() + 1));
    VsP->Select(row, kPcKvuza);
    lastRecRow_ = row;
}

// ---- Rows ----------------------------------------------------------------------------

AssetRowCells frmKlitaPhat::rowCells(int row) const {
    AssetRowCells r;
    r.asset = std::int32_t(VsP->ValueMatrix(row, kPcNeches));
    r.group = VsP->ValueMatrix(row, kPcKvuza);
    r.name = VsP->TextMatrix(row, kPcShem);
    r.purchase = VsP->TextMatrix(row, kPcRechisha);
    r.cost = VsP->ValueMatrix(row, kPcMehir);
    r.rate = VsP->ValueMatrix(row, kPcAhooz);
    r.accum = VsP->ValueMatrix(row, kPcNizbar);
    r.sale = VsP->TextMatrix(row, kPcMechira);
    r.split = VsP->TextMatrix(row, kPcPizul);
    r.mainAsset = VsP->ValueMatrix(row, kPcRashi);
    r.forced = VsP->ValueMatrix(row, kPcIluz);
    r.vehicle = VsP->TextMatrix(row, kPcRechev);
    r.firstUse = VsP->TextMatrix(row, kPcHafala);
    r.kizuz = VsP->ValueMatrix(row, kPcKizuz);
    r.revaKizuz = VsP->ValueMatrix(row, kPcRevaKizuz);
    r.nameIsCaption = captionRows_.contains(row) && r.name == CancelledRowCaption();
    return r;
}

bool frmKlitaPhat::saveRow(int row, bool* keepOpen) {
    if (row < kPhatFixedRows || row >= VsP->Rows()) return true;
    const AssetRowCells cells = rowCells(row);
    const QString refusal = RowNotSavedMessage(cells);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, QString(), true);
        return false;
    }
    // A purchase date that is no date is refused here, where it is entered.
    CheckDate(cells.purchase, kDatePrompt);
    if (gDateError) {
        VsP->Select(row, kPcRechisha);
        VsP->setFocus();
        return false;
    }
    AssetRecords saved;
    std::int32_t asset = cells.asset;
    try {
        if (newRows_.contains(row)) {
            // A new asset takes the next number when it is written, so that
            // another station's new asset is never written over.
            asset = AddAssetRecord(cells, yearMarkRows_.contains(row), gShnatMasNum, saved);
            newRows_.remove(row);
            if (row != kPhatFixedRows + asset - 1) reloadInOrder();
        } else {
            const auto known = loaded_.constFind(asset);
            saved = SaveAssetRecord(cells, known == loaded_.constEnd() ? nullptr : &*known,
                                    yearMarkRows_.contains(row), gShnatMasNum);
        }
    } catch (const FileError& e) {
        const bool kept = TellRowNotSaved(QStringLiteral("ארעה שגיאה בשמירת הנכס ולכן הנכס לא נשמר"), e, keepOpen);
        if (keepOpen) *keepOpen = kept;
        // The cursor stays on the row, as typed.
        if (VsP->Row() != row) VsP->Select(row, kPcShem);
        return false;
    }
    loaded_.insert(asset, saved);
    // The row shows the asset as the files now hold it, with what other
    // stations changed in the meantime.
    const auto shown = AssetCellTexts(saved.rnp, saved.pht, asset, gRnpFile.count());
    for (int c = 0; c < kPhatCols; ++c)
        if (VsP->TextMatrix(row, c) != shown[std::size_t(c)]) VsP->setTextMatrix(row, c, shown[std::size_t(c)]);
    changedRows_.remove(row);
    yearMarkRows_.remove(row);
    const QString cut = ForcedAmountCutMessage(asset, saved.rnp, saved.pht, gShnatMasNum);
    if (!cut.isEmpty()) ShowMessage(cut, QString(), true);
    return true;
}

std::int32_t frmKlitaPhat::rowAsset(int row) const {
    if (row < kPhatFixedRows || row >= VsP->Rows() || newRows_.contains(row)) return 0;
    const std::int32_t n = std::int32_t(VsP->ValueMatrix(row, kPcNeches));
    return n >= 1 && n <= gRnpFile.count() ? n : 0;
}

void frmKlitaPhat::reloadInOrder() {
    if (reloadPending_) return;
    reloadPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (closed_) return;
        // Not while a row is being typed or waits for its save, nor while
        // a split is under way: later.
        if (VsP->IsEditing() || !changedRows_.isEmpty() || FraPizul->isVisible()) {
            reloadPending_ = false;
            QTimer::singleShot(250, this, [this] { reloadInOrder(); });
            return;
        }
        reloadPending_ = false;
        const std::int32_t current = rowAsset(VsP->Row());
        const int col = VsP->Col();
        LoadAssetGrid();
        if (current > 0) VsP->Select(kPhatFixedRows + current - 1, col);
    });
}

void frmKlitaPhat::SaveAssetRow(int oldRow, int oldCol, int newRow, int newCol) {
    Q_UNUSED(newCol);
    if (oldCol == kPcRechisha && gDateError && oldRow >= kPhatFixedRows) {
        VsP->Select(oldRow, kPcRechisha);
        VsP->EditCell();
        return;
    }
    mainAssetAllowed_ = false;
    if (changedRows_.contains(oldRow) && oldRow > 1 && newRow != oldRow) {
        if (!saveRow(oldRow)) return;
    }
    gAccumLockOn = true;
}

void frmKlitaPhat::onBeforeEdit(int row, int col, bool& cancel) {
    if (row < kPhatFixedRows || FraPizul->isVisible()) {
        cancel = true;
        return;
    }
    switch (col) {
    case kPcNeches:
    case kPcMechira:
    case kPcPizul: cancel = true; break;
    case kPcKvuza: VsP->setEditMaxLength(2); break;
    case kPcShem: VsP->setEditMaxLength(40); break;
    case kPcRechisha:
    case kPcIluz: VsP->setEditMaxLength(10); break;
    case kPcMehir: VsP->setEditMaxLength(12); break;
    case kPcAhooz: VsP->setEditMaxLength(5); break;
    case kPcNizbar:
        if (gAccumFromLastYear && gAccumLockOn) cancel = true;
        else VsP->setEditMaxLength(12);
        break;
    case kPcRashi:
        if (!mainAssetAllowed_) cancel = true;
        else VsP->setEditMaxLength(5);
        break;
    default: VsP->setEditMaxLength(0); break;
    }
}

void frmKlitaPhat::onAfterEdit(int row, int col) {
    lastRecRow_ = row;
    lastRecCol_ = col;
    changedRows_.insert(row);
    if (col == kPcShem) captionRows_.remove(row);
    if (col == kPcRechisha) {
        if (escapeMark_) {
            escapeMark_ = false;
            VsP->Select(row, kPcRechisha);
            return;
        }
        CheckDate(VsP->TextMatrix(row, kPcRechisha), kDatePrompt);
        if (gDateError) {
            VsP->Select(row, kPcRechisha);
            VsP->setFocus();
        }
        return;
    }
    if (col == kPcRashi) {
        mainAssetAllowed_ = false;
        const std::int32_t count = gRnpFile.count();
        if (VsP->ValueMatrix(row, kPcRashi) > count) {
            ShowMessage(QStringLiteral("רשמת מספר נכס ראשי גדול מהמותר") + QChar('\n') +
                            QStringLiteral("מספר הנכס המקסימלי המותר הינו ") + QString::number(count),
                        QString(), true);
            VsP->setFocus();
            VsP->Select(row, kPcRashi);
        }
    }
}

void frmKlitaPhat::MoveToNextCell() {
    const int r = VsP->Row(), c = VsP->Col();
    if (r < kPhatFixedRows) return;
    lastRecRow_ = r;
    lastRecCol_ = c;
    if (c < kPcAhooz) {
        VsP->Select(r, c + 1);
    } else if (r < lastRow()) {
        VsP->Select(r + 1, kPcKvuza);
    } else {
        AddEmptyAssetRow();
        VsP->setTopRow(VsP->TopRow() + 1);
    }
    if (VsP->Row() == r && VsP->Col() == kPcMehir && c == kPcRechisha) {
        CheckDate(VsP->TextMatrix(r, kPcRechisha), kDatePrompt);
        if (gDateError) {
            VsP->setFocus();
            VsP->Select(r, kPcRechisha);
        }
    }
}

// ---- Keys and mouse -------------------------------------------------------------------

void frmKlitaPhat::onKeyDown(int& key, int shift) {
    constexpr int kF5 = 116, kF6 = 117, kF7 = 118;
    const int col = VsP->Col();
    if (key == kF7) {
        if (shift == 0) SellAsset();
        else if (shift == kCtrlMask) CancelAllSalesOfYear();
        key = 0;
        return;
    }
    if (key == kKeyF2 && shift == 0 && col == kPcRashi) {
        AllowMainAsset();
        key = 0;
        return;
    }
    if (key == kKeyF3 && shift == 0 && col == kPcPizul) {
        StartSplit();
        key = 0;
        return;
    }
    if (key == kF5 && shift == 0) {
        CancelSale();
        return;
    }
    if (key == kF6 && col == kPcNizbar) {
        UnlockAccum();
        key = 0;
    }
}

void frmKlitaPhat::onKeyPress(int& key) {
    if (key == kKeyReturn) {
        key = 0;
        MoveToNextCell();
        return;
    }
    if (key == kKeyEscape) {
        key = 0;
        escapeMark_ = true;
        if (lastRecRow_ >= kPhatFixedRows && lastRecRow_ < VsP->Rows())
            VsP->Select(lastRecRow_, lastRecCol_ >= 0 ? lastRecCol_ : VsP->Col());
        return;
    }
    if (key == kKeySpace && (VsP->Col() == kPcRechisha || VsP->Col() == kPcHafala)) {
        // The editor opens with the caret at the start of the date mask.
        key = 0;
        VsP->EditCell();
        if (VsP->IsEditing()) VsP->setEditSelStart(0);
    }
}

void frmKlitaPhat::onKeyPressEdit(int row, int col, int& key) {
    Q_UNUSED(col);
    if (key == kKeyReturn) {
        key = 0;
        const int editedCol = VsP->Col();
        if (!VsP->FinishEditing()) return;
        // A purchase date refused by its check keeps the cursor on it.
        if (editedCol == kPcRechisha && gDateError) return;
        MoveToNextCell();
        return;
    }
    if (key == kKeyEscape) {
        key = 0;
        escapeMark_ = true;
        VsP->FinishEditing(true);
        VsP->Select(row, kPcKvuza);
    }
}

void frmKlitaPhat::onMouseMove() {
    const int r = VsP->MouseRow(), c = VsP->MouseCol();
    if (r >= 0 && c >= 0) {
        lastRecRow_ = r;
        lastRecCol_ = c;
    }
    if (r > 0 && c >= 0) {
        if (r == tipRow_ && c == tipCol_) return;
        tipRow_ = r;
        tipCol_ = c;
        VsP->setToolTipText(TipOf(c));
        return;
    }
    VsP->setToolTipText(QString());
}

void frmKlitaPhat::onMouseDown(int button, int shift) {
    if (button == 2 && shift == 0 && VsP->Col() == kPcMehir) YearMark();
}

void frmKlitaPhat::YearMark() {
    AskYesNo(QStringLiteral("האם לקבוע שהנכס הנוכחי יוצג בטפסי פחת") + QChar('\n') +
                 QStringLiteral("רק החל משנת מס ") + gShnatMas + QStringLiteral("?"),
             QString(), 0);
    const int r = VsP->Row();
    if (gMsgAnswer == kMsgYes) {
        yearMarkRows_.insert(r);
        changedRows_.insert(r);
    }
    VsP->Select(r, kPcMehir);
    if (VsP->Rows() > 1 && r > kPhatFixedRows) VsP->Select(r - 1, kPcMehir);
    VsP->setFocus();
}

void frmKlitaPhat::PickFromTable() {
    // The row double-clicked is the current one (its first click made it so).
    const int r = VsP->Row();
    if (r < kPhatFixedRows || r > lastRow()) return;
    const int c = VsP->Col();
    if (c == kPcAhooz) {
        frmShowShiurePhat::ShowModal();
        if (gPickedShiurPhat > 0) {
            VsP->setTextMatrix(r, kPcAhooz, QString::number(double(gPickedShiurPhat), 'g', 7).trimmed());
            changedRows_.insert(r);
        }
    } else if (c == kPcKvuza) {
        gKvuzaPickMode = true;
        gPickedKvuza = 0;
        frmIdkunKvuzotPhat::ShowModal();
        if (gPickedKvuza > 0) {
            VsP->setTextMatrix(r, kPcKvuza, QString::number(gPickedKvuza));
            changedRows_.insert(r);
            gPickedKvuza = 0;
        }
    }
    ShellHideMenusForForm();
}

void frmKlitaPhat::cmdPrint_Click() {
    if (gRnpFile.count() == 0) {
        AssetMessage(QStringLiteral("אין נתוני רכוש קבוע"));
        return;
    }
    // The row being typed goes into the register before the forms read it.
    if (VsP->IsEditing() && !VsP->FinishEditing()) return;
    if (changedRows_.contains(VsP->Row()) && !saveRow(VsP->Row())) return;
    gCallerFormName = QStringLiteral("frmKlitaPhat");
    hide();
    if (!OpenRegisteredWindow(QStringLiteral("frmHdpPhat"))) {
        show();
        AssetMessage(QStringLiteral("אפשרות זו עדיין אינה זמינה בגירסה זו של התוכנה"));
    }
}

// ---- Window ---------------------------------------------------------------------------

bool frmKlitaPhat::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        ShellHideMenusForForm();
        QApplication::restoreOverrideCursor();
    }
    if (e->type() == QEvent::Resize) placeSplitFrame();
    return QWidget::event(e);
}

bool frmKlitaPhat::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w != this && !isAncestorOf(w))) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const int key = VbKeyCode(k);
    if (AssetWindowKey(this, key, !FraPizul->isVisible())) return true;
    // The split frame's boxes.
    for (int i = 0; i < 10; ++i) {
        QLineEdit* name = TxtK[std::size_t(i)];
        QLineEdit* cost = TxtA[std::size_t(i)];
        if (watched != name && watched != cost) continue;
        if (key == kKeyReturn) {
            if (watched == name) cost->setFocus();
            else if (i < 9) TxtK[std::size_t(i + 1)]->setFocus();
            return true;
        }
        return false;
    }
    return false;
}

void frmKlitaPhat::closeEvent(QCloseEvent* e) {
    if (closed_) {
        e->accept();
        return;
    }
    if (FraPizul->isVisible()) {
        e->ignore();
        return;
    }
    if (VsP->IsEditing() && !VsP->FinishEditing()) {
        e->ignore();
        return;
    }
    if (VsP->Col() == kPcRechisha && gDateError) {
        e->ignore();
        return;
    }
    // The current row is saved as leaving it would save it; a purchase date
    // that is no date keeps the window open.
    const int r = VsP->Row();
    bool keepOpen = false;
    if (changedRows_.contains(r) && !saveRow(r, &keepOpen) && (gDateError || keepOpen)) {
        e->ignore();
        return;
    }
    closed_ = true;
    qApp->removeEventFilter(this);
    // Printouts no longer return to this window.
    if (gCallerFormName == QLatin1String("frmKlitaPhat")) gCallerFormName.clear();
    ShellBackToMainMenu();
    e->accept();
}

} // namespace kem
