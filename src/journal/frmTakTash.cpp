#include "journal/frmTakTash.h"

#include <optional>

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include "issuing/mdlMismachim.h"
#include "journal/JournalChains.h"
#include "journal/JournalChecks.h"
#include "journal/JournalHooks.h"
#include "journal/JournalMessages.h"
#include "journal/globals.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/FileError.h"
#include "shared/apperrors.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/TypedText.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/WindowLook.h"
#include "shared/apperrors.h"
#include "shared/chains.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mamfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/referencetables.h"
#include "shared/settingsfiles.h"
#include "shared/runtime.h"
#include "shared/sysaccounts.h"
#include "shared/windowregistry.h"
#include "shell/frmTizkorot.h"
#include "shell/globals.h"
#include "shell/mdlResize.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

frmTakTash* sCurrent = nullptr;

constexpr int kLayoutRecord = 6;
constexpr int kFormWidth = 11970, kFormHeight = 6975;

QRect Tw(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

int PxToTw(int px) { return PixelsToTwips(px); }



QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    SetTextAlign(l, TextAlign::Right);
    return l;
}

// A frame over the grid, drawn as a raised panel with its caption on top.
QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& caption) {
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    f->setAutoFillBackground(true);
    f->setStyleSheet(QStringLiteral("QGroupBox#%1 { border: 2px outset #a0a0a0; margin-top: 0; padding-top: 1.6em;"
                                    " background-color: palette(window); }"
                                    "QGroupBox#%1::title { subcontrol-origin: padding; subcontrol-position: top center;"
                                    " padding: 4px 6px; font-weight: bold; }")
                         .arg(name));
    f->hide();
    return f;
}

// The window's progress bar for the chain builder.
class WindowChainProgress : public ChainProgress {
public:
    explicit WindowChainProgress(ProgressBar* bar) : bar_(bar) {}
    void setVisible(bool visible) override { bar_->setVisible(visible); }
    void setRange(int, std::int32_t minimum, std::int32_t maximum, std::int32_t value) override {
        bar_->setMin(minimum);
        bar_->setMax(maximum);
        bar_->setValue(value);
    }
    void setValue(int, std::int32_t value) override { bar_->setValue(value); }

private:
    ProgressBar* bar_;
};

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// ---- Construction ------------------------------------------------------------

frmTakTash::frmTakTash(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmTakTash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("קליטת הכנסות והוצאות"));
    build();
    sCurrent = this;
    qApp->installEventFilter(this);
    AttachFormLayout(this, kLayoutRecord);
}

frmTakTash::~frmTakTash() {
    qApp->removeEventFilter(this);
    if (sCurrent == this) sCurrent = nullptr;
}

frmTakTash* frmTakTash::current() { return sCurrent; }

frmTakTash* frmTakTash::Open() {
    auto* w = new frmTakTash;
    w->Load();
    if (w->closedByProgram()) return nullptr;
    ShellShowChildWindow(w);
    return w;
}

