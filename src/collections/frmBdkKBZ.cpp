#include "collections/frmBdkKBZ.h"

#include <algorithm>
#include <memory>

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
#include "collections/kbz.h"
#include "collections/kupa.h"
#include "collections/markrun.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/windowregistry.h"
#include "shell/globals.h"

namespace kem {
namespace {

constexpr int kFirstRow = 3;

enum Col {
    cDate, cNum, cLk, cSoog, cBank, cSnif, cHeshbon, cCheck, cPeraon, cPratim, cSham, cSchoom, cSimun,
    cRashi, cMishni, cMiunPeraon, cMiunDate, c17, c18, c19
};

const CellAlign C = CellAlign::CenterCenter, R = CellAlign::RightCenter;

const ListColumn kColumns[20] = {
    {"date", 975, C, C, {u"תאריך", u"קבלה ", u"זמנית"}, false},
    {"numkbz", 720, R, C, {u"מספר", u"קבלה ", u"זמנית"}, false},
    {"misparlk", 510, R, R, {u"", u"מס'", u"לקוח"}, false},
    {"soogtashlum", 780, R, C, {u"סוג", u"אמצעי", u"תשלום"}, false},
    {"misparbank", 975, R, C, {u"בנק/", u"קוד ח'", u"סולקת"}, false},
    {"misparsnif", 615, R, C, {u"סניף/", u"סוג", u"אשראי"}, false},
    {"misparheshbon", 630, R, C, {u"מספר", u"חש'", u"בנק"}, false},
    {"misparcheck", 600, R, C, {u"", u"מספר", u"המחאה"}, false},
    {"peraon", 975, C, C, {u"", u"ז.פ.", u"הסכום"}, false},
    {"pratim", 1740, R, R, {u"", u"", u"פרטי התקבול"}, false},
    {"shamlakoha", 1830, R, R, {u"", u"", u"שם לקוח"}, false},
    {"schoomkbz", 1305, R, R, {u"", u"סכום", u"הקבלה"}, false},
    {"SimunKbz", 600, C, C, {u"סימון", u"פרעון", u" סכום"}, false},
    {"sidurirashi", 855, R, R, {u"מס' סדורי ", u"ראשי", u""}, true},
    {"sidurimishni", 960, R, R, {u"מס' סדורי", u"מישני", u""}, true},
    {"miunperaon", 960, R, R, {u"תאריך פרעון", u"לצורך מיון", u"לפי ז.פ."}, true},
    {"miundate", 840, R, R, {u"תאריך ק.זמנית", u"לצורך מיון", u"לפי תאריך"}, true},
    {nullptr, 1485, R, R, {u"מספר שורה ראשונה", u"בהעלאה ראשונית ", u"של הטבלה"}, true},
    {nullptr, 900, R, R, {u"", u"", u""}, true},
    {nullptr, 900, R, R, {u"", u"", u""}, true},
};

struct SortDef {
    const char16_t* caption;
    int col;
    GridSort order;
    int groupCol;  // -1 no subtotals
};

const SortDef kSorts[11] = {
    {u"ז.פ. הסכום", cMiunPeraon, GridSort::NumericAscending, cPeraon},
    {u"תאריך הקבלה", cMiunDate, GridSort::NumericAscending, cMiunDate},
    {u"מספר המחאה", cCheck, GridSort::NumericAscending, cCheck},
    {u"סוג התשלום", cSoog, GridSort::TextAscending, cSoog},
    {u"מס' בנק", cBank, GridSort::TextAscending, cBank},
    {u" שם לקוח", cSham, GridSort::TextAscending, cSham},
    {u"סכום עולה", cSchoom, GridSort::NumericAscending, -1},
    {u"סכום  יורד", cSchoom, GridSort::NumericDescending, -1},
    {u"מספר לקוח", cLk, GridSort::NumericAscending, cLk},
    {u"מספר הקבלה", cNum, GridSort::NumericAscending, -1},
    {u"מס' חשבון בנק", cHeshbon, GridSort::TextAscending, cHeshbon},
};

QString ModeWord(int mode) {
    if (mode == kFollowDetail || mode == kFollowSettle) return QStringLiteral("פתוחים");
    if (mode == kFollowReopen) return QStringLiteral("סגורים");
    return {};
}

} // namespace

frmBdkKBZ::frmBdkKBZ(QWidget* parent)
    : DueListWindow("frmBdkKBZ", QStringLiteral("פרוט סכומים פתוחים בקבלות זמניות"), parent) {
    mode_ = gKbzMode;
    HourglassScope busy;
    build();
    DisableMainMenus();
    const QString today = TodayOnScreen();
    const auto markHeadings = [this](std::initializer_list<const char16_t*> texts) {
        int r = 0;
        for (const char16_t* t : texts) vsKZ->setTextMatrix(r++, cSimun, QString::fromUtf16(t));
    };
    switch (mode_) {
    case kFollowDetail:
        setWindowTitle(QStringLiteral("פרוט סכומים פתוחים בקבלות זמניות שזמן פרעונם עד וכולל תאריך ") + today);
        vsKZ->setColHidden(cSimun, true);
        cmdIshoor->hide();
        cmdBitul->hide();
        break;
    case kFollowSettle:
        setWindowTitle(QStringLiteral("פרוט סכומים פתוחים בקבלות זמניות שזמן פרעונם עד וכולל תאריך ") + today);
        markHeadings({u"סמן", u"סכומים", u"לסגירה"});
        break;
    case kFollowReopen:
        setWindowTitle(QStringLiteral("פרוט סכומים סגורים בקבלות זמניות שזמן פרעונם עד וכולל תאריך ") + today);
        markHeadings({u"בטל", u"סכומים", u"סגורים"});
        cmdIshoor->setText(QStringLiteral("אשר סכומים שסימונן בוטל"));
        cmdBitul->setText(QStringLiteral("סגור ללא שמירת הביטולים"));
        break;
    default: break;
    }
    (void)ListMarksSettled(KbzListMarks());
    FillKbzGrid();
    vsKZ->setCell(CellProp::BackColor, 0, cSimun, 2, cSimun, QColor(192, 255, 192));
    if (vsKZ->Rows() > kFirstRow) vsKZ->Select(kFirstRow, cSimun);
    subtotals_ = false;
    sortOption_ = 0;
    placeForYear();
}

frmBdkKBZ::~frmBdkKBZ() = default;

frmBdkKBZ* frmBdkKBZ::Open() { return OpenChild<frmBdkKBZ>(); }

void frmBdkKBZ::build() {
    vsKZ = MakeListGrid(this, "vsKZ", kColumns, 20);
    setList(vsKZ, kFirstRow, cSimun, cSchoom);
    vsKZ->setColFormat(cSchoom, kAmountTextMask);
    vsKZ->setColDataType(cSchoom, CellType::Number);
    vsKZ->setColDataType(cSimun, CellType::Boolean);

    const char16_t* sortCaptions[11];
    for (int i = 0; i < 11; ++i) sortCaptions[i] = kSorts[i].caption;
    buildFoot(u"הצג את כל הסכומים", QStringLiteral("אפשרויות מיון לפי"), sortCaptions, 11);
    cmdShowST = ListButton(this, "cmdShowST", QStringLiteral("הצג סיכומי ביניים לפי המיון"));
    cmdBitulST = ListButton(this, "cmdBitulST", QStringLiteral("בטל תצוגת סיכומי הביניים"));
    cmdPrint = ListButton(this, "cmdPrint", QStringLiteral("הדפסת הטבלה"));
    cmdIshoor = ListButton(this, "cmdIshoor", QStringLiteral("אשר סכומים  שסומנו כנפרעים"));
    cmdBitul = ListButton(this, "cmdBitul", QStringLiteral("סגור ללא שמירת סכומים שסומנו"));
    lblMiztaber = new QLabel(this);
    lblMiztaber->setObjectName(QStringLiteral("lblMiztaber"));
    auto* figures = new QHBoxLayout;
    figures->addWidget(new QLabel(QStringLiteral("סה\"כ הסכומים המוצגים"), this));
    figures->addWidget(lblMiztaber);
    figures->addStretch(1);
    layOut(figures, {cmdShowST, cmdBitulST}, {cmdIshoor, cmdBitul, cmdPrint});

    connect(hafkadaGroup_, &QButtonGroup::idClicked, this, [this](int i) { optHafkadaClick(i); });
    connect(miunGroup_, &QButtonGroup::idClicked, this, [this](int i) { OptMiunClick(i); });
    connect(cmdIshoorDate, &QPushButton::clicked, this, [this] { cmdIshoorDateClick(); });
    connect(cmdShowST, &QPushButton::clicked, this, [this] { cmdShowSTClick(); });
    connect(cmdBitulST, &QPushButton::clicked, this, [this] { cmdBitulSTClick(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrintClick(); });
    connect(cmdIshoor, &QPushButton::clicked, this, [this] { cmdIshoorClick(); });
    connect(cmdBitul, &QPushButton::clicked, this, [this] { cmdBitulClick(); });
    connect(vsKZ, &VsGrid::BeforeEdit, this, [this](int row, int c, bool& cancel) {
        if (c == cSimun && isLineRow(row)) return;
        cancel = true;
        if (c != cSimun && isLineRow(row)) vsKZ->setCol(cSimun);
    });
    connect(vsKZ, &VsGrid::Click, this, [this] { GridClick(); });
    connect(vsKZ, &VsGrid::MouseMove, this, [this](int, int, double, double) { GridMouseMove(); });
}

// ---- Filling and views ----------------------------------------------------------------

void frmBdkKBZ::FillKbzGrid() {
    filledIn_ = CurrentTikStamp();
    total_ = 0;
    std::vector<KbzRow> rows;
    {
        MainProgress progress(gKdmFile.isOpen() ? gKdmFile.count() : 0);
        rows = ReadKbzRows(mode_);
    }
    VsGrid& g = *vsKZ;
    g.setRedraw(false);
    g.Subtotal(SubtotalFunc::Clear);
    g.setRows(kFirstRow);
    g.setRows(kFirstRow + int(rows.size()));
    int r = kFirstRow;
    for (const KbzRow& k : rows) {
        g.setTextMatrix(r, cDate, k.date);
        g.setTextMatrix(r, cNum, QString::number(k.number));
        g.setTextMatrix(r, cLk, QString::number(k.customer));
        g.setTextMatrix(r, cSoog, k.payWord);
        g.setTextMatrix(r, cBank, k.bank);
        g.setTextMatrix(r, cSnif, k.branch);
        g.setTextMatrix(r, cHeshbon, k.account);
        g.setTextMatrix(r, cCheck, k.cheque);
        g.setTextMatrix(r, cPeraon, k.dueDate);
        g.setTextMatrix(r, cPratim, k.details);
        g.setTextMatrix(r, cSham, k.name);
        g.setTextMatrix(r, cSchoom, NumberText(k.amount));
        // A settled line is shown ticked, as the files hold it.
        setTicked(r, mode_ == kFollowReopen || k.settled);
        g.setTextMatrix(r, cRashi, QString::number(k.head));
        g.setTextMatrix(r, cMishni, QString::number(k.line));
        g.setTextMatrix(r, cMiunPeraon, k.dueKey);
        g.setTextMatrix(r, cMiunDate, k.dateKey);
        if (DueAfterToday(k.dueKey, todayKey_))
            g.setRowHidden(r, true);
        else
            total_ += k.amount;
        ++r;
    }
    if (g.Rows() > kFirstRow + 1) sortList(cMiunPeraon, GridSort::TextAscending);
    g.setRedraw(true);
    lblMiztaber->setText(AmountText(total_));
    if (g.Rows() > kFirstRow) g.setRow(kFirstRow);
}

void frmBdkKBZ::sumShown() {
    total_ = shownAmount();
    lblMiztaber->setText(AmountText(total_));
}

void frmBdkKBZ::optHafkadaClick(int index) {
    if (index < 0 || index > 1) return;
    optHafkada[index]->setChecked(true);
    if (subtotals_) {
        cmdBitulSTClick();
        OptMiunClick(sortOption_);
        subtotals_ = true;
    }
    const QString w = ModeWord(mode_);
    if (index == 0)
        setWindowTitle(QStringLiteral("פרוט סכומים ") + w + QStringLiteral(" ") +
                       QStringLiteral("בקבלות זמניות שזמן פרעונם עד וכולל תאריך ") + TodayOnScreen());
    else
        setWindowTitle(QStringLiteral("פרוט כל הסכומים ה") + w + QStringLiteral(" ") + QStringLiteral("בקבלות זמניות"));
    showDueUpToToday(index == 1, cMiunPeraon);
    sumShown();
    if (subtotals_) cmdShowSTClick();
}

void frmBdkKBZ::cmdIshoorDateClick() {
    if (!DateCutValid(mskFromDate, mskToDate)) return;
    if (subtotals_) {
        cmdBitulSTClick();
        subtotals_ = true;
    }
    const QString from = mskFromDate->Text(), to = mskToDate->Text();
    if (mode_ == kFollowDetail || mode_ == kFollowSettle)
        setWindowTitle(QStringLiteral("פרוט סכומים פתוחים בקבלות זמניות מתאריך ") + from + QStringLiteral(" ") +
                       QStringLiteral("עד תאריך ") + to);
    else if (mode_ == kFollowReopen)
        setWindowTitle(QStringLiteral("פרוט סכומים סגורים בקבלות זמניות מתאריך ") + from + QStringLiteral(" ") +
                       QStringLiteral("עד תאריך ") + to);
    ClearOptions(hafkadaGroup_);
    showDueBetween(ScreenDateKey(from), ScreenDateKey(to), cMiunPeraon);
    sumShown();
    if (subtotals_) cmdShowSTClick();
}

void frmBdkKBZ::sortBy(int option) { sortList(kSorts[option].col, kSorts[option].order); }

void frmBdkKBZ::OptMiunClick(int index) {
    if (index < 0 || index > 10) return;
    optMiun[index]->setChecked(true);
    sortOption_ = index;
    if (vsKZ->Rows() <= kFirstRow) return;
    bool again = false;
    if (subtotals_) {
        again = true;
        cmdBitulSTClick();
        if (optHafkada[1]->isChecked()) {
            optHafkadaClick(0);
            optHafkadaClick(1);
        }
    }
    sortBy(index);
    vsKZ->Select(0, 0);
    cmdShowST->setEnabled(true);
    if (again) cmdShowSTClick();
}

void frmBdkKBZ::HeadingClick(int c) {
    if (vsKZ->Rows() <= kFirstRow + 1 || c == cSimun) return;
    int key = c;
    GridSort order = GridSort::NumericAscending;
    switch (c) {
    case cDate: key = cMiunDate; break;
    case cPeraon: key = cMiunPeraon; break;
    case cNum: case cSoog: case cPratim: case cSham: order = GridSort::TextAscending; break;
    case cLk: case cBank: case cSnif: case cHeshbon: case cCheck: case cSchoom: break;
    default: return;
    }
    sortList(key, order);
}

void frmBdkKBZ::cmdShowSTClick() {
    if (subtotals_) cmdBitulSTClick();   // one set of subtotals
    sortBy(sortOption_);
    subtotals_ = true;
    showSubtotals(kSorts[sortOption_].groupCol);
}

void frmBdkKBZ::cmdBitulSTClick() {
    if (!subtotals_) return;
    subtotals_ = false;
    FillKbzGrid();
}

// ---- Clicks, confirm, print, close -----------------------------------------------------

void frmBdkKBZ::GridClick() {
    const int r = vsKZ->MouseRow(), c = vsKZ->MouseCol();
    if (r >= 0 && r < kFirstRow) {
        HeadingClick(c);
        return;
    }
    if (c == cNum && isLineRow(r) && vsKZ->ValueMatrix(r, cNum) > 0)
        ReprintMismach(kMismachKbz, vsKZ->TextMatrix(r, cNum));
}

void frmBdkKBZ::GridMouseMove() {
    const int r = vsKZ->MouseRow(), c = vsKZ->MouseCol();
    const bool data = isLineRow(r) && c >= 0 && c < vsKZ->Cols();
    if (data && (c == cBank || c == cSoog)) {
        vsKZ->setMousePointer(GridPointer::Default);
        QString tip;
        if (vsKZ->TextMatrix(r, cSoog) == QStringLiteral("כ. אשראי")) {
            RecKabalaLine l{};
            gKdmFile.read(std::int32_t(vsKZ->ValueMatrix(r, cMishni)), l);
            tip = CardFullName(QString::number(l.Bank));
        }
        vsKZ->setToolTipText(tip);
    } else if (data && c == cNum) {
        vsKZ->setToolTipText(QString());
        vsKZ->setMousePointer(vsKZ->ValueMatrix(r, cNum) > 0 ? GridPointer::Hand : GridPointer::Default);
    } else {
        vsKZ->setToolTipText(QString());
        vsKZ->setMousePointer(GridPointer::Default);
    }
}

void frmBdkKBZ::cmdIshoorClick() {
    if (mode_ != kFollowSettle && mode_ != kFollowReopen) {
        close();
        return;
    }
    if (!StillInTikOf(filledIn_)) return;
    vsKZ->FinishEditing();
    if (!ListMarksSettled(KbzListMarks())) {
        // A confirm stopped before: what it wrote is in the files now.
        FillKbzGrid();
        return;
    }
    const int rows = vsKZ->Rows();
    bool handled = false;
    std::unique_ptr<KbzRedeemers> redeemers;
    MarkRun run(KbzListMarks());
    try {
        // The questions first: nothing is held while the user reads one.
        std::vector<int> reopened;
        for (int r = kFirstRow; r < rows && mode_ != kFollowSettle; ++r) {
            if (!isLineRow(r) || vsKZ->RowHidden(r) || ticked(r)) continue;
            const std::int32_t line = std::int32_t(vsKZ->ValueMatrix(r, cMishni));
            if (line <= 0) continue;
            // A line that a tax invoice/receipt redeemed would be collected twice.
            if (!redeemers) redeemers = std::make_unique<KbzRedeemers>();
            if (const std::int32_t doc = redeemers->of(line); doc != 0) {
                const QString cheque = vsKZ->TextMatrix(r, cCheck);
                const QString q = QStringLiteral("הסכום ") + vsKZ->TextMatrix(r, cSchoom) +
                                  (cheque.isEmpty() ? QString() : QStringLiteral(" (המחאה ") + cheque + QStringLiteral(")")) +
                                  QStringLiteral(" בקבלה זמנית מספר ") + vsKZ->TextMatrix(r, cNum) + QStringLiteral("\r\n") +
                                  QStringLiteral("נפרע בחשבונית מס/קבלה") +
                                  (doc > 0 ? QStringLiteral(" מספר ") + QString::number(doc) : QString()) +
                                  QStringLiteral("\r\n") + QStringLiteral("פתיחתו תאפשר לגבות אותו פעם נוספת") +
                                  QStringLiteral("\r\n") + QString(QChar(0x200E)) + QStringLiteral("?") +
                                  QStringLiteral("האם לפתוח אותו בכל זאת");
                if (!AskUser(q)) continue;
            }
            reopened.push_back(r);
        }
        for (int r = kFirstRow; r < rows; ++r) {
            if (!isLineRow(r) || vsKZ->RowHidden(r)) continue;
            const std::int32_t line = std::int32_t(vsKZ->ValueMatrix(r, cMishni));
            const std::int32_t head = std::int32_t(vsKZ->ValueMatrix(r, cRashi));
            if (line <= 0) continue;
            if (mode_ == kFollowSettle) {
                if (!ticked(r)) continue;
                SettleKbzLine(line, head, std::int32_t(vsKZ->ValueMatrix(r, cNum)), &run);
                handled = true;
            } else {
                if (std::find(reopened.begin(), reopened.end(), r) == reopened.end()) continue;
                ReopenKbzLine(line, head, &run);
                handled = true;
            }
        }
        run.commit();
    } catch (const FileError& e) {
        const std::vector<MarkRun::Left> left = run.takeBack();
        if (left.empty() && StoppedConfirmTold(e, KbzListMarks())) {
            // A confirm another station left unfinished, met under the
            // locks: settled first and told; this one wrote nothing.
            FillKbzGrid();
            return;
        }
        if (left.empty()) {
            // Nothing of the confirm is written; the list stays as typed.
            TellUser(MarksNotWrittenText(e));
            return;
        }
        // Marks that stay are told by their receipts, and the list is read
        // again so that what they hold is not written a second time.
        TellUser(MarksLeftText(e, left, [&](const MarkRun::Left& l) {
            const int c = l.file == &gKdrFile ? cRashi : cMishni;
            for (int r = kFirstRow; r < rows; ++r)
                if (isLineRow(r) && std::int32_t(vsKZ->ValueMatrix(r, c)) == l.n)
                    return QStringLiteral("קבלה זמנית מספר ") + vsKZ->TextMatrix(r, cNum);
            return QString();
        }));
        FillKbzGrid();
        return;
    }
    if (mode_ == kFollowSettle)
        TellUser(handled ? QStringLiteral("בוצעו הסימונים בקבלות זמניות")
                         : QStringLiteral("לא סימנת אף שיק ולכן לא בוצע אף סימון בקבלות זמניות"));
    else
        TellUser(handled ? QStringLiteral("בוצעו הסימונים בקבלות זמניות")
                         : QStringLiteral("לא סימנת אף סכום כפתוח ולכן לא בוצע כלל ביטול סימון בקבלות זמניות"));
    close();
}

void frmBdkKBZ::cmdBitulClick() { close(); }

void frmBdkKBZ::cmdPrintClick() {
    printAmountList(cSham, Format(total_, QStringLiteral("###.#0")), 800);
    close();
}

void frmBdkKBZ::unload() {
    if (gKupaCheckNext) {
        if (gStartupCheck) ShellBackToMainMenu();
        gKupaMode = kKupaDetail;
        EnableMainMenus();
        if (gStartupCheck) OpenRegisteredWindow(QStringLiteral("frmPeraonKupa"));
    } else {
        EnableMainMenus();
        gStartupCheck = false;
        ShellBackToMainMenu();
    }
    gKupaCheckNext = false;
}

} // namespace kem
