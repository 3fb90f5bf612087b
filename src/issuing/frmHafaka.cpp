// frmHafaka: the controls, the set-up per document kind, activation, keys
// and closing.
#include "issuing/frmHafaka.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>

#include "issuing/frmAutoMismach.h"
#include "issuing/frmAvur.h"
#include "issuing/frmPtihatShanaH.h"
#include "issuing/globals.h"
#include "issuing/mdlHafaka.h"
#include "issuing/mdlMismachim.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/TypedText.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/WindowLook.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/optionflags.h"
#include "shared/referencetables.h"
#include "shared/runtime.h"
#include "shared/sidemark.h"
#include "shared/sysaccounts.h"
#include "shared/windowregistry.h"

namespace kem {
namespace {

QPointer<frmHafaka> gOpenWindow;

constexpr int kWidthTwips = 11940;
// The window's frame and title bar, taken off the heights the kinds give.
constexpr int kFrameTwips = 420;
// Rows of both grids, so that the rows of a kind fit the grid's height.
constexpr int kGridRowTwips = 240;

// Where each control stands before the set-up of a kind moves it (twips).
struct Place {
    const char* name;
    int left, top, width, height;
};
const Place kStoredPlaces[] = {
    {"Frame1", 3360, 60, 5220, 420},
    {"Label1", 11100, 150, 700, 285},
    {"lblDate", 9840, 150, 1200, 285},
    {"Label3", 2040, 150, 1150, 285},
    {"lblItraCust", 600, 150, 1400, 285},
    {"lblDbCr", 240, 150, 330, 285},
    {"lbl1Kod", 10500, 600, 1300, 285},
    {"lbl1Mispar", 9480, 600, 960, 285},
    {"lbl1Sham", 6240, 600, 3180, 285},
    {"lbl1Street", 4140, 600, 2040, 285},
    {"Label4", 3540, 600, 540, 285},
    {"lbl1Town", 1440, 600, 2040, 285},
    {"Label5", 240, 600, 1140, 285},
    {"lblKod", 10500, 900, 1300, 315},
    {"lblMisparLakoah", 9480, 900, 960, 315},
    {"lblSham", 6240, 900, 3180, 315},
    {"lblStreet", 4140, 900, 2040, 315},
    {"lblNumHome", 3540, 900, 540, 315},
    {"lblTown", 1440, 900, 2040, 315},
    {"lblMikud", 240, 900, 1140, 315},
    {"lbl1TZ", 11100, 1290, 700, 315},
    {"lblTZ", 9840, 1290, 1200, 315},
    {"lbl1OM", 9000, 1290, 780, 315},
    {"lblOM", 7740, 1290, 1200, 315},
    {"lblNameIzkoor", 6540, 1290, 1140, 315},
    {"lblParameterIzkoor", 5340, 1290, 1140, 315},
    {"Label2", 4320, 1290, 960, 315},
    {"cboSookIska", 2880, 1290, 1400, 315},
    {"cboMivneMismach", 240, 1290, 2520, 315},
    {"lblAvur1", 9780, 1680, 2040, 315},
    {"txtAvur1", 4500, 1680, 5220, 315},
    {"lblAvur2", 9780, 2040, 2040, 315},
    {"txtAvur2", 4500, 2040, 5220, 315},
    {"lblTikHozlap", 2500, 1680, 1940, 315},
    {"txtTikHozlap", 240, 1680, 2200, 315},
    {"lblLishkatHozlap", 2500, 2040, 1940, 315},
    {"cboLishkatHozlap", 240, 2040, 2200, 315},
    {"vsHafaka", 140, 2400, 11655, 1725},
    {"vsHafaka1", 360, 4800, 11055, 1725},
    {"lblSchoomLelo1", 9480, 4320, 1700, 285},
    {"lblSchoomLelo", 7680, 4320, 1700, 285},
    {"lblAhoozMam", 5760, 4320, 1800, 285},
    {"lblMam", 3960, 4320, 1700, 285},
    {"lblSchoomKollel1", 2160, 4320, 1700, 285},
    {"lblSchoomKollel", 240, 4320, 1700, 285},
    {"lblMasbamakor", 2400, 6600, 1800, 315},
    {"txtMasbamakor", 780, 6600, 1500, 315},
    {"lblSachTakbul1", 2400, 7020, 1800, 285},
    {"lblSachTakbul", 780, 7020, 1500, 285},
    {"cmdBitul", 4560, 5280, 2160, 540},
    {"cmdShmor", 7000, 5280, 1320, 540},
    {"cmdLakuaHadash", 10680, 5280, 1200, 540},
    {"cmdChooseMismach", 9380, 5280, 1200, 540},
    {"lblHf1", 240, 5940, 11460, 285},
    {"Prg1", 240, 5940, 11460, 285},
};

QRect Twips(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

int LeftOf(const QWidget* w) { return PixelsToTwips(w->x()); }
int TopOf(const QWidget* w) { return PixelsToTwips(w->y()); }
int WidthOf(const QWidget* w) { return PixelsToTwips(w->width()); }
int HeightOf(const QWidget* w) { return PixelsToTwips(w->height()); }

void Move(QWidget* w, int left, int top) { w->move(TwipsToPixels(left), TwipsToPixels(top)); }
void MoveTop(QWidget* w, int top) { w->move(w->x(), TwipsToPixels(top)); }

QLabel* Label(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    SetTextAlign(l, TextAlign::Right);
    return l;
}

// A label that shows a value: a box that takes no input.
QLabel* ValueLabel(QWidget* parent, const char* name) {
    QLabel* l = Label(parent, name);
    ShowAsReadOnlyBox(l);
    return l;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new WrapButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The lines and payments grids: editable, yellow headings in red, no
// highlighted selection, the last column to the grid's width, 10 rows.
VsGrid* EntryGrid(QWidget* parent, const char* name, int cols, int fixedRows) {
    auto* g = new VsGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setEditable(GridEditable::KeyboardMouse);
    g->setExtendLastCol(true);
    g->setHighLight(false);
    g->setBackColorFixed(QColor(255, 255, 0));
    g->setForeColorFixed(QColor(255, 0, 0));
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->gridModel()->propsForWrite().rowHeight = kGridRowTwips;
    g->setCols(cols);
    g->setFixedRows(fixedRows);
    g->setFixedCols(0);
    g->setRows(10);
    return g;
}

QLineEdit* Field(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    SetFieldBox(e, maxLength);
    SetTextAlign(e, TextAlign::Right);
    return e;
}

} // namespace

frmHafaka::frmHafaka(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmHafaka"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("הפקת מסמכים"));
    build();
    gOpenWindow = this;
    qApp->installEventFilter(this);
    load();
}

frmHafaka::~frmHafaka() { qApp->removeEventFilter(this); }

frmHafaka* frmHafaka::current() { return gOpenWindow.data(); }

frmHafaka* frmHafaka::Open() {
    auto* w = new frmHafaka;
    ShellShowChildWindow(w);
    w->Form_Activate();
    return w;
}

// ---- The controls ------------------------------------------------------------

void frmHafaka::build() {
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* title = new QHBoxLayout(Frame1);
    title->setContentsMargins(6, 0, 6, 0);
    lblHafakat = Label(Frame1, "lblHafakat", QStringLiteral("הפקת"));
    lblShamMismach = Label(Frame1, "lblShamMismach");
    lblMisparMismach = Label(Frame1, "lblMisparMismach");
    for (QLabel* l : {lblHafakat, lblShamMismach, lblMisparMismach}) {
        QFont f = l->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() + 2);
        l->setFont(f);
        title->addWidget(l);
    }
    title->addStretch();

    Label1 = Label(this, "Label1", QStringLiteral("תאריך"));
    lblDate = ValueLabel(this, "lblDate");
    lbl1Kod = Label(this, "lbl1Kod", QStringLiteral("קוד לקוח"));
    lbl1Mispar = Label(this, "lbl1Mispar", QStringLiteral("מספר לקוח"));
    lbl1Sham = Label(this, "lbl1Sham", QStringLiteral("שם לקוח"));
    lbl1Street = Label(this, "lbl1Street", QStringLiteral("רחוב"));
    lbl1Town = Label(this, "lbl1Town", QStringLiteral("עיר"));
    Label4 = Label(this, "Label4", QStringLiteral("מספר"));
    Label5 = Label(this, "Label5", QStringLiteral("מיקוד"));
    for (QLabel* l : {lbl1Kod, lbl1Mispar, lbl1Sham, lbl1Street, lbl1Town}) {
        l->setCursor(Qt::PointingHandCursor);
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 192));
        l->setPalette(p);
    }
    lblKod = ValueLabel(this, "lblKod");
    lblMisparLakoah = ValueLabel(this, "lblMisparLakoah");
    lblSham = ValueLabel(this, "lblSham");
    lblStreet = ValueLabel(this, "lblStreet");
    lblTown = ValueLabel(this, "lblTown");
    lblNumHome = ValueLabel(this, "lblNumHome");
    lblMikud = ValueLabel(this, "lblMikud");
    lbl1TZ = Label(this, "lbl1TZ", QStringLiteral("ת.זהות"));
    lblTZ = ValueLabel(this, "lblTZ");
    lbl1OM = Label(this, "lbl1OM", QStringLiteral("ע.מורשה"));
    lblOM = ValueLabel(this, "lblOM");
    lblNameIzkoor = Label(this, "lblNameIzkoor");
    lblParameterIzkoor = Label(this, "lblParameterIzkoor");
    Label3 = Label(this, "Label3", QStringLiteral("יתרת הלקוח"));
    lblItraCust = ValueLabel(this, "lblItraCust");
    lblItraCust->setMouseTracking(true);
    lblDbCr = ValueLabel(this, "lblDbCr");
    lblDbCr->setText(QString(kMarkDebit));
    lblDbCr->setAlignment(Qt::AlignCenter);

