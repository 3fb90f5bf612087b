/*
 * Lists accounts and their lines in one grid and, by mode, lets the user only look, settle open
 * amounts or reopen closed accounts. fill() turns the records into header and line rows that share
 * an account number in a hidden column, and related rows are found through it, since a sort moves
 * them. Ticks and typed amounts stay in the grid until cmdIshoorClick writes them through one
 * MarkRun, committed at the end or taken back on a file error. If a confirm meets a stopped or
 * outdated state, the list is read again. The paid amounts of headers are derived from their lines
 * by RecalcIskaPaidTotals.
 */
#include "collections/frmBdkIska.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "collections/CollectionsForm.h"
#include "collections/iska.h"
#include "collections/kbz.h"
#include "collections/markrun.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/cp1255.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

// First row below the headings. It must equal the number of heading rows MakeListGrid creates, and
// a row count equal to it means an empty list.
constexpr int kFirstRow = 3;

// Column positions, in the same order as kColumns; a column added or moved in one must be changed
// in the other. From cKodRm on, the columns are hidden: they hold the kind of row ("1" header, "2"
// line), the record numbers of account and line, and the values for sorting and cutting.
enum Col {
    cDate, cNum, cPratim, cLk, cSham, cSchoom, cOpen, cSimun, cPaid, cKodRm, cRashi, cMishni, cKodHachnasa,
    cKoteretPm, cKodPm, cLk1, cSham1, cAvur, cMiunDate, cMiunHatach
};

const CellAlign C = CellAlign::CenterCenter, R = CellAlign::RightCenter, G = CellAlign::General;

// Customer number and name appear twice. The visible pair is filled on header rows only, while the
// hidden pair, misparlk1 and shamlakoha1, is filled on each row so that lines can be sorted and
// cut by customer as well.
const ListColumn kColumns[20] = {
    {"date", 1095, C, C, {u"", u"תאריך", u"החשבון"}, false},
    {"mispariska", 870, R, R, {u"מספר", u"חשבון", u"העסקה"}, false},
    {"pratim", 2400, R, R, {u"", u"פרטים בשורת \"עבור\" ", u"ופרטים בשורות החשבון"}, false},
    {"misparlk", 480, R, R, {u"", u"מספר", u"לקוח"}, false},
    {"shamlakoha", 2400, R, C, {u"", u"שם לקוח", u""}, false},
    {"schoom", 1245, R, R, {u"", u"סכום העסקה", u"כולל מע\"מ"}, false},
    {"schoomleperaon", 1110, R, R, {u"", u"סכום", u"לפרעון"}, false},
    {"simuniska", 660, C, C, {u"סימון", u"לפרעון", u"סכום "}, false},
    {"schoomnifra", 1110, R, R, {u"", u"סכום", u"נפרע כעת"}, false},
    {"kodrm", 1350, C, C, {u"קוד 1 ראשי", u"או קוד 2 מישני", u""}, true},
    {"sidurirashi", 855, R, R, {u"מס' סדורי ", u"ראשי", u""}, true},
    {"sidurimishni", 960, R, R, {u"מס' סדורי", u"מישני", u""}, true},
    {"kodhachnasa", 600, R, R, {u"קוד", u"הכנסה", u""}, true},
    {"koteretpm", 1035, R, R, {u"כותרת פרטים", u"מקוצרים", u""}, true},
    {"kodpm", 780, G, G, {u"קוד פרטים", u"מקוצרים", u""}, true},
    {"misparlk1", 735, G, G, {u"", u"מס' לקוח", u"לצורך מיון"}, true},
    {"shamlakoha1", 735, G, G, {u"שם לקוח", u"לצורך", u"מיון"}, true},
    {"avur", 645, G, G, {u"עבור", u"לצורך", u"מיון"}, true},
    {"miundate", 840, G, G, {u"מיון", u"לפי", u"תאריך חש"}, true},
    {"miunhatach", 840, G, G, {u"מיון", u"לפי", u"חתך"}, true},
};

// Indexed by the id of the sort button. Customer and 'avur' sorts use the hidden columns, because
// the visible customer cells are blank on line rows.
const struct {
    const char16_t* caption;
    int col;
    GridSort order;
} kSorts[6] = {
    {u"מס' חש' העסקה", cNum, GridSort::NumericAscending},
    {u"פרטי 'עבור'", cAvur, GridSort::TextAscending},
    {u"מספר לקוח", cLk1, GridSort::NumericAscending},
    {u"שם לקוח", cSham1, GridSort::TextAscending},
    {u"סכום לפרעון עולה", cOpen, GridSort::NumericAscending},
    {u"סכום  לפרעון יורד", cOpen, GridSort::NumericDescending},
};

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

