/*
 * Lets the user choose a range of months, computes a trial balance for it and shows it in a grid
 * that can be printed, drilled into or exported. Activation opens the data files and fills the
 * month lists; cmdIshur_Click checks the range and hands over to CreateM, which keeps the outcome
 * in result_ and fills the grid from it. The export works from result_, guarded by computed_, and
 * not from the grid. Hovering over an account number stores it in a global that the click then
 * reads. A second window, reached through Instance, lists the rows the balances are composed of.
 */
#include "reports/frmHdpMB.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "platform/WrittenFile.h"
#include "platform/cp1255.h"
#include "reports/ReportSupport.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/prevyear.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"

namespace kem {
namespace {

const QColor kGridBack(192, 255, 255);  // light cyan
const QColor kFixedBack(255, 255, 128); // light yellow
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// Positions are given in twips and turned into pixels one number at a time, so a layout change is
// made in twips here and nowhere in pixels.
void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

void ButtonColour(QPushButton* b, int r, int g, int bl) {
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(%1, %2, %3); }").arg(r).arg(g).arg(bl));
}

// The QPointer turns null by itself when the window is destroyed. As the window carries
// WA_DeleteOnClose, a plain pointer would dangle after the user closes it.
QPointer<frmHerkevMB>& CompositionWindow() {
    static QPointer<frmHerkevMB> window;
    return window;
}

} // namespace

// ---- The grid ------------------------------------------------------------------------

void SetUpTrialBalanceGrid(VsGrid* g) {
    g->setCols(11);
    g->setRows(kMbFixedRows);
    g->setFixedRows(kMbFixedRows);
    g->setFixedCols(0);
    g->setEditable(GridEditable::None);
    g->setBackColor(kGridBack);
    g->setBackColorFixed(kFixedBack);
    g->setForeColorFixed(kRed);
    struct ColDef {
        int width;
        CellAlign cells, fixed;
        QString format;
        bool hidden;
        const char *r0, *r1, *r2;
    };
    // The three texts at the end of an entry go into fixed rows 0, 1 and 2 of that column, so a
    // long heading is spread over up to three rows. The three columns marked true are hidden but
    // still exist: column 10, for one, receives the class text of the account rows.
    static const ColDef kCols[11] = {
        {555, CellAlign::RightCenter, CellAlign::RightCenter, QString(), false, "", "מספר", "סדורי"},
        {960, CellAlign::RightCenter, CellAlign::CenterCenter, QString(), false, "קוד", "אינדכס", "הכ/הוצאות"},
        {1065, CellAlign::RightCenter, CellAlign::CenterCenter, QString(), false, "קוד אינדכס", "לקוחות/", "ספקים וחו\"ז"},
        {1290, CellAlign::RightCenter, CellAlign::RightCenter, QString(), false, "", "", "מספר חשבון"},
        {2490, CellAlign::RightCenter, CellAlign::RightCenter, QString(), false, "", "", "שם חשבון"},
        {660, CellAlign::RightCenter, CellAlign::RightCenter, QString(), false, "", "", "קוד"},
        {1410, CellAlign::RightCenter, CellAlign::RightCenter, kAmountTextMask, false, "", "", "סכום חובה"},
        {1410, CellAlign::RightCenter, CellAlign::RightCenter, kAmountTextMask, false, "", "", "סכום זכות"},
        {750, CellAlign::CenterCenter, CellAlign::CenterCenter, QString(), true, "סיכום", "", ""},
        {1140, CellAlign::General, CellAlign::General, QString(), true, "מספר סיכום", "", ""},
        {960, CellAlign::General, CellAlign::General, QString(), true, "קוד קבוצה", "", ""},
    };
    for (int c = 0; c < 11; ++c) {
        const ColDef& d = kCols[c];
        g->setColWidth(c, d.width);
        g->setColAlignment(c, d.cells);
        g->setFixedAlignment(c, d.fixed);
        g->setColFormat(c, d.format);
        g->setColHidden(c, d.hidden);
        g->setTextMatrix(0, c, QString::fromUtf8(d.r0));
        g->setTextMatrix(1, c, QString::fromUtf8(d.r1));
        g->setTextMatrix(2, c, QString::fromUtf8(d.r2));
    }
    g->setColDataType(8, CellType::Boolean);
    // Rows marked for merging show equal neighbouring texts as one cell: the
    // title of row 1 and the caption rows.
    g->setMergeCells(MergeMode::Free);
    g->setHighLight(false);
    g->setMergeRow(0, true);
    g->setMergeRow(1, true);
    // The page number while the grid prints.
    g->setCell(CellProp::FontBold, 0, 7, true);
    g->setCell(CellProp::Alignment, 0, 7, int(CellAlign::LeftCenter));
    g->setCell(CellProp::ForeColor, 0, 7, QColor(Qt::black));
}