    Label2 = Label(this, "Label2", QStringLiteral("סוג העסקה"));
    cboSookIska = new QComboBox(this);
    cboSookIska->setObjectName(QStringLiteral("cboSookIska"));
    cboSookIska->addItems(SookIskaItems());
    cboMivneMismach = new QComboBox(this);
    cboMivneMismach->setObjectName(QStringLiteral("cboMivneMismach"));
    connect(cboMivneMismach, &QComboBox::currentIndexChanged, this, [this] { cboMivneMismach_Click(); });

    lblTikHozlap = Label(this, "lblTikHozlap", QStringLiteral("מס' תיק בלשכת הוצל\"פ"));
    txtTikHozlap = Field(this, "txtTikHozlap", 17);
    lblLishkatHozlap = Label(this, "lblLishkatHozlap", QStringLiteral("לשכת הוצל\"פ"));
    cboLishkatHozlap = new QComboBox(this);
    cboLishkatHozlap->setObjectName(QStringLiteral("cboLishkatHozlap"));
    cboLishkatHozlap->addItems(LishkatHozlapItems());

    lblAvur1 = Label(this, "lblAvur1", QStringLiteral("עבור"));
    txtAvur1 = Field(this, "txtAvur1", 40);
    lblAvur2 = Label(this, "lblAvur2", QStringLiteral("המשך עבור"));
    txtAvur2 = Field(this, "txtAvur2", 40);
    InstallEnterMovesNext(txtAvur2);
    InstallEnterMovesNext(txtTikHozlap);