frmBdkIska::frmBdkIska(QWidget* parent) : CollectionListWindow("frmBdkIska", QString(), parent) {
    // Copied once, so a later change of the global does not alter what this window edits or
    // writes.
    mode_ = gIskaMode;
    HourglassScope busy;
    build();
    DisableMainMenus();
    // The cut starts at its widest: cuts 0 to 99, customers 1 to the last one, and dates from 1990
    // up to today. The fields are only applied when the user confirms the cut.
    cboFromHatach->setCurrentIndex(0);
    cboToHatach->setCurrentIndex(99);
    txtFromCust->setText(QStringLiteral("1"));
    // Comes before gLkhCount is read for the upper customer number.
    OpenFileLkh();
    txtToCust->setText(QString::number(gLkhCount));
    mskFromDate->setText(QStringLiteral("01-01-1990"));
    mskToDate->setText(TodayOnScreen());
    setUpForMode();
    vsI->setCell(CellProp::BackColor, 0, cSimun, 2, cSimun, QColor(192, 255, 192));
    (void)ListMarksSettled(IskaListMarks());
    fill();
    // The order matters in settle mode: this call writes the total of paid amounts into
    // lblMiztaber, and sumOpen() then replaces it with the open total that the window should start
    // with.
    RecalcIskaPaidTotals();
    sumOpen(false);
    // An empty list has no data row to select.
    if (vsI->Rows() > kFirstRow) vsI->setRow(kFirstRow);
    resize(TwipsToPixels(15000), TwipsToPixels(8600));
    PlaceListWindow(this);
}

frmBdkIska::~frmBdkIska() = default;

frmBdkIska* frmBdkIska::Open() { return OpenChild<frmBdkIska>(); }

bool frmBdkIska::isHeaderRow(int row) const {
    // The bounds are tested before the cell is read, so -1 or a row past the end simply gives
    // false.
    return row >= kFirstRow && row < vsI->Rows() && vsI->TextMatrix(row, cKodRm) == QLatin1String("1");
}

// Returns the header and the lines of one account in their present grid order, hidden rows
// included. The key is compared as text, in the same QString::number form that fill() wrote.
QList<int> frmBdkIska::rowsOf(std::int32_t head) const {
    QList<int> rows;
    const QString key = QString::number(head);
    for (int r = kFirstRow; r < vsI->Rows(); ++r)
        if (vsI->TextMatrix(r, cRashi) == key) rows << r;
    return rows;
}

// Gives -1 when the account has no header row in the list, so callers must test the result before
// using it as a row.
int frmBdkIska::headerRowOf(int row) const {
    for (int r : rowsOf(std::int32_t(vsI->ValueMatrix(row, cRashi))))
        if (isHeaderRow(r)) return r;
    return -1;
}

