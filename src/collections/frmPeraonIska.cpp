#include "collections/frmPeraonIska.h"

#include <cmath>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "collections/CollectionsForm.h"
#include "collections/frmPeraonKbz.h"
#include "collections/openitempick.h"
#include "collections/pickersupport.h"
#include "issuing/frmHafaka.h"
#include "issuing/globals.h"
#include "platform/Controls.h"
#include "platform/FontMap.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/runtime.h"

namespace kem {
namespace {

QPointer<frmPeraonIska> gOpenPicker;

constexpr int kFirstRow = 2;
constexpr int kRemarkCode = 99;
const QColor kHeaderBack(0, 128, 0);
const QColor kHeaderFore(255, 255, 255);

QPushButton* Button(QWidget* parent, const char* name, const QString& text, const char* colour, const QRect& at) {
    auto* b = new WrapButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(at);
    b->setStyleSheet(QStringLiteral("background-color: %1;").arg(QString::fromLatin1(colour)));
    return b;
}

void Tell(const QString& line1, const QString& line2) { TellUser(line1 + QStringLiteral("\r\n") + line2); }

const CellAlign R = CellAlign::RightCenter, C = CellAlign::CenterCenter, G = CellAlign::General;
const char* const kAmount = "#,##0.00";
// Two heading lines each.
const ListColumn kColumns[15] = {
    {"date", 1095, R, C, {u"תאריך", u"החשבון"}, false},
    {"mispariska", 1065, R, C, {u"מספר חשבון", u"העסקה"}, false},
    {"pratim", 2595, R, C, {u"", u"פרטים בשורת החשבון"}, false},
    {"schoom", 1200, R, C, {u"סכום העסקה", u"כולל מע\"מ"}, false, kAmount},
    {"schoomleperaon", 870, R, C, {u"סכום", u"לפרעון"}, false, kAmount},
    {"simuniska", 1245, C, C, {u"סימון אם נפרע", u"סכום בשורה"}, false},
    {"schoomnifra", 1200, R, C, {u"סכום", u"נפרע כעת"}, false, kAmount},
    {"kodrm", 1350, C, C, {u"קוד 1 ראשי", u"או קוד 2 מישני"}, true},
    {"sidurirashi", 855, R, C, {u"מס' סדורי ", u"ראשי"}, true},
    {"sidurimishni", 960, R, C, {u"מס' סדורי", u"מישני"}, true},
    {"kodhachnasa", 600, R, C, {u"קוד", u"הכנסה"}, true},
    {"koteretpm", 1215, R, C, {u"כותרת פרטים", u"מקוצרים"}, true},
    {"kodpm", 900, G, C, {u"קוד פרטים", u"מקוצרים"}, true},
    {"pratimavurnosaf", 960, G, C, {u"פרטים נוספים", u"לעבור"}, true},
    {"lelo", 960, R, C, {u"סכום העסקה", u"ללא מע\"מ"}, true},
};

} // namespace

frmPeraonIska::frmPeraonIska(QWidget* parent)
    : CollectionListWindow("frmPeraonIska", QStringLiteral("פרוט חשבונות עסקה לפרעון"), parent) {
    setFixedSize(TwipsToPixels(10215), TwipsToPixels(6210));
    build();
    gOpenPicker = this;
    load();
}

frmPeraonIska* frmPeraonIska::Open() {
    auto* w = new frmPeraonIska;
    ShowPickerWindow(w, false);
    return w;
}

frmPeraonIska* frmPeraonIska::current() { return gOpenPicker.data(); }

// ---- The controls ---------------------------------------------------------------------

void frmPeraonIska::build() {
    BuildMarkedTotal(this, Label1, lblMiztaber);

    vsSI = new VsGrid(this);
    vsSI->setObjectName(QStringLiteral("vsSI"));
    vsSI->setGeometry(TwipsPlace(240, 480, 9735, 3645));
    SetListColumns(*vsSI, kColumns, 15, kFirstRow);
    setList(vsSI, kFirstRow, vsSI->ColIndex(QStringLiteral("simuniska")), vsSI->ColIndex(QStringLiteral("schoomnifra")));
    vsSI->setColDataType(col("simuniska"), CellType::Boolean);

    const char16_t* const captions[2] = {
        u"הצג את כל חשבונות העסקה הפתוחים של הלקוח",
        u"הצג רק חשבונות עסקה שבטור פרטים מופיע מינוח או מינוחים שתגדיר בטבלה משמאל.  רשום מינוח והקש אנטר,    "
        u"אח\"כ לחץ על הכפתור משמאל לאשר את החתך לפי המינוח/מינוחים שהגדרת. "};
    const QRect places[2] = {TwipsPlace(8280, 4200, 1575, 975), TwipsPlace(3600, 4200, 3375, 975)};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        optIska[std::size_t(i)] = new WrapRadioButton(QString::fromUtf16(captions[i]), this);
        QRadioButton* o = optIska[std::size_t(i)];
        o->setObjectName(QStringLiteral("optIska(%1)").arg(i));
        o->setGeometry(places[i]);
        o->setStyleSheet(QStringLiteral("background-color: rgb(255, 192, 192);"));
        // The long captions fit at the forms' own size of text.
        QFont f(MapFontName(QStringLiteral("MS Sans Serif")));
        f.setPointSizeF(8.25);
        o->setFont(f);
        group->addButton(o, i);
    }
    optIska[0]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, &frmPeraonIska::optIska_Click);

    buildTermsGrid();
    cmdIshoorHatach = new WrapButton(QStringLiteral("אשר את החתך"), this);
    cmdIshoorHatach->setObjectName(QStringLiteral("cmdIshoorHatach"));
    cmdIshoorHatach->setGeometry(TwipsPlace(720, 4440, 855, 615));
    cmdIshoorHatach->setEnabled(false);
    cmdAll = Button(this, "cmdAll", QStringLiteral("סמן את כל חשבונות העסקה"), "rgb(192, 255, 192)",
                    TwipsPlace(8280, 5400, 1575, 615));
    cmdBitulAll = Button(this, "cmdBitulAll", QStringLiteral("בטל את כל הסימונים של חשבונות העסקה"),
                         "rgb(255, 192, 128)", TwipsPlace(6240, 5400, 1575, 615));
    cmdIshoor = Button(this, "cmdIshoor", QStringLiteral("אשר שליפת סכומי עסקה  שסומנו לתוך חשבונית/קבלה"),
                       "rgb(0, 255, 0)", TwipsPlace(3720, 5400, 1935, 615));
    cmdBitul = Button(this, "cmdBitul", QStringLiteral("סגור ללא שליפת סכומי עסקה"), "rgb(255, 128, 128)",
                      TwipsPlace(360, 5400, 1335, 615));
    connect(cmdIshoorHatach, &QPushButton::clicked, this, &frmPeraonIska::cmdIshoorHatach_Click);
    connect(cmdAll, &QPushButton::clicked, this, &frmPeraonIska::cmdAll_Click);
    connect(cmdBitulAll, &QPushButton::clicked, this, &frmPeraonIska::cmdBitulAll_Click);
    connect(cmdIshoor, &QPushButton::clicked, this, &frmPeraonIska::cmdIshoor_Click);
    connect(cmdBitul, &QPushButton::clicked, this, &frmPeraonIska::cmdBitul_Click);

    connect(vsSI, &VsGrid::BeforeEdit, this, &frmPeraonIska::beforeEdit);
    connect(vsSI, &VsGrid::ValidateEdit, this, &frmPeraonIska::validateEdit);
    connect(vsSI, &VsGrid::KeyPressEdit, this, [this](int, int c, int& key) {
        if (c != col("schoomnifra")) return;
        const bool digit = key >= '0' && key <= '9';
        if (!digit && key != '.' && key != kKeyBack && key != kKeyReturn) key = 0;
    });
    connect(vsSI, &VsGrid::AfterEdit, this, [this](int row, int c) {
        if (c == col("simuniska")) markChanged(row);
        RecalcMarkedTotals();
    });
}