    buildLinesGrid();
    connectLinesGrid();
    buildPaymentsGrid();
    connectPaymentsGrid();

    const QString letters = QStringLiteral("נתקבל");
    for (int i = 0; i < 5; ++i) {
        QLabel* l = Label(this, "", letters.mid(i, 1));
        l->setObjectName(QStringLiteral("lblNitkabel(%1)").arg(i));
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() + 3);
        l->setFont(f);
        l->setGeometry(Twips(11480, 4800 + i * 345, 345, 345));
        lblNitkabel[std::size_t(i)] = l;
    }

    lblSchoomLelo1 = Label(this, "lblSchoomLelo1", QStringLiteral("סה\"כ ללא מע\"מ"));
    lblSchoomLelo = ValueLabel(this, "lblSchoomLelo");
    lblAhoozMam = Label(this, "lblAhoozMam", QStringLiteral("17.0% מע\"מ"));
    lblMam = ValueLabel(this, "lblMam");
    lblSchoomKollel1 = Label(this, "lblSchoomKollel1", QStringLiteral("סה\"כ כולל מע\"מ"));
    lblSchoomKollel = ValueLabel(this, "lblSchoomKollel");
    lblSachTakbul1 = Label(this, "lblSachTakbul1", QStringLiteral("סה\"כ תקבול"));
    lblSachTakbul = ValueLabel(this, "lblSachTakbul");
    lblMasbamakor = Label(this, "lblMasbamakor", QStringLiteral("מס במקור שנוכה"));
    txtMasbamakor = Field(this, "txtMasbamakor", 12);
    InstallEnterMovesNext(txtMasbamakor);
    // An amount as the payments' amount cells take it: a sign, digits, two decimals.
    SetAmountBoxRule(txtMasbamakor, 2, true);
    lblHf1 = Label(this, "lblHf1");

    cmdShmor = Button(this, "cmdShmor", QStringLiteral("שמור את המסמך"));
    cmdBitul = Button(this, "cmdBitul", QStringLiteral("נקה את כל הפרטים ללא שמירה"));
    cmdLakuaHadash = Button(this, "cmdLakuaHadash", QStringLiteral("פתיחת לקוח חדש"));
    cmdChooseMismach = Button(this, "cmdChooseMismach", QStringLiteral("בחר סוג מסמך אחר"));
    connect(cmdShmor, &QPushButton::clicked, this, [this] { cmdShmor_Click(); });
    connect(cmdBitul, &QPushButton::clicked, this, [this] { cmdBitul_Click(); });
    connect(cmdLakuaHadash, &QPushButton::clicked, this, [this] { cmdLakuaHadash_Click(); });
    connect(cmdChooseMismach, &QPushButton::clicked, this, [this] { cmdChooseMismach_Click(); });

    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));

    for (const Place& p : kStoredPlaces)
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(p.name)))
            w->setGeometry(Twips(p.left, p.top, p.width, p.height));

    buildKindChooser();

    // Hidden as the window is built.
    for (QWidget* w : std::initializer_list<QWidget*>{lblTikHozlap, txtTikHozlap, lblLishkatHozlap, cboLishkatHozlap,
                                                      cboMivneMismach, lblHf1, Fra2, Prg1})
        w->setVisible(false);
    resize(TwipsToPixels(kWidthTwips), TwipsToPixels(7725));
}