void frmBdkIska::build() {
    vsI = MakeListGrid(this, "vsI", kColumns, 20);
    // Passes the base class the first data row and the columns of the ticks and the open amounts.
    setList(vsI, kFirstRow, cSimun, cOpen);
    for (int c : {cSchoom, cOpen, cPaid}) {
        vsI->setColFormat(c, QStringLiteral("#,##0.00"));
        vsI->setColDataType(c, CellType::Number);
    }
    vsI->setColDataType(cSimun, CellType::Boolean);

    const char16_t* captions[2] = {u"הצג את כל חשבונות העסקה הפתוחים", u"הצג את חשבונות העסקה לפי החתך שמשמאל"};
    QGroupBox* choice = MakeOptions(this, QString(), "optIska", captions, 2, 2, iskaGroup_, optIska);
    optIska[0]->setChecked(true);
    auto* cut = new QGroupBox(QStringLiteral("חתך"), this);
    auto* cl = new QGridLayout(cut);
    txtFromCust = new QLineEdit(cut);
    txtFromCust->setObjectName(QStringLiteral("txtFromCust"));
    txtToCust = new QLineEdit(cut);
    txtToCust->setObjectName(QStringLiteral("txtToCust"));
    cboFromHatach = new QComboBox(cut);
    cboFromHatach->setObjectName(QStringLiteral("cboFromHatach"));
    cboToHatach = new QComboBox(cut);
    cboToHatach->setObjectName(QStringLiteral("cboToHatach"));
    // The entries run from 0 to 99 in order, so an entry's index is the cut number itself;
    // cmdIshoorDateClick relies on this and reads currentIndex().
    for (int i = 0; i < 100; ++i) {
        cboFromHatach->addItem(QStringLiteral(" %1 ").arg(i));
        cboToHatach->addItem(QStringLiteral(" %1 ").arg(i));
    }
    mskFromDate = new DateBox(cut, QStringLiteral("##-##-####"));
    mskFromDate->setObjectName(QStringLiteral("mskFromDate"));
    mskToDate = new DateBox(cut, QStringLiteral("##-##-####"));
    mskToDate->setObjectName(QStringLiteral("mskToDate"));
    for (QWidget* w : {static_cast<QWidget*>(txtFromCust), static_cast<QWidget*>(txtToCust),
                       static_cast<QWidget*>(mskFromDate), static_cast<QWidget*>(mskToDate)})
        FitDateBox(w);
    cmdIshoorDate = ListButton(cut, "cmdIshoorDate", QStringLiteral("אשר את החתך"));
    cl->addWidget(new QLabel(QStringLiteral("מלקוח"), cut), 0, 0);
    cl->addWidget(txtFromCust, 0, 1);
    cl->addWidget(new QLabel(QStringLiteral("עד לקוח"), cut), 0, 2);
    cl->addWidget(txtToCust, 0, 3);
    cl->addWidget(new QLabel(QStringLiteral("מחתך"), cut), 1, 0);
    cl->addWidget(cboFromHatach, 1, 1);
    cl->addWidget(new QLabel(QStringLiteral("עד חתך"), cut), 1, 2);
    cl->addWidget(cboToHatach, 1, 3);
    cl->addWidget(new QLabel(QStringLiteral("מתאריך"), cut), 2, 0);
    cl->addWidget(mskFromDate, 2, 1);
    cl->addWidget(new QLabel(QStringLiteral("עד תאריך"), cut), 2, 2);
    cl->addWidget(mskToDate, 2, 3);
    cl->addWidget(cmdIshoorDate, 3, 0, 1, 4);
    const char16_t* sortCaptions[6];
    // Taken from kSorts, so that button i always carries the caption of the sort that
    // OptMiunClick(i) performs.
    for (int i = 0; i < 6; ++i) sortCaptions[i] = kSorts[i].caption;
    QGroupBox* sorts = MakeOptions(this, QStringLiteral("אפשרויות מיון"), "optMiun", sortCaptions, 6, 3, miunGroup_, optMiun);
    sorts->setObjectName(QStringLiteral("fraMiun"));
    cmdPrint = ListButton(this, "cmdPrint", QStringLiteral("הדפסת הטבלה"));
    cmdIshoor = ListButton(this, "cmdIshoor", QStringLiteral("אשר את הסימונים של סגירת חשבונות עסקה"));
    cmdBitul = ListButton(this, "cmdBitul", QStringLiteral("סגור ללא התחשבות בסימונים לסגירת חשבונות עסקה"));
    cmdAll = ListButton(this, "cmdAll", QStringLiteral("סמן את כל הסכומים"));
    cmdBitulSimunall = ListButton(this, "cmdBitulSimunall", QStringLiteral("בטל את כל הסימונים"));
    Label1 = new QLabel(QStringLiteral("סהכ סכומי עסקה פתוחים - המפורטים בטבלה"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblMiztaber = new QLabel(this);
    lblMiztaber->setObjectName(QStringLiteral("lblMiztaber"));
    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    Prg1->hide();

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdIshoor, cmdBitul, cmdAll, cmdBitulSimunall, cmdPrint}) buttons->addWidget(b);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(choice);
    bottom->addWidget(cut);
    bottom->addWidget(sorts);
    bottom->addLayout(buttons);
    auto* figures = new QHBoxLayout;
    figures->addWidget(Label1);
    figures->addWidget(lblMiztaber);
    figures->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vsI, 1);
    layout->addLayout(figures);
    layout->addLayout(bottom);
    layout->addWidget(Prg1);

    // Checking the first button in code does not emit idClicked, so its effect, the disabled cut
    // fields, is applied by hand. It has to come after lblMiztaber is created, because the call
    // ends in sumOpen().
    optIskaClick(0);
    connect(iskaGroup_, &QButtonGroup::idClicked, this, [this](int i) { optIskaClick(i); });
    connect(miunGroup_, &QButtonGroup::idClicked, this, [this](int i) { OptMiunClick(i); });
    connect(cmdIshoorDate, &QPushButton::clicked, this, [this] { cmdIshoorDateClick(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrintClick(); });
    connect(cmdIshoor, &QPushButton::clicked, this, [this] { cmdIshoorClick(); });
    connect(cmdBitul, &QPushButton::clicked, this, [this] { cmdBitulClick(); });
    connect(cmdAll, &QPushButton::clicked, this, [this] { cmdAllClick(); });
    connect(cmdBitulSimunall, &QPushButton::clicked, this, [this] { cmdBitulSimunallClick(); });
    connect(vsI, &VsGrid::Click, this, [this] { GridClick(); });
    connect(vsI, &VsGrid::MouseMove, this, [this](int, int, double, double) {
        const int r = vsI->MouseRow(), c = vsI->MouseCol();
        if (r < kFirstRow || c < 0) {
            vsI->setToolTipText(QString());
            return;
        }
        // The hand shows where GridClick would act: on a cell of the number column that holds a
        // number.
        vsI->setMousePointer(c == cNum && vsI->ValueMatrix(r, cNum) > 0 ? GridPointer::Hand : GridPointer::Default);
    });

    // What may be edited, by mode.
    connect(vsI, &VsGrid::BeforeEdit, this, [this](int row, int c, bool& cancel) {
        // Starts from refusal, and each permitted case below lifts it. Detail mode matches none of
        // them, so nothing can be edited there.
        cancel = true;
        if (row < kFirstRow) return;
        if (mode_ == kFollowSettle) {
            if (c == cSimun) {
                cancel = false;
            } else if (c == cPaid && !isHeaderRow(row)) {
                // A header's paid amount is the sum of its lines.
                if (!ticked(row)) {
                    TellUser(QStringLiteral("כדי לרשום סכום שנפרע כעת בשורה זו") + kCrLf +
                             QStringLiteral("יש לסמן קודם את השורה בעמודת הסימון"));
                    return;
                }
                vsI->setEditMaxLength(12);
                cancel = false;
            }
        } else if (mode_ == kFollowReopen && c == cSimun) {
            // An account is reopened as a whole, so only the tick of its header can be changed.
            if (isHeaderRow(row)) {
                cancel = false;
            } else if (row != refusedRow_) {
                // Remembers the row just refused, so that further attempts on it are turned down
                // without showing the same message again.
                refusedRow_ = row;
                TellUser(QStringLiteral("אפשר לסגור רק חשבון עסקה במלואו") + kCrLf +
                         QStringLiteral("ולכן יש לבטל סימון רק בשורות הירוקות"));
            }
        }
    });
    connect(vsI, &VsGrid::KeyPressEdit, this, [](int, int c, int& key) {
        if (c != cPaid) return;
        const bool digit = key >= '0' && key <= '9';
        // Besides digits, backspace (8), Enter (13) and the decimal point (46) pass. Setting key
        // to 0 drops the rest, so a minus sign or a thousands comma cannot be typed.
        if (!digit && key != 8 && key != 13 && key != 46) key = 0;
    });
    connect(vsI, &VsGrid::BeforeRowColChange, this, [this](int oldRow, int oldCol, int, int, bool& cancel) {
        // Keeps the cursor in the cell when the amount is above the open one. paidTooHigh() has by
        // then put the open amount there, so the next move goes through.
        if (oldCol == cPaid && oldRow >= kFirstRow && paidTooHigh(oldRow)) cancel = true;
    });
    connect(vsI, &VsGrid::AfterEdit, this, [this](int row, int c) { GridAfterEdit(row, c); });
}