void frmPeraonIska::buildTermsGrid() {
    vsMn = new VsGrid(this);
    vsMn->setObjectName(QStringLiteral("vsMn"));
    vsMn->setGeometry(TwipsPlace(1800, 4200, 1575, 1695));
    vsMn->setEditable(GridEditable::KeyboardMouse);
    vsMn->setExtendLastCol(true);
    vsMn->setCols(1);
    vsMn->setRows(6);
    vsMn->setFixedRows(1);
    vsMn->setFixedCols(0);
    vsMn->setColWidth(0, 960);
    vsMn->setColAlignment(0, CellAlign::RightCenter);
    vsMn->setFixedAlignment(0, CellAlign::CenterCenter);
    vsMn->setTextMatrix(0, 0, QStringLiteral("מינוחים"));
    vsMn->hide();
    connect(vsMn, &VsGrid::KeyPress, this, [this](int& key) {
        if (key != kKeyReturn) return;
        key = 0;
        NextTermRow();
    });
    connect(vsMn, &VsGrid::KeyPressEdit, this, [this](int, int, int& key) {
        if (key != kKeyReturn) return;
        key = 0;
        vsMn->FinishEditing();
        NextTermRow();
    });
}

bool frmPeraonIska::isHeader(int row) const { return vsSI->TextMatrix(row, col("kodrm")) == QLatin1String("1"); }

