/*
 * Lists the accounts of a range of cut numbers, with their balances when gItrotMode is 2 and as an
 * index of contact details otherwise. Loading sets up columns, captions and stored column choices;
 * the first sort option clicked fills the grid, and later clicks only sort until a different range
 * clears mGridFilled. mLastAccountRow separates the sortable accounts from the total rows under
 * them. The spreadsheet export builds its own sheet in the hidden grid vsE, while the CSV export
 * takes its accounts from the listing shown. Changed column choices are written to the year
 * settings on closing.
 */
#include "reports/frmHdpItrot.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/Controls.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "platform/WrittenFile.h"
#include "reports/ItrotExports.h"
#include "reports/ReportSupport.h"
#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/settingsfiles.h"
#include "shared/sysaccounts.h"
#include "shared/tikfiles.h"
#include "shell/ChildProgress.h"
#include "shell/MDIRashi.h"

namespace kem {
namespace {

// Row 0 holds the preparer and the print time, 1 the credit line, 2 the file number and tax year,
// 3 the file name, 4 the report title and 5 the column captions. Accounts start at row 6.
constexpr int kFixedRows = 6;
const QColor kHeaderBack(255, 255, 192);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);

struct ColDef {
    const char* key;
    int width;
    CellAlign cells, header;
    const char* caption;
};
// The position in this table is the grid's column number, and sort keys, title loops and export
// code use such numbers directly. Inserting a column in the middle would shift them all. The last
// two entries have no key and can be reached by number only.
const ColDef kCols[kItrotCols] = {
    {"misparlk", 480, CellAlign::RightCenter, CellAlign::RightCenter, "מספר"},
    {"kodlk", 840, CellAlign::RightCenter, CellAlign::RightCenter, "קוד לקוח"},
    {"shamlk", 1725, CellAlign::RightCenter, CellAlign::RightCenter, "שם לקוח"},
    {"ktovet", 1245, CellAlign::RightCenter, CellAlign::RightCenter, "כתובת"},
    {"om", 1200, CellAlign::RightCenter, CellAlign::CenterCenter, "עוסק מורשה"},
    {"tel", 960, CellAlign::RightCenter, CellAlign::RightCenter, "טלפון"},
    {"tel1", 960, CellAlign::RightCenter, CellAlign::RightCenter, "טל. נוסף"},
    {"fax", 960, CellAlign::RightCenter, CellAlign::RightCenter, "פקס"},
    {"mail", 1095, CellAlign::LeftCenter, CellAlign::CenterCenter, "דאר אלק'"},
    {"taarif", 645, CellAlign::RightCenter, CellAlign::RightCenter, "תעריף"},
    {"db", 1350, CellAlign::RightCenter, CellAlign::RightCenter, "חובה"},
    {"cr", 1350, CellAlign::RightCenter, CellAlign::RightCenter, "זכות"},
    {"Sct", 1350, CellAlign::RightCenter, CellAlign::RightCenter, "חובה        זכות"},
    {"sKlali", 1350, CellAlign::RightCenter, CellAlign::RightCenter, "חובה        זכות"},
    {"", 960, CellAlign::General, CellAlign::General, "14"},
    {"", 960, CellAlign::General, CellAlign::General, "15"},
};

// Clamps the kind, so a value outside 0 to 4 takes the nearest entry: 7 reads entry 4. The table
// passed in must hold five texts.
QString KindText(const char* const* texts, int kind) { return QString::fromUtf8(texts[std::clamp(kind, 0, 4)]); }

} // namespace

// No window title is set here, since it depends on the mode and the kind of account; load()
// chooses it.
frmHdpItrot::frmHdpItrot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHdpItrot"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetFixedReportFrame(this, 11700, 8400);
    build();
    load();
}

frmHdpItrot* frmHdpItrot::Open() {
    auto* w = new frmHdpItrot;
    ShowReportWindow(w);
    return w;
}

// Reads the combo boxes at the time of the call, so a listing and an export each use the range
// shown at that moment. The index of an entry equals its cut number, because the entries run from
// 0 to 99 in order.
ItrotRequest frmHdpItrot::request() const {
    ItrotRequest r;
    r.mode = gItrotMode;
    r.kind = gLakoachKind;
    r.subKind = gItrotSubKind;
    r.fromCut = cboFromHatach->currentIndex();
    r.toCut = cboToHatach->currentIndex();
    return r;
}

// The order is part of the stored settings: box i belongs to the i-th option flag of the column
// group, and to the i-th key in ApplyColumnOptions. Swapping two boxes would exchange choices
// already saved. The box for the double-entry key is left out, so its state is not kept.
std::array<QCheckBox*, 7> frmHdpItrot::storedBoxes() const {
    return {chkKodlk, chkOM, chkTel, chkTel1, chkFax, chkMail, chkTaarif};
}