// Changes only what differs from the state build() leaves, so it must run after it and once per
// window. Settle and reopen mode share the tick column but give it opposite meanings, hence the
// different headings.
void frmBdkIska::setUpForMode() {
    switch (mode_) {
    case kFollowDetail:
        setWindowTitle(QStringLiteral("פרוט כל חשבוניות העסקה הפתוחות"));
        for (QPushButton* b : {cmdIshoor, cmdBitul, cmdAll, cmdBitulSimunall}) b->hide();
        vsI->setColHidden(cSimun, true);
        vsI->setColHidden(cPaid, true);
        break;
    case kFollowSettle: {
        setWindowTitle(QStringLiteral("פרוט חשבוניות עסקה פתוחות עם אפשרות סימון לסגירת סכומים"));
        const char16_t* h[3] = {u"סמן", u"סכומים", u"לסגירה"};
        for (int r = 0; r < 3; ++r) vsI->setTextMatrix(r, cSimun, QString::fromUtf16(h[r]));
        break;
    }
    case kFollowReopen: {
        setWindowTitle(QStringLiteral("פרוט חשבוניות עסקה סגורות עם אפשרות לפתיחתם"));
        const char16_t* h[3] = {u"בטל", u"סכומים", u"סגורים"};
        for (int r = 0; r < 3; ++r) vsI->setTextMatrix(r, cSimun, QString::fromUtf16(h[r]));
        cmdIshoor->setText(QStringLiteral("אשר סכומים שסימונן בוטל"));
        cmdBitul->setText(QStringLiteral("סגור ללא שמירת הביטולים"));
        Label1->setText(QStringLiteral("סהכ סכומי עסקה סגורים - המפורטים בטבלה"));
        optIska[0]->setText(QStringLiteral("הצג את כל חשבונות העסקה הסגורים"));
        break;
    }
    default: break;
    }
}