int frmPeraonIska::headerOf(int row) const {
    while (row > kFirstRow && !isHeader(row)) --row;
    return row;
}

int frmPeraonIska::accountEnd(int header) const {
    int r = header + 1;
    while (r < vsSI->Rows() && !isHeader(r)) ++r;
    return r;
}

// ---- Loading --------------------------------------------------------------------------

void frmPeraonIska::load() {
    setWindowTitle(QStringLiteral("פרוט חשבונות עסקה לפרעון ללקוח מספר ") + QString::number(gDocLakoach) +
                   QLatin1Char('-') + CustomerNameOf(gDocLakoach));
    mAvurFilled = false;
    const std::vector<IskaPickRow> rows = ReadOpenIskaRows(gDocLakoach, gPeraonFirstRecord);
    vsSI->setRedraw(false);
    vsSI->setRows(kFirstRow + int(rows.size()));
    int r = kFirstRow;
    for (const IskaPickRow& p : rows) {
        const auto put = [&](const char* key, const QString& text) { vsSI->setTextMatrix(r, col(key), text); };
        put("date", p.date);
        put("mispariska", p.number);
        put("pratim", p.pratim);
        put("schoom", p.schoom);
        put("schoomleperaon", p.schoomLeperaon);
        put("schoomnifra", QStringLiteral("0"));
        put("kodrm", p.header ? QStringLiteral("1") : QStringLiteral("2"));
        put("sidurirashi", QString::number(p.headRecord));
        put("sidurimishni", QString::number(p.lineRecord));
        if (p.header) {
            put("pratimavurnosaf", p.avurNosaf);
            vsSI->setCell(CellProp::BackColor, r, 0, r, 6, kHeaderBack);
            vsSI->setCell(CellProp::ForeColor, r, 0, r, 6, kHeaderFore);
            vsSI->setCell(CellProp::ForeColor, r, col("simuniska"), QColor(0, 0, 0));  // the tick stays black
        } else {
            put("kodhachnasa", p.incomeCode);
            put("kodpm", p.pratimCode);
            put("koteretpm", p.pratimTitle);
            put("lelo", p.lelo);
        }
        setTicked(r, false);
        ++r;
    }
    vsSI->setRedraw(true);
    RecalcMarkedTotals();
    if (vsSI->Rows() > kFirstRow) vsSI->Select(kFirstRow, 0);
}

// ---- Totals -----------------------------------------------------------------------------

// A header's amount repaid now is the sum of its lines' and cannot be typed;
// the running total is what a confirmation would hand over: the marked lines
// that are shown.
void frmPeraonIska::RecalcMarkedTotals() {
    mMarkedTotal = 0;
    const int paid = col("schoomnifra");
    for (int h = kFirstRow; h < vsSI->Rows();) {
        const int end = accountEnd(h);
        if (!isHeader(h)) {  // rows above the first header cannot occur; pass them
            h = end;
            continue;
        }
        double sum = 0;
        bool any = false;
        for (int r = h + 1; r < end; ++r) {
            const double v = vsSI->ValueMatrix(r, paid);
            sum += v;
            any = any || !vsSI->TextMatrix(r, paid).isEmpty();
            if (ticked(r) && !vsSI->RowHidden(r)) mMarkedTotal += v;
        }
        vsSI->setTextMatrix(h, paid, any || ticked(h) ? NumberText(sum) : QString());
        h = end;
    }
    lblMiztaber->setText(AmountText(mMarkedTotal));
}

// ---- Marking and typing -----------------------------------------------------------------