void frmHafaka::buildLinesGrid() {
    vsHafaka = EntryGrid(this, "vsHafaka", 16, 2);
    VsGrid* g = vsHafaka;

    struct Col {
        const char* key;
        const char16_t* head0;
        const char16_t* head1;
        int width;
        CellAlign align, fixedAlign;
        const char* format;
        bool hidden;
    };
    const CellAlign C = CellAlign::CenterCenter, R = CellAlign::RightCenter, G = CellAlign::General;
    static const Col cols[16] = {
        {"siduri", u"מס' ", u"סדורי", 540, C, C, "", false},
        {"katalogi", u"מס'", u"קט'", 390, R, C, "", false},
        {"kodhachnasa", u"קוד", u"הכנסה", 630, R, R, "", false},
        {"shamheshbonh", u"שם חשבון", u"ההכנסה", 1995, R, C, "", false},
        {"kodpm", u"קוד", u"פ.מ.", 435, R, R, "", false},
        {"koteretpm", u"כותרת הפרטים", u"המקוצרים", 1305, R, C, "", false},
        {"pratim", u"", u"פרטים בשורת המסמך", 3495, R, C, "", false},
        {"schoomlelomam", u"סכום", u"ללא מע\"מ", 1200, R, R, "##0.#0", false},
        {"schoommam", u"סכום", u"המע\"מ", 1005, R, R, "##0.00", true},
        {"schoomkollelmam", u"סכום", u"כולל מע\"מ", 1200, R, R, "##0.00", false},
        {"mispariskanifra", u"מס' חשבון", u"עסקה שנפרע", 1125, R, R, "", true},
        {"sidurimishniiska", u"מס' סדורי מישני", u"בחשבון העסקה", 1350, R, R, "", true},
        {"sidurirashiiska", u"מס' סדורי ראשי", u"של חשבון העסקה", 1500, R, R, "", true},
        {"schoomiskanifra", u"סכום עסקה", u"שנפרע", 1020, G, C, "", true},
        {"sidurirashiiskanifrea", u"מס' סדורי ראשי של", u"עסקה שנפרע במלואה", 1830, G, C, "", true},
        {"", u"", u"", 960, G, G, "", true},
    };
    for (int c = 0; c < 16; ++c) {
        const Col& d = cols[c];
        g->setColKey(c, QString::fromLatin1(d.key));
        g->setTextMatrix(0, c, QString::fromUtf16(d.head0));
        g->setTextMatrix(1, c, QString::fromUtf16(d.head1));
        g->setColWidth(c, d.width);
        g->setColAlignment(c, d.align);
        g->setFixedAlignment(c, d.fixedAlign);
        g->setColFormat(c, QString::fromLatin1(d.format));
        g->setColHidden(c, d.hidden);
    }
    for (int r = 2; r < 10; ++r) g->setTextMatrix(r, 0, QString::number(r - 1));
}

void frmHafaka::buildPaymentsGrid() {
    vsHafaka1 = EntryGrid(this, "vsHafaka1", 14, 3);
    VsGrid* g = vsHafaka1;

    struct Col {
        const char* key;
        const char16_t* head0;
        const char16_t* head1;
        const char16_t* head2;
        int width;
        CellAlign align, fixedAlign;
        bool hidden;
    };
    const CellAlign C = CellAlign::CenterCenter, R = CellAlign::RightCenter, G = CellAlign::General;
    static const Col cols[14] = {
        {"soogtashlum", u" סוג", u"אמצעי", u"התשלום", 1170, R, C, false},
        {"misparcheck", u"", u"מס'", u"המחאה", 720, R, C, false},
        {"misparlk", u"מס' בנק", u"של התיק", u"במערכת", 735, G, C, true},
        {"misparbank", u"מספר בנק/", u"קוד חברה ", u"סולקת", 885, C, C, false},
        {"misparsnif", u"מס' הסניף/", u"סוג עסקת", u"האשראי", 870, C, C, false},
        {"misparheshbon", u"", u"מס' ", u"חש' בנק", 720, R, C, false},
        {"peraon", u"ז.פ. המחאה", u"או כרטיס", u"אשראי", 1035, C, C, false},
        {"pratim", u"", u"פרטי התקבול", u"", 3495, R, C, false},
        {"schoomtakbul", u"", u"סכום ", u"", 1200, R, C, false},
        {"misparkbznifra", u"מספר קב זמנית", u"הנפרעת", u"כעת", 1170, R, C, true},
        {"sidurimishnikbz", u"מס' סדורי מישני בקובץ", u"קבלות זמניות של סכום", u"הנפרע כעת", 1455, R, C, true},
        {"schoomnifrakbz", u"סכום  נפרע ", u"בקבלה", u"זמנית", 840, G, C, true},
        {"siduritna", u"מס' סדורי ", u"בקובץ TNA", u"לסימון שהופקד", 1215, R, R, true},
        {"sidurirashikbz", u"מס' סדורי", u"ראשי של קב זמנית", u"נפרעת", 840, G, C, true},
    };
    for (int c = 0; c < 14; ++c) {
        const Col& d = cols[c];
        g->setColKey(c, QString::fromLatin1(d.key));
        g->setTextMatrix(0, c, QString::fromUtf16(d.head0));
        g->setTextMatrix(1, c, QString::fromUtf16(d.head1));
        g->setTextMatrix(2, c, QString::fromUtf16(d.head2));
        g->setColWidth(c, d.width);
        g->setColAlignment(c, d.align);
        g->setFixedAlignment(c, d.fixedAlign);
        g->setColHidden(c, d.hidden);
    }
    const int peraon = g->ColIndex(QStringLiteral("peraon"));
    g->setColEditMask(peraon, QStringLiteral("##/##/####"));
    const int schoom = g->ColIndex(QStringLiteral("schoomtakbul"));
    g->setColFormat(schoom, QStringLiteral("###.#0"));
    g->setColDataType(schoom, CellType::Number);
}