void frmBdkIska::fill() {
    // Stamped before the records are read. cmdIshoorClick hands this stamp to StillInTikOf and
    // writes nothing if that check fails.
    filledIn_ = CurrentTikStamp();
    std::vector<IskaRow> rows;
    {
        // The inner block ends the progress bar as soon as the reading is done. With the file
        // closed the count is 0 and no bar appears.
        MainProgress progress(gHirFile.isOpen() ? gHirFile.count() : 0);
        rows = ReadIskaRows(mode_);
    }
    VsGrid& g = *vsI;
    g.setRedraw(false);
    // Cutting back to the headings first drops the rows of an earlier fill. Otherwise a former
    // header row that now holds a line would keep its customer cells, which are not written for
    // lines.
    g.setRows(kFirstRow);
    g.setRows(kFirstRow + int(rows.size()));
    // In reopen mode the listed accounts are closed, so they start ticked, and removing a tick is
    // what asks for reopening.
    const bool tick = mode_ == kFollowReopen;
    int r = kFirstRow;
    for (const IskaRow& k : rows) {
        g.setTextMatrix(r, cDate, k.date);
        // Number 0 is shown as blank, which also keeps such a row from reacting to a click.
        g.setTextMatrix(r, cNum, k.number ? QString::number(k.number) : QString());
        g.setTextMatrix(r, cPratim, k.details);
        g.setTextMatrix(r, cKodRm, k.header ? QStringLiteral("1") : QStringLiteral("2"));
        g.setTextMatrix(r, cRashi, QString::number(k.head));
        g.setTextMatrix(r, cMishni, QString::number(k.line));
        g.setTextMatrix(r, cLk1, QString::number(k.customer));
        g.setTextMatrix(r, cSham1, k.name);
        g.setTextMatrix(r, cAvur, k.avur);
        g.setTextMatrix(r, cMiunDate, k.dateKey);
        g.setTextMatrix(r, cMiunHatach, QString::number(k.cut));
        g.setTextMatrix(r, cPaid, QStringLiteral("0"));
        setTicked(r, tick);
        if (k.header) {
            g.setTextMatrix(r, cLk, QString::number(k.customer));
            g.setTextMatrix(r, cSham, k.name);
            g.setCell(CellProp::ForeColor, r, cPratim, QColor(0, 128, 0));
            // A header without lines keeps its amount cells blank.
            if (k.hasLines) {
                g.setTextMatrix(r, cSchoom, NumberText(k.amount));
                g.setTextMatrix(r, cOpen, NumberText(k.open));
            }
        } else {
            g.setTextMatrix(r, cSchoom, NumberText(k.amount));
            g.setTextMatrix(r, cOpen, NumberText(k.open));
            g.setTextMatrix(r, cKodHachnasa, QString::number(k.incomeCode));
            g.setTextMatrix(r, cKoteretPm, k.pratimTitle);
            g.setTextMatrix(r, cKodPm, QString::number(k.pratimCode));
        }
        ++r;
    }
    g.setRedraw(true);
}

// Adds header rows only: the lines carry open amounts of their own, and counting both would count
// an account twice. The result is kept in openTotal_, which cmdPrintClick prints as the total of
// the report.
void frmBdkIska::sumOpen(bool visibleOnly) {
    openTotal_ = 0;
    for (int r = kFirstRow; r < vsI->Rows(); ++r)
        if (isHeaderRow(r) && !(visibleOnly && vsI->RowHidden(r))) openTotal_ += vsI->ValueMatrix(r, cOpen);
    lblMiztaber->setText(AmountText(openTotal_));
}

// ---- Cut, options, sort ---------------------------------------------------------------

void frmBdkIska::cmdIshoorDateClick() {
    HourglassScope busy;
    const double from = Val(txtFromCust->text()), to = Val(txtToCust->text());
    // The checks come before any row is touched, so a refused cut leaves the list as it was. An
    // empty customer field reads as 0 and is refused by the lower bound.
    if (from < 1 || from > gLkhCount || to < 1 || to > gLkhCount) {
        TellUser(QString(QChar(kLrm)) + QStringLiteral("מספר לקוח אפשרי ממספר 1 עד ") + QString::number(gLkhCount));
        return;
    }
    if (to < from) {
        TellUser(QStringLiteral("המספר בתיבת טקסט 'ממספר לקוח'") + kCrLf +
                 QStringLiteral("אסור שיהיה גבוה ממספר לקוח שבתיבת הטקסט השניה"));
        return;
    }
    if (!DateCutValid(mskFromDate, mskToDate)) return;
    const qint64 firstDate = ScreenDateKey(mskFromDate->Text()), lastDate = ScreenDateKey(mskToDate->Text());
    const int firstCut = cboFromHatach->currentIndex(), lastCut = cboToHatach->currentIndex();
    // This title also becomes the caption of the printed report, so a printed cut names its
    // customers, cuts and dates.
    setWindowTitle(QStringLiteral("פרוט חשבוניות עסקה פתוחות ללקוחות ") + txtFromCust->text() + QStringLiteral("-") +
                   txtToCust->text() + QStringLiteral(" בחתך ") + QString::number(firstCut) + QStringLiteral("_") +
                   QString::number(lastCut) + QStringLiteral(" ") + QStringLiteral("לתאריכים ") + mskFromDate->Text() +
                   QStringLiteral("_") + mskToDate->Text());
    vsI->setRedraw(false);
    for (int r = kFirstRow; r < vsI->Rows(); ++r) {
        const qint64 d = qint64(vsI->ValueMatrix(r, cMiunDate));
        const double cutNo = vsI->ValueMatrix(r, cMiunHatach), lk = vsI->ValueMatrix(r, cLk1);
        // Both ends of each range are included: with a last date of 25-03-2024 (20240325) a row
        // keyed 20240325 stays and 20240326 is hidden. Lines are tested by their own hidden values
        // and not through their header.
        const bool show = d >= firstDate && d <= lastDate && cutNo >= firstCut && cutNo <= lastCut && lk >= from && lk <= to;
        vsI->setRowHidden(r, !show);
    }
    vsI->setRedraw(true);
    // Only the rows left visible count, so the label and a later printout match the cut.
    sumOpen(true);
}

