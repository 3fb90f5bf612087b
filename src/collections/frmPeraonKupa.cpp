#include "collections/frmPeraonKupa.h"

#include <QButtonGroup>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "collections/CollectionsForm.h"
#include "collections/markrun.h"
#include "issuing/frmHafaka.h"
#include "issuing/globals.h"
#include "issuing/mdlHafaka.h"
#include "issuing/mdlMismachim.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/referencetables.h"
#include "shared/runtime.h"
#include "shell/globals.h"

namespace kem {
namespace {

constexpr int kFirstRow = 3;

const CellAlign C = CellAlign::CenterCenter, R = CellAlign::RightCenter, G = CellAlign::General;

const ListColumn kColumns[19] = {
    {"date", 975, C, C, {u"", u"תאריך", u"המסמך"}, false},
    {"soogmismach", 840, C, C, {u"", u"סוג", u"המסמך"}, false},
    {"misparmismach", 675, R, C, {u"", u"מספר", u"המסמך"}, false},
    {"misparlk", 480, C, C, {u"", u"מספר", u"לקוח"}, false},
    {"soogtashlum", 825, R, C, {u"סוג", u"אמצעי", u"תשלום"}, false},
    {"misparbank", 945, R, C, {u"בנק/", u"קוד ח'", u"סולקת"}, false},
    {"misparsnif", 600, R, C, {u"סניף/", u"סוג", u"אשראי"}, false},
    {"misparheshbon", 690, R, C, {u"מס' חש'", u"בנק של", u"המחאה"}, false},
    {"misparcheck", 690, R, C, {u"", u"מספר", u"המחאה"}, false},
    {"peraon", 975, R, C, {u"", u"ז.פ.", u"הסכום"}, false},
    {"pratim", 1770, R, C, {u"", u"", u"פרטי התקבול"}, false},
    {"shamlakoha", 1830, R, C, {u"", u"", u"שם לקוח"}, false},
    {"schoomtakbul", 1305, R, R, {u"", u"סכום", u"התקבול"}, false},
    {"simunhafkada", 735, C, C, {u"סימון", u"להפקדת", u" הסכום"}, false},
    {"siduritna", 960, R, C, {u"מס' סדורי", u"בקובץ", u"TNA"}, true},
    {"miundate", 840, G, C, {u"מיון לפי", u"תאריך", u"מסמך"}, true},
    {"miunperaon", 840, G, C, {u"מיון לפי ", u"תאריך", u"ערך"}, true},
    {"soogtashlum1", 840, G, C, {u"קוד ", u"אמצעי ", u"התשלום"}, true},
    {"misparsoogmismach", 900, R, R, {u"מספר", u"סוג", u"מסמך"}, true},
};

enum Col {
    cDate, cSoogMismach, cMisparMismach, cMisparLk, cSoogTashlum, cBank, cSnif, cHeshbon, cCheck, cPeraon, cPratim,
    cSham, cSchoom, cSimun, cSiduri, cMiunDate, cMiunPeraon, cSoogTashlum1, cKindCode
};

struct SortDef {
    const char16_t* caption;
    int col;
    GridSort order;
    bool subtotals;
    int groupCol;  // -1: no subtotals
};

const SortDef kSorts[12] = {
    {u"ז.פ. הסכום", cMiunPeraon, GridSort::NumericAscending, true, cPeraon},
    {u"תאריך המסמך", cMiunDate, GridSort::NumericAscending, true, cMiunDate},
    {u"מספר המחאה", cCheck, GridSort::NumericAscending, false, cCheck},
    {u"סוג התשלום", cSoogTashlum, GridSort::TextAscending, true, cSoogTashlum},
    {u"מספר בנק", cBank, GridSort::NumericAscending, true, cBank},
    {u"מספר המסמך", cMisparMismach, GridSort::NumericAscending, false, -1},
    {u"סכום עולה", cSchoom, GridSort::NumericAscending, false, -1},
    {u"סכום  יורד", cSchoom, GridSort::NumericDescending, false, -1},
    {u"מספר לקוח", cMisparLk, GridSort::NumericAscending, true, cMisparLk},
    {u"שם לקוח", cSham, GridSort::TextAscending, true, cSham},
    {u"מס' חשבון בנק", cHeshbon, GridSort::TextAscending, true, cHeshbon},
    {u"סוג המסמך", cSoogMismach, GridSort::TextAscending, true, cSoogMismach},
};


} // namespace

frmPeraonKupa::frmPeraonKupa(QWidget* parent)
    : DueListWindow("frmPeraonKupa", QStringLiteral("רשימת סכומים פתוחים בקופה להפקדה"), parent) {
    mode_ = gKupaMode;
    HourglassScope busy;
    build();
    DisableMainMenus();
    setUpForMode();
    (void)ListMarksSettled(KupaListMarks());
    FillKupaGrid();
    if (mode_ == kKupaForVoucher) mRunningTotal = 0;
    showTotal();
    if (vsKP->Rows() > kFirstRow + 1) sortList(cMiunPeraon, GridSort::NumericAscending);
    if (vsKP->Rows() > kFirstRow) vsKP->setRow(kFirstRow);
    mSortOption = 0;
    placeForYear();
}

frmPeraonKupa::~frmPeraonKupa() = default;

frmPeraonKupa* frmPeraonKupa::Open() { return OpenChild<frmPeraonKupa>(); }

void frmPeraonKupa::build() {
    vsKP = MakeListGrid(this, "vsKP", kColumns, 19);
    setList(vsKP, kFirstRow, cSimun, cSchoom);
    vsKP->setColFormat(cSchoom, QStringLiteral("###.#0"));
    vsKP->setColDataType(cSchoom, CellType::Number);
    vsKP->setColDataType(cSimun, CellType::Boolean);

    const char16_t* sortCaptions[12];
    for (int i = 0; i < 12; ++i) sortCaptions[i] = kSorts[i].caption;
    buildFoot(u"הצג את כל הסכומים הפתוחים בקופה", QStringLiteral("אפשרויות מיון"), sortCaptions, 12);

    cmdPrint = ListButton(this, "cmdPrint", QStringLiteral("הדפסת הטבלה"));
    cmdShowST = ListButton(this, "cmdShowST", QStringLiteral("הצג סיכומי ביניים לפי המיון"));
    cmdBitulST = ListButton(this, "cmdBitulST", QStringLiteral("בטל תצוגת סיכומי הביניים "));
    cmdAll = ListButton(this, "cmdAll", QStringLiteral("סמן את כל הסכומים להפקדה"));
    cmdBitulAll = ListButton(this, "cmdBitulAll", QStringLiteral("בטל את כל הסימונים להפקדה"));
    cmdIshoor = ListButton(this, "cmdIshoor", QStringLiteral("אשר שליפת הסכומים  שסומנו לתוך שובר הפקדה"));
    cmdBitul = ListButton(this, "cmdBitul", QStringLiteral("סגור ללא שליפת הסכומים לשובר הפקדה"));
    Label1 = new QLabel(QStringLiteral("סכום מצטבר שסומן להפקדה"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblMiztaber = new QLabel(this);
    lblMiztaber->setObjectName(QStringLiteral("lblMiztaber"));
    Label4 = new QLabel(QStringLiteral("מספר המחאות שסומנו להפקדה"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    lblShoorotSumnoo = new QLabel(this);
    lblShoorotSumnoo->setObjectName(QStringLiteral("lblShoorotSumnoo"));

    auto* figures = new QGridLayout;
    figures->addWidget(Label1, 0, 0);
    figures->addWidget(lblMiztaber, 0, 1);
    figures->addWidget(Label4, 1, 0);
    figures->addWidget(lblShoorotSumnoo, 1, 1);
    layOut(figures, {cmdPrint, cmdShowST, cmdBitulST}, {cmdIshoor, cmdBitul, cmdAll, cmdBitulAll});

    connect(hafkadaGroup_, &QButtonGroup::idClicked, this, [this](int i) { optHafkadaClick(i); });
    connect(miunGroup_, &QButtonGroup::idClicked, this, [this](int i) { optMiunClick(i); });
    connect(cmdIshoorDate, &QPushButton::clicked, this, [this] { cmdIshoorDateClick(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrintClick(); });
    connect(cmdShowST, &QPushButton::clicked, this, [this] { cmdShowSTClick(); });
    connect(cmdBitulST, &QPushButton::clicked, this, [this] { cmdBitulSTClick(); });
    connect(cmdAll, &QPushButton::clicked, this, [this] { cmdAllClick(); });
    connect(cmdBitulAll, &QPushButton::clicked, this, [this] { cmdBitulAllClick(); });
    connect(cmdIshoor, &QPushButton::clicked, this, [this] { cmdIshoorClick(); });
    connect(cmdBitul, &QPushButton::clicked, this, [this] { cmdBitulClick(); });
    connect(vsKP, &VsGrid::BeforeEdit, this, [this](int row, int c, bool& cancel) {
        // The mark of an amount is the only thing the user changes.
        if (c != cSimun || !isAmountRow(row)) cancel = true;
    });
    // The grid turns a mark after its click: the marks are counted again once it has.
    connect(vsKP, &VsGrid::AfterEdit, this, [this](int, int c) {
        if (c == cSimun) RecountKupaMarks();
    });
    connect(vsKP, &VsGrid::Click, this, [this] { GridClick(); });
    connect(vsKP, &VsGrid::MouseMove, this, [this](int, int, double, double) { GridMouseMove(); });
}

void frmPeraonKupa::setUpForMode() {
    const QString today = TodayOnScreen();
    const auto headings = [this](const char16_t* h1, const char16_t* h2) {
        vsKP->setTextMatrix(1, cSimun, QString::fromUtf16(h1));
        vsKP->setTextMatrix(2, cSimun, QString::fromUtf16(h2));
        vsKP->setCell(CellProp::BackColor, 0, cSimun, 2, cSimun, QColor(192, 255, 192));
    };
    const bool voucher = mode_ == kKupaForVoucher;
    Label4->setVisible(voucher);
    lblShoorotSumnoo->setVisible(voucher);
    Label1->setVisible(voucher || mode_ == kKupaDetail);
    lblMiztaber->setVisible(voucher || mode_ == kKupaDetail);
    switch (mode_) {
    case kKupaForVoucher: break;
    case kKupaDetail:
        setWindowTitle(QStringLiteral("פרוט סכומים פתוחים בקופה שזמן פרעונם עד וכולל תאריך ") + today);
        for (QPushButton* b : {cmdAll, cmdBitulAll, cmdIshoor, cmdBitul}) b->hide();
        Label1->setText(QStringLiteral("סה\"כ לפי חתך התאריכים"));
        vsKP->setColHidden(cSimun, true);
        vsKP->setColWidth(cPratim, 2120);
        vsKP->setColWidth(cSham, 2180);
        break;
    case kKupaClose:
        setWindowTitle(QStringLiteral("פרוט סכומים פתוחים בקופה שזמן פרעונם עד וכולל תאריך ") + today);
        cmdAll->setText(QStringLiteral("סמן את כל הסכומים"));
        cmdBitulAll->setText(QStringLiteral("בטל את כל הסימונים"));
        cmdIshoor->setText(QStringLiteral("אשר את הסכומים  שסומנו"));
        cmdBitul->setText(QStringLiteral("סגור ללא אישור הסכומים שסומנו"));
        headings(u"סכום", u"שהופקד");
        break;
    case kKupaReopen:
        setWindowTitle(QStringLiteral("פרוט סכומים סגורים בקופה שזמן פרעונם עד וכולל תאריך ") + today);
        cmdAll->hide();
        cmdBitulAll->hide();
        cmdIshoor->setText(QStringLiteral("אשר את הסכומים שסימונם בוטל"));
        cmdBitul->setText(QStringLiteral("סגור ללא אישור הסכומים שבוטל סימונם"));
        optHafkada[1]->setText(QStringLiteral("הצג את כל הסכומים הסגורים בקופה"));
        headings(u"סכום", u"שהופקד");
        break;
    default: break;
    }
}

// ---- Filling -----------------------------------------------------------------------

void frmPeraonKupa::FillKupaGrid() {
    filledIn_ = CurrentTikStamp();
    mRunningTotal = 0;
    std::vector<KupaRow> rows;
    {
        MainProgress progress(gTnaFile.isOpen() ? gTnaFile.count() : 0);
        rows = ReadKupaRows(mode_);
    }
    addRows(rows);
}

void frmPeraonKupa::addRows(const std::vector<KupaRow>& rows) {
    VsGrid& g = *vsKP;
    g.setRedraw(false);
    g.Subtotal(SubtotalFunc::Clear);
    g.setRows(kFirstRow);
    g.setRows(kFirstRow + int(rows.size()));
    int r = kFirstRow;
    for (const KupaRow& k : rows) {
        g.setTextMatrix(r, cDate, k.date);
        g.setTextMatrix(r, cSoogMismach, k.kindWord);
        g.setTextMatrix(r, cKindCode, k.kindCode);
        g.setTextMatrix(r, cMisparMismach, k.docNumber);
        g.setTextMatrix(r, cMisparLk, QString::number(k.customer));
        g.setTextMatrix(r, cSoogTashlum, k.payWord);
        g.setTextMatrix(r, cSoogTashlum1, QString::number(k.payCode));
        g.setTextMatrix(r, cBank, k.bank);
        g.setTextMatrix(r, cSnif, k.branch);
        g.setTextMatrix(r, cHeshbon, k.account);
        g.setTextMatrix(r, cCheck, k.cheque);
        g.setTextMatrix(r, cPeraon, k.dueDate);
        g.setTextMatrix(r, cSham, k.name);
        g.setTextMatrix(r, cPratim, k.details);
        g.setTextMatrix(r, cSchoom, NumberText(k.amount));
        setTicked(r, k.deposited);
        g.setTextMatrix(r, cMiunDate, k.dateKey);
        g.setTextMatrix(r, cMiunPeraon, k.dueKey);
        g.setTextMatrix(r, cSiduri, QString::number(k.record));
        if (DueAfterToday(k.dueKey, todayKey_))
            g.setRowHidden(r, true);
        else
            mRunningTotal += k.amount;
        ++r;
    }
    g.setRedraw(true);
}

void frmPeraonKupa::showTotal() { lblMiztaber->setText(AmountText(mRunningTotal)); }

void frmPeraonKupa::RecountKupaMarks() {
    mMarkedTotal = 0;
    mMarkedCount = 0;
    for (int r = kFirstRow; r < vsKP->Rows(); ++r) {
        if (!isAmountRow(r) || vsKP->RowHidden(r) || !ticked(r)) continue;
        mMarkedTotal += vsKP->ValueMatrix(r, cSchoom);
        ++mMarkedCount;
    }
    lblMiztaber->setText(Format(mMarkedTotal, QStringLiteral("#,###.#0")));
    lblShoorotSumnoo->setText(QString::number(mMarkedCount));
}

// ---- Due-date view, date cut, sorting ------------------------------------------------

void frmPeraonKupa::countShown(int row) {
    if (!isAmountRow(row)) return;
    switch (mode_) {
    case kKupaForVoucher:
    case kKupaClose:
        if (ticked(row)) mRunningTotal += vsKP->ValueMatrix(row, cSchoom);
        break;
    case kKupaDetail: mRunningTotal += vsKP->ValueMatrix(row, cSchoom); break;
    default: break;
    }
}

void frmPeraonKupa::optHafkadaClick(int index) {
    if (index < 0 || index > 1) return;
    optHafkada[index]->setChecked(true);
    if (mSubtotalsShown) {
        cmdBitulSTClick();
        sortBy(mSortOption);
        mSubtotalsShown = true;
    }
    showByDueDate(index);
    if (mSubtotalsShown) cmdShowSTClick();
}

void frmPeraonKupa::showByDueDate(int index) {
    const QString w = mode_ == kKupaReopen ? QStringLiteral("סגורים") : QStringLiteral("פתוחים");
    if (index == 0)
        setWindowTitle(QStringLiteral("פרוט סכומים ") + w + QStringLiteral(" ") +
                       QStringLiteral("בקופה שזמן פרעונם עד וכולל תאריך ") + TodayOnScreen());
    else
        setWindowTitle(QStringLiteral("פרוט כל הסכומים ה") + w + QStringLiteral(" ") + QStringLiteral("בקופה"));
    mRunningTotal = 0;
    showDueUpToToday(index == 1, cMiunPeraon, [this](int r) { countShown(r); }, Prg1);
    showTotal();
}

void frmPeraonKupa::cmdIshoorDateClick() {
    if (!DateCutValid(mskFromDate, mskToDate)) return;
    if (mSubtotalsShown) {
        cmdBitulSTClick();
        mSubtotalsShown = true;
    }
    const QString from = mskFromDate->Text(), to = mskToDate->Text();
    setWindowTitle((mode_ == kKupaReopen ? QStringLiteral("פרוט סכומים סגורים בקופה שז.פ. מתאריך ")
                                         : QStringLiteral("פרוט סכומים פתוחים בקופה שז.פ. מתאריך ")) +
                   from + QStringLiteral(" ") + QStringLiteral("עד תאריך ") + to);
    ClearOptions(hafkadaGroup_);
    mRunningTotal = 0;
    showDueBetween(ScreenDateKey(from), ScreenDateKey(to), cMiunPeraon, [this](int r) { countShown(r); });
    showTotal();
}

void frmPeraonKupa::sortBy(int option) {
    if (vsKP->Rows() <= kFirstRow) return;
    const SortDef& s = kSorts[option];
    sortList(s.col, s.order);
    cmdShowST->setEnabled(s.subtotals);
}

void frmPeraonKupa::optMiunClick(int index) {
    if (index < 0 || index > 11) return;
    optMiun[index]->setChecked(true);
    mSortOption = index;
    if (vsKP->Rows() <= kFirstRow) return;
    bool reshow = false;
    if (mSubtotalsShown) {
        reshow = true;
        cmdBitulSTClick();
    }
    sortBy(index);
    vsKP->Select(0, 0);
    if (reshow) cmdShowSTClick();
}

// ---- Subtotals -----------------------------------------------------------------------

void frmPeraonKupa::cmdShowSTClick() {
    // A second request gives one set of subtotals: the list is rebuilt first.
    if (mSubtotalsShown) cmdBitulSTClick();
    sortBy(mSortOption);
    mSubtotalsShown = true;
    const SortDef& s = kSorts[mSortOption];
    showSubtotals(s.subtotals ? s.groupCol : -1);
}

void frmPeraonKupa::cmdBitulSTClick() {
    if (!mSubtotalsShown) return;
    mSubtotalsShown = false;
    FillKupaGrid();
    if (mode_ == kKupaForVoucher) {
        RecountKupaMarks();
    } else {
        showTotal();
    }
    if (optHafkada[1]->isChecked()) {
        optHafkadaClick(0);
        optHafkadaClick(1);
    }
}

// ---- Marks and their confirmation ------------------------------------------------------

void frmPeraonKupa::cmdAllClick() {
    for (int r = kFirstRow; r < vsKP->Rows(); ++r)
        if (isAmountRow(r) && !vsKP->RowHidden(r)) setTicked(r, true);
    RecountKupaMarks();
}

void frmPeraonKupa::cmdBitulAllClick() {
    for (int r = kFirstRow; r < vsKP->Rows(); ++r)
        if (isAmountRow(r)) setTicked(r, false);
    RecountKupaMarks();
}

void frmPeraonKupa::cmdBitulClick() { close(); }

void frmPeraonKupa::cmdIshoorClick() {
    if ((mode_ == kKupaClose || mode_ == kKupaReopen || mode_ == kKupaForVoucher) && !StillInTikOf(filledIn_)) return;
    std::vector<std::int32_t> records;
    std::vector<int> taken;
    for (int r = kFirstRow; r < vsKP->Rows(); ++r) {
        if (!isAmountRow(r) || vsKP->RowHidden(r)) continue;
        const bool want = mode_ == kKupaReopen ? !ticked(r) : ticked(r);
        if (!want) continue;
        taken.push_back(r);
        records.push_back(std::int32_t(vsKP->ValueMatrix(r, cSiduri)));
    }
    switch (mode_) {
    case kKupaForVoucher:
        if (frmHafaka* h = frmHafaka::current()) {
            VsGrid* p = h->paymentsGrid();
            int row = 2;
            for (int r : taken) {
                ++row;
                if (row >= p->Rows()) p->AddItem(QStringLiteral(" "));
                const int type = vsKP->TextMatrix(r, cSoogTashlum1).trimmed().toInt();
                p->setTextMatrix(row, 0, PaymentMeansText(type));
                for (const char* key : {"misparbank", "misparsnif", "misparheshbon", "misparcheck", "peraon"})
                    p->setTextMatrix(row, p->ColIndex(QString::fromLatin1(key)), vsKP->TextMatrix(r, col(key)));
                gChosenLakoach = std::int32_t(vsKP->ValueMatrix(r, cMisparLk));
                p->setTextMatrix(row, p->ColIndex(QStringLiteral("pratim")), vsKP->TextMatrix(r, cSham));
                p->setTextMatrix(row, p->ColIndex(QStringLiteral("schoomtakbul")), vsKP->TextMatrix(r, cSchoom));
                p->setTextMatrix(row, p->ColIndex(QStringLiteral("misparkbznifra")),
                                 vsKP->TextMatrix(r, cMisparMismach));
                p->setTextMatrix(row, p->ColIndex(QStringLiteral("siduritna")), vsKP->TextMatrix(r, cSiduri));
            }
        }
        break;
    case kKupaClose:
    case kKupaReopen:
        if (!ListMarksSettled(KupaListMarks())) {
            // A confirm stopped before: what it wrote is in the files now.
            FillKupaGrid();
            showTotal();
            return;
        }
        {
            MarkRun run(KupaListMarks());
            try {
                WriteKupaMarks(records, mode_ == kKupaClose, &run);
                run.commit();
            } catch (const FileError& e) {
                const std::vector<MarkRun::Left> left = run.takeBack();
                if (left.empty() && StoppedConfirmTold(e, KupaListMarks())) {
                    // A confirm another station left unfinished, met under
                    // the locks: settled first and told; this one wrote nothing.
                    FillKupaGrid();
                    showTotal();
                    return;
                }
                if (left.empty()) {
                    // Nothing of the confirm is written; the list stays as typed.
                    TellUser(MarksNotWrittenText(e));
                    return;
                }
                // Marks that stay are told by their amounts' documents, and the
                // list is read again so that they are not written a second time.
                TellUser(MarksLeftText(e, left, [&](const MarkRun::Left& l) {
                    for (int r : taken)
                        if (std::int32_t(vsKP->ValueMatrix(r, cSiduri)) == l.n)
                            return QStringLiteral("הסכום ") + vsKP->TextMatrix(r, cSchoom) + QStringLiteral(" במסמך מספר ") +
                                   vsKP->TextMatrix(r, cMisparMismach);
                    return QString();
                }));
                FillKupaGrid();
                showTotal();
                return;
            }
        }
        TellUser(mode_ == kKupaClose ? QStringLiteral("הסימונים בוצעו") : QStringLiteral("ביטול סימונים בוצע"));
        break;
    default: break;
    }
    close();
}

// ---- Clicks, mouse, print ---------------------------------------------------------------

void frmPeraonKupa::GridClick() {
    const int r = vsKP->Row(), c = vsKP->Col();
    if (c == cSimun) {
        RecountKupaMarks();
        return;
    }
    if (c != cMisparMismach || !isAmountRow(r) || vsKP->ValueMatrix(r, cMisparMismach) <= 0) return;
    const int kind = int(vsKP->ValueMatrix(r, cKindCode));
    if (kind == 2 || kind == 3 || kind == 5) ReprintMismach(kind, vsKP->TextMatrix(r, cMisparMismach));
}

void frmPeraonKupa::GridMouseMove() {
    const int r = vsKP->MouseRow(), c = vsKP->MouseCol();
    if (r < kFirstRow || r >= vsKP->Rows() || c < 0 || c >= vsKP->Cols()) {
        vsKP->setToolTipText(QString());
        return;
    }
    if (c == cBank) {
        if (vsKP->TextMatrix(r, cSoogTashlum) == QStringLiteral("כ. אשראי"))
            vsKP->setToolTipText(CardFullName(vsKP->TextMatrix(r, cBank)));
        else
            vsKP->setToolTipText(GetBankName(int(vsKP->ValueMatrix(r, cBank))));
    } else if (c == cMisparMismach) {
        const int kind = int(vsKP->ValueMatrix(r, cKindCode));
        vsKP->setMousePointer(kind == 2 || kind == 3 || kind == 5 ? GridPointer::Hand : GridPointer::Default);
    } else {
        vsKP->setToolTipText(QString());
        vsKP->setMousePointer(GridPointer::Default);
    }
}

void frmPeraonKupa::cmdPrintClick() {
    printAmountList(cSham, AmountText(shownAmount()), 500);
    close();
}

void frmPeraonKupa::unload() {
    if (gCallerFormName != QLatin1String("frmHafaka")) {
        gStartupCheck = false;
        ShellBackToMainMenu();
    } else if (frmHafaka* h = frmHafaka::current()) {
        h->setVisible(true);
        h->PrintSikumTakbul();
        OpenMismachHafkada();
    }
    EnableMainMenus();
}

} // namespace kem