void frmHafaka::buildKindChooser() {
    Fra2 = new QFrame(this);
    Fra2->setObjectName(QStringLiteral("Fra2"));
    Fra2->setFrameStyle(QFrame::Box | QFrame::Raised);
    Fra2->setAutoFillBackground(true);
    vsChooseMismach = new VsGrid(Fra2);
    vsChooseMismach->setObjectName(QStringLiteral("vsChooseMismach"));
    vsChooseMismach->setMouseTracking(true);
    vsChooseMismach->setHighLight(false);
    vsChooseMismach->setExtendLastCol(true);
    vsChooseMismach->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vsChooseMismach->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(vsChooseMismach, &VsGrid::Click, this, [this] { vsChooseMismach_Click(vsChooseMismach->Row()); });
    connect(vsChooseMismach, &VsGrid::MouseMove, this,
            [this](int, int, double, double) { vsChooseMismach_MouseMove(vsChooseMismach->MouseRow()); });
}

// ---- Load: the set-up per kind --------------------------------------------------

void frmHafaka::load() {
    // Placement.
    PlaceFormCentred(this);

    kind_ = gMismachKind;
    gHafakaKindSaved[0] = gMismachKind;
    gCallerFormName = QStringLiteral("frmHafaka");
    gMismachPrinted = false;
    gChooseForKfula = false;
    payGridBusy_ = false;

    lc_.katalogi = vsHafaka->ColIndex(QStringLiteral("katalogi"));
    lc_.kodhachnasa = vsHafaka->ColIndex(QStringLiteral("kodhachnasa"));
    lc_.shamheshbonh = vsHafaka->ColIndex(QStringLiteral("shamheshbonh"));
    lc_.kodpm = vsHafaka->ColIndex(QStringLiteral("kodpm"));
    lc_.koteretpm = vsHafaka->ColIndex(QStringLiteral("koteretpm"));
    lc_.pratim = vsHafaka->ColIndex(QStringLiteral("pratim"));
    lc_.schoomlelomam = vsHafaka->ColIndex(QStringLiteral("schoomlelomam"));
    lc_.schoommam = vsHafaka->ColIndex(QStringLiteral("schoommam"));
    lc_.schoomkollelmam = vsHafaka->ColIndex(QStringLiteral("schoomkollelmam"));
    lc_.mispariskanifra = vsHafaka->ColIndex(QStringLiteral("mispariskanifra"));
    lc_.sidurimishniiska = vsHafaka->ColIndex(QStringLiteral("sidurimishniiska"));
    lc_.sidurirashiiska = vsHafaka->ColIndex(QStringLiteral("sidurirashiiska"));
    lc_.schoomiskanifra = vsHafaka->ColIndex(QStringLiteral("schoomiskanifra"));
    lc_.sidurirashiiskanifrea = vsHafaka->ColIndex(QStringLiteral("sidurirashiiskanifrea"));
    pc_.misparcheck = vsHafaka1->ColIndex(QStringLiteral("misparcheck"));
    pc_.misparlk = vsHafaka1->ColIndex(QStringLiteral("misparlk"));
    pc_.misparbank = vsHafaka1->ColIndex(QStringLiteral("misparbank"));
    pc_.misparsnif = vsHafaka1->ColIndex(QStringLiteral("misparsnif"));
    pc_.misparheshbon = vsHafaka1->ColIndex(QStringLiteral("misparheshbon"));
    pc_.peraon = vsHafaka1->ColIndex(QStringLiteral("peraon"));
    pc_.pratim = vsHafaka1->ColIndex(QStringLiteral("pratim"));
    pc_.schoomtakbul = vsHafaka1->ColIndex(QStringLiteral("schoomtakbul"));
    pc_.misparkbznifra = vsHafaka1->ColIndex(QStringLiteral("misparkbznifra"));
    pc_.sidurimishnikbz = vsHafaka1->ColIndex(QStringLiteral("sidurimishnikbz"));
    gColSchoomLelo = lc_.schoomlelomam;
    gColSchoomKollel = lc_.schoomkollelmam;

    if (OptionOn(gRecHgdrWin, HgdrFlag::chkTikHozlap)) {
        lblTikHozlap->setVisible(true);
        txtTikHozlap->setVisible(true);
        txtTikHozlap->setEnabled(false);
    }
    vsHafaka->setColHidden(lc_.katalogi, OptionOn(gRecHgdrWin, HgdrFlag::chkNoKatalogi));

    loaded_ = false;
    ShellDisableMainMenus();
    if (gKltFile.isOpen() && gMamFile.isOpen()) UpdateFirstDraftRecord();

    const QDate today = ProgramToday();
    gTodayDate = DdmmyyyyFromDate(today);
    SetVatRate(today.month());
    showVatRate();

    lblShamMismach->setText(gMismachTitle);
    lblMisparMismach->setText(QStringLiteral("מספר ") + QString::number(gNextMismachNumber));
    lblDate->setText(ScreenFromDate(today));
    todayNumber_ = YyyymmddFromDate(today).toInt();

    DisableDocumentEntry();
    cboSookIska->setCurrentIndex(0);
    cardHint1_ = CardCompanyHint();
    cardHint2_ = CreditDealHint();
    lblAvur1->setText(QStringLiteral("עבור"));
    lblAvur2->setText(QStringLiteral("המשך עבור"));

    if (kind_ == kMismachHeshKab) {
        OpenFileHir();
        OpenFileHim();
        OpenFileKdr();
        OpenFileKdm();
    } else {
        CloseLinkedMismachFiles();
    }

    if (kind_ != kMismachHafkada) {
        lbl1Kod->setText(QStringLiteral("קוד לקוח"));
        lbl1Mispar->setText(QStringLiteral("מספר לקוח"));
        lbl1Sham->setText(QStringLiteral("שם לקוח"));
    }
    layoutForKind();
    if (kind_ == kMismachShovar) layoutShovar();

    {
        const QSignalBlocker block(cboMivneMismach);
        cboMivneMismach->clear();
        cboMivneMismach->setVisible(false);
        gMismachStructure = 0;
        cboMivneMismach->addItems(MivneMismachItems(kind_));
    }

    vsHafaka1->setColComboList(pc_.soogtashlum, PaymentMeansItems().join(QLatin1Char('|')));

    if (gIndFile.isOpen() && gIndCount > 0) {
        if (gKddFile.isOpen()) LinkKodimToIndex();
        FindSystemIndexAccounts();
    }

    placeButtons();

    // The kind chooser over the whole window.
    Fra2->setGeometry(0, 0, width(), height());
    VsGrid* k = vsChooseMismach;
    k->setCols(1);
    k->setFixedRows(0);
    k->setFixedCols(0);
    k->setRows(kKindChoiceCount);
    for (int r = 0; r < kKindChoiceCount; ++r) {
        k->setRowHeight(r, 350);
        k->setTextMatrix(r, 0, CentredIn(QString::fromUtf16(KindChooserRows()[std::size_t(r)].text), 31));
    }
    k->setColAlignment(0, CellAlign::CenterCenter);
    k->setColWidth(0, 7695);
    k->setGeometry(TwipsToPixels((WidthOf(Fra2) - 7695) / 2), TwipsToPixels(200), TwipsToPixels(7695),
                   TwipsToPixels(5900));
    gHotRow = 0;
    k->Select(0, 0);
    k->setCell(CellProp::BackColor, 0, 0, QColor(0, 255, 0));

    loaded_ = true;
    ShellSetSizeMenuEnabled(false);
}