void frmTakTash::build() {
    VsT = new VsGrid(this);
    VsT->setObjectName(QStringLiteral("VsT"));
    VsT->setEditable(GridEditable::KeyboardMouse);
    setUpGrid();

    lstHodeshKlita = new QListWidget(this);
    lstHodeshKlita->setObjectName(QStringLiteral("lstHodeshKlita"));
    lstHodeshKlita->setLayoutDirection(Qt::RightToLeft);
    lstHodeshKlita->hide();

    lblSachHodesh.resize(8);
    lblSchoomKollelMam.resize(8, nullptr);
    lblSchoomMam.resize(5, nullptr);
    static const char16_t* const kTypeCaptions[] = {
        u"", u"הכנסות רגילות", u"הוצאות רגילות", u"רכוש קבוע", u"תקבולים של רווחי הון",
        u"תקבולים שאינם עסקאות למע\"מ", u"הכנסות פרטיות", u"הוצאות פרטיות",
    };
    for (int i = 0; i <= 7; ++i)
        lblSachHodesh[i] = MakeLabel(this, QStringLiteral("lblSachHodesh_%1").arg(i), QString::fromUtf16(kTypeCaptions[i]));
    QFont bold = lblSachHodesh[0]->font();
    bold.setBold(true);
    lblSachHodesh[0]->setFont(bold);
    for (int i = 1; i <= 7; ++i) {
        lblSchoomKollelMam[i] = MakeLabel(this, QStringLiteral("lblSchoomKollelMam_%1").arg(i), QString());
        lblSchoomKollelMam[i]->setFrameShape(QFrame::Panel);
        lblSchoomKollelMam[i]->setFrameShadow(QFrame::Sunken);
        lblSchoomKollelMam[i]->setLayoutDirection(Qt::LeftToRight);
    }
    for (int i = 1; i <= 4; ++i) {
        lblSchoomMam[i] = MakeLabel(this, QStringLiteral("lblSchoomMam_%1").arg(i), QString());
        lblSchoomMam[i]->setFrameShape(QFrame::Panel);
        lblSchoomMam[i]->setFrameShadow(QFrame::Sunken);
        lblSchoomMam[i]->setLayoutDirection(Qt::LeftToRight);
    }
    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("סכום כולל מע\"מ"));
    Label2 = MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("סכום  המע\"מ"));
    Label1->setAlignment(Qt::AlignCenter);
    Label2->setAlignment(Qt::AlignCenter);

    cmdFindTnua = MakeButton(this, QStringLiteral("cmdFindTnua"), QStringLiteral("עבור לשורה שתבחר"));
    cmdLineOne = MakeButton(this, QStringLiteral("cmdLineOne"), QStringLiteral("לשורה ראשונה"));
    cmdStartHodesh = MakeButton(this, QStringLiteral("cmdStartHodesh"), QStringLiteral("לתחילת החודש"));
    cmdSofHodesh = MakeButton(this, QStringLiteral("cmdSofHodesh"), QStringLiteral("לסוף החודש"));
    Label16 = MakeLabel(this, QStringLiteral("Label16"), QStringLiteral("נא רשום מספר שורה והקש אנטר"));
    txtTnua = new QLineEdit(this);
    txtTnua->setObjectName(QStringLiteral("txtTnua"));
    Label16->hide();
    txtTnua->hide();

    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    Prg1->hide();

    Fra4 = MakeFrame(this, QStringLiteral("Fra4"), QStringLiteral("רישום מספר הקצאה שהתקבל ממס הכנסה (רשום על המסמך)"));
    lblHakzaa = new QLabel(QStringLiteral("נא רשום בתיבת הטקסט את מספר ההקצאה של החשבונית שהתקבל ממס הכנסה"), Fra4);
    lblHakzaa->setObjectName(QStringLiteral("lblHakzaa"));
    lblHakzaa->setWordWrap(true);
    lblHakzaa->setAlignment(Qt::AlignCenter);
    txtMisparHakzaa = new QLineEdit(Fra4);
    txtMisparHakzaa->setObjectName(QStringLiteral("txtMisparHakzaa"));
    txtMisparHakzaa->setMaxLength(30);
    cmdIshoorMisparHakzaa = MakeButton(Fra4, QStringLiteral("cmdIshoorMisparHakzaa"), QStringLiteral("אישור"));
    cmdBitulMisparHakzaa = MakeButton(Fra4, QStringLiteral("cmdBitulMisparHakzaa"), QStringLiteral("ביטול"));
    Fra4->hide();

    Fra3 = MakeFrame(this, QStringLiteral("Fra3"), QStringLiteral("קבלת שורת סטורנו אוטומטית"));
    lblStorno = new QLabel(QStringLiteral("נא רשום בתיבת הטקסט את מספר השורה בקליטת הכנסות והוצאות שברצונך לתקן ולחץ "
                                          "על 'אישור' כדי לקבל שורת סטורנו"),
                           Fra3);
    lblStorno->setObjectName(QStringLiteral("lblStorno"));
    lblStorno->setWordWrap(true);
    lblStorno->setAlignment(Qt::AlignCenter);
    txtShooratStorno = new QLineEdit(Fra3);
    txtShooratStorno->setObjectName(QStringLiteral("txtShooratStorno"));
    cmdIshoorStorno = MakeButton(Fra3, QStringLiteral("cmdIshoorStorno"), QStringLiteral("אישור"));
    cmdIBitulStorno = MakeButton(Fra3, QStringLiteral("cmdIBitulStorno"), QStringLiteral("ביטול"));
    Fra3->hide();

    cmdIndexCust = MakeButton(this, QStringLiteral("cmdIndexCust"), QStringLiteral("אינדכס לקוחות"));
    cmdIndexS_KM = MakeButton(this, QStringLiteral("cmdIndexS_KM"), QStringLiteral("אינדכס ספקים וק.מ."));
    cmdIndexBank = MakeButton(this, QStringLiteral("cmdIndexBank"), QStringLiteral("אינדכס בנקים"));
    cmdAshrai = MakeButton(this, QStringLiteral("cmdAshrai"), QStringLiteral("אינדכס חברות כרטיסי  אשראי"));
    cmdIndexRV = MakeButton(this, QStringLiteral("cmdIndexRV"), QStringLiteral("אינדכס תק ותשלומים"));
    cmdLakuaHadash = MakeButton(this, QStringLiteral("cmdLakuaHadash"), QStringLiteral("פתיחת לקוח חדש"));
    cmdSapakHadash = MakeButton(this, QStringLiteral("cmdSapakHadash"), QStringLiteral("פתיחת ספק/ ק. משנה חדש"));
    cmdZevaReka = MakeButton(this, QStringLiteral("cmdZevaReka"), QStringLiteral("צבעי הרקע "));
    cmdHiuvHodshi = MakeButton(this, QStringLiteral("cmdHiuvHodshi"), QStringLiteral("ח"));
    cmdHiuvHodshi->setToolTip(QStringLiteral("חיובים אוטומטי חודשי ללקוחות לפי תעריף"));
    cmdBdikatKfilutAshozaot =
        MakeButton(this, QStringLiteral("cmdBdikatKfilutAshozaot"), QStringLiteral("בדיקת כפילות אס' הוצאות"));
    Fra1 = MakeFrame(this, QStringLiteral("Fra1"), QString());
    Fra2 = MakeFrame(this, QStringLiteral("Fra2"), QString());
    buildFrames();

    placeControls();

    connect(lstHodeshKlita, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lstHodeshKlitaClick(lstHodeshKlita->row(item)); });
    connect(cmdFindTnua, &QPushButton::clicked, this, [this] { cmdFindTnuaClick(); });
    connect(cmdLineOne, &QPushButton::clicked, this, [this] { cmdLineOneClick(); });
    connect(cmdStartHodesh, &QPushButton::clicked, this, [this] { cmdStartHodeshClick(); });
    connect(cmdSofHodesh, &QPushButton::clicked, this, [this] { cmdSofHodeshClick(); });
    connect(cmdIshoorMisparHakzaa, &QPushButton::clicked, this, [this] { cmdIshoorMisparHakzaaClick(); });
    connect(cmdBitulMisparHakzaa, &QPushButton::clicked, this, [this] { cmdBitulMisparHakzaaClick(); });
    connect(cmdIshoorStorno, &QPushButton::clicked, this, [this] { cmdIshoorStornoClick(); });
    connect(cmdIBitulStorno, &QPushButton::clicked, this, [this] { cmdIBitulStornoClick(); });
    connect(cmdIndexCust, &QPushButton::clicked, this, [this] { cmdIndexCustClick(); });
    connect(cmdIndexS_KM, &QPushButton::clicked, this, [this] { cmdIndexS_KMClick(); });
    connect(cmdIndexBank, &QPushButton::clicked, this, [this] { cmdIndexBankClick(); });
    connect(cmdAshrai, &QPushButton::clicked, this, [this] { cmdAshraiClick(); });
    connect(cmdIndexRV, &QPushButton::clicked, this, [this] { cmdIndexRVClick(); });
    connect(cmdLakuaHadash, &QPushButton::clicked, this, [this] { cmdLakuaHadashClick(); });
    connect(cmdSapakHadash, &QPushButton::clicked, this, [this] { cmdSapakHadashClick(); });
    connect(cmdZevaReka, &QPushButton::clicked, this, [this] { cmdZevaRekaClick(); });
    connect(cmdHiuvHodshi, &QPushButton::clicked, this, [this] { cmdHiuvHodshiClick(); });
    connect(cmdBdikatKfilutAshozaot, &QPushButton::clicked, this, [this] { cmdBdikatKfilutAshozaotClick(); });
    txtTnua->installEventFilter(this);
    // Its characters, typed or pasted, through its key handler.
    SetBoxKeyRule(txtTnua, [this](int& key, QString&) { txtTnuaKeyPress(key); });

    connect(VsT, &VsGrid::BeforeEdit, this, &frmTakTash::onBeforeEdit);
    connect(VsT, &VsGrid::BeforeRowColChange, this, &frmTakTash::onBeforeRowColChange);
    connect(VsT, &VsGrid::AfterRowColChange, this, &frmTakTash::onAfterRowColChange);
    connect(VsT, &VsGrid::AfterEdit, this, &frmTakTash::AfterEditJournalCell);
    connect(VsT, &VsGrid::Click, this, [this] { ClickJournalGrid(); });
    connect(VsT, &VsGrid::DblClick, this, [this] { DblClickJournalGrid(); });
    connect(VsT, &VsGrid::KeyDown, this, &frmTakTash::KeyDownJournalGrid);
    connect(VsT, &VsGrid::KeyPress, this, &frmTakTash::KeyPressJournalGrid);
    connect(VsT, &VsGrid::KeyUp, this, &frmTakTash::KeyUpJournalGrid);
    connect(VsT, &VsGrid::KeyDownEdit, this, &frmTakTash::KeyDownEditJournal);
    connect(VsT, &VsGrid::KeyPressEdit, this,
            [this](int, int c, int& key) { KeyPressEditJournal(c, key); });
    connect(VsT, &VsGrid::MouseDown, this, [this](int button, int shift, double, double) {
        MouseDownJournalGrid(button, shift, VsT->MouseRow(), VsT->MouseCol());
    });
    connect(VsT, &VsGrid::MouseMove, this,
            [this](int, int, double, double) { MouseMoveJournalGrid(VsT->MouseRow(), VsT->MouseCol()); });
}

