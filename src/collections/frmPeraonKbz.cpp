#include "collections/frmPeraonKbz.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>

#include "collections/CollectionsForm.h"
#include "collections/kupa.h"
#include "collections/openitempick.h"
#include "collections/pickersupport.h"
#include "issuing/frmHafaka.h"
#include "issuing/globals.h"
#include "issuing/mdlHafaka.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/runtime.h"

namespace kem {
namespace {

QPointer<frmPeraonKbz> gOpenPicker;

constexpr int kFirstRow = 3;
const QColor kHeaderBack(0, 128, 0);
const QColor kHeaderFore(255, 255, 255);

const CellAlign R = CellAlign::RightCenter, C = CellAlign::CenterCenter, G = CellAlign::General;
const ListColumn kColumns[16] = {
    {"date", 945, R, C, {u"תאריך", u"קבלה ", u"זמנית"}, false},
    {"numkbz", 855, R, C, {u"מספר", u"קבלה ", u"זמנית"}, false},
    {"soogtashlum", 960, C, C, {u"סוג", u"אמצעי", u"תשלום"}, false},
    {"misparbank", 840, C, C, {u"מס' בנק/", u"קוד חברה", u"סולקת"}, false},
    {"misparsnif", 885, C, C, {u"מס' הסניף/", u"סוג עסקת", u"האשראי"}, false},
    {"misparheshbon", 780, R, C, {u"מס' חשבון", u"בנק", u"בהמחאה"}, false},
    {"misparcheck", 795, R, C, {u"", u"מספר", u"המחאה"}, false},
    {"peraon", 840, C, C, {u"", u"ז.פ.", u"הסכום"}, false},
    {"shamlakoha", 2055, R, C, {u"", u"", u"שם הלקוח"}, false},
    {"schoomkb", 990, R, C, {u"", u"סכום", u"הקבלה"}, false, "#,##0.00"},
    {"SimunKbz", 600, C, C, {u"סימון", u"פרעון", u" סכום"}, false},
    {"kodrm", 1350, G, C, {u"קוד 1 ראשי", u"או קוד 2 מישני", u""}, true},
    {"sidurirashi", 855, G, C, {u"מס' סדורי ", u"ראשי", u""}, true},
    {"sidurimishni", 960, G, C, {u"מס' סדורי", u"מישני", u""}, true},
    {"pratim", 960, G, C, {u"", u"פרטי", u"התקבול"}, true},
    {nullptr, 960, G, C, {u"", u"", u""}, true},
};

} // namespace

frmPeraonKbz::frmPeraonKbz(QWidget* parent)
    : CollectionListWindow("frmPeraonKbz", QStringLiteral("פרוט שיקים דחויים לפרעון"), parent) {
    setFixedSize(TwipsToPixels(11265), TwipsToPixels(5715));
    build();
    gOpenPicker = this;
    load();
}

frmPeraonKbz* frmPeraonKbz::Open() {
    auto* w = new frmPeraonKbz;
    ShowPickerWindow(w, true);
    return w;
}

frmPeraonKbz* frmPeraonKbz::current() { return gOpenPicker.data(); }

void frmPeraonKbz::build() {
    BuildMarkedTotal(this, Label1, lblMiztaber);

    vsSK = new VsGrid(this);
    vsSK->setObjectName(QStringLiteral("vsSK"));
    vsSK->setGeometry(TwipsPlace(120, 720, 11055, 2925));
    vsSK->setFontName(QStringLiteral("Miriam"));
    vsSK->setFontSize(8.25);
    vsSK->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vsSK->setBackColorFixed(QColor(255, 255, 0));
    vsSK->setForeColorFixed(QColor(255, 0, 0));
    vsSK->setBackColor(QColor(255, 255, 255));
    vsSK->setMouseTracking(true);
    SetListColumns(*vsSK, kColumns, 16, kFirstRow);
    setList(vsSK, kFirstRow, vsSK->ColIndex(QStringLiteral("SimunKbz")), vsSK->ColIndex(QStringLiteral("schoomkb")));
    vsSK->setColEditMask(col("peraon"), QStringLiteral("##/##/####"));
    vsSK->setColDataType(col("SimunKbz"), CellType::Boolean);

    cmdIshoor = new WrapButton(QStringLiteral("אשר שליפת סכומי שיקים דחויים  שסומנו לתוך חשבונית/קבלה"), this);
    cmdIshoor->setObjectName(QStringLiteral("cmdIshoor"));
    cmdIshoor->setGeometry(TwipsPlace(2520, 3960, 1935, 615));
    cmdIshoor->setStyleSheet(QStringLiteral("background-color: rgb(192, 192, 255);"));
    cmdBitul = new WrapButton(QStringLiteral("סגור ללא שליפת סכומי שיקים דחויים"), this);
    cmdBitul->setObjectName(QStringLiteral("cmdBitul"));
    cmdBitul->setGeometry(TwipsPlace(840, 3960, 1335, 615));
    cmdBitul->setStyleSheet(QStringLiteral("background-color: rgb(255, 224, 192);"));

    // Only the mark of a line can change.
    connect(vsSK, &VsGrid::BeforeEdit, this, [this](int row, int c, bool& cancel) {
        if (!isLineRow(row) || c != col("SimunKbz")) cancel = true;
    });
    connect(vsSK, &VsGrid::AfterEdit, this, [this](int, int) { SumMarkedCheques(); });
    connect(vsSK, &VsGrid::Click, this, [this] {
        if (vsSK->Col() == col("SimunKbz") && isLineRow(vsSK->Row())) SumMarkedCheques();
    });
    connect(vsSK, &VsGrid::MouseMove, this, [this](int, int, double, double) {
        vsSK_MouseMove(vsSK->MouseRow(), vsSK->MouseCol());
    });
    connect(cmdIshoor, &QPushButton::clicked, this, &frmPeraonKbz::cmdIshoor_Click);
    connect(cmdBitul, &QPushButton::clicked, this, &frmPeraonKbz::cmdBitul_Click);
}

bool frmPeraonKbz::isLineRow(int row) const {
    return row >= kFirstRow && row < vsSK->Rows() && vsSK->TextMatrix(row, col("kodrm")) == QLatin1String("2");
}

void frmPeraonKbz::load() {
    ShellHideMenusForForm();
    setWindowTitle(QStringLiteral("פרוט שיקים דחויים לפרעון ללקוח מספר ") + QString::number(gDocLakoach) +
                   QLatin1Char('-') + CustomerNameOf(gDocLakoach));
    mMarkedTotal = 0;
    lblMiztaber->setText(AmountText(mMarkedTotal));

    const std::vector<KbzPickRow> rows = ReadOpenKbzRows(gDocLakoach);
    vsSK->setRedraw(false);
    vsSK->setRows(kFirstRow + int(rows.size()));
    int r = kFirstRow;
    for (const KbzPickRow& p : rows) {
        const auto put = [&](const char* key, const QString& text) { vsSK->setTextMatrix(r, col(key), text); };
        put("date", p.date);
        put("numkbz", p.number);
        put("schoomkb", p.amount);
        put("pratim", p.pratim);
        put("kodrm", p.header ? QStringLiteral("1") : QStringLiteral("2"));
        put("sidurirashi", QString::number(p.headRecord));
        put("sidurimishni", QString::number(p.lineRecord));
        if (p.header) {
            vsSK->setCell(CellProp::BackColor, r, 0, r, 9, kHeaderBack);
            vsSK->setCell(CellProp::ForeColor, r, 0, r, 9, kHeaderFore);
        } else {
            put("soogtashlum", p.paymentType);
            put("misparbank", p.bank);
            put("misparsnif", p.branch);
            put("misparheshbon", p.account);
            put("misparcheck", p.cheque);
            put("peraon", p.due);
            put("shamlakoha", p.customerName);
            setTicked(r, false);
        }
        ++r;
    }
    vsSK->setRedraw(true);
    if (vsSK->Rows() > kFirstRow) vsSK->Select(kFirstRow, 0);
}

void frmPeraonKbz::SumMarkedCheques() {
    mMarkedTotal = 0;
    const int amount = col("schoomkb");
    for (int r = kFirstRow; r < vsSK->Rows(); ++r)
        if (isLineRow(r) && ticked(r)) mMarkedTotal += vsSK->ValueMatrix(r, amount);
    lblMiztaber->setText(AmountText(mMarkedTotal));
}

void frmPeraonKbz::vsSK_MouseMove(int r, int c) {
    if (r <= 0 || c <= 0) {
        vsSK->setToolTipText(QString());
        return;
    }
    if (r == hotRow_ && c == hotCol_) return;
    hotRow_ = r;
    hotCol_ = c;
    QString tip;
    if (c == col("shamlakoha")) {
        tip = QStringLiteral("פרטי התקבול: ") + vsSK->TextMatrix(r, col("pratim"));
    } else if (c == col("misparbank") || c == col("soogtashlum")) {
        if (vsSK->TextMatrix(r, col("soogtashlum")).trimmed() == QLatin1String("3"))
            tip = CardFullName(vsSK->TextMatrix(r, col("misparbank")));
    }
    vsSK->setToolTipText(tip);
}

void frmPeraonKbz::cmdIshoor_Click() {
    if (frmHafaka* h = frmHafaka::current()) {
        VsGrid* p = h->paymentsGrid();
        const auto pay = [p](const char* key) { return p->ColIndex(QString::fromLatin1(key)); };
        int t = 2;
        for (int i = kFirstRow; i < vsSK->Rows(); ++i) {
            if (!isLineRow(i) || !ticked(i)) continue;
            ++t;
            if (p->Rows() - 1 < t) p->AddItem(QString());
            const auto text = [this, i](const char* key) { return vsSK->TextMatrix(i, col(key)); };
            p->setTextMatrix(t, 0, PaymentMeansText(int(Val(text("soogtashlum")))));
            p->setTextMatrix(t, pay("misparbank"), text("misparbank"));
            p->setTextMatrix(t, pay("misparsnif"), text("misparsnif"));
            p->setTextMatrix(t, pay("misparheshbon"), text("misparheshbon"));
            p->setTextMatrix(t, pay("misparcheck"), text("misparcheck"));
            p->setTextMatrix(t, pay("peraon"), text("peraon"));
            p->setTextMatrix(t, pay("pratim"), text("pratim"));
            p->setTextMatrix(t, pay("schoomtakbul"), text("schoomkb"));
            p->setTextMatrix(t, pay("misparkbznifra"), text("numkbz"));
            p->setTextMatrix(t, pay("sidurimishnikbz"), text("sidurimishni"));
            p->setTextMatrix(t, pay("sidurirashikbz"), text("sidurirashi"));
        }
    }
    handedOver_ = true;
    ClosePickerWindow(this);
}

void frmPeraonKbz::cmdBitul_Click() { ClosePickerWindow(this); }

void frmPeraonKbz::closeEvent(QCloseEvent* e) {
    e->accept();
    if (gOpenPicker == this) gOpenPicker = nullptr;
    if (gClosing) return;
    EnableMainMenus();
    ShellBackToMainMenu();
    if (frmHafaka* h = ShowHafakaAgain(); h && handedOver_) h->PrintSikumTakbul();
}

} // namespace kem