void frmHafaka::setWindowHeight(int twips) {
    resize(TwipsToPixels(kWidthTwips), TwipsToPixels(twips - kFrameTwips));
}

void frmHafaka::layoutForKind() {
    const auto showLines = [this](bool on) {
        vsHafaka->setVisible(on);
        for (QLabel* l : {lblSchoomLelo1, lblSchoomLelo, lblAhoozMam, lblMam, lblSchoomKollel1, lblSchoomKollel})
            l->setVisible(on);
    };
    const auto showPayments = [this](bool on) {
        vsHafaka1->setVisible(on);
        lblSachTakbul1->setVisible(on);
        lblSachTakbul->setVisible(on);
    };
    const auto showLetters = [this](bool on) {
        for (QLabel* l : lblNitkabel) l->setVisible(on);
    };
    const auto showWithholding = [this](bool on) {
        lblMasbamakor->setVisible(on);
        txtMasbamakor->setVisible(on);
    };
    for (QWidget* w : std::initializer_list<QWidget*>{lblAvur1, txtAvur1, lblAvur2, txtAvur2}) w->setVisible(true);

    switch (kind_) {
    case kMismachHeshKab:
    case kMismachShovar:
        setWindowHeight(8430);
        showLines(true);
        vsHafaka->setGeometry(Twips(120, 2400, WidthOf(vsHafaka), 1725));
        vsHafaka->setRows(7);
        if (kind_ == kMismachShovar) vsHafaka->setGeometry(Twips(700, 2400, 10600, 1725));
        showPayments(true);
        vsHafaka1->setGeometry(Twips(LeftOf(vsHafaka1), 4800, 11055, 1725));
        showLetters(true);
        showWithholding(true);
        for (QLabel* l : {lblSchoomLelo1, lblSchoomLelo, lblAhoozMam, lblMam, lblSchoomKollel1, lblSchoomKollel})
            MoveTop(l, 4320);
        Move(lblSchoomLelo1, 9480, 4320);
        Move(lblSchoomLelo, 7680, 4320);
        Move(lblAhoozMam, 5760, 4320);
        Move(lblMam, 3960, 4320);
        if (kind_ == kMismachShovar) {
            Move(lblSchoomKollel1, 2627, 4320);
            Move(lblSchoomKollel, 900, 4320);
        }
        showOwnBankColumn();
        MoveTop(cmdBitul, 6800);
        Move(cmdShmor, 6800, 6800);
        MoveTop(lblHf1, TopOf(cmdShmor) + HeightOf(cmdShmor) + 150);
        break;
    case kMismachKabala:
    case kMismachKbz:
        setWindowHeight(7300);
        showLines(false);
        showPayments(true);
        vsHafaka1->setGeometry(Twips(LeftOf(vsHafaka1), 2760, 11055, 2445));
        vsHafaka1->setRows(10);
        showOwnBankColumn();
        showLetters(false);
        showWithholding(true);
        Move(lblMasbamakor, 2400, 5760);
        Move(txtMasbamakor, 780, 5760);
        lblSachTakbul1->setText(QStringLiteral("סה\"כ תקבול"));
        Move(lblSachTakbul1, 2400, 6240);
        Move(lblSachTakbul, 780, 6240);
        Move(cmdBitul, 5600, 5600);
        Move(cmdShmor, 7880, 5600);
        MoveTop(lblHf1, TopOf(cmdShmor) + HeightOf(cmdShmor) + 200);
        break;
    case kMismachHafkada:
        layoutHafkada();
        break;
    default: // 1, 4, 6..9, 11
        setWindowHeight(6930);
        showLines(true);
        vsHafaka->setRows(10);
        vsHafaka->setGeometry(Twips(LeftOf(vsHafaka), TopOf(vsHafaka), WidthOf(vsHafaka), 2415));
        showPayments(false);
        showLetters(false);
        showWithholding(false);
        Move(lblSchoomLelo1, 2040, 5040);
        Move(lblSchoomLelo, 240, 5040);
        Move(lblAhoozMam, 2040, 5400);
        Move(lblMam, 240, 5400);
        Move(lblSchoomKollel1, 2040, 5760);
        Move(lblSchoomKollel, 240, 5760);
        MoveTop(cmdBitul, 5280);
        Move(cmdShmor, 7000, 5280);
        break;
    }
}