void frmTakTash::placeControls() {
    // As wide as the grid's columns, so that every column and its title
    // shows whole at the window's own size (each column is as wide as its
    // title at this machine's fonts); what the window gains goes to the grid,
    // and the month's totals keep to the right.
    int columns = 0;
    for (int c = 0; c < VsT->Cols(); ++c)
        if (!VsT->ColHidden(c)) columns += VsT->ColWidth(c);
    const int gridFrame = PxToTw(2 * VsT->frameWidth() + VsT->verticalScrollBar()->sizeHint().width()) + 30;
    const int formWidth = std::max(kFormWidth, columns + gridFrame + 210);
    const int dx = formWidth - kFormWidth;
    resize(TwipsToPixels(formWidth), TwipsToPixels(kFormHeight - 400));
    const int inner = formWidth - 210;
    VsT->setGeometry(Tw(60, 60, inner, 3900));
    lstHodeshKlita->setGeometry(Tw((formWidth - 3600) / 2, 600, 3600, 2455));

    // The month's totals, the captions on the right.
    const int top = 4080, line = 255;
    const int capLeft = 8700 + dx, capWidth = inner + 60 - capLeft;
    const int kollelLeft = 7400 + dx, mamLeft = 6090 + dx, amountWidth = 1290;
    lblSachHodesh[0]->setGeometry(Tw(capLeft - 3000, top, capWidth + 3000, line));
    Label1->setGeometry(Tw(kollelLeft, top + line, amountWidth, line));
    Label2->setGeometry(Tw(mamLeft, top + line, amountWidth, line));
    for (int i = 1; i <= 7; ++i) {
        const int y = top + line * (i + 1);
        lblSachHodesh[i]->setGeometry(Tw(capLeft, y, capWidth, line));
        lblSchoomKollelMam[i]->setGeometry(Tw(kollelLeft, y, amountWidth, line - 15));
        if (i <= 4) lblSchoomMam[i]->setGeometry(Tw(mamLeft, y, amountWidth, line - 15));
    }

    // The buttons, on the left, read from the right; the long captions in
    // the wide middle column.
    const int bh = 360, gap = 30, narrow = 1680, wide = 2570;
    QPushButton* const buttonAt[4][3] = {
        {cmdSofHodesh, cmdIndexS_KM, cmdStartHodesh},
        {cmdLineOne, cmdAshrai, cmdFindTnua},
        {cmdIndexCust, cmdIndexRV, cmdIndexBank},
        {cmdLakuaHadash, cmdSapakHadash, cmdZevaReka},
    };
    const int colLeft[3] = {60 + narrow + wide + 2 * gap, 60 + narrow + gap, 60};
    const int colWidth[3] = {narrow, wide, narrow};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            buttonAt[r][c]->setGeometry(Tw(colLeft[c], top + r * (bh + gap), colWidth[c], bh));
    const int below = top + 4 * (bh + gap);
    cmdBdikatKfilutAshozaot->setGeometry(Tw(colLeft[1], below, wide, bh));
    cmdHiuvHodshi->setGeometry(Tw(colLeft[0] + narrow - 450, below, 450, bh));
    Label16->setGeometry(Tw(60 + narrow + gap, below + bh + gap, wide + narrow + gap, 315));
    txtTnua->setGeometry(Tw(60, below + bh + gap, narrow, 315));
    Prg1->setGeometry(Tw(mamLeft, top + 8 * line + 60, inner + 60 - mamLeft, 240));

    Fra4->setGeometry(Tw(60, 60, inner - 10, 3600));
}