// Appends and never clears: the grid must hold just its fixed rows on entry, or the new rows land
// below the old ones. cmdHazor_Click brings it back to that state before another range can be
// chosen.
void FillTrialBalanceGrid(VsGrid* g, const TrialBalance& tb) {
    if (!tb.title.isEmpty()) {
        // Row 1 is marked for merging, so the same title in the neighbouring columns 3 to 7 shows
        // as one wide cell. This replaces the headings that SetUpTrialBalanceGrid put there; with
        // an empty title they stay.
        for (int c = 3; c <= 7; ++c) g->setTextMatrix(1, c, tb.title);
        g->setCell(CellProp::Alignment, 1, 3, 1, 7, int(CellAlign::CenterCenter));
        g->setCell(CellProp::ForeColor, 1, 3, 1, 7, kBlue);
    }
    // Redrawing is held back while the rows go in and must be switched on again at the end, or the
    // grid would not show them.
    g->setRedraw(false);
    for (const TbRow& r : tb.rows) {
        // The space goes into column 0 of the new row. Account rows overwrite it with their serial
        // number, caption and blank rows clear it, and the other kinds keep it.
        g->AddItem(QStringLiteral(" "));
        const int row = g->Rows() - 1;
        // Empty texts are skipped, so a cell keeps what it already has. The shared writes after
        // the switch rely on this: an empty label or amount does not wipe the caption text from
        // columns 5 to 7.
        const auto set = [g, row](int col, const QString& text) {
            if (!text.isEmpty()) g->setTextMatrix(row, col, text);
        };
        switch (r.kind) {
        case TbRowKind::Account:
            set(kMbColSerial, QString::number(r.serial));
            // An account number of 0 stands for no account and leaves the cell unwritten, so the
            // row offers no card in that column.
            if (r.indAccount) set(kMbColInd, QString::number(r.indAccount));
            if (r.lkhAccount) set(kMbColLkh, QString::number(r.lkhAccount));
            set(kMbColCode, r.code);
            set(kMbColName, r.name);
            set(kMbColClass, r.classText);
            break;
        case TbRowKind::Caption:
            g->setTextMatrix(row, kMbColSerial, QString());
            // The same text in columns 2 to 7 of a row marked for merging shows as one cell. The
            // merge holds as long as the row's label and amounts are empty, because a different
            // text in columns 5 to 7 would split it.
            for (int c = 2; c <= 7; ++c) g->setTextMatrix(row, c, r.code);
            g->setMergeRow(row, true);
            g->setCell(CellProp::FontBold, row, 2, true);
            g->setCell(CellProp::FontSize, row, 2, 16.0);
            g->setCell(CellProp::ForeColor, row, 2, kBlue);
            g->setCell(CellProp::Alignment, row, 2, row, 7, int(CellAlign::RightCenter));
            g->setRowHeight(row, 400);
            break;
        case TbRowKind::GrandTotal:
        case TbRowKind::Difference:
            // Just the colour and weight are set here; the label and the two amounts are written
            // by the shared code after the switch.
            for (int c : {kMbColLabel, kMbColDebit, kMbColCredit}) {
                g->setCell(CellProp::ForeColor, row, c, kRed);
                g->setCell(CellProp::FontBold, row, c, true);
            }
            break;
        case TbRowKind::Blank:
            g->setTextMatrix(row, kMbColSerial, QString());
            break;
        default:
            break;
        }
        set(kMbColLabel, r.label);
        set(kMbColDebit, r.debitText(tb.exportFormat));
        set(kMbColCredit, r.creditText(tb.exportFormat));
    }
    g->setRedraw(true);
}