void frmHafaka::layoutHafkada() {
    setWindowHeight(7300);
    const bool expense = gHafkadaKind == 4;
    for (QWidget* w : std::initializer_list<QWidget*>{lblAvur1, txtAvur1, lblAvur2, txtAvur2}) w->setVisible(expense);
    switch (gHafkadaKind) {
    case 1:
    case 2:
        lbl1Kod->setText(QStringLiteral("קוד בנק"));
        lbl1Mispar->setText(QStringLiteral("מספר בנק"));
        lbl1Sham->setText(QStringLiteral("שם בנק"));
        vsHafaka1->setTextMatrix(2, pc_.pratim,
                                 gHafkadaKind == 1 ? QStringLiteral("שם מושך השיק") : QStringLiteral("מקור המזומן"));
        break;
    case 3:
        lbl1Kod->setText(QStringLiteral("קוד ח.כ.א."));
        lbl1Mispar->setText(QStringLiteral("מספר ח.כ.א."));
        lbl1Sham->setText(QStringLiteral("שם ח.כ.א."));
        vsHafaka1->setTextMatrix(2, pc_.pratim, QStringLiteral("שם מושך כרטיס האשראי"));
        break;
    default:
        lbl1Kod->setText(QStringLiteral("קוד לקוח"));
        lbl1Mispar->setText(QStringLiteral("מספר לקוח"));
        lbl1Sham->setText(QStringLiteral("שם לקוח"));
        vsHafaka1->setTextMatrix(2, pc_.pratim, QStringLiteral("מקור הסכום"));
        break;
    }
    cmdLakuaHadash->setVisible(expense);
    if (expense) {
        Move(cmdBitul, 5080, 5880);
        Move(cmdShmor, 7360, 5880);
        lblSachTakbul1->setText(QStringLiteral("סה\"כ הוצא מקופה"));
        Move(lblSachTakbul1, 2400, 5760);
        Move(lblSachTakbul, 780, 5760);
    } else {
        Move(cmdBitul, 5080, 5520);
        Move(cmdShmor, 7360, 5520);
        lblSachTakbul1->setText(QStringLiteral("סה\"כ"));
        Move(lblSachTakbul1, 2930, 5400);
        Move(lblSachTakbul, 1320, 5400);
        if (gHafkadaKind == 3) MoveTop(lblHf1, TopOf(cmdShmor) + HeightOf(cmdShmor) + 200);
    }

    vsHafaka->setVisible(false);
    vsHafaka1->setVisible(true);
    vsHafaka1->setGeometry(Twips(LeftOf(vsHafaka1), 2760, 11055, 2445));
    vsHafaka1->setTextMatrix(0, pc_.peraon, QStringLiteral("ז.פ. השיק"));
    vsHafaka1->setTextMatrix(0, pc_.pratim, QString());
    vsHafaka1->setTextMatrix(1, pc_.pratim, QString());
    lblSachTakbul1->setVisible(true);
    lblSachTakbul->setVisible(true);
    for (QLabel* l : lblNitkabel) l->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{lblSchoomLelo1, lblSchoomLelo, lblAhoozMam, lblMam,
                                                      lblSchoomKollel1, lblSchoomKollel, lblMasbamakor, txtMasbamakor})
        w->setVisible(false);
}