void frmTakTash::setUpGrid() {
    struct ColumnSpec {
        const char16_t* caption;
        int width;
        CellAlign align, fixedAlign;
        QString format;
        bool hidden;
    };
    static const ColumnSpec kColumns[kJournalCols] = {
        {u"סדורי", 585, CellAlign::RightCenter, CellAlign::CenterCenter, QString(), false},
        {u"שנה", 510, CellAlign::LeftCenter, CellAlign::CenterCenter, QString(), false},
        {u"חודש", 480, CellAlign::CenterCenter, CellAlign::CenterCenter, QStringLiteral("0#"), false},
        {u"יום", 360, CellAlign::CenterCenter, CellAlign::RightCenter, QStringLiteral("0#"), false},
        {u"סוג מע\"מ", 810, CellAlign::CenterCenter, CellAlign::CenterCenter, QString(), false},
        {u"קוד", 990, CellAlign::RightCenter, CellAlign::CenterCenter, QString(), false},
        {u"פרטים", 2775, CellAlign::RightCenter, CellAlign::CenterCenter, QString(), false},
        {u"אסמכתא", 810, CellAlign::RightCenter, CellAlign::CenterCenter, QString(), false},
        {u"מ לקוח/ס", 900, CellAlign::RightCenter, CellAlign::CenterCenter, QStringLiteral("#####"), false},
        {u"ח/ז", 495, CellAlign::CenterCenter, CellAlign::CenterCenter, QString(), false},
        {u"סכום כולל מע\"מ", 1365, CellAlign::RightCenter, CellAlign::CenterCenter, kAmountTextMask, false},
        {u"סכום המע\"מ", 1365, CellAlign::RightCenter, CellAlign::RightCenter, kAmountTextMask, false},
        {u"מספר קוד", 750, CellAlign::CenterCenter, CellAlign::CenterCenter, QString(), true},
        {u"מספר סוג פעולה", 1545, CellAlign::General, CellAlign::General, QString(), true},
        {u"סוג מסמך", 1140, CellAlign::CenterCenter, CellAlign::CenterCenter, QString(), true},
        {u"ברוטו ל PCN874", 1335, CellAlign::RightCenter, CellAlign::RightCenter, kAmountTextMask, false},
        {u"סוג רשומה", 1500, CellAlign::RightCenter, CellAlign::RightCenter, QString(), false},
    };
    VsT->setCols(kJournalCols);
    VsT->setRows(1);
    VsT->setFixedRows(1);
    VsT->setFixedCols(0);
    for (int c = 0; c < kJournalCols; ++c) {
        const ColumnSpec& s = kColumns[c];
        VsT->setColKey(c, JournalColKey(c));
        VsT->setTextMatrix(0, c, QString::fromUtf16(s.caption));
        VsT->setColWidth(c, s.width);
        VsT->setColAlignment(c, s.align);
        VsT->setFixedAlignment(c, s.fixedAlign);
        VsT->setColFormat(c, s.format);
        VsT->setColHidden(c, s.hidden);
    }
    // Every title whole at the grid's font: a column is at least as wide as
    // its title (the grid scrolls across its columns).
    for (int c = 0; c < kJournalCols; ++c) {
        if (kColumns[c].hidden) continue;
        VsT->AutoSize(c, c, GridAutoSize::ColWidth, 0, 0);
        VsT->setColWidth(c, std::max(kColumns[c].width, VsT->ColWidth(c)));
    }
    cols_[kJcRecord] = 0;
    for (int c = 1; c < kJournalCols; ++c) cols_[c] = VsT->ColIndex(JournalColKey(c));
}

// ---- Load ---------------------------------------------------------------------

void frmTakTash::setTitle() {
    setWindowTitle(QStringLiteral("קליטת הכנסות והוצאות לחודש ") + gKlitaMonthName + QStringLiteral(", שנת מס ") +
                   gShnatMas);
}

void frmTakTash::showReminders(int month) {
    if (month < 1 || month > 12 || !gTizkorotMonths[std::size_t(month)]) return;
    const QString first = month == 12 ? QStringLiteral("קיימות תזכורות לחודש 12 של שנת המס הנוכחית.")
                                      : QStringLiteral("קיימות תזכורות לחודש") + QStringLiteral(" ") +
                                            QString::number(month) + QStringLiteral(" ") +
                                            QStringLiteral("של שנת המס הנוכחית.");
    ShowMessage(first + kCrLf + QStringLiteral("באפשרותך לבצע קליטה/עדכון/מחיקת תזכורות") + kCrLf +
                    QStringLiteral("בכל רגע שתרצה") + kCrLf + QStringLiteral("באמצעות אופציה שנמצאת בין אופציות קליטה") +
                    kCrLf + QStringLiteral("'קליטה/עדכון/מחיקת תזכורות לשנות מס עתידיות'") + kCrLf +
                    QStringLiteral("כעת תועבר לתצוגה ועדכון התזכורות"),
                ProgramTitle(), true);
    frmTizkorot::ShowTizkorot();
    ShellHideMenusForForm();
}