void frmBdkIska::optIskaClick(int index) {
    if (index < 0 || index > 1) return;
    optIska[index]->setChecked(true);
    const bool cut = index == 1;
    for (QWidget* w : {static_cast<QWidget*>(cboFromHatach), static_cast<QWidget*>(cboToHatach),
                       static_cast<QWidget*>(mskFromDate), static_cast<QWidget*>(mskToDate),
                       static_cast<QWidget*>(txtFromCust), static_cast<QWidget*>(txtToCust),
                       static_cast<QWidget*>(cmdIshoorDate)})
        w->setEnabled(cut);
    // Choosing the cut only enables its fields; the rows change when cmdIshoorDate is pressed.
    // Going back to the full list takes effect at once, below.
    if (cut) return;
    vsI->setRedraw(false);
    for (int r = kFirstRow; r < vsI->Rows(); ++r) vsI->setRowHidden(r, false);
    vsI->setRedraw(true);
    sumOpen(false);
}

void frmBdkIska::OptMiunClick(int index) {
    if (index < 0 || index > 5) return;
    optMiun[index]->setChecked(true);
    // With headings only there is nothing to sort.
    if (vsI->Rows() <= kFirstRow) return;
    sortList(kSorts[index].col, kSorts[index].order);
    // Moves the selection off the data, as the row that was selected may now hold another account.
    vsI->Select(0, 0);
}

// ---- Marks and paid amounts ------------------------------------------------------------

bool frmBdkIska::paidTooHigh(int row) {
    // More than a test: when the amount is too high it tells the user, lowers the cell to the open
    // amount and recalculates. With 100 open and 120 typed the cell becomes 100 and the result is
    // true; a second call then gives false. An equal amount passes.
    if (vsI->ValueMatrix(row, cPaid) <= vsI->ValueMatrix(row, cOpen)) return false;
    TellUser(QStringLiteral("הסכום שנרשם כנפרע בשורה זו") + kCrLf + QStringLiteral("גבוה מהסכום הפתוח לפרעון בשורה"));
    vsI->setTextMatrix(row, cPaid, vsI->TextMatrix(row, cOpen));
    RecalcIskaPaidTotals();
    return true;
}

// Carries an edit over to the related rows. In settle mode a header's tick passes to its lines
// together with their full open amounts, and a line's tick passes up to its header.
void frmBdkIska::GridAfterEdit(int row, int c) {
    if (row < kFirstRow) return;
    const std::int32_t head = std::int32_t(vsI->ValueMatrix(row, cRashi));
    if (mode_ == kFollowSettle) {
        if (c == cSimun) {
            const bool on = ticked(row);
            if (isHeaderRow(row)) {
                for (int r : rowsOf(head)) {
                    if (isHeaderRow(r)) continue;
                    setTicked(r, on);
                    vsI->setTextMatrix(r, cPaid, on ? vsI->TextMatrix(r, cOpen) : QString());
                }
            } else {
                // A tick proposes the full open amount, and removing it clears the amount.
                vsI->setTextMatrix(row, cPaid, on ? vsI->TextMatrix(row, cOpen) : QString());
                if (on) {
                    const int h = headerRowOf(row);
                    // The header must be ticked too, because the confirm closes only ticked
                    // accounts. Unticking a line does not untick the header: whether the account
                    // closes is decided by the amounts.
                    if (h >= 0) setTicked(h, true);
                }
            }
        }
        RecalcIskaPaidTotals();
        // Goes to the amount just proposed, so the user can lower it for a part payment.
        if (c == cSimun && !isHeaderRow(row) && ticked(row)) vsI->Select(row, cPaid);
    } else if (mode_ == kFollowReopen && c == cSimun && !ticked(row)) {
        // Passes the removed tick from a header to its lines, or from a line to its header.
        // Setting a tick again is not passed on, and the confirm looks at the header's tick alone.
        for (int r : rowsOf(head))
            if (isHeaderRow(row) ? !isHeaderRow(r) : isHeaderRow(r)) setTicked(r, false);
    }
}

void frmBdkIska::RecalcIskaPaidTotals() {
    // Writing the cells and totals below could lead back here through the grid's events; the flag
    // makes such an inner call return at once.
    if (recalcBusy_) return;
    recalcBusy_ = true;
    // Each header carries the sum of its lines, found by its record in hir.
    QHash<QString, double> sums;
    double total = 0;
    for (int r = kFirstRow; r < vsI->Rows(); ++r) {
        if (isHeaderRow(r)) continue;
        const double paid = vsI->ValueMatrix(r, cPaid);
        // Adds up by account: lines of 100 and 50.5 under the same number give their header 150.5.
        // A header without lines finds no entry and gets 0. Hidden rows are included.
        sums[vsI->TextMatrix(r, cRashi)] += paid;
        total += paid;
    }
    for (int r = kFirstRow; r < vsI->Rows(); ++r)
        if (isHeaderRow(r)) vsI->setTextMatrix(r, cPaid, NumberText(sums.value(vsI->TextMatrix(r, cRashi))));
    // In the other modes the label keeps the open total from sumOpen().
    if (mode_ == kFollowSettle) lblMiztaber->setText(AmountText(total));
    recalcBusy_ = false;
}