// The business's own bank account of a payment row: the account a payment
// voucher pays from, the bank a transfer received went into.
void frmHafaka::showOwnBankColumn() {
    vsHafaka1->setColHidden(pc_.misparlk, false);
    vsHafaka1->setColWidth(pc_.pratim, vsHafaka1->ColWidth(pc_.pratim) - 300);
}

void frmHafaka::layoutShovar() {
    const QString letters = QStringLiteral("שולם");
    for (int i = 0; i < 5; ++i) lblNitkabel[std::size_t(i)]->setText(letters.mid(i, 1));
    vsHafaka->setColHidden(lc_.schoomlelomam, true);
    vsHafaka->setTextMatrix(0, lc_.schoomkollelmam, QString());
    vsHafaka->setTextMatrix(1, lc_.schoomkollelmam, QStringLiteral("סכום"));
    lblSchoomKollel1->setText(gShovarKind == 1 ? QStringLiteral("סה\"כ הפקדון") : QStringLiteral("סה\"כ הוצ' לקוח"));
    vsHafaka1->setTextMatrix(1, pc_.pratim, QStringLiteral("פרטי התשלום"));
    lblSachTakbul1->setText(QStringLiteral("סה\"כ תשלום"));
    MoveTop(lblSachTakbul, 6720);
    MoveTop(lblSachTakbul1, 6720);
    for (QWidget* w : std::initializer_list<QWidget*>{lblSchoomLelo1, lblSchoomLelo, lblAhoozMam, lblMam, lblMasbamakor,
                                                      txtMasbamakor})
        w->setVisible(false);
    FillShovarLines();
}

void frmHafaka::placeButtons() {
    const int top = TopOf(cmdShmor) + 150;
    MoveTop(cmdLakuaHadash, top);
    Move(cmdChooseMismach, LeftOf(cmdLakuaHadash) - WidthOf(cmdChooseMismach) - 100, top);
}

// ---- Activation, keys, closing ----------------------------------------------------

void frmHafaka::Form_Activate() {
    ShellHideMenusForForm();
    cmdShmor->setEnabled(true);
}

bool frmHafaka::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !closed_) Form_Activate();
    return QWidget::event(e);
}

void frmHafaka::setVisible(bool visible) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->setVisible(visible);
    QWidget::setVisible(visible);
}

bool frmHafaka::eventFilter(QObject* watched, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w != this && !isAncestorOf(w))) return false;
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (HelpOrCloseKey(this, VbKeyCode(k))) return true;
        if (watched == txtAvur1 && !k->text().isEmpty()) return txtAvur1_KeyPress(KeyAsciiOf(k->text().at(0)));
        return false;
    }
    case QEvent::KeyRelease:
        if (watched == txtAvur1) {
            auto* k = static_cast<QKeyEvent*>(e);
            txtAvur1_KeyUp(VbKeyCode(k), VbShift(k->modifiers()));
        }
        return false;
    case QEvent::FocusIn:
        if (watched == txtAvur1) txtAvur1_GotFocus();
        return false;
    case QEvent::FocusOut:
        if (watched == txtAvur1) txtAvur1_LostFocus();
        else if (watched == txtMasbamakor) PrintSikumTakbul();
        return false;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        if (watched == lbl1Sham) CustomerCaption_Click(0);
        else if (watched == lbl1Kod) CustomerCaption_Click(1);
        else if (watched == lbl1Mispar) CustomerCaption_Click(2);
        else if (watched == lbl1Street) CustomerCaption_Click(3);
        else if (watched == lbl1Town) CustomerCaption_Click(4);
        else if (watched == lblAvur1) lblAvur1_Click();
        else if (watched == lblItraCust) lblItraCust_Click();
        else return false;
        return true;
    case QEvent::MouseMove:
        if (watched == lblItraCust) lblItraCust_MouseMove();
        return false;
    default:
        return false;
    }
}

void frmHafaka::closeEvent(QCloseEvent* e) {
    if (closed_) {
        e->accept();
        return;
    }
    closed_ = true;
    qApp->removeEventFilter(this);
    gShovarKind = 0;
    gCallerFormName.clear();
    ShellEnableMainMenus();
    ShellBackToMainMenu();
    if (gOpenWindow == this) gOpenWindow = nullptr;
    e->accept();
}

// ---- Registration ---------------------------------------------------------------

void RegisterIssuingWindows() {
    RegisterWindow(QStringLiteral("frmHafaka"), [] { frmHafaka::Open(); });
    RegisterWindow(QStringLiteral("frmAvur"), frmAvur::ShowAvur);
    RegisterWindow(QStringLiteral("frmAutoMismach"), [] { frmAutoMismach::Open(); });
    SetPtihatShanaHandler([] { frmPtihatShanaH::Open(); });
}

} // namespace kem