void frmTakTash::showMonthList(int firstMonth, int heightTwips) {
    lstHodeshKlita->clear();
    for (int m = firstMonth; m <= 12; ++m)
        lstHodeshKlita->addItem(QStringLiteral("קליטת נתונים לחודש ") + PadZeros(qint64(m), 2));
    const int gridHeight = PxToTw(VsT->height());
    const int top = (gridHeight - heightTwips) / 2 + 240;
    const int width = 3600;
    // Tall enough for its months in the font in use.
    const int itemHeight = lstHodeshKlita->sizeHintForRow(0);
    if (itemHeight > 0)
        heightTwips = std::max(heightTwips, PixelsToTwips(itemHeight * lstHodeshKlita->count() +
                                                          2 * lstHodeshKlita->frameWidth() + 2));
    lstHodeshKlita->setGeometry(Tw(PxToTw(VsT->x()) + (PxToTw(VsT->width()) - width) / 2, top, width, heightTwips));
    lstHodeshKlita->show();
    lstHodeshKlita->raise();
}

void frmTakTash::enableControls(bool on) {
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == lstHodeshKlita || w == Fra4) continue;
        w->setEnabled(on);
    }
}

void frmTakTash::Load() {
    LoadingForm = true;
    FillingGrid = true;
    TransferRunning = false;
    NewMonthPending = false;
    ShibushShown = false;
    RowCheckFailed = false;
    SkipDateChecks = false;
    RetransferMonth = false;
    unfinishedRow_ = -1;
    gDirty = false;
    gChooseForKfula = false;
    gKlitaMonth = 0;

    const double rows = Val(gRecHgdrWin.maxForTaktash.str());
    gMaxTakTashRows = (rows == 0 || rows > 9999) ? 9999 : std::int32_t(rows);

    PlaceFormCentred(this);

    ClearSystemIndexAccounts();
    // The built-in accounts the transfer posts to are made where the index
    // lacks them (together or not at all); a failure is told in the
    // window's words, and the window closes with nothing written.
    std::int32_t indexBefore = -1;
    try {
        OpenFileTna();
        if (gTnaFile.length() > 0) {
            if (gKddFile.isOpen()) LinkKodimToIndex();
            OpenFileInd();
            indexBefore = gIndFile.count();
            FindSystemIndexAccounts();
        }
    } catch (const FileError& e) {
        ClearSystemIndexAccounts();
        const std::int32_t after = gIndFile.isOpen() ? gIndFile.count() : -1;
        const QString onDisk =
            indexBefore < 0 || after == indexBefore
                ? QStringLiteral("לא נוסף חשבון לאינדכס, ולא נרשמה ביומן אף שורה.")
                : QStringLiteral("ייתכן שחלק מהחשבונות הקבועים נוספו לאינדכס (הם יימצאו בפתיחה הבאה); לא נרשמה "
                                 "ביומן אף שורה.");
        LoadingForm = false;
        FillingGrid = false;
        Beep();
        JournalTell(SaveFailedMessage(
            QStringLiteral("ארעה שגיאה בהכנת החשבונות הקבועים של העברת תנועות המסמכים באינדכס הכנסות והוצאות, ולכן "
                           "חלון קליטת הכנסות והוצאות לא נפתח"),
            e, onDisk + kCrLf + QStringLiteral("ניתן לפתוח את החלון שוב; אם הדיסק מלא, יש לפנות בו מקום תחילה.")));
        closed_ = true;
        close();
        return;
    }

    // An entry of several lines this station left unfinished (or one of a
    // station gone) is finished as the window opens, before its lines are
    // shown; one that is not to be finished here now is told by the month
    // choice and the entries.
    if (gKltFile.isOpen()) {
        finishJournalRunOfNewMonth();
        gKltCount = gKltFile.count();
    }
    if (gKltCount < 1) {
        gMonthFirstRecord = 1;
        gToMonth = 0;
        Beep();
        JournalTell(QStringLiteral("נא בחר חודש קליטה ברשימה שתיפתח"));
        showMonthList(1, 2455);
    } else {
        gKltFile.read(gKltCount, gRecKlt);
        gToMonth = gRecKlt.chodesh;
        gKlitaMonthText = PadZeros(qint64(gToMonth), 2);
        if (gToMonth == 12) {
            gKlitaMonthName = MonthName(12);
            showReminders(12);
            setTitle();
            gKlitaMonth = 12;
        } else if (gToMonth >= 1 && gToMonth <= 11) {
            gKlitaMonthName = MonthName(gToMonth);
            bool continueLast = JournalAsk(QStringLiteral("קליטה אחרונה בוצעה בחודש ") + gKlitaMonthName + kCrLf + QChar(kLrm) +
                                       QStringLiteral("?") + QStringLiteral("האם להמשיך בקליטת החודש הנ") +
                                       QStringLiteral("\"") + QStringLiteral("ל") + kCrLf +
                                       QStringLiteral("אם לא, אזי תצטרך לבחור חודש קליטה אחר"));
            if (!continueLast) {
                Beep();
                const bool newMonth =
                    JournalAsk(QString(QChar(kLrm)) + QStringLiteral("!") + QStringLiteral("נא שים לב") + kCrLf +
                           QStringLiteral("חודש ") + gKlitaMonthName + QStringLiteral(" ") +
                           QStringLiteral("יינעל ולא תהיה לך הרשאה לתקן או למחוק שם שורות") + kCrLf + QChar(kLrm) +
                           QStringLiteral("?") + QStringLiteral("האם להמשיך בקליטת חודש חדש"));
                if (newMonth) {
                    NewMonthPending = true;
                    showMonthList(gToMonth + 1, 2655 - 200 * gToMonth);
                } else {
                    continueLast = true;
                }
            }
            if (continueLast) {
                setTitle();
                gKlitaMonth = gToMonth;
                showReminders(gKlitaMonth);
            }
        }
    }

    VsT->setColComboList(col(kJcSoogmam), QStringLiteral("#0;אוטומטי|#1;אילוץ"));
    VsT->setColComboList(col(kJcDbcr), QStringLiteral("#0;|#1;ח|#2;ז"));
    VsT->setColComboList(col(kJcSoogReshooma),
                         QStringLiteral("#0;הסיווג לפי הלקוח/הספק|#1;עסקאות - חשבונית עצמית|#2;עסקאות - יצוא|"
                                        "#3;תשומות - חשבונית עצמית|#4;תשומה - רשימון יבוא|#5;תשומה - מסמך אחר עפ'י החוק|"
                                        "#6;עסקאות - לקוח רש'פ|#7;תשומה - ספק מהרש'פ"));
    enableControls(true);

    if (gKlitaMonth != 0) {
        LoadMonthFirstRecord();
        LoadKltIntoGrid();
        Prg1->hide();
        AddNewGridRow();
        SetKeyboardHebrew();
        UpdateFirstDraftRecord();
        gMamFile.read(1, gRecMam);
        paintDraftRows();
        MarkMonthStartRow();
        scrollToMonthEnd();
        lblSachHodesh[0]->setText(QStringLiteral("סה") + QStringLiteral("\"") + QStringLiteral("כ לחודש ") +
                                  gKlitaMonthName + QStringLiteral(" ") + gShnatMas);
        transferIfAny();
        if (!NewMonthPending) ShowMonthTotals();
        Prg1->hide();
        FillingGrid = false;
        LoadingForm = false;
        gDirty = false;
        SetVatRate(gToMonth);
    } else {
        LoadingForm = false;
        FillingGrid = false;
    }
}