// ---- frmHerkevMB -------------------------------------------------------------------

frmHerkevMB::frmHerkevMB(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHerkevMB"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("פרוט הרכב מאזן הבוחן"));
    SetFixedReportFrame(this, 11325, 7770);
    VsHmb = new VsGrid(this);
    VsHmb->setObjectName(QStringLiteral("VsHmb"));
    Place(VsHmb, 120, 240, 11055, 6465);
    // Twelve columns, one for each cell of a composition row. The last two are hidden further down
    // but still take their cells, so removing one would upset the match between data and headings.
    VsHmb->setCols(12);
    VsHmb->setRows(2);
    VsHmb->setFixedRows(2);
    VsHmb->setFixedCols(0);
    VsHmb->setEditable(GridEditable::None);
    VsHmb->setBackColor(kGridBack);
    static const struct {
        int width;
        const char *r0, *r1;
    } kCols[12] = {{1005, "מפתח", "חשבון"},     {1005, "חשבון", "נגדי"},       {2490, "שם", "חשבון"},
                   {960, "", "תאריך"},          {570, "מספר", "תנועה"},        {750, "", "אסמכתא"},
                   {375, "", "ח/ז"},            {1200, "סכום", "כולל מע\"מ"}, {1200, "סכום", "מע\"מ"},
                   {1200, "סכום", "ללא מע\"מ"}, {750, "סיכום", ""},            {1140, "מספר סיכום", ""}};
    for (int c = 0; c < 12; ++c) {
        VsHmb->setColWidth(c, kCols[c].width);
        VsHmb->setTextMatrix(0, c, QString::fromUtf8(kCols[c].r0));
        VsHmb->setTextMatrix(1, c, QString::fromUtf8(kCols[c].r1));
        VsHmb->setColAlignment(c, c == 6 || c == 10 ? CellAlign::CenterCenter
                                                    : (c == 11 ? CellAlign::General : CellAlign::RightCenter));
    }
    VsHmb->setFixedAlignment(4, CellAlign::CenterCenter);
    VsHmb->setColFormat(8, kAmountTextMask);
    VsHmb->setColFormat(9, kAmountTextMask);
    VsHmb->setColDataType(10, CellType::Boolean);
    VsHmb->setColHidden(10, true);
    VsHmb->setColHidden(11, true);
}

// Creates the window without showing it, so CreateM can load the rows before the user asks to see
// them. After the window has been closed and destroyed, the next call makes a new one.
frmHerkevMB* frmHerkevMB::Instance() {
    if (!CompositionWindow()) CompositionWindow() = new frmHerkevMB;
    return CompositionWindow();
}

void frmHerkevMB::setRows(const std::vector<TbCompositionRow>& rows) {
    VsHmb->setRedraw(false);
    // Cutting the grid back to its two fixed rows drops the earlier data together with the sum
    // rows that Form_Activate inserted.
    VsHmb->setRows(2);
    for (const TbCompositionRow& r : rows) {
        QStringList cells;
        for (const QString& c : r) cells << c;
        // AddItem splits its text at tabs, one piece to a column. A tab inside a cell's own text
        // would therefore push the cells after it one column to the right.
        VsHmb->AddItem(cells.join(QChar('\t')));
    }
    VsHmb->setRedraw(true);
}

// May run many times over the same rows: at each window activation and directly from
// cmdHerkevMb_Click. Clearing the old sum rows first keeps them from piling up and from being
// sorted and summed as data.
void frmHerkevMB::Form_Activate() {
    VsGrid* g = VsHmb;
    // The sum rows are made afresh at every activation.
    g->Subtotal(SubtotalFunc::Clear);
    // With just the two fixed rows there is nothing to sort, and the range from row 2 to the last
    // row would be upside down.
    if (g->Rows() <= 2) return;
    // Subtotal makes a sum for each run of equal values in column 0, so equal account keys have to
    // stand together first. Keys A, B, A left unsorted would give two separate sums for A.
    g->Sort(2, g->Rows() - 1, {{0, GridSort::TextAscending}});
    for (int col : {7, 8, 9})
        g->Subtotal(SubtotalFunc::Sum, 0, col, QStringLiteral("#,##0.00"), kRed, QColor(Qt::white), false,
                    QStringLiteral("סהכ"));
}