void frmHdpItrot::build() {
    auto* layout = new QVBoxLayout(this);
    vsI = new VsGrid(this);
    vsI->setObjectName(QStringLiteral("vsI"));
    layout->addWidget(vsI, 1);
    vsE = new VsGrid(this);
    vsE->setObjectName(QStringLiteral("vsE"));
    // Starts hidden and takes the place of vsI only when cmdExcel_Click has filled it.
    vsE->setVisible(false);
    layout->addWidget(vsE, 1);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    auto* options = new QGroupBox(QStringLiteral("ההדפסה תכלול גם את הפרמטרים להלן"), this);
    options->setObjectName(QStringLiteral("fraOptions"));
    auto* optionsGrid = new QGridLayout(options);
    const auto box = [&](const char* name, const QString& caption, int index) {
        auto* c = new QCheckBox(caption, options);
        c->setObjectName(QString::fromLatin1(name));
        optionsGrid->addWidget(c, index / 3, index % 3);
        // clicked comes from the user only, so load() can tick the boxes without running the
        // handler or marking the options as changed.
        connect(c, &QCheckBox::clicked, this, [this, c] { ColumnOption_Click(c); });
        return c;
    };
    chkKodlk = box("chkKodlk", QStringLiteral("קוד"), 0);
    chkOM = box("chkOM", QStringLiteral("עוסק מורשה"), 1);
    chkTel = box("chkTel", QStringLiteral("טלפון"), 2);
    chkTel1 = box("chkTel1", QStringLiteral("טלפון נוסף"), 3);
    chkFax = box("chkFax", QStringLiteral("פקס"), 4);
    chkMail = box("chkMail", QStringLiteral("דאר אלקטרוני"), 5);
    chkTaarif = box("chkTaarif", QStringLiteral("תעריף (כולל מע\"מ)"), 6);
    chkHeshbonKfula = box("chkHeshbonKfula", QStringLiteral("מפתח חשבון של הנה\"ח כפולה"), 7);
    bottom->addWidget(options, 1);

    auto* sorts = new QGroupBox(QStringLiteral("אפשרויות מיון"), this);
    sorts->setObjectName(QStringLiteral("fraMiun"));
    auto* sortGrid = new QGridLayout(sorts);
    sortGroup_ = new QButtonGroup(this);
    for (int i = 0; i < 11; ++i) {
        auto* o = new QRadioButton(sorts);
        o->setObjectName(QStringLiteral("optMiun(%1)").arg(i));
        sortGroup_->addButton(o, i);
        sortGrid->addWidget(o, i / 4, i % 4);
        optMiun[std::size_t(i)] = o;
        connect(o, &QRadioButton::clicked, this, [this, i] { OptMiun_Click(i); });
    }
    // Options 0, 1, 2 and 8 are empty here because their wording names the kind of account; load()
    // fills them in.
    static const char* const kFixedCaptions[11] = {"", "", "", "לפי סכום חובה עולה", "לפי סכום חובה יורד",
                                                   "לפי מספר עוסק מורשה", "לפי סכום זכות עולה",
                                                   "לפי סכום זכות יורד", "", "לפי תעריף", "לפי דואר אלקטרוני"};
    for (int i = 0; i < 11; ++i)
        if (*kFixedCaptions[i]) optMiun[std::size_t(i)]->setText(QString::fromUtf8(kFixedCaptions[i]));
    // Index 2 is the place right after the two grids, so the sort options end up above the row of
    // column options, although that row was added earlier.
    layout->insertWidget(2, sorts);

    auto* side = new QGridLayout;
    cboFromHatach = new QComboBox(this);
    cboFromHatach->setObjectName(QStringLiteral("cboFromHatach"));
    cboToHatach = new QComboBox(this);
    cboToHatach->setObjectName(QStringLiteral("cboToHatach"));
    for (QComboBox* c : {cboFromHatach, cboToHatach})
        for (int n = 0; n <= 99; ++n) c->addItem(QStringLiteral(" %1 ").arg(n));
    auto* from = new QLabel(QStringLiteral("מחתך"), this);
    from->setObjectName(QStringLiteral("Label1"));
    auto* to = new QLabel(QStringLiteral("עד חתך"), this);
    to->setObjectName(QStringLiteral("Label2"));
    side->addWidget(from, 0, 0);
    side->addWidget(cboFromHatach, 0, 1);
    side->addWidget(to, 1, 0);
    side->addWidget(cboToHatach, 1, 1);
    cmdPrint = new QPushButton(QStringLiteral("הדפסה"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdExcel = new QPushButton(QStringLiteral("העבר לאקסל"), this);
    cmdExcel->setObjectName(QStringLiteral("cmdExcel"));
    cmdCreateCSV = new WrapButton(QStringLiteral("צור קובץ CSV לקריאה באקסל עבור אינדכס לקוחות"), this);
    cmdCreateCSV->setObjectName(QStringLiteral("cmdCreateCSV"));
    cmdCreateCSV->setMinimumHeight(TwipsToPixels(600));
    side->addWidget(cmdPrint, 0, 2);
    side->addWidget(cmdExcel, 1, 2);
    side->addWidget(cmdCreateCSV, 0, 3, 2, 1);
    cmdCreateCSV->setFixedWidth(TwipsToPixels(2400));
    bottom->addLayout(side);

    auto* bars = new QHBoxLayout;
    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    Prg2 = new ProgressBar(this);
    Prg2->setObjectName(QStringLiteral("Prg2"));
    bars->addWidget(Prg1);
    bars->addWidget(Prg2);
    layout->addLayout(bars);
    Prg1->setVisible(false);
    Prg2->setVisible(false);

    // activated reports a choice by the user, even of the entry already shown, and stays silent
    // when load() sets the index. The handlers therefore compare positions themselves.
    connect(cboFromHatach, &QComboBox::activated, this, [this](int p) { cboFromHatach_Click(p); });
    connect(cboToHatach, &QComboBox::activated, this, [this](int p) { cboToHatach_Click(p); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdCreateCSV, &QPushButton::clicked, this, [this] { cmdCreateCSV_Click(); });
    connect(vsI, &VsGrid::Click, this, [this] { vsI_Click(); });
    connect(vsI, &VsGrid::MouseMove, this, [this](int, int, double, double) { vsI_MouseMove(vsI->MouseRow()); });
}

// ---- Load ------------------------------------------------------------------------

void frmHdpItrot::load() {
    // Prepares the grid before any account is read. The steps build on each other: column
    // visibility decides mLastCol, and mLastCol decides where the page number goes and how far the
    // headings are merged.
    VsGrid* g = vsI;
    g->setCols(kItrotCols);
    g->setRows(kFixedRows);
    g->setFixedRows(kFixedRows);
    g->setFixedCols(0);
    g->setEditable(GridEditable::None);
    g->setFontName(QStringLiteral("MS Sans Serif"));
    g->setFontSize(8.25);
    g->setBackColor(Qt::white);
    g->setBackColorFixed(kHeaderBack);
    g->setForeColorFixed(kRed);
    for (int c = 0; c < kItrotCols; ++c) {
        const ColDef& d = kCols[c];
        g->setColKey(c, QString::fromLatin1(d.key));
        g->setColWidth(c, d.width);
        g->setColAlignment(c, d.cells);
        g->setFixedAlignment(c, d.header);
        g->setTextMatrix(5, c, QString::fromUtf8(d.caption));
        // Columns from 12 on start hidden; the split layout shows two of them further down, and
        // the key column appears through its own box.
        g->setColHidden(c, c >= 12);
    }
    for (int c : {kItrotColDebit, kItrotColCredit}) {
        g->setColFormat(c, QStringLiteral("#,,##0.#0"));
        g->setColDataType(c, CellType::Number);
    }
    g->setExtendLastCol(true);

    // mLoaded stays false until the last line of this method, which keeps the range and column
    // handlers idle during the set-up.
    mOptionsChanged = mLoaded = mGridFilled = mSplitLayout = false;
    cmdExcel->setVisible(false);
    cmdCreateCSV->setVisible(false);
    cmdPrint->setEnabled(false);
    // Matches the range set at the end of load(), 0 to 99, so choosing one of these entries again
    // does not count as a change.
    mPrevFromHatach = 0;
    mPrevToHatach = 99;
    g->setRowHidden(0, true);
    g->setRowHidden(1, true);

    const auto boxes = storedBoxes();
    // The seven stored column boxes: year-settings options 60 to 66.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setChecked(OptionOn(gRecHgdrWin, OptionFlagAfter(HgdrFlag::ItrotColumns, int(i))));
    // Must come before mLastCol is worked out, because lastVisibleDetailColumn() looks at which
    // columns are hidden.
    ApplyColumnOptions();

    const bool balances = gItrotMode == 2;
    if (balances) {
        // With balances the last column is an amount: credit normally, the general balance in the
        // split layout. It does not move when detail columns are switched.
        mLastCol = kItrotColCredit;
        FindSystemIndexAccounts();
        mSplitLayout = ItrotSplitLayout(gItrotMode);
        if (mSplitLayout && gItrotSubKind == 0) {
            mLastCol = kItrotColTotal;
            g->setExtendLastCol(false);
        }
    } else {
        // Without balances the last column depends on the ticked boxes, so ColumnOption_Click
        // works it out again after a click.
        mLastCol = lastVisibleDetailColumn();
        g->setExtendLastCol(true);
    }
    formatPageNumberCell();
    // Neighbouring heading cells with equal text are drawn as one. That is why the loops below
    // write the same text into several columns: it makes one wide cell.
    g->setMergeCells(MergeMode::FixedOnly);
    for (int r = 0; r <= 4; ++r) g->setMergeRow(r, true);

    // The time is taken when the window loads, so a later printing shows the time of opening.
    const QDateTime now = QDateTime::currentDateTime();
    g->setTextMatrix(0, 0, gPreparedBy + QStringLiteral("    ") + QStringLiteral("תאריך הדפסה:") +
                               now.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ") +
                               QStringLiteral("שעת הדפסה:") + now.time().toString(QStringLiteral("H:mm:ss")));
    g->setTextMatrix(1, 0, gCreditLine);

    if (balances) {
        LinkKodimToIndex();
        FindSystemIndexAccounts();
        for (int c = 0; c <= 2; ++c) g->setTextMatrix(2, c, QStringLiteral("תיק במערכת:"));
        g->setCell(CellProp::Alignment, 2, 0, int(CellAlign::LeftCenter));
        g->setCell(CellProp::ForeColor, 2, 0, kBlue);
        g->setTextMatrix(2, 3, gTikNumber);
        g->setCell(CellProp::ForeColor, 2, 3, kBlue);
        g->setCell(CellProp::FontSize, 2, 3, 12.0);
        g->setCell(CellProp::FontBold, 2, 3, true);
        g->setTextMatrix(2, kItrotColDebit, QStringLiteral("שנת מס:"));
        g->setCell(CellProp::ForeColor, 2, kItrotColDebit, kBlue);
        g->setCell(CellProp::Alignment, 2, kItrotColDebit, int(CellAlign::LeftCenter));
        g->setTextMatrix(2, kItrotColCredit, gShnatMas);
        g->setCell(CellProp::ForeColor, 2, kItrotColCredit, kBlue);
        g->setCell(CellProp::Alignment, 2, kItrotColCredit, int(CellAlign::RightCenter));
        g->setCell(CellProp::FontSize, 2, kItrotColCredit, 12.0);
        g->setCell(CellProp::FontBold, 2, kItrotColCredit, true);
    } else {
        const QString text = QStringLiteral("תיק במערכת: ") + gTikNumber + QStringLiteral("    ") +
                             QStringLiteral("שנת מס: ") + gShnatMas;
        for (int c = 0; c <= 9; ++c) g->setTextMatrix(2, c, text);
        g->setCell(CellProp::Alignment, 2, 0, int(CellAlign::RightCenter));
        g->setCell(CellProp::FontBold, 2, 0, true);
        g->setCell(CellProp::FontSize, 2, 0, 12.0);
    }
    for (int c = 0; c <= 2; ++c) g->setTextMatrix(3, c, QStringLiteral("שם התיק:"));
    g->setCell(CellProp::Alignment, 3, 0, int(CellAlign::LeftCenter));
    for (int c = 3; c <= 11; ++c) g->setTextMatrix(3, c, gTikName);
    g->setCell(CellProp::ForeColor, 3, 3, kBlue);
    g->setCell(CellProp::Alignment, 3, 3, int(CellAlign::RightCenter));
    g->setCell(CellProp::FontSize, 3, 3, 12.0);
    g->setCell(CellProp::FontBold, 3, 3, true);
    g->setCell(CellProp::FontUnderline, 3, 3, true);
    g->setCell(CellProp::FontBold, 4, 0, true);
    g->setCell(CellProp::FontSize, 4, 0, 10.0);
    g->setCell(CellProp::FontUnderline, 4, 0, true);

    // Without balances the debit and credit columns go, and with them the four sort options that
    // use them: 3 and 4 sort by debit, 6 and 7 by credit.
    if (!balances) {
        g->setColHidden(kItrotColDebit, true);
        g->setColHidden(kItrotColCredit, true);
        for (int i : {3, 4, 6, 7}) optMiun[std::size_t(i)]->setVisible(false);
    }

    // Captions by the kind of account.
    const int kind = std::clamp(gLakoachKind, 0, 4);
    static const char* const kIndexCaption[5] = {"אינדכס לקוחות", "אינדכס ספקים וקבלני משנה", "אינדכס בנקים",
                                                 "אינדכס חברות כרטיסי אשראי", "אינדכס לקוחות וכל סוגי חו\"ז אחרים"};
    // The first entry is empty because customers do not use this table: for kind 0 the title comes
    // from kCustomerCaption by the sub-kind.
    static const char* const kBalanceCaption[5] = {"", "פרוט יתרות ספקים וקבלני משנה", "פרוט יתרות בנקים",
                                                   "פרוט יתרות חברות כרטיסי אשראי",
                                                   "פרוט יתרות לקוחות וכל סוגי חו\"ז אחרים"};
    // Has four entries, not five, so it is indexed with its own clamp to 0..3 and must not be
    // passed to KindText.
    static const char* const kCustomerCaption[4] = {"פרוט יתרות לקוחות", "פרוט יתרות פקדונות לפי לקוחות",
                                                    "פרוט יתרות הוצאות לקוח לפי לקוחות",
                                                    "פרוט יתרות קבלות זמניות לפי לקוחות"};
    if (!balances)
        setWindowTitle(KindText(kIndexCaption, kind));
    else if (kind == 0)
        setWindowTitle(QString::fromUtf8(kCustomerCaption[std::clamp(gItrotSubKind, 0, 3)]));
    else
        setWindowTitle(KindText(kBalanceCaption, kind));
    static const char* const kOpt0[5] = {"לפי מספר לקוח", "לפי מספר ספק", "לפי מספר בנק", "לפי מספר ח.כ.א",
                                         "לפי מספר רץ"};
    static const char* const kOpt1[5] = {"לפי קוד לקוח אלפא נומרי", "לפי קוד ספק אלפא נומרי",
                                         "לפי קוד בנק אלפא נומרי", "לפי קוד ח.כ.א אלפא נומרי",
                                         "לפי קוד אלפא נומרי"};
    static const char* const kOpt8[5] = {"לפי קוד לקוח נומרי", "לפי קוד ספק נומרי", "לפי קוד בנק נומרי",
                                         "לפי קוד ח.כ.א נומרי", "לפי קוד נומרי"};
    static const char* const kOpt2[5] = {"לפי שם לקוח", "לפי שם ספק", "לפי שם בנק", "לפי שם ח.כ.א", "לפי שם "};
    optMiun[0]->setText(KindText(kOpt0, kind));
    optMiun[1]->setText(KindText(kOpt1, kind));
    optMiun[8]->setText(KindText(kOpt8, kind));
    optMiun[2]->setText(KindText(kOpt2, kind));
    static const char* const kCol1[5] = {"קוד לקוח", "קוד ספק", "קוד בנק", "קוד ח.כ.א.", "קוד"};
    static const char* const kCol2[5] = {"שם הלקוח", "שם הספק", "שם הבנק", "שם ח.כ.א.", "שם"};
    g->setTextMatrix(5, 1, KindText(kCol1, kind));
    g->setTextMatrix(5, 2, KindText(kCol2, kind));

    g->setCell(CellProp::ForeColor, 4, 0, kGreen);
    g->setCell(CellProp::FontBold, 5, 0, 5, 11, true);
    g->setCell(CellProp::FontUnderline, 5, 0, 5, 11, true);

    // The split layout divides a customer's balance into client expenses, deposits, fees and the
    // general balance. These take four neighbouring columns from the debit column on, so k = 3
    // gives column 13.
    if (balances && mSplitLayout && gItrotSubKind == 0) {
        g->setCell(CellProp::Alignment, 4, 0, int(CellAlign::RightCenter));
        for (int c = kItrotColDebit; c <= kItrotColTotal; ++c) g->setColHidden(c, false);
        const char* const groups[4] = {"הוצאות  לקוח", "פקדונות", "שכר  טרחה", "יתרה   כללית"};
        for (int k = 0; k < 4; ++k) {
            const int c = kItrotColDebit + k;
            g->setTextMatrix(4, c, QString::fromUtf8(groups[k]));
            g->setCell(CellProp::Alignment, 4, c, int(CellAlign::RightCenter));
            g->setCell(CellProp::FontBold, 4, c, true);
            g->setCell(CellProp::FontUnderline, 4, c, true);
            // Each of the four columns carries both sides, so the single caption names debit and
            // credit together.
            g->setTextMatrix(5, c, QStringLiteral("חובה      זכות"));
        }
        // The caption formatting further up ends at column 11; this extends it to the two columns
        // the split layout adds.
        g->setCell(CellProp::FontBold, 5, 12, 5, 13, true);
        g->setCell(CellProp::FontUnderline, 5, 12, 5, 13, true);
    } else {
        g->setCell(CellProp::Alignment, 4, 0, int(CellAlign::CenterCenter));
    }

    UpdateFirstDraftRecord();
    cboFromHatach->setCurrentIndex(0);
    cboToHatach->setCurrentIndex(99);
    RefreshGridLayout();
    // From here on the range and column handlers react to the user.
    mLoaded = true;
}

// Searches from column 9 down to the first visible one. With only telephone and fax ticked the
// answer is 7. With no box ticked it is 3, since the address column has no box.
int frmHdpItrot::lastVisibleDetailColumn() const {
    for (int c = 9; c >= 2; --c)
        if (!vsI->ColHidden(c)) return c;
    return 2;
}

// The page number stands at the end of row 0, in column mLastCol, so this has to run again
// whenever mLastCol moves.
void frmHdpItrot::formatPageNumberCell() {
    vsI->setCell(CellProp::FontBold, 0, mLastCol, true);
    vsI->setCell(CellProp::FontSize, 0, mLastCol, 12.0);
    vsI->setCell(CellProp::Alignment, 0, mLastCol, int(CellAlign::LeftCenter));
    vsI->setCell(CellProp::ForeColor, 0, mLastCol, QColor(Qt::black));
}

void frmHdpItrot::ApplyColumnOptions() {
    // Runs parallel to storedBoxes(): key i names the column that box i shows or hides.
    static const char* const kKeys[7] = {"kodlk", "om", "tel", "tel1", "fax", "mail", "taarif"};
    const auto boxes = storedBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        vsI->setColHidden(vsI->ColIndex(QString::fromLatin1(kKeys[i])), !boxes[i]->isChecked());
}

void frmHdpItrot::RefreshGridLayout() {
    VsGrid* g = vsI;
    for (int r = 0; r <= 4; ++r) g->setMergeRow(r, true);
    // The last column is kept out of the merging of columns; its cell in row 0 is reserved for the
    // page number.
    g->setMergeCol(mLastCol, false);
    // Hidden columns are taken out of the merging, and a column shown again is put back in, since
    // this runs after each option click.
    for (int c = 0; c < mLastCol; ++c) g->setMergeCol(c, !g->ColHidden(c));
    for (int r : {0, 1}) {
        const QString text = g->TextMatrix(r, 0);
        // Copies the text of column 0 up to the column before mLastCol, so that it merges into one
        // cell. With mLastCol at 9, columns 1 to 8 receive it and 9 stays free for the page
        // number.
        for (int c = 0; c < mLastCol; ++c) {
            g->setCell(CellProp::FontName, r, c, QStringLiteral("david"));
            g->setCell(CellProp::FontSize, r, c, 8.0);
            if (c > 0) g->setTextMatrix(r, c, text);
        }
    }
    // Heights are fitted for the header rows and the total rows: the account
    // rows are all of the grid's own font. Widths are fitted for the columns
    // shown (every option click lays the grid out again). Over a long
    // listing either fitting costs as much as the listing itself.
    g->AutoSize(0, 11, GridAutoSize::RowHeight, 0, kFixedRows - 1);
    g->AutoSize(0, 11, GridAutoSize::RowHeight, mLastAccountRow + 1);
    for (int c = 0; c <= 11; ++c)
        if (!g->ColHidden(c)) g->AutoSize(c, c);
    g->setRowHeight(0, 300);
}

// ---- The listing -----------------------------------------------------------------

void frmHdpItrot::fold() {
    // The bars are visible only while the movements are folded. Both the listing and the
    // spreadsheet export run this before they compute balances, so that their amounts start from
    // the same state.
    Prg1->setVisible(true);
    Prg2->setVisible(true);
    WindowProgress progress;
    progress.setWindow(this);
    FoldPermanentMovements(&progress);
    Prg1->setVisible(false);
    Prg2->setVisible(false);
}

void frmHdpItrot::fill() {
    // Comes first, because the balances computed below are to include the folded movements.
    fold();
    // Sub-kinds 1 to 3 list a single sort of balance, so there is nothing to split into groups.
    // This must be settled before the amounts are computed and the rows built, as both take the
    // flag.
    if (gItrotSubKind >= 1 && gItrotSubKind <= 3) mSplitLayout = false;

    VsGrid* g = vsI;
    g->setRedraw(false);
    g->setMergeRow(4, true);
    for (int c = 0; c < mLastCol; ++c)
        if (!g->ColHidden(c)) g->setMergeCol(c, true);
    for (int c : {14, 1, 2, 3}) g->setColAlignment(c, CellAlign::RightCenter);
    const ItrotRequest req = request();
    const QString title = ItrotTitle(req);
    // True when the group captions of the split layout may stand in row 4. The title then ends at
    // column 9 and leaves columns 10 to 13 alone.
    const bool wide = !OptionOn(gRecHgdrWin, HgdrFlag::chkKartis3) && (gSysAccPikadon > 0 || gSysAccHotzLakoach > 0) &&
                      gItrotSubKind == 0;
    // The title runs over the last visible column as well (the Part stops one
    // short, which cuts the title off in a narrow listing); the split
    // layout keeps its group captions there.
    const int lastTitleCol = wide ? 9 : mLastCol;
    for (int c = 0; c <= lastTitleCol; ++c) g->setTextMatrix(4, c, title);
    // Removes the accounts of an earlier range; the headings stay.
    g->setRows(kFixedRows);

    amounts_ = ComputeItrotBalances(gItrotMode, gItrotSubKind, mSplitLayout);
    if (mSplitLayout)
        for (const char* key : {"db", "cr", "sct", "sklali"})
            g->setColFormat(g->ColIndex(QString::fromLatin1(key)), QStringLiteral("##0.#0"));

    // The builder asks the grid about hidden columns through this callback, so it sees the
    // visibility at the time of filling.
    listing_ = BuildItrotListing(req, mSplitLayout, amounts_, [g](int c) { return g->ColHidden(c); });
    for (const ItrotRow& r : listing_.rows) {
        QStringList cells;
        for (const QString& t : r.text) cells << t;
        // A tab separates the cells of a row, so a text must not contain one, or the cells after
        // it would move by a column.
        g->AddItem(cells.join(QChar('\t')));
        const int row = g->Rows() - 1;
        for (int c = 0; c < kItrotCols; ++c) {
            if (r.red[std::size_t(c)]) {
                // Red figures also get a smaller font, set cell by cell because the colour flag
                // belongs to a single cell.
                g->setCell(CellProp::ForeColor, row, c, kRed);
                g->setCell(CellProp::FontSize, row, c, 8.0);
            }
            if (r.bold[std::size_t(c)]) g->setCell(CellProp::FontBold, row, c, true);
            if (r.alignLeft[std::size_t(c)]) g->setCell(CellProp::Alignment, row, c, int(CellAlign::LeftCenter));
            if (r.alignRight[std::size_t(c)]) g->setCell(CellProp::Alignment, row, c, int(CellAlign::RightCenter));
        }
    }
    // Accounts come first in the listing, total rows after them. Ten accounts occupy rows 6 to 15,
    // so the result is 15; with none it is 5, a heading row, which tells sort() to leave the grid
    // alone.
    mLastAccountRow = kFixedRows - 1 + listing_.accountRows;
    RefreshGridLayout();
    g->setRedraw(true);
    // Set once the rows are in place, so the next sort click skips the costly filling.
    mGridFilled = true;
    cmdPrint->setEnabled(true);
}

void frmHdpItrot::sort() {
    VsGrid* g = vsI;
    if (g->Rows() <= kFixedRows) return;
    // Indexed by sort option: the column and the direction. Options 1 and 8 share the code column,
    // once as text and once as a number, so "10" stands before "9" in the first and after it in
    // the second.
    static const SortKey kKeys[11] = {
        {0, GridSort::NumericAscending},  {1, GridSort::TextAscending},     {2, GridSort::TextAscending},
        {10, GridSort::NumericAscending}, {10, GridSort::NumericDescending}, {4, GridSort::NumericAscending},
        {11, GridSort::NumericAscending}, {11, GridSort::NumericDescending}, {1, GridSort::NumericAscending},
        {9, GridSort::NumericAscending},  {8, GridSort::TextAscending},
    };
    for (int i = 0; i < 11; ++i) {
        if (!optMiun[std::size_t(i)]->isChecked()) continue;
        // Ends at the last account, so the total rows keep their place at the bottom.
        if (mLastAccountRow >= kFixedRows) g->Sort(kFixedRows, mLastAccountRow, {kKeys[i]});
        break;
    }
    // Parks the selection in the heading; OptMiun_Click moves it on to the first account.
    g->Select(0, 0);
}

void frmHdpItrot::OptMiun_Click(int index) {
    if (index < 0 || index > 10) return;
    // sort() goes by the checked button and not by an index, so a call from code has to check the
    // button first.
    if (!optMiun[std::size_t(index)]->isChecked()) optMiun[std::size_t(index)]->setChecked(true);
    if (!mGridFilled) fill();
    sort();
    // The exports become available only now: the CSV export reads the rows of the filled grid, and
    // the spreadsheet takes over the chosen order.
    cmdExcel->setVisible(true);
    cmdCreateCSV->setVisible(true);
    if (vsI->Rows() > kFixedRows) {
        vsI->Select(kFixedRows, 0);
        vsI->setFocus();
    }
}

// ---- Range and column options ----------------------------------------------------------

void frmHdpItrot::clearSortOptions() {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the moment. With no option left checked the user has to choose an order again, and that
    // click refills the listing if the range has changed.
    sortGroup_->setExclusive(false);
    for (QRadioButton* o : optMiun) o->setChecked(false);
    sortGroup_->setExclusive(true);
}

void frmHdpItrot::cboFromHatach_Click(int position) {
    if (!mLoaded) return;
    // Only a different entry makes the rows outdated. Going from 0 to 5 forces a new listing;
    // choosing 5 once more keeps the rows but still clears the sort option.
    if (position != mPrevFromHatach) mGridFilled = false;
    mPrevFromHatach = position;
    clearSortOptions();
}

// Same rule for the upper end of the range, with its own remembered position; a change at either
// end is enough to outdate the rows.
void frmHdpItrot::cboToHatach_Click(int position) {
    if (!mLoaded) return;
    if (position != mPrevToHatach) mGridFilled = false;
    mPrevToHatach = position;
    clearSortOptions();
}

void frmHdpItrot::ColumnOption_Click(QCheckBox* box) {
    if (!mLoaded) return;
    if (box == chkHeshbonKfula) {
        // Only the key column itself: the amount columns stay as they are.
        vsI->setColHidden(kItrotColKey, !box->isChecked());
        if (box->isChecked()) {
            vsI->setTextMatrix(5, kItrotColKey, QStringLiteral("חשבון כפולה"));
            vsI->setCell(CellProp::ForeColor, 5, kItrotColKey, kRed);
            vsI->setCell(CellProp::FontBold, 5, kItrotColKey, true);
        }
    }
    ApplyColumnOptions();
    // The key column is not among the stored boxes, so showing it gives closeEvent nothing to
    // save.
    if (box != chkHeshbonKfula) mOptionsChanged = true;
    // Only the index of contact details ends in a column that the boxes can hide. The page number
    // cell has to follow to the new last column before the layout is refreshed.
    if (gItrotMode == 1) {
        mLastCol = lastVisibleDetailColumn();
        formatPageNumberCell();
    }
    RefreshGridLayout();
}

// ---- Print, drill-down, closing ----------------------------------------------------------

void frmHdpItrot::cmdPrint_Click() {
    // Changes the grid for paper and puts the heading back afterwards: the two top rows appear and
    // the heading background turns white.
    VsGrid* g = vsI;
    g->setRowHidden(0, false);
    g->setRowHidden(1, false);
    g->setBackColorFixed(Qt::white);
    // The counter is shared, so it has to start from zero for each printing.
    gGridPrintCount = 0;
    g->setExtendLastCol(false);
    int total = 0, last = -1;
    for (int c = 0; c <= 11; ++c)
        if (!g->ColHidden(c)) {
            total += g->ColWidth(c);
            last = c;
        }
    int orientation = kPrintPortrait;
    // The width of the visible columns decides the format. From 10000 up the page is turned; below
    // 7400 the last visible column takes up the rest, so a total of 6400 widens it by 1000. Widths
    // in between print upright and unchanged.
    if (total >= 10000)
        orientation = kPrintLandscape;
    else if (total < 7400 && last >= 0)
        g->setColWidth(last, g->ColWidth(last) + 7400 - total);
    // Writes the page number into row 0 as the headings are asked for during printing, counting up
    // with each request.
    const auto c1 = connect(g, &VsGrid::GetHeaderRow, this, [this, g](int, int& headerRow) {
        ++gGridPrintCount;
        g->setTextMatrix(0, mLastCol, QStringLiteral("דף ") + QString::number(gGridPrintCount));
        headerRow = -1;
    });
    const auto c2 = connect(g, &VsGrid::BeforePageBreak, this, [](int, bool& ok) { ok = true; });
    g->PrintGrid(QString(), true, orientation, 500, 500);
    // Without this a second printing would run two handlers, and the page number would rise by two
    // at a time.
    disconnect(c1);
    disconnect(c2);
    g->setExtendLastCol(true);
    g->setBackColorFixed(kHeaderBack);
    g->setRowHidden(0, true);
    g->setRowHidden(1, true);
}

// ---- Exports -----------------------------------------------------------------------

QString frmHdpItrot::cmdExcel_Click() {
    // Returns the path of the written workbook, or an empty string when it could not be written.
    // The hourglass belongs to this scope and ends on both ways out.
    HourglassScope busy;
    // The split layout needs the additional amount columns; the plain sheet ends with debit and
    // credit.
    vsE->setCols(mSplitLayout ? 16 : 12);
    fold();
    if (gItrotSubKind >= 1 && gItrotSubKind <= 3) mSplitLayout = false;
    vsE->setRedraw(false);
    // The fixed rows go first, since a grid cannot have fewer rows than it has fixed ones.
    vsE->setFixedRows(0);
    vsE->setRows(0);
    // Computed afresh instead of taken from the listing, so the sheet follows the range boxes as
    // they stand now.
    ItrotAmounts amounts = ComputeItrotBalances(gItrotMode, gItrotSubKind, mSplitLayout);
    const ItrotSheet sheet = BuildItrotSheet(request(), mSplitLayout, amounts);
    for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
        vsE->AddItem(sheet.rows[i].join(QChar('\t')));
        if (!sheet.bold[i]) continue;
        const int row = vsE->Rows() - 1;
        // Bold marks the rows that are not plain accounts; the formatting starts at column 2 and
        // leaves the number and code cells as they are.
        for (int c = 2; c < vsE->Cols(); ++c) {
            vsE->setCell(CellProp::FontBold, row, c, true);
            if (mSplitLayout) {
                vsE->setCell(CellProp::FontSize, row, c, 8.0);
                vsE->setCell(CellProp::ForeColor, row, c, QColor(255, 0, 0));
                vsE->setCell(CellProp::Alignment, row, c, int(CellAlign::RightCenter));
            }
        }
    }
    // The sheet has no heading rows in this grid, so ten accounts are rows 0 to 9. Without
    // accounts the value is -1, and the sort below is skipped.
    mLastSheetRow = sheet.accountRows - 1;

    // The account rows in the order of the listing's sort option.
    for (int i = 0; i < 11 && vsE->Rows() > 0; ++i) {
        if (!optMiun[std::size_t(i)]->isChecked()) continue;
        int col = 0;
        bool numeric = true, descending = false;
        // The sheet has columns of its own, so the option is translated into a sheet column and
        // direction instead of using the listing's keys. On false the rows stay in the order they
        // were built.
        if (ItrotSheetSortKey(i, mSplitLayout, col, numeric, descending) && mLastSheetRow >= 0) {
            const GridSort order = numeric ? (descending ? GridSort::NumericDescending : GridSort::NumericAscending)
                                           : GridSort::TextAscending;
            vsE->Sort(0, mLastSheetRow, {SortKey{col, order}});
        }
        break;
    }
    vsE->setVisible(true);
    vsI->setVisible(false);
    vsE->setRedraw(true);
    vsE->AutoSize(0, vsE->Cols() - 1, GridAutoSize::RowHeight);
    vsE->AutoSize(0, vsE->Cols() - 1);
    vsE->setColAlignment(1, CellAlign::RightCenter);
    QString text;
    if (vsE->Rows() > 0) {
        // Clip() returns the text of the selection, so the whole grid has to be selected first. An
        // empty sheet skips this and passes on an empty text.
        vsE->Select(0, 0, vsE->Rows() - 1, vsE->Cols() - 1);
        vsE->CopySelection();
        text = vsE->Clip();
    }
    const SpreadsheetBook book = ItrotWorkbook(text, vsE->Cols(), mSplitLayout);
    bool opened = false;
    // The name joins file number and tax year: file 12 in year 2024 gives itrot_12_2024.
    const QString name = QStringLiteral("itrot_") + gTikNumber + QStringLiteral("_") + gShnatMas;
    const QString written = SaveAndOpenSpreadsheet(book, CurrentFolder(), name, &opened);
    if (written.isEmpty()) {
        // Nothing could be written: the listing stays as it was.
        vsE->setVisible(false);
        vsI->setVisible(true);
        ShowMessage(QStringLiteral("לא ניתן ליצור את קובץ הגיליון בספריה ") + CurrentFolderShown(), ProgramTitle(), true);
        return written;
    }
    TellWhereWorkbookLies(written, opened);
    // Reached only after a successful write. The window deletes itself on closing, so nothing
    // after this may use its members; the returned name is a local variable.
    CloseReportWindow(this);
    return written;
}

void frmHdpItrot::cmdCreateCSV_Click() {
    std::vector<std::int32_t> accounts;
    for (int r = kFixedRows; r < vsI->Rows(); ++r) {
        const double a = vsI->ValueMatrix(r, 0);
        // Total rows have no account number in column 0 and drop out here. The accounts are
        // collected in the order shown, so the sort chosen by the user carries over to the list
        // passed on.
        if (a > 0 && a <= gLkhCount) accounts.push_back(std::int32_t(a));
    }
    const QByteArray bytes = ContactCsvBytes(accounts);
    for (int c = 0; c < vsI->Cols(); ++c) vsI->setColAlignment(c, CellAlign::RightCenter);
    WrittenFile written;
    try {
        // The contents are complete before the file is touched. A failure arrives as FileError, is
        // reported, and ends the method before the file would be handed on.
        written = WriteFileAtomically(kContactCsvName, bytes);
    } catch (const FileError&) {
        ShowMessage(QStringLiteral("לא ניתן ליצור את הקובץ ") + kContactCsvName + QStringLiteral(" בספריה ") +
                        CurrentFolderShown(),
                    ProgramTitle(), true);
        return;
    }
    ShowMessage(QStringLiteral("בוצע!") + QStringLiteral("\r\n") + QStringLiteral("נוצר קובץ ") + kContactCsvName +
                    QStringLiteral(" ") + QStringLiteral("בספריה ") + CurrentFolderShown(),
                QString(), true);
    // The file as it was written, never what its name holds by now.
    HandWrittenToDesktop(written.underName(CurrentFolderShown() + QStringLiteral("\\") + kContactCsvName, written.host()),
                         QStringLiteral("הקובץ"));
}

void frmHdpItrot::vsI_Click() {
    const int row = vsI->Row();
    // Clicks on the headings do nothing. A total row gets past this test and is stopped by the
    // account range below.
    if (row < kFixedRows || row >= vsI->Rows()) return;
    const double account = vsI->ValueMatrix(row, 0);
    if (account >= 1 && account <= gLkhCount) ShowLedgerCard(std::int32_t(account));
}

void frmHdpItrot::vsI_MouseMove(int row) {
    // Repeats the conditions of vsI_Click, so the hand appears just where a click opens a ledger
    // card. The two must be changed together.
    const bool account = row >= kFixedRows && row < vsI->Rows() && vsI->ValueMatrix(row, 0) >= 1 &&
                         vsI->ValueMatrix(row, 0) <= gLkhCount;
    vsI->setMousePointer(account ? GridPointer::Hand : GridPointer::Default);
}

void frmHdpItrot::closeEvent(QCloseEvent* e) {
    // Without a click on a stored box the record is not written at all. Clearing the flag
    // afterwards keeps a second close event from saving again.
    if (mOptionsChanged) {
        const auto boxes = storedBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            SetOptionFlag(gRecHgdrWin, OptionFlagAfter(HgdrFlag::ItrotColumns, int(i)),
                          OptionTick(boxes[i]->isChecked()));
        SaveHagdarotRecord();
        mOptionsChanged = false;
    }
    // There may be no main window at this point, hence the test before its menus are enabled.
    if (MDIRashi* main = MDIRashi::current()) main->EnableMainMenus();
    ShellBackToMainMenu();
    e->accept();
}

} // namespace kem