void frmTakTash::transferIfAny() {
    const int month = int(Val(gKlitaMonthText));
    if (month < 1 || month > 12 || !gTnaFile.isOpen() || gTnaFile.length() < 1) return;
    OpenFileTna();
    TransferTnaToJournal();
}

// ---- Entry months -------------------------------------------------------------

void frmTakTash::lstHodeshKlitaClick(int index) {
    if (index < 0 || index >= lstHodeshKlita->count()) return;
    if (!finishJournalRunBeforeMonth(int(Val(lstHodeshKlita->item(index)->text().right(2))))) return;
    // A document's lines cut off in the month the journal's end is in are
    // finished there, before that month is locked.
    if (!finishTransferLinesBeforeMonth(int(Val(lstHodeshKlita->item(index)->text().right(2))))) return;
    if (index != 0 && gToMonth > 0) {
        Beep();
        if (!JournalAsk(QString(QChar(kLrm)) + QStringLiteral("?") + QStringLiteral("הינך מדלג על חודש, האם להמשיך"))) return;
    }
    const QString item = lstHodeshKlita->item(index)->text();
    lstHodeshKlita->hide();
    enableControls(true);

    const int chosen = int(Val(item.right(2)));
    // What the choice changes, given back when the month cannot be opened:
    // the list stays to choose it again, which writes all of it again.
    const int lastMonth = gToMonth;
    const QString lastText = gKlitaMonthText, lastName = gKlitaMonthName, lastTitle = windowTitle();
    const std::int32_t lastMonthFirst = gMonthFirstRecord, lastFirstDraft = gFirstDraftRecord;
    int recorded = 0;  // of the months file: 1 the lock written, 2 the month's first record too
    try {
        if (gToMonth > 0) {
            gMamFile.read(gToMonth, gRecMam);
            gRetzifutFromRecord = gRecMam.monthFirstRecord();
            if (gRetzifutFromRecord >= 1 && gRetzifutFromRecord <= gKltCount) {
                // The continuity check of the previous month's income invoices.
                gResultOk = false;
                CheckRetzifutHeshboniot(2, Prg1);
                if (gResultOk) {
                    MsgBoxRequest q;
                    q.text = QStringLiteral("נתגלו אי רציפויות בחודש הקודם ") + MonthName(gToMonth) + kCrLf +
                             QStringLiteral("האם בכל אופן להמשיך בקליטת חודש ") + MonthName(chosen) + QStringLiteral(" ") +
                             QStringLiteral("שביקשת?");
                    q.title = ProgramTitle();
                    q.buttons = MsgButtons::YesNo;
                    gMsgAnswer = ShowMsgBox(q);
                    if (gMsgAnswer != kMsgYes) {
                        closed_ = true;
                        close();
                        return;
                    }
                }
            }
            if (FileHasData(gIndPath + QStringLiteral("lkh"))) {
                OpenFileLkh();
                WindowChainProgress progress(Prg1);
                RechainLkhPermanent(&progress);
            }
        }

        gToMonth = chosen;
        gKlitaMonthText = PadZeros(qint64(gToMonth), 2);
        gKlitaMonthName = MonthName(gToMonth);
        setTitle();
        gKlitaMonth = gToMonth;
        FillingGrid = true;

        cmdBdikatKfilutAshozaotClick();
        CheckClashingLines();
        showReminders(gKlitaMonth);

        // Every movement so far becomes permanent.
        gMonthFirstRecord = gKltCount + 1;
        gFirstDraftRecord = gKltCount + 1;
        // Both on the disk before anything is written into the new month.
        UpdateRecord(gMamFile, 1, gRecMam, [](RecMam& r) { r.special44() = gFirstDraftRecord; });
        recorded = 1;
        UpdateRecord(gMamFile, gKlitaMonth, gRecMam, [](RecMam& r) { r.monthFirstRecord() = gMonthFirstRecord; });
        recorded = 2;
        gMamFile.sync();
    } catch (const FileError& e) {
        gToMonth = lastMonth;
        gKlitaMonthText = lastText;
        gKlitaMonthName = lastName;
        gKlitaMonth = 0;
        gMonthFirstRecord = lastMonthFirst;
        gFirstDraftRecord = lastFirstDraft;
        setWindowTitle(lastTitle);
        FillingGrid = false;
        lstHodeshKlita->show();
        lstHodeshKlita->raise();
        QString after = recorded == 0   ? QStringLiteral("בקובץ החודשים לא נרשם דבר.")
                        : recorded == 1 ? QStringLiteral("בקובץ החודשים נרשמו שורות החודשים הקודמים כנעולות, אך "
                                                         "תחילת החודש החדש לא נרשמה.")
                                        : QStringLiteral("בקובץ החודשים נרשם החודש החדש, אך שמירתו בדיסק לא אושרה.");
        after += kCrLf + QStringLiteral("לא נרשמה ביומן אף שורה ולא הועברו תנועות המסמכים. ניתן לבחור שוב את החודש "
                                        "ברשימה.");
        JournalTell(SaveFailedMessage(QStringLiteral("ארעה שגיאה בפתיחת חודש הקליטה ") + MonthName(chosen) +
                                          QStringLiteral(", ולכן החודש לא נפתח"),
                                      e, after));
        return;
    }
    // A run of several lines of the month now open, left unfinished.
    finishJournalRunOfNewMonth();

    LoadKltIntoGrid();
    AddNewGridRow();
    const int last = lastRow();
    VsT->setTextMatrix(last, col(kJcShana), gShnatMas);
    VsT->setTextMatrix(last, col(kJcHodesh), gKlitaMonthText);
    VsT->setTextMatrix(last, col(kJcYom), QStringLiteral("01"));

    paintDraftRows();
    paintRows(monthStartRow(), monthStartRow(), QColor(255, 0, 0));
    cmdStartHodeshClick();
    FillingGrid = false;
    MarkMonthStartRow();
    gChosenIndAccount = 0;
    FillingGrid = true;
    placeCursor(lastRow(), kJcYom);
    FillingGrid = false;
    focusGrid();

    lblSachHodesh[0]->setText(QStringLiteral("סה") + QStringLiteral("\"") + QStringLiteral("כ לחודש ") + gKlitaMonthName +
                              QStringLiteral(" ") + gShnatMas);
    transferIfAny();
    ShowMonthTotals();
    SetKeyboardHebrew();
    Prg1->hide();
    SetVatRate(gToMonth);
}