void frmPeraonIska::beforeEdit(int row, int c, bool& cancel) {
    if (c == col("simuniska")) return;
    if (c != col("schoomnifra") || isHeader(row)) {
        cancel = true;
        return;
    }
    if (!ticked(row)) {
        Tell(QStringLiteral("כדי שתוכל לסמן סכום נפרע"), QStringLiteral("נא סמן קודם וי בטור שישי"));
        cancel = true;
        return;
    }
    vsSI->setEditMaxLength(12);
}

void frmPeraonIska::validateEdit(int row, int c, bool& cancel) {
    if (c != col("schoomnifra")) return;
    const QString open = vsSI->TextMatrix(row, col("schoomleperaon"));
    if (Val(vsSI->EditText()) <= Val(open)) return;
    Tell(QStringLiteral("רשמת סכום כנפרע בשורה"), QStringLiteral("בסכום הגבוה מהסכום לפרעון שבטור החמישי"));
    // The amount goes back to the open amount; the cursor stays in the cell.
    vsSI->setEditText(open);
    cancel = true;
    vsSI->setFocus();
}

void frmPeraonIska::markChanged(int row) {
    const int paid = col("schoomnifra"), open = col("schoomleperaon");
    const bool on = ticked(row);
    if (isHeader(row)) {
        const int end = accountEnd(row);
        for (int r = row + 1; r < end; ++r) {
            setTicked(r, on);
            vsSI->setTextMatrix(r, paid, on ? vsSI->TextMatrix(r, open) : QString());
        }
        return;
    }
    if (on) {
        vsSI->setTextMatrix(row, paid, vsSI->TextMatrix(row, open));
        setTicked(headerOf(row), true);
        vsSI->Select(row, paid);
    } else {
        vsSI->setTextMatrix(row, paid, QString());
    }
}

void frmPeraonIska::cmdAll_Click() {
    const int paid = col("schoomnifra"), open = col("schoomleperaon");
    for (int r = kFirstRow; r < vsSI->Rows(); ++r) {
        if (vsSI->RowHidden(r)) continue;
        setTicked(r, true);
        vsSI->setTextMatrix(r, paid, vsSI->TextMatrix(r, open));
    }
    RecalcMarkedTotals();
}

void frmPeraonIska::cmdBitulAll_Click() {
    const int paid = col("schoomnifra");
    for (int r = kFirstRow; r < vsSI->Rows(); ++r) {
        setTicked(r, false);
        vsSI->setTextMatrix(r, paid, QString());
    }
    RecalcMarkedTotals();
}

// ---- The terms filter -------------------------------------------------------------------

void frmPeraonIska::optIska_Click(int index) {
    optIska[std::size_t(index)]->setChecked(true);
    if (index == 0) {
        for (int r = kFirstRow; r < vsSI->Rows(); ++r) vsSI->setRowHidden(r, false);
        cmdIshoorHatach->setEnabled(false);
        vsMn->hide();
        return;
    }
    cmdIshoorHatach->setEnabled(true);
    vsMn->show();
    vsMn->Select(1, 0);
    vsMn->setFocus();
}

void frmPeraonIska::NextTermRow() {
    if (vsMn->Row() >= vsMn->Rows() - 1) {
        vsMn->AddItem(QString());
        vsMn->Select(vsMn->Rows() - 1, 0);
    } else {
        vsMn->Select(vsMn->Row() + 1, 0);
    }
}

void frmPeraonIska::cmdIshoorHatach_Click() {
    vsMn->FinishEditing();
    QStringList terms;
    for (int r = 1; r < vsMn->Rows(); ++r)
        if (const QString t = vsMn->TextMatrix(r, 0); !t.isEmpty()) terms << t;
    const int pratim = col("pratim");
    for (int r = kFirstRow; r < vsSI->Rows();) {
        if (!MatchesAnyTerm(vsSI->TextMatrix(r, pratim).trimmed(), terms)) {
            vsSI->setRowHidden(r, true);
            ++r;
            continue;
        }
        const int h = headerOf(r), end = accountEnd(h);
        for (int a = h; a < end; ++a) vsSI->setRowHidden(a, false);
        r = end;
    }
    RecalcMarkedTotals();
}

// ---- Hand-over --------------------------------------------------------------------------