// Rows hidden by the cut are ticked as well, but the confirm passes over those that are still
// hidden when it runs.
void frmBdkIska::cmdAllClick() {
    if (mode_ != kFollowSettle && mode_ != kFollowReopen) return;
    for (int r = kFirstRow; r < vsI->Rows(); ++r) {
        setTicked(r, true);
        if (!isHeaderRow(r)) vsI->setTextMatrix(r, cPaid, vsI->TextMatrix(r, cOpen));
    }
    RecalcIskaPaidTotals();
}

// In reopen mode a missing tick is a request to reopen, so after this a confirm takes up each
// visible account in the list.
void frmBdkIska::cmdBitulSimunallClick() {
    for (int r = kFirstRow; r < vsI->Rows(); ++r) {
        setTicked(r, false);
        if (!isHeaderRow(r)) vsI->setTextMatrix(r, cPaid, QString());
    }
    RecalcIskaPaidTotals();
}

// ---- Confirm, cancel, print, click, close ---------------------------------------------------

void frmBdkIska::cmdIshoorClick() {
    // Detail mode has nothing to write, so confirming only closes the window.
    if (mode_ != kFollowSettle && mode_ != kFollowReopen) {
        close();
        return;
    }
    if (!StillInTikOf(filledIn_)) return;
    // Brings an amount still being typed into its cell; without this the checks and writes below
    // would read the old value.
    vsI->FinishEditing();
    if (!ListMarksSettled(IskaListMarks())) {
        // A confirm stopped before: what it wrote is in the files now.
        fill();
        RecalcIskaPaidTotals();
        sumOpen(false);
        return;
    }
    const int rows = vsI->Rows();
    // The writes below are all made through this run, so that takeBack() can undo them if one
    // fails halfway.
    MarkRun run(IskaListMarks());
    QString done;
    try {
        if (mode_ == kFollowSettle) {
            // An amount still above the open amount is not taken.
            for (int r = kFirstRow; r < rows; ++r)
                if (!isHeaderRow(r) && !vsI->RowHidden(r) && ticked(r) && paidTooHigh(r)) {
                    // Reached before the first payment is written, so leaving here changes no
                    // record. The amount has already been lowered, and the user has to confirm
                    // again.
                    vsI->Select(r, cPaid);
                    return;
                }
            // The closing test below reads the header's paid amount, so it must be up to date. An
            // account with 150 open whose lines got 150 has a difference of 0 and closes.
            RecalcIskaPaidTotals();
            // Lines are paid before any account is closed. Only visible, ticked lines count, and
            // the open amount the user saw goes along with the payment.
            for (int r = kFirstRow; r < rows; ++r)
                if (!isHeaderRow(r) && !vsI->RowHidden(r) && ticked(r))
                    PayIskaLine(std::int32_t(vsI->ValueMatrix(r, cMishni)), vsI->ValueMatrix(r, cPaid),
                                vsI->ValueMatrix(r, cOpen), &run);
            // An account closes when what its lines got now covers what it owed,
            // and only when it was ticked: never without a payment.
            for (int r = kFirstRow; r < rows; ++r)
                if (isHeaderRow(r) && !vsI->RowHidden(r) && ticked(r) &&
                    !AmountReachesTolerance(vsI->ValueMatrix(r, cPaid) - vsI->ValueMatrix(r, cOpen)))
                    SetIskaClosed(std::int32_t(vsI->ValueMatrix(r, cRashi)), true, &run);
            done = QStringLiteral("בוצעו סימונים לסגירת חשבוניות עסקה");
        } else {
            // The questions first: nothing is held while the user reads one.
            IskaRedeemers redeemers;
            // Gathers the accounts agreed on, so that the writing starts after the last answer.
            std::vector<std::int32_t> reopened;
            for (int r = kFirstRow; r < rows; ++r) {
                // Only the header decides: an account is taken up when its header is visible and
                // its tick was removed.
                if (!isHeaderRow(r) || vsI->RowHidden(r) || ticked(r)) continue;
                const std::int32_t head = std::int32_t(vsI->ValueMatrix(r, cRashi));
                // An account a tax invoice/receipt took over would be collected twice.
                if (const std::int32_t doc = redeemers.ofAccount(head); doc != 0) {
                    // A positive number is named in the question; a negative one still means the
                    // account was taken over, but is asked about without a number.
                    const QString q = QStringLiteral("חשבון העסקה מספר ") + vsI->TextMatrix(r, cNum) + kCrLf +
                                      QStringLiteral("נסגר בחשבונית מס/קבלה") +
                                      (doc > 0 ? QStringLiteral(" מספר ") + QString::number(doc) : QString()) + kCrLf +
                                      QStringLiteral("פתיחתו תאפשר לגבות אותו פעם נוספת") + kCrLf + QString(QChar(kLrm)) +
                                      QStringLiteral("?") + QStringLiteral("האם לפתוח אותו בכל זאת");
                    // A No leaves out this account only, and the others go on.
                    if (!AskUser(q)) continue;
                }
                reopened.push_back(head);
            }
            for (const std::int32_t head : reopened) {
                // Opens the account and then each of its lines. rowsOf() also returns lines hidden
                // by the cut, so an account is not reopened in part.
                SetIskaClosed(head, false, &run);
                for (int l : rowsOf(head))
                    if (!isHeaderRow(l))
                        ReopenIskaLine(std::int32_t(vsI->ValueMatrix(l, cMishni)), vsI->ValueMatrix(l, cOpen), &run);
            }
            done = QStringLiteral("בוצעו ביטולי סימונים של חשבוניות עסקה");
        }
        // Reached only when each write above succeeded; a FileError goes to the handler instead.
        run.commit();
    } catch (const FileError& e) {
        // What comes back are the marks that could not be undone. An empty result means that
        // nothing of this confirm remains in the files, and the cases below are divided by that.
        const std::vector<MarkRun::Left> left = run.takeBack();
        // A record of the list by its account.
        const auto accountOf = [&](const MarkRun::Left& l) {
            // A record of the accounts file is the account itself. Otherwise the number is that of
            // a line, and its account is looked up in the list. If neither leads to a listed
            // header, the name stays empty.
            std::int32_t head = l.file == &gHirFile ? l.n : 0;
            for (int r = kFirstRow; head == 0 && r < rows; ++r)
                if (!isHeaderRow(r) && std::int32_t(vsI->ValueMatrix(r, cMishni)) == l.n)
                    head = std::int32_t(vsI->ValueMatrix(r, cRashi));
            QString name;
            for (int r = kFirstRow; r < rows; ++r)
                if (isHeaderRow(r) && std::int32_t(vsI->ValueMatrix(r, cRashi)) == head)
                    name = QStringLiteral("חשבון עסקה מספר ") + vsI->TextMatrix(r, cNum);
            return name;
        };
        // The second check runs only if the first does not recognise the error, so the user gets
        // one message. When one of them applies, the ticks made here are lost with the new fill.
        if (left.empty() && (StoppedConfirmTold(e, IskaListMarks()) || ListChangedTold(e, accountOf))) {
            // A confirm another station left unfinished, met under the
            // locks, or accounts paid, closed or opened since the list was
            // read: told; this one wrote nothing, and the list is read again.
            fill();
            RecalcIskaPaidTotals();
            sumOpen(false);
            return;
        }
        if (left.empty()) {
            // Nothing of the confirm is written; the list stays as typed.
            TellUser(MarksNotWrittenText(e));
            return;
        }
        // Marks that stay are told by their accounts, and the list is read
        // again so that what they hold is not written a second time.
        TellUser(MarksLeftText(e, left, accountOf));
        fill();
        RecalcIskaPaidTotals();
        sumOpen(false);
        return;
    }
    // Both modes get here only after the commit. Closing also discards the grid, whose amounts are
    // out of date by now.
    TellUser(done);
    close();
}