void frmTakTash::LoadMonthFirstRecord() {
    if (gKlitaMonth == 0) return;
    gMamFile.read(gKlitaMonth, gRecMam);
    gMonthFirstRecord = gRecMam.monthFirstRecord();
    if (gMonthFirstRecord >= 1 && gMonthFirstRecord <= gKltCount) return;
    if (gKlitaMonth == 1 && gMonthFirstRecord == 0)
        gMonthFirstRecord = 1;
    else
        gMonthFirstRecord = gKltCount + 1;
    UpdateRecord(gMamFile, gKlitaMonth, gRecMam, [](RecMam& r) { r.monthFirstRecord() = gMonthFirstRecord; });
}

void frmTakTash::MarkMonthStartRow() {
    if (gMonthFirstRecord == 0) {
        if (gKlitaMonth == 1) {
            UpdateRecord(gMamFile, 1, gRecMam, [](RecMam& r) { r.monthFirstRecord() = 1; });
        } else {
            RebuildMonthFirstRecords();
        }
    }
    if (gKlitaMonth == 0) return;
    gMamFile.read(gKlitaMonth, gRecMam);
    gMonthFirstRecord = gRecMam.monthFirstRecord();
    if (gMonthFirstRecord == 0) {
        gMonthFirstRecord = std::int32_t(Val(VsT->TextMatrix(lastRow(), 0)));
        UpdateRecord(gMamFile, gKlitaMonth, gRecMam, [](RecMam& r) { r.monthFirstRecord() = gMonthFirstRecord; });
    }
    int row = 0;
    if (gridStartsAtMonth())
        row = 1;
    else if (gMonthFirstRecord >= 1 && gMonthFirstRecord <= gKltCount && gMonthFirstRecord < VsT->Rows())
        row = gMonthFirstRecord;
    else if (gKltCount == 0)
        row = 1;
    if (row >= 1 && row < VsT->Rows()) paintRows(row, row, QColor(255, 0, 0));
}

// ---- Navigation ---------------------------------------------------------------

bool frmTakTash::gridStartsAtMonth() const { return gGridFirstRecord > 1; }

int frmTakTash::monthStartRow() const { return gridStartsAtMonth() ? 1 : std::max(gMonthFirstRecord, 1); }

int frmTakTash::lastRow() const { return VsT->Rows() - 1; }

void frmTakTash::cmdLineOneClick() { VsT->setTopRow(1); }

void frmTakTash::cmdStartHodeshClick() { VsT->setTopRow(monthStartRow()); }

void frmTakTash::cmdSofHodeshClick() {
    if (VsT->Rows() > 13) VsT->setTopRow(VsT->Rows() - 13);
}

void frmTakTash::scrollToMonthEnd() { cmdSofHodeshClick(); }

void frmTakTash::cmdFindTnuaClick() {
    Label16->show();
    txtTnua->clear();
    txtTnua->show();
    txtTnua->setFocus();
}

void frmTakTash::txtTnuaKeyPress(int& keyAscii) {
    const bool digit = keyAscii >= '0' && keyAscii <= '9';
    if (!digit && keyAscii != kKeyBack && keyAscii != '.' && keyAscii != kKeyReturn && keyAscii != kKeyEscape) {
        Beep();
        keyAscii = 0;
        return;
    }
    if (keyAscii == kKeyEscape) {
        keyAscii = 0;
        txtTnua->clear();
        txtTnua->hide();
        Label16->hide();
        return;
    }
    if (keyAscii != kKeyReturn) return;
    keyAscii = 0;
    const double n = Val(txtTnua->text());
    const std::int32_t count = gKltFile.count();
    if (n != 0 && n <= count) {
        // Rows follow the records in order, but records other stations
        // added meanwhile have no row here: the first row from n on.
        int row = lastRow();
        for (int r = 1; r <= lastRow(); ++r)
            if (Val(VsT->TextMatrix(r, 0)) >= n) {
                row = r;
                break;
            }
        VsT->setTopRow(row);
        txtTnua->clear();
        txtTnua->hide();
        Label16->hide();
        return;
    }
    ShowMessage(QStringLiteral("מספר התנועה שרשמת אינו חוקי"), ProgramTitle(), true);
}