void frmPeraonIska::handOverLines() {
    frmHafaka* h = frmHafaka::current();
    if (!h) return;
    VsGrid* g = h->linesGrid();
    const auto to = [g](const char* key) { return g->ColIndex(QString::fromLatin1(key)); };
    const auto text = [this](int r, const char* key) { return vsSI->TextMatrix(r, col(key)); };
    int next = kFirstRow;
    for (int r = kFirstRow; r < vsSI->Rows(); ++r) {
        if (vsSI->RowHidden(r) || isHeader(r) || !ticked(r)) continue;
        const int code = int(Val(text(r, "kodhachnasa")));
        const double amount = vsSI->ValueMatrix(r, col("schoomnifra"));
        if (code != kRemarkCode && !AmountExceedsTolerance(amount)) continue;
        if (!mAvurFilled) {
            const int head = headerOf(r);
            if (auto* t = h->findChild<QLineEdit*>(QStringLiteral("txtAvur1"))) t->setText(text(head, "pratim"));
            if (auto* t = h->findChild<QLineEdit*>(QStringLiteral("txtAvur2")))
                t->setText(text(head, "pratimavurnosaf"));
            mAvurFilled = true;
        }
        while (g->Rows() <= next) g->AddItem(QString());
        const IncomeCodeInfo info = ReadIncomeCode(code);
        const RepaymentSplit split = SplitRepayment(amount, info.vatFree, vsSI->ValueMatrix(r, col("lelo")),
                                                    vsSI->ValueMatrix(r, col("schoom")), gVatRate[0]);
        g->setTextMatrix(next, to("siduri"), QString::number(next - 1));
        g->setTextMatrix(next, to("kodhachnasa"), text(r, "kodhachnasa").trimmed());
        g->setTextMatrix(next, to("shamheshbonh"), info.name);
        g->setTextMatrix(next, to("kodpm"), text(r, "kodpm"));
        g->setTextMatrix(next, to("koteretpm"), text(r, "koteretpm"));
        g->setTextMatrix(next, to("pratim"), text(r, "pratim"));
        g->setTextMatrix(next, to("schoomkollelmam"), text(r, "schoomnifra"));
        g->setTextMatrix(next, to("schoomiskanifra"), text(r, "schoomnifra"));
        g->setTextMatrix(next, to("schoomlelomam"), NumberText(split.net));
        g->setTextMatrix(next, to("schoommam"), NumberText(split.vat));
        g->setTextMatrix(next, to("mispariskanifra"), text(r, "mispariska"));
        g->setTextMatrix(next, to("sidurimishniiska"), text(r, "sidurimishni"));
        g->setTextMatrix(next, to("sidurirashiiska"), text(r, "sidurirashi"));
        ++next;
    }
}

// An account is named repaid in full only when it is shown, marked and its
// lines were read (its open amount is known).
void frmPeraonIska::handOverRepaidAccounts() {
    frmHafaka* h = frmHafaka::current();
    if (!h) return;
    VsGrid* g = h->linesGrid();
    const int full = g->ColIndex(QStringLiteral("sidurirashiiskanifrea"));
    const int paid = col("schoomnifra"), open = col("schoomleperaon");
    int next = kFirstRow;
    for (int r = kFirstRow; r < vsSI->Rows(); ++r) {
        if (vsSI->RowHidden(r) || !isHeader(r) || !ticked(r) || vsSI->TextMatrix(r, open).isEmpty()) continue;
        if (std::fabs(vsSI->ValueMatrix(r, paid) - vsSI->ValueMatrix(r, open)) >= kRepaidInFullBound) continue;
        while (g->Rows() <= next) g->AddItem(QString());
        g->setTextMatrix(next, full, vsSI->TextMatrix(r, col("sidurirashi")));
        ++next;
    }
}

void frmPeraonIska::cmdIshoor_Click() {
    // An amount still being typed is taken, or refused, first.
    if (vsSI->IsEditing() && !vsSI->FinishEditing()) return;
    handOverLines();
    handOverRepaidAccounts();
    handedOver_ = true;
    ClosePickerWindow(this);
}

void frmPeraonIska::cmdBitul_Click() { ClosePickerWindow(this); }

// The window has no close box; closed in any other way while the program
// runs (the child-window keys), it goes as cmdBitul goes.
void frmPeraonIska::closeEvent(QCloseEvent* e) {
    e->accept();
    if (gOpenPicker == this) gOpenPicker = nullptr;
    if (gClosing) return;
    frmHafaka* h = frmHafaka::current();
    if (h && handedOver_) h->PrintSikumHesh();
    if (gPeraonFound[1] != 0 && h) {
        frmPeraonKbz::Open();
        return;
    }
    ShowHafakaAgain();
}

} // namespace kem