// Qt reports activation as an event, so the refresh is hooked in here; the event still goes on to
// QWidget for its normal handling.
bool frmHerkevMB::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(e);
}

// ---- frmHdpMB ----------------------------------------------------------------------

frmHdpMB::frmHdpMB(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpMB"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("הדפסת מאזן בוחן"));
    SetFixedReportFrame(this, 10335, 7695);
    build();
}

// Form_Activate runs before the window is shown so that the files are open and the month lists
// filled at its first appearance. It runs again whenever the window is activated, so it has to
// bear repetition. The window deletes itself on closing; the returned pointer is not owned by the
// caller.
frmHdpMB* frmHdpMB::Open() {
    auto* w = new frmHdpMB;
    w->Form_Activate();
    ShowReportWindow(w);
    return w;
}

// Creates the widgets for both states of the window: Fra1 with the range choice, shown at first,
// and the grid with its buttons, hidden until CreateM. Every widget has a parent, which deletes
// it, and the signals are connected last, when all the members they use exist.
void frmHdpMB::build() {
    Fra1 = new QFrame(this);
    Fra1->setObjectName(QStringLiteral("Fra1"));
    Fra1->setFrameShape(QFrame::NoFrame);
    Place(Fra1, 1560, 1800, 7095, 3735);
    // The labels are children of Fra1, so hiding the frame hides them along with the lists and the
    // options.
    const auto label = [this](const char* name, const QString& text, int l, int t, int w, int h) {
        auto* lbl = new QLabel(text, Fra1);
        lbl->setObjectName(QString::fromLatin1(name));
        lbl->setStyleSheet(QStringLiteral("color: blue;"));
        Place(lbl, l, t, w, h);
    };
    label("Label1", QStringLiteral("מחודש"), 6000, 795, 735, 255);
    cboFromMonth = new QComboBox(Fra1);
    cboFromMonth->setObjectName(QStringLiteral("cboFromMonth"));
    Place(cboFromMonth, 3960, 720, 1935, 315);
    label("Label3", QStringLiteral("עד חודש"), 2520, 795, 975, 255);
    cboToMonth = new QComboBox(Fra1);
    cboToMonth->setObjectName(QStringLiteral("cboToMonth"));
    Place(cboToMonth, 480, 720, 1935, 315);
    OptMiun[0] = new QRadioButton(QStringLiteral("לפי חודשי קליטה"), Fra1);
    OptMiun[0]->setObjectName(QStringLiteral("OptMiun(0)"));
    Place(OptMiun[0], 3960, 1440, 2175, 255);
    OptMiun[1] = new QRadioButton(QStringLiteral("לפי תאריך ערך"), Fra1);
    OptMiun[1]->setObjectName(QStringLiteral("OptMiun(1)"));
    Place(OptMiun[1], 840, 1440, 2175, 255);
    // The two options share the parent Fra1, which makes Qt treat them as exclusive. One is ticked
    // from the start, so CreateM can ask OptMiun[1] alone: unticked means by entry month.
    OptMiun[0]->setChecked(true);
    cmdIshur = new WrapButton(QStringLiteral("הצג את מאזן הבוחן"), Fra1);
    cmdIshur->setObjectName(QStringLiteral("cmdIshur"));
    ButtonColour(cmdIshur, 0, 255, 0);
    Place(cmdIshur, 4200, 2520, 1335, 735);
    chkHerkevMb = new QCheckBox(QStringLiteral("לערוך הרכב של חשבונות מאזן הבוחן"), Fra1);
    chkHerkevMb->setObjectName(QStringLiteral("chkHerkevMb"));
    Place(chkHerkevMb, 480, 2640, 3375, 255);

    VsMb = new VsGrid(this);
    VsMb->setObjectName(QStringLiteral("VsMb"));
    Place(VsMb, 120, 120, 10095, 1065);
    SetUpTrialBalanceGrid(VsMb);
    VsMb->setVisible(false);
    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    Place(Prg1, 1560, 6960, 7215, 375);
    Prg1->setVisible(false);

    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setBold(true);
    cmdPrint = new WrapButton(QStringLiteral("הדפסת מאזן בוחן"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    // setFont takes a copy of the font, so one object serves both buttons: changing the size to
    // 8.25 later leaves this button at 9.75.
    bold.setPointSizeF(9.75);
    cmdPrint->setFont(bold);
    ButtonColour(cmdPrint, 255, 128, 255);
    Place(cmdPrint, 6600, 6000, 1215, 615);
    cmdHazor = new QPushButton(QStringLiteral("חזור להתחלה"), this);
    cmdHazor->setObjectName(QStringLiteral("cmdHazor"));
    ButtonColour(cmdHazor, 255, 128, 128);
    Place(cmdHazor, 4680, 6000, 1215, 615);
    cmdHerkevMb = new WrapButton(QStringLiteral("הצג את הרכב חשבונות מאזן הבוחן"), this);
    cmdHerkevMb->setObjectName(QStringLiteral("cmdHerkevMb"));
    ButtonColour(cmdHerkevMb, 0, 255, 0);
    Place(cmdHerkevMb, 8760, 6600, 1455, 855);
    cmdToVqrvk = new WrapButton(QStringLiteral("העבר מאזן בוחן לתוכנת ולקון טילו"), this);
    cmdToVqrvk->setObjectName(QStringLiteral("cmdToVqrvk"));
    bold.setPointSizeF(8.25);
    cmdToVqrvk->setFont(bold);
    ButtonColour(cmdToVqrvk, 255, 224, 192);
    Place(cmdToVqrvk, 2520, 5760, 1335, 855);
    for (QWidget* w : {static_cast<QWidget*>(cmdPrint), static_cast<QWidget*>(cmdHazor),
                       static_cast<QWidget*>(cmdHerkevMb), static_cast<QWidget*>(cmdToVqrvk)})
        w->setVisible(false);

    connect(cmdIshur, &QPushButton::clicked, this, [this] { cmdIshur_Click(); });
    connect(cmdHazor, &QPushButton::clicked, this, [this] { cmdHazor_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdHerkevMb, &QPushButton::clicked, this, [this] { cmdHerkevMb_Click(); });
    connect(cmdToVqrvk, &QPushButton::clicked, this, [this] { cmdToVqrvk_Click(); });
    // The coordinates of the signal are ignored; the grid itself is asked which cell lies under
    // the mouse.
    connect(VsMb, &VsGrid::MouseMove, this,
            [this](int, int, double, double) { VsMb_MouseMove(VsMb->MouseRow(), VsMb->MouseCol()); });
    connect(VsMb, &VsGrid::Click, this, [this] { VsMb_Click(); });
}

bool frmHdpMB::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(e);
}

// Repeated at every activation, so each step replaces what it set before. The files are opened
// first because the journal reads below depend on them. The month range goes into globals as well
// as into the two lists.
void frmHdpMB::Form_Activate() {
    OpenFileLkh();
    OpenFileKlt();
    OpenFileMam();
    OpenFileInd();
    LoadIndexTypes();
    FindSystemIndexAccounts();
    int first = 0, last = 0;
    // Journal records are numbered from 1, so the first is record 1 and the last is record
    // gKltCount. With no records nothing is read and both months stay 0, which the range check
    // below turns into 1 and 12.
    if (gKltCount > 0) {
        RecKlt rec{};
        gKltFile.read(1, rec);
        first = rec.chodesh;
        gKltFile.read(gKltCount, rec);
        last = rec.chodesh;
    }
    // An empty journal offers the whole year.
    gFromMonth = first >= 1 && first <= 12 ? first : 1;
    gToMonth = last >= 1 && last <= 12 ? last : 12;
    for (QComboBox* box : {cboFromMonth, cboToMonth}) {
        // Without clearing, each activation would add another twelve months to the lists.
        box->clear();
        for (int m = 1; m <= 12; ++m) box->addItem(PadZeros(m, 2) + QStringLiteral(" - ") + MonthName(m));
    }
    // Item 0 is January, so month m sits at index m - 1: month 5 selects index 4.
    cboFromMonth->setCurrentIndex(gFromMonth - 1);
    cboToMonth->setCurrentIndex(gToMonth - 1);
}

void frmHdpMB::cmdIshur_Click() {
    const int first = cboFromMonth->currentIndex(), last = cboToMonth->currentIndex();
    // Equal indexes pass, which gives a range of one month. On refusal the globals and the grid
    // are left as they were.
    if (last < first) {
        ShowMessage(QStringLiteral("אסור ש 'עד חודש קליטה' יהיה נמוך מחודש קליטה קודם"), ProgramTitle(), true);
        return;
    }
    // List indexes start at 0 and months at 1: choosing indexes 2 and 4 computes months 3 to 5.
    gFromMonth = first + 1;
    gToMonth = last + 1;
    mFromMonthName = MonthName(gFromMonth);
    mToMonthName = MonthName(gToMonth);
    HourglassScope busy;
    std::int16_t flag = 0;
    CreateM(flag);
}

// Switches the window from the range choice to the result, then computes and fills. It expects
// gFromMonth, gToMonth and the two month names to be set, and the grid to hold no data rows. Prg1
// is made visible first, so that it can be seen while ComputeTrialBalance uses it.
void frmHdpMB::CreateM(std::int16_t& flag) {
    Fra1->setVisible(false);
    VsMb->setVisible(true);
    Prg1->setVisible(true);
    cmdPrint->setVisible(true);
    cmdHazor->setVisible(true);
    cmdToVqrvk->setVisible(true);
    // build gave the grid a low height; it now takes the space that Fra1 has freed.
    Place(VsMb, 120, 120, 10095, 5145);
    mPageNoCol = 7;

    TrialBalanceOptions o;
    o.fromMonth = gFromMonth;
    o.toMonth = gToMonth;
    o.byValueDate = OptMiun[1]->isChecked();
    o.composition = chkHerkevMb->isChecked();
    o.exportFormat = flag != 0;
    o.fromMonthName = mFromMonthName;
    o.toMonthName = mToMonthName;
    // The whole result is kept, not just shown, because the export is written from result_.
    // computed_ is set after the computation returns, so an exception on the way leaves it as it
    // was.
    result_ = ComputeTrialBalance(o, Prg1);
    computed_ = true;
    FillTrialBalanceGrid(VsMb, result_);
    // Without the composition option the second window is not touched, and none is created.
    if (o.composition) frmHerkevMB::Instance()->setRows(result_.composition);
    Prg1->setVisible(false);
    if (o.composition) cmdHerkevMb->setVisible(true);
}

void frmHdpMB::cmdHazor_Click() {
    // Dropping the data rows here is what lets the next CreateM append to an empty grid.
    VsMb->setRows(kMbFixedRows);
    result_ = TrialBalance{};
    // cmdToVqrvk is not hidden below; its handler reads this flag and refuses to export until a
    // new trial balance has been computed.
    computed_ = false;
    Fra1->setVisible(true);
    for (QWidget* w : {static_cast<QWidget*>(VsMb), static_cast<QWidget*>(Prg1), static_cast<QWidget*>(cmdPrint),
                       static_cast<QWidget*>(cmdHazor)})
        w->setVisible(false);
}

// Changes the grid for the time of printing and puts it back afterwards: white background, page
// number in row 0, two handlers. gGridPrintCount starts from 0 so that each print run numbers its
// pages from 1.
void frmHdpMB::cmdPrint_Click() {
    gGridPrintCount = 0;
    VsMb->setBackColor(Qt::white);
    // Counts a page each time the grid asks for its header row and writes the number into the
    // fixed cell. The first request gives 1, the second 2.
    const auto c1 = connect(VsMb, &VsGrid::GetHeaderRow, this, [this](int, int& headerRow) {
        ++gGridPrintCount;
        VsMb->setTextMatrix(0, mPageNoCol, QStringLiteral("דף ") + QString::number(gGridPrintCount));
        headerRow = -1;
    });
    const auto c2 = connect(VsMb, &VsGrid::BeforePageBreak, this, [](int, bool& ok) { ok = true; });
    VsMb->PrintGrid(QStringLiteral("מאזן בוחן"), true, kPrintPortrait, 300, 300);
    // The handlers belong to this one print run. Left connected, they would add up, and a second
    // run would count each page twice.
    disconnect(c1);
    disconnect(c2);
    VsMb->setBackColor(kGridBack);
    VsMb->setTextMatrix(0, mPageNoCol, QString());
}

void frmHdpMB::cmdHerkevMb_Click() {
    frmHerkevMB* w = frmHerkevMB::Instance();
    if (!w->isVisible())
        ShowReportWindow(w);
    else
        w->raise();
    // Called directly as well, so the rows are sorted and summed even when raising a window that
    // is already active brings no activation event.
    w->Form_Activate();
}

// Besides the tooltip and the pointer, this prepares the click: it stores the account under the
// mouse in a global, or 0 where there is none, and VsMb_Click opens the card from that. The
// tooltip and pointer are reset first, so nothing lingers from the cell before.
void frmHdpMB::VsMb_MouseMove(int row, int col) {
    VsMb->setToolTipText(QString());
    VsMb->setMousePointer(GridPointer::Default);
    if (row < kMbFixedRows || row >= VsMb->Rows()) return;
    const double v = VsMb->ValueMatrix(row, col);
    if (col == kMbColInd) {
        gKartisRvexAccount = 0;
        // The limits keep the read within the records of the file, which are numbered from 1 to
        // gIndCount.
        if (v > 0 && v <= gIndCount) {
            gKartisRvexAccount = std::int32_t(v);
            VsMb->setMousePointer(GridPointer::Hand);
            RecInd rec{};
            gIndFile.read(gKartisRvexAccount, rec);
            VsMb->setToolTipText(rec.name.trimmed());
        }
        return;
    }
    if (col == kMbColLkh) {
        // Set to 0 before the checks, so both early returns below leave no account for the click.
        // The number is stored again once the group has proved to be one with a card.
        gChosenLakoach = 0;
        if (!(v > 0 && v <= gLkhCount)) return;
        // Reads into the shared record gRecLkh, so moving the mouse over this column replaces
        // whatever that global held.
        gLkhFile.read(std::int32_t(v), gRecLkh);
        const int group = gRecLkh.group;
        QString prefix;
        // The group number decides the wording before the name: group 650 gets the second prefix,
        // group 930 the third.
        if (group >= 0 && group <= 500) prefix = QStringLiteral("שם הלקוח: ");
        else if (group >= 501 && group <= 900) prefix = QStringLiteral("שם הספק: ");
        else if (group >= 901 && group <= 950) prefix = QStringLiteral("שם הבנק: ");
        else if (group >= 951 && group <= 999) prefix = QStringLiteral("שם חברת כ. אשראי: ");
        else if (group > 1000) prefix = QStringLiteral("שם הכרטיס: ");
        else return;   // a negative group or 1000: no card
        gChosenLakoach = std::int32_t(v);
        VsMb->setMousePointer(GridPointer::Hand);
        VsMb->setToolTipText(prefix + gRecLkh.name.trimmed());
        return;
    }
    gChosenLakoach = 0;
    gKartisRvexAccount = 0;
}

// The column is checked along with the stored number, because the two globals are set
// independently and one may still hold an account from an earlier hover. The value 0 fails the
// lower limit and opens nothing.
void frmHdpMB::VsMb_Click() {
    if (VsMb->Col() == kMbColInd && gKartisRvexAccount >= 1 && gKartisRvexAccount <= gIndCount)
        ShowAccountCard(gKartisRvexAccount);
    else if (VsMb->Col() == kMbColLkh && gChosenLakoach >= 1 && gChosenLakoach <= gLkhCount)
        ShowLedgerCard(gChosenLakoach);
}

// ---- The export file -------------------------------------------------------------------

void frmHdpMB::cmdToVqrvk_Click() {
    const QString name = TrialBalanceExportName(gShnatMas);
    // Without a computed trial balance there is nothing to write, and an
    // empty file would take the place of the one written before.
    if (!computed_) {
        ShowMessage(QStringLiteral("לא הופק מאזן בוחן להעברה") + QStringLiteral("\r\n") +
                        QStringLiteral("נא הצג את מאזן הבוחן ולאחר מכן העבר אותו לתוכנת ולקון טילו") +
                        QStringLiteral("\r\n") + QStringLiteral("הקובץ ") + name + QStringLiteral(" לא שונה"),
                    ProgramTitle(), true);
        return;
    }
    WrittenFile written;
    try {
        // The returned WrittenFile stands for the contents just written and is passed on to
        // copyExport, which copies from it.
        written = WriteFileAtomically(name, TrialBalanceExportBytes(result_));
    } catch (const FileError&) {
        ShowMessage(QStringLiteral("לא ניתן ליצור את הקובץ ") + name + QStringLiteral(" בספריה ") + CurrentFolderShown(),
                    ProgramTitle(), true);
        return;
    }
    Beep();
    MsgBoxRequest r;
    r.text = QStringLiteral("העברת התנועות הסתיימה") + QStringLiteral("\r\n") + QStringLiteral("קובץ ") + name +
             QStringLiteral(" ") + QStringLiteral("נוצר בספריה ") + CurrentFolderShown() + QStringLiteral("\r\n") +
             QStringLiteral("האם ברצונך להעתיק את הקובץ למיקום אחר שתבחר?");
    r.title = ProgramTitle();
    r.buttons = MsgButtons::YesNo;
    gMsgAnswer = ShowMsgBox(r);
    // The export itself is complete at this point; any other answer merely skips the extra copy.
    if (gMsgAnswer != kMsgYes) return;
    copyExport(name, written);
}

void frmHdpMB::copyExport(const QString& name, const WrittenFile& written) {
    const QString source = CurrentFolderShown() + QStringLiteral("\\") + name;
    // Cleared before the dialog, so a cancelled choice leaves gDialogPath empty and not with an
    // earlier path.
    gDialogPath.clear();
    FileDialogRequest req;
    req.title = QStringLiteral("בחר מיקום להעתקת הקובץ ולחץ על שמור");
    req.fileName = source;
    req.filter = gDialogFilter;
    req.filterIndex = 0;
    QString chosen;
    if (!ShowSaveDialog(req, chosen)) return;
    gDialogPath = chosen;
    // Takes the later of the two kinds of separator and keeps everything up to and including it:
    // "D:\Bak\x.txt" has its last one at index 6, so the folder is the first 7 characters,
    // "D:\Bak\". A file name typed in the dialog is dropped, as the copy keeps the export's name.
    // With no separator cut is -1 and the folder is empty.
    const int cut = std::max(chosen.lastIndexOf(QChar('\\')), chosen.lastIndexOf(QChar('/')));
    const QString folder = chosen.left(cut + 1);
    const QString target = folder + name;
    // The dialog opens on the file itself: a copy onto it would empty it.
    if (QString::compare(AbsoluteWinPath(target), AbsoluteWinPath(source), Qt::CaseInsensitive) == 0 ||
        HostPath(target) == HostPath(source)) {
        ShowMessage(QStringLiteral("הקובץ כבר נמצא בספריה שבחרת") + QStringLiteral("\r\n") +
                        QStringLiteral("נא בחר ספריה אחרת להעתקת הקובץ"),
                    ProgramTitle(), true);
        return;
    }
    // The file as it was written here, never what its name holds by now.
    const FileCopy copy = CopyWrittenFileTo(written, target, true);
    // Lets waiting events, such as repainting after the dialog, run before the message box opens.
    QCoreApplication::processEvents();
    ShowMessage(copy.copied() ? QString(QChar(kLrm)) + folder + QStringLiteral(" הועתק לספריה ") + name + QStringLiteral(" הקובץ ")
                              : QStringLiteral("העתקת הקובץ ") + name + QStringLiteral(" לספריה ") + folder +
                                    QStringLiteral(" נכשלה") +
                                    (copy.sourceNotAsWritten ? QStringLiteral("\r\n") + NotAsWrittenText(source) : QString()),
                ProgramTitle(), false);
}

// Closing leads back to the main menu; accepting the event then lets WA_DeleteOnClose destroy the
// window.
void frmHdpMB::closeEvent(QCloseEvent* e) {
    ShellBackToMainMenu();
    e->accept();
}

} // namespace kem