// ---- Activation, keys, closing -----------------------------------------------------

bool frmTakTash::activationCheck() {
    if (PxToTw(VsT->height()) >= 100 && PxToTw(VsT->width()) >= 100) {
        ShellHideMenusForForm();
        gFormSizeStored = false;
        return true;
    }
    Beep();
    JournalTell(QStringLiteral("קיים שיבוש בגודל הטופס ותכולתו") + kCrLf +
         QStringLiteral("לכן יבוצע שיחזור הטופס למידות ברירת המחדל.") + kCrLf +
         QStringLiteral("לאחר השיחזור הפעל שוב את קליטת הכנסות והוצאות."));
    RunMenuItem(QStringLiteral("mnuRestoreForms"));
    closed_ = true;
    close();
    return false;
}

bool frmTakTash::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !closed_) activationCheck();
    return QWidget::event(e);
}

bool frmTakTash::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w != this && !isAncestorOf(w))) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const int key = VbKeyCode(k);
    if (key == kKeyF1) {
        ShellShowContextHelp(0, false);
        return true;
    }
    if (key == kKeyF10) {
        close();
        return true;
    }
    // The amount's characters, typed or pasted, pass its rule (buildFrames);
    // of the other keys it takes Backspace alone.
    if (watched == txtSchoom && !k->text().isEmpty() && k->text().at(0).unicode() < 32 &&
        k->key() != Qt::Key_Backspace && !k->matches(QKeySequence::Paste)) {
        Beep();
        return true;
    }
    if (watched == txtTnua && !k->text().isEmpty() && k->text().at(0).unicode() < 32 &&
        !k->matches(QKeySequence::Paste)) {
        int ascii = KeyAsciiOf(k->text().at(0));
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) ascii = kKeyReturn;
        if (k->key() == Qt::Key_Escape) ascii = kKeyEscape;
        if (k->key() == Qt::Key_Backspace) ascii = kKeyBack;
        txtTnuaKeyPress(ascii);
        if (ascii == 0) return true;
    }
    return false;
}

namespace {

// The bytes of a journal record as its file holds them; none when it
// cannot be read.
std::optional<QByteArray> KltRecordBytes(std::int32_t record) {
    if (record < 1) return std::nullopt;
    try {
        RecKlt r{};
        if (!gKltFile.read(record, r)) return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(&r), qsizetype(sizeof r));
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// A row written into the journal whose flush failed, the window closing:
// true when the user keeps it open to save the row again.
bool KeepOpenForWrittenRow(const FileError& e) {
    if (JournalAsk(SaveFailedMessage(QStringLiteral("השורה נרשמה ביומן, אולם שמירתה בדיסק נכשלה"), e,
                                     KeepOpenForWrittenRowQuestion())))
        return true;
    gDirty = false;
    return false;
}

} // namespace

void frmTakTash::closeEvent(QCloseEvent* e) {
    if (closed_ && !isVisible()) {
        e->accept();
        return;
    }
    // The program's close saves what is typed as the window's own close
    // does; only an end at once (EndProgram) leaves it.
    if (!gEnding) {
        // A pending allocation number is written with what the save prepared.
        if (Fra4->isVisible() && !finishHakzaa(false, true)) {
            e->ignore();
            return;
        }
        // What is typed into a cell's open editor is taken as leaving the
        // cell takes it (its row is changed by it), and the row being edited
        // is saved as leaving it would save it.
        if (!closed_ && VsT->IsEditing() && !VsT->FinishEditing()) {
            e->ignore();
            return;
        }
        if (!closed_ && gDirty) {
            const int r = VsT->Row();
            if (r >= 1 && r < VsT->Rows()) {
                CheckKltRow(r);
                // The unfinished new row at the end (no code or no details)
                // is refused without a word; closing does not save it.
                const bool unfinished = RowCheckFailed && unfinishedRow_ == r;
                if (RowCheckFailed && !unfinished) {
                    e->ignore();
                    return;
                }
                if (!unfinished) {
                    // What the journal holds of the row before its save: a
                    // save that fails after its write (at the flush) leaves
                    // the row there, and the close says so.
                    const bool fresh = isUnsavedRow(r);
                    const std::int32_t record = fresh ? 0 : lineAt(r).record();
                    const std::optional<QByteArray> before = fresh ? std::nullopt : KltRecordBytes(record);
                    try {
                        SaveKltRow(r, VsT->Col(), -1, VsT->Col());
                    } catch (const FileError& error) {
                        const bool inJournal = fresh ? !isUnsavedRow(r) : before && KltRecordBytes(record) != before;
                        if (inJournal ? KeepOpenForWrittenRow(error) : keepOpenForUnsavedRow(error)) {
                            e->ignore();
                            return;
                        }
                    }
                }
                if (Fra4->isVisible()) {
                    e->ignore();
                    return;
                }
            }
        }
    }
    LayoutFormUnload(this);
    ShellBackToMainMenu();
    ShellEnablePicRashi(false);
    const int last = lastRow();
    if (last >= 1 && (VsT->ValueMatrix(last, col(kJcSchoomKollelMam)) == 0 ||
                      VsT->TextMatrix(last, col(kJcKod)).isEmpty()))
        VsT->RemoveItem(last);
    closed_ = true;
    if (sCurrent == this) sCurrent = nullptr;
    e->accept();
}

} // namespace kem