void frmBdkIska::cmdBitulClick() { close(); }

void frmBdkIska::GridClick() {
    const int r = vsI->Row(), c = vsI->Col();
    // Prints the document again when its number is clicked. Headings and rows with a blank number
    // are ignored.
    if (c == cNum && r >= kFirstRow && vsI->ValueMatrix(r, cNum) > 0) ReprintMismach(kMismachIska, vsI->TextMatrix(r, cNum));
}

void frmBdkIska::cmdPrintClick() {
    // The report uses columns 0 to 6, up to the open amounts. In row 0 the prepared-by line stops
    // at column 5 to leave column 6 for the page number; in row 1 the credit line stops at 4,
    // because the year's label and value take 5 and 6.
    ListReportLayout L;
    L.pageCol = cOpen;
    L.pageBold = true;
    L.preparedLastCol = 5;
    L.creditLastCol = 4;
    L.yearRow = 1;
    L.yearLabelCol = 5;
    L.yearCol = cOpen;
    L.nameFirstCol = 3;
    L.nameLastCol = 6;
    L.nameSize = 11;
    L.captionLastCol = 6;
    L.captionSize = 10;
    L.underlineLastCol = 6;
    L.hiddenCol = -1;
    L.amountCol = cOpen;
    L.totalLabelCol = 5;
    L.totalCol = cOpen;
    // The total as last summed: after a cut it covers the visible accounts only.
    L.totalText = Format(openTotal_, QStringLiteral("###.#0"));
    L.fitLastCol = 6;
    L.marginLR = 1500;
    L.marginTB = 850;
    PrintListReport(*vsI, windowTitle(), L);
    // The grid now has title and totals rows, so the row numbers used elsewhere in this window no
    // longer fit and it cannot stay in use. Ticks not confirmed before printing are not written.
    close();
}

void frmBdkIska::unload() {
    // Undoes the DisableMainMenus() of the constructor; without it the menus would stay off after
    // the window is gone.
    EnableMainMenus();
    ShellBackToMainMenu();
}

} // namespace kem
