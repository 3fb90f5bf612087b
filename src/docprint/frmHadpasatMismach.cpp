/*
 * Drives one window with two uses, picked by gHadpasaMode: 1 prints documents of a chosen kind, 2
 * builds an intake report in a grid. A kind choice loads that kind's settings and document counts
 * into globals, fills the range boxes with defaults and rearranges which controls show. Confirming
 * passes control to run_, which can read the boxes as one snapshot through controls() and calls
 * back for progress, grid fitting and the end of the run. From the finished report a click on a
 * document number prints that document by switching to mode 1 for the length of one run. The order
 * matters throughout: the controls are built before the set-up touches them, and a kind is chosen
 * before ranges, copies and captions mean anything.
 */
#include "docprint/frmHadpasatMismach.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "docprint/HadpasaText.h"
#include "docprint/globals.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmChooseCust.h"
#include "masterdata/globals.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/VsGridModel.h"
#include "printengine/frmTiloPP1RTL.h"
#include "shared/ComputerDate.h"
#include "shared/docprintlink.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shell/MDIRashi.h"
#include "shell/globals.h"
#include "shell/mdlResize.h"

namespace kem {
namespace {

// The one live window, set by the constructor and cleared by the destructor. As a QPointer it also
// turns null if the widget is destroyed by its Qt parent, so Load() builds a new one rather than
// returning a dangling pointer.
QPointer<frmHadpasatMismach> gWindow;

// The kinds of the kind choice, by option index.
struct KindChoice {
    const char16_t* caption;
    // Not the option index: option 3 carries kind 5 and option 5 carries kind 3. Code that tests a
    // number has to know which of the two it holds.
    int kind;                       // MismachKind; 0 none
    // This and the two tails below are null for options 0 and 9. The kind choice returns before it
    // reads them there, and U() would turn a null into an empty string.
    const char16_t* documentsCaption;
    const char16_t* intakeTail;
    const char16_t* gridTail;
};

// The position in this table is the radio button's id and the value kept in gMismachPrintKind. The
// size 14 is repeated in build() and as the upper bound 13 in the kind choice and the presets, so
// a new row means changing those too.
const KindChoice kKinds[14] = {
    {u"חזרה ללא הדפסה", 0, nullptr, nullptr, nullptr},
    {u"חשבון עסקה/תעודת חיוב", 1, u"הדפסת מסמכי חשבונות עסקה", u"ח קליטה לחשבונות עסקה", u"ח קליטה לחש' עסקה"},
    {u"חשבונית מס/קבלה", 2, u"הדפסת מסמכי חשבוניות/מס קבלות", u"ח קליטה לחשבוניות/מס קבלות", u"ח קליטה לחש/קבלות"},
    {u"קבלה זמנית לממסרים דחויים", 5, u"הדפסת מסמכי קבלות זמניות", u"ח קליטה לקבלות זמניות",
     u"ח קליטה לקב' זמניות"},
    {u"חשבונית מס", 4, u"הדפסת מסמכי חשבוניות מס", u"ח קליטה לחשבוניות מס", u"ח קליטה לחש' מס"},
    {u"קבלה", 3, u"הדפסת מסמכי קבלות", u"ח קליטה לקבלות", u"ח קליטה לקבלות"},
    {u"תעודת משלוח", 11, u"הדפסת מסמכי תעודות משלוח", u"ח קליטה לתעודות משלוח", u"ח קליטה לתע' משלוח"},
    {u"שובר הפקדה/הוצאה", 10, u"הדפסת מסמכי הפקדות/הוצאות מקופה", u"ח קליטה לשוברי הפקדה/הוצאה מקופה",
     u"ח קליטה להפקדות/הוצ'"},
    {u"שובר תשלום פקדון/הוצאות לקוח", 12, u"הדפסת מסמכי שוברי תשלום פקדון/הוצאות לקוח",
     u"ח קליטה לשוברי תשלום פקדון/הוצאות לקוח", u"ח קליטה לש.תשלום פקדון/הוצ'"},
    {u"שובר העברה מחשבון לחשבון", 13, nullptr, nullptr, nullptr},
    {u"תעודת חיוב עסקה", 6, u"הדפסת מסמכי תעודות חיוב עסקה", u"ח קליטה לתעודות חיוב עסקה", u"ח קליטה ת.ח. עסקה"},
    {u"תעודת זיכוי עסקה", 7, u"הדפסת מסמכי תעודות זיכוי עסקה", u"ח קליטה לתעודות זיכוי עסקה", u"ח קליטה ת.ז. עסקה"},
    {u"תעודת חיוב מס", 8, u"הדפסת מסמכי תעודות חיוב מס", u"ח קליטה לתעודות חיוב מס", u"ח קליטה ת.חיוב מס"},
    {u"תעודת זיכוי מס", 9, u"הדפסת מסמכי תעודות זיכוי מס", u"ח קליטה לתעודות זיכוי מס", u"ח קליטה ת.זיכוי מס"},
};

// The index is what the year settings keep, as one character '0' to '5'. Reordering the rows would
// change the font of settings already saved, and cmdPrint_Click counts on entries 4 and 5 being
// the large ones.
const struct {
    const char* caption;
    const char* name;
    double size;
} kReportFonts[6] = {{"MS Sans Serif 8", "MS Sans Serif", 8}, {"Miriam 8", "Miriam", 8},   {"David 9", "david", 9},
                     {"Narkisim 9", "narkisim", 9},          {"David 11", "david", 11}, {"David 12", "david", 12}};

QString U(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

void RightBox(const QString& text) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    r.title = ProgramTitle();
    ShowMsgBox(r);
}

// Reads the kind's settings record into gRecHms.
void ReadHms(int kind) {
    OpenFileHms();
    // A kind outside 1 to kMismachKindCount reads nothing, and gRecHms keeps the record of the
    // kind read before.
    if (kind >= 1 && kind <= kMismachKindCount) gHmsFile.read(kind, gRecHms);
}

} // namespace

// The end date offered for a range: today while the tax year is still running, otherwise its last
// day. For tax year 2024, on 5 March 2024 it gives 05/03/2024; on 10 January 2025 it gives
// 31/12/2024. gShnatMas and gShnatMasNum must hold the same year, one as text and one as a number.
QString KindChoiceToDate() {
    const QDate today = ComputerDate();
    if (today.year() == gShnatMasNum && today < QDate(gShnatMasNum, 12, 31))
        return today.toString(QStringLiteral("dd/MM/yyyy"));
    return QStringLiteral("31/12/") + gShnatMas;
}

// Reports the click on the press itself, whichever mouse button it was, without waiting for the
// release.
void ClickLabel::mousePressEvent(QMouseEvent* e) {
    QLabel::mousePressEvent(e);
    emit clicked();
}

// ---- Loading and the menus ------------------------------------------------------------

frmHadpasatMismach::frmHadpasatMismach(QWidget* parent) : QWidget(parent), run_(*this) {
    setObjectName(QStringLiteral("frmHadpasatMismach"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    // Has to run before SetupHadpasaWindow(), which uses the grid, frames and boxes made here.
    // run_ already holds a reference to this window by now, but the controls behind it exist only
    // after this call.
    build();
    gWindow = this;
    // Load: the set-up in the mode of the moment, then the allocation numbers.
    SetupHadpasaWindow();
    OpenFileHkz();
}

// The comparison keeps a window that is going away from clearing the pointer to another one that
// has since taken its place.
frmHadpasatMismach::~frmHadpasatMismach() {
    if (gWindow == this) gWindow = nullptr;
}

frmHadpasatMismach* frmHadpasatMismach::Loaded() { return gWindow; }

// Creates the window without showing it. The result of new is not kept here because the
// constructor stores itself in gWindow; closing the window frees it through WA_DeleteOnClose.
frmHadpasatMismach* frmHadpasatMismach::Load() {
    if (!gWindow) new frmHadpasatMismach;
    return gWindow;
}

void frmHadpasatMismach::OpenFromMenu() {
    // In mode 1 an existing window is used again with whatever its boxes hold, since the set-up
    // runs from the constructor and not from here.
    if (gHadpasaMode == 2 && gWindow) {
        // The intake report always starts from a window loaded afresh.
        gWindow->unloading_ = true;
        // Deleting clears gWindow, which is what makes Load() below build a new window. With
        // unloading_ set, a close event would neither save the form size nor go back to the main
        // menu.
        delete gWindow.data();
    }
    frmHadpasatMismach* w = Load();
    // A window already inside an MDI frame needs the frame shown and raised as well as itself. One
    // without a frame is handed to the shell.
    if (qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        w->parentWidget()->show();
        w->show();
        w->parentWidget()->raise();
    } else {
        ShellShowChildWindow(w);
    }
}

// Fills the boxes from a request made elsewhere and starts the run at once, without going through
// the kind choice. The globals that describe the kind are therefore not set here.
void frmHadpasatMismach::PrintRequested(const MismachPrintRequest& r) {
    frmHadpasatMismach* w = Load();
    // An empty field of the request means "leave the box as it stands", so a caller names just the
    // bounds it wants to change. The two dates below follow the same rule.
    auto write = [](QLineEdit* box, const QString& text) {
        if (!text.isEmpty()) box->setText(text);
    };
    write(w->txtFromNumber, r.txtFromNumber);
    write(w->txtToNumber, r.txtToNumber);
    write(w->txtOtek, r.txtOtek);
    if (!r.mskFromDate.isEmpty()) w->mskFromDate->setText(r.mskFromDate);
    if (!r.mskToDate.isEmpty()) w->mskToDate->setText(r.mskToDate);
    // Setting the text from code does not send textEdited, so this does not copy the number into
    // the "to" box, which keeps its own bound.
    write(w->txtFromNumberCust, r.txtFromNumberCust);
    write(w->txtToNumberCust, r.txtToNumberCust);
    write(w->txtFromHatach, r.txtFromHatach);
    write(w->txtToHatach, r.txtToHatach);
    write(w->txtFromKvuza, r.txtFromKvuza);
    write(w->txtToKvuza, r.txtToKvuza);
    // The colour and emblem choices of the kind, as a kind choice presets them.
    w->presetColourAndEmblem(gMismachPrintKind);
    w->cmdIshur_Click();
}

// ---- Building the controls -------------------------------------------------------------

void frmHadpasatMismach::build() {
    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto label = [&](const char* name, const QString& text) { return named(new QLabel(text, this), name); };
    // Widths are given in twips, 1440 to the inch: at 96 dots to the inch 1200 twips are 80
    // pixels.
    auto box = [&](const char* name, int widthTwips) {
        auto* b = named(new QLineEdit(this), name);
        b->setFixedWidth(TwipsToPixels(widthTwips));
        return b;
    };
    auto check = [&](const char* name, const QString& text) { return named(new QCheckBox(text, this), name); };

    lblHadpasatMismach = label("lblHadpasatMismach", QStringLiteral("פרמטרים להדפסת מסמכים"));
    QFont titleFont = lblHadpasatMismach->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
    lblHadpasatMismach->setFont(titleFont);
    lblHadpasatMismach->setAlignment(Qt::AlignCenter);

    Frame1 = named(new QGroupBox(QStringLiteral("נא בחר סוג מסמך להדפסה"), this), "Frame1");
    auto* kinds = new QGridLayout(Frame1);
    auto* kindGroup = new QButtonGroup(this);
    // The button id is the index into kKinds. Seven buttons go down each column: option 9 lands in
    // row 2 of column 1, since 9 % 7 is 2 and 9 / 7 is 1.
    for (int i = 0; i < 14; ++i) {
        auto* o = new QRadioButton(U(kKinds[i].caption), Frame1);
        o->setObjectName(QStringLiteral("optSoogMismach_%1").arg(i));
        optSoogMismach[std::size_t(i)] = o;
        kindGroup->addButton(o, i);
        kinds->addWidget(o, i % 7, i / 7);
    }
    // idClicked answers a user's click but not setChecked(). The kind choice relies on this when
    // it ticks option 0 at its end, and calls the handler itself.
    connect(kindGroup, &QButtonGroup::idClicked, this, [this](int i) { optSoogMismach_Click(i); });

    Label1 = label("Label1", QStringLiteral("ממספר מסמך"));
    Label2 = label("Label2", QStringLiteral("עד מספר מסמך"));
    Label4 = label("Label4", QStringLiteral("מתאריך"));
    Label3 = label("Label3", QStringLiteral("עד תאריך"));
    Label5 = label("Label5", QStringLiteral("מספר עותקים"));
    Label13 = named(new ClickLabel(QStringLiteral("ממספר לקוח"), this), "Label13");
    Label14 = named(new ClickLabel(QStringLiteral("עד מספר לקוח"), this), "Label14");
    Label11 = named(new ClickLabel(QStringLiteral("משם לקוח"), this), "Label11");
    Label12 = named(new ClickLabel(QStringLiteral("עד שם לקוח"), this), "Label12");
    for (ClickLabel* l : {Label11, Label12, Label13, Label14}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setToolTip(QStringLiteral("לחץ לבחירה מרשימת הלקוחות"));
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
    }
    Label7 = label("Label7", QStringLiteral("ממספר חתך"));
    Label6 = label("Label6", QStringLiteral("עד מספר חתך"));
    Label9 = label("Label9", QStringLiteral("ממספר קבוצה"));
    Label8 = label("Label8", QStringLiteral("עד מספר קבוצה"));
    Label10 = label("Label10", QStringLiteral("הדפס רק מסמכים שפרטי המסמך כוללים מינוח כדלהלן"));

    txtFromNumber = box("txtFromNumber", 1200);
    txtToNumber = box("txtToNumber", 1200);
    mskFromDate = named(new DateBox(this), "mskFromDate");
    mskToDate = named(new DateBox(this), "mskToDate");
    mskFromDate->setFixedWidth(TwipsToPixels(1400));
    mskToDate->setFixedWidth(TwipsToPixels(1400));
    txtOtek = box("txtOtek", 600);
    txtFromNumberCust = box("txtFromNumberCust", 1200);
    txtToNumberCust = box("txtToNumberCust", 1200);
    txtFromNameCust = box("txtFromNameCust", 2000);
    txtToNameCust = box("txtToNameCust", 2000);
    txtFromHatach = box("txtFromHatach", 600);
    txtToHatach = box("txtToHatach", 600);
    txtFromKvuza = box("txtFromKvuza", 600);
    txtToKvuza = box("txtToKvuza", 600);
    txtPratiMismach = box("txtPratiMismach", 3000);

    chkLast = check("chkLast", QStringLiteral("הדפס מסמך אחרון בלבד"));
    chk1Otek = check("chk1Otek", QStringLiteral("הדפס עותק אחד בלבד"));
    chkThisDate = check("chkThisDate", QStringLiteral("הדפס מסמכים של תאריך נוכחי בלבד"));
    chkPerutMale = check("chkPerutMale", QStringLiteral("פרוט מלא לכל מסמך"));
    chkDontPerut = check("chkDontPerut", QStringLiteral("אל תדפיס בסוף דוח הקליטה פרוט לפי הכנסות ופרטים מקוצרים"));
    chkOnlyOpen = check("chkOnlyOpen", QStringLiteral("הדפס סכומים פתוחים בלבד"));
    // Two check boxes that behave as a pair of options: chkMiunKlita_Click keeps them opposite, as
    // no button group does it for them.
    chkMiunKlita[0] = check("chkMiunKlita_0", QStringLiteral("מיון לפי סדר רץ של המסמכים"));
    chkMiunKlita[1] = check("chkMiunKlita_1", QStringLiteral("מיון לפי לקוח עם סיכומי ביניים ללקוח"));
    chkNeemanMakor = check("chkNeemanMakor", QStringLiteral("לציין שההעתק נאמן למקור"));

    // Builds a frame of radio buttons and stores the frame and the buttons through the references
    // passed in. Button id, array position and place in the text list are the same number, so the
    // list must not be longer than the array. The group is returned for callers that want its
    // click signal.
    auto options = [&](QGroupBox*& frame, const char* name, const QString& caption, auto& opts,
                       std::initializer_list<QString> texts, const char* optName) {
        frame = named(new QGroupBox(caption, this), name);
        auto* l = new QVBoxLayout(frame);
        auto* g = new QButtonGroup(frame);
        int i = 0;
        for (const QString& t : texts) {
            auto* o = new QRadioButton(t, frame);
            o->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(optName)).arg(i));
            opts[std::size_t(i)] = o;
            g->addButton(o, i);
            l->addWidget(o);
            ++i;
        }
        return g;
    };
    options(Frame2, "Frame2", QStringLiteral("הדפסה בצבע"), optZeva,
            {QStringLiteral("הדפסת מקור בצבע והעתק בשחור לבן"), QStringLiteral("הדפסת מקור והעתק בצבע"),
             QStringLiteral("הדפסת מקור והעתק בשחור לבן")},
            "optZeva");
    options(Frame3, "Frame3", QStringLiteral("הדפסת סמל מסחרי"), optSemel,
            {QStringLiteral("בהדפסת מקור בלבד"), QStringLiteral("בהדפסת מקור והעתק")}, "optSemel");
    QButtonGroup* fonts = options(Frame4, "Frame4", QStringLiteral("פונט להדפסת הדו") + kQ + QStringLiteral("ח"), optFont,
                                  {QString::fromLatin1(kReportFonts[0].caption), QString::fromLatin1(kReportFonts[1].caption),
                                   QString::fromLatin1(kReportFonts[2].caption), QString::fromLatin1(kReportFonts[3].caption),
                                   QString::fromLatin1(kReportFonts[4].caption), QString::fromLatin1(kReportFonts[5].caption)},
                                  "optFont");
    connect(fonts, &QButtonGroup::idClicked, this, [this](int i) { optFont_Click(i); });
    // toggled is used rather than clicked so that a preset made from code also reaches gOptZeva.
    // It fires for the button going off as well as the one going on, so the slot looks at the
    // whole set instead of taking an index from the sender.
    for (auto* o : optZeva) connect(o, &QRadioButton::toggled, this, [this] { gOptZeva = controls().optZeva; });

    cmdIshur = named(new QPushButton(QStringLiteral("אישור"), this), "cmdIshur");
    cmdPrint = named(new QPushButton(QStringLiteral("הדפסה"), this), "cmdPrint");
    cmdToExcel = named(new QPushButton(QStringLiteral("ביצוע פעולת 'העתק' של הטבלה לצורך הדבקה בגיליון אקסל או וורד או כל "
                                                      "אוביקט אחר "),
                                       this),
                       "cmdToExcel");
    vsM = named(new VsGrid(this), "vsM");
    Prg1 = named(new ProgressBar(this), "Prg1");
    lblProgress = label("lblProgress", QStringLiteral("נא המתן להפקה"));

    // ---- Layout ----
    auto* params = new QGridLayout;
    // The second pair may be left out, which leaves columns 2 and 3 of that row free. Row 7 uses
    // this to put chk1Otek beside the number of copies.
    auto row = [params](int r, QWidget* a, QWidget* b, QWidget* c = nullptr, QWidget* d = nullptr) {
        params->addWidget(a, r, 0);
        params->addWidget(b, r, 1, Qt::AlignRight);
        if (c) params->addWidget(c, r, 2);
        if (d) params->addWidget(d, r, 3, Qt::AlignRight);
    };
    row(0, Label1, txtFromNumber, Label2, txtToNumber);
    row(1, Label4, mskFromDate, Label3, mskToDate);
    row(2, Label13, txtFromNumberCust, Label14, txtToNumberCust);
    row(3, Label11, txtFromNameCust, Label12, txtToNameCust);
    row(4, Label7, txtFromHatach, Label6, txtToHatach);
    row(5, Label9, txtFromKvuza, Label8, txtToKvuza);
    params->addWidget(Label10, 6, 0, 1, 2);
    params->addWidget(txtPratiMismach, 6, 2, 1, 2, Qt::AlignRight);
    row(7, Label5, txtOtek);
    params->addWidget(chk1Otek, 7, 2, 1, 2);
    params->addWidget(chkLast, 8, 0, 1, 2);
    params->addWidget(chkThisDate, 8, 2, 1, 2);
    params->addWidget(chkPerutMale, 9, 0, 1, 2);
    params->addWidget(chkOnlyOpen, 9, 2, 1, 2);
    params->addWidget(chkDontPerut, 10, 0, 1, 4);
    params->addWidget(chkMiunKlita[0], 11, 0, 1, 2);
    params->addWidget(chkMiunKlita[1], 11, 2, 1, 2);
    // The empty fifth column takes up the spare width, so the labels and boxes stay together when
    // the window is widened.
    params->setColumnStretch(4, 1);

    auto* frames = new QHBoxLayout;
    frames->addWidget(Frame2);
    frames->addWidget(Frame3);
    frames->addWidget(chkNeemanMakor);
    frames->addWidget(Frame4);
    frames->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdIshur);
    buttons->addWidget(cmdPrint);
    buttons->addStretch();
    buttons->addWidget(cmdToExcel);

    auto* progress = new QHBoxLayout;
    progress->addWidget(lblProgress);
    progress->addWidget(Prg1, 1);

    auto* kindRow = new QHBoxLayout;
    kindRow->addStretch();
    kindRow->addWidget(Frame1);
    kindRow->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addWidget(lblHadpasatMismach);
    main->addLayout(kindRow);
    main->addLayout(params);
    main->addLayout(frames);
    main->addLayout(buttons);
    main->addWidget(vsM, 20);
    main->addLayout(progress);
    main->addStretch(1);

    // ---- Events ----
    connect(cmdIshur, &QPushButton::clicked, this, [this] { cmdIshur_Click(); });
    connect(cmdToExcel, &QPushButton::clicked, this, [this] { cmdToExcel_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(vsM, &VsGrid::Click, this, [this] { vsM_Click(); });
    connect(vsM, &VsGrid::MouseMove, this, [this](int, int, double, double) { vsM_MouseMove(); });
    // Counts the pages while the grid prints and writes the number into the heading row.
    // cmdPrint_Click sets the counter to 0 beforehand and empties the cell afterwards.
    connect(vsM, &VsGrid::StartPage, this, [this](int, bool&) {
        ++mGridPageNumber;
        vsM->setTextMatrix(0, 8, QStringLiteral("דף ") + QString::number(mGridPageNumber));
    });
    vsM->setMouseIcon(QCursor(Qt::PointingHandCursor));
    // The shortcut boxes answer clicked, which setChecked() does not send. Code that unticks one
    // has to call the handler itself, as the kind choice does.
    connect(chkLast, &QCheckBox::clicked, this, [this] { chkLast_Click(); });
    connect(chk1Otek, &QCheckBox::clicked, this, [this] { chk1Otek_Click(); });
    connect(chkThisDate, &QCheckBox::clicked, this, [this] { chkThisDate_Click(); });
    connect(chkMiunKlita[0], &QCheckBox::clicked, this, [this] { chkMiunKlita_Click(0); });
    connect(chkMiunKlita[1], &QCheckBox::clicked, this, [this] { chkMiunKlita_Click(1); });
    // This choice travels in a global and not in the controls() snapshot. Clearing the box from
    // code does not come through here, so the kind choice resets the global too.
    connect(chkPerutMale, &QCheckBox::clicked, this, [this] { gPerutMale = chkPerutMale->isChecked(); });
    connect(Label11, &ClickLabel::clicked, this, [this] { pickNameRange(txtFromNameCust); });
    connect(Label12, &ClickLabel::clicked, this, [this] { pickNameRange(txtToNameCust); });
    connect(Label13, &ClickLabel::clicked, this, [this] { pickNumberRange(true); });
    connect(Label14, &ClickLabel::clicked, this, [this] { pickNumberRange(false); });
    // While the user types a "from" number the "to" number follows, which narrows the range to
    // that one customer. A wider range is entered by filling the "to" box afterwards.
    connect(txtFromNumberCust, &QLineEdit::textEdited, this, [this](const QString& t) { txtToNumberCust->setText(t); });
    for (QWidget* w : std::initializer_list<QWidget*>{mskFromDate, mskToDate, txtFromNameCust, txtToNameCust,
                                                      txtFromNumberCust})
        w->installEventFilter(this);
}

bool frmHadpasatMismach::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtFromNumberCust) {
        // A press in the box copies its number as typing does. After a kind choice has set 1 to
        // gLkhCount, a press alone makes the range 1 to 1.
        if (e->type() == QEvent::MouseButtonPress) txtToNumberCust->setText(txtFromNumberCust->text());
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Covers the main Enter key and the one on the number pad. Returning true keeps the
            // key from the line edit once the run has been started.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                cmdIshur_Click();
                return true;
            }
        }
        return false;
    }
    if (e->type() == QEvent::FocusIn) {
        if (watched == mskFromDate || watched == mskToDate) SetKeyboardEnglish();
        if (watched == txtFromNameCust || watched == txtToNameCust) SetKeyboardHebrew();
    } else if (e->type() == QEvent::FocusOut && (watched == mskFromDate || watched == mskToDate)) {
        auto* date = static_cast<DateBox*>(watched);
        // An empty box sets no bound of the range; a typed date must be valid
        // and of the tax year, whose documents the report reads: the message
        // names the box.
        if (!date->ClipText().isEmpty()) {
            const QString box = date == mskFromDate ? Label4->text() : Label3->text();
            // The verdict comes back in gDateError, which is read below.
            CheckDate(date->Text(), QStringLiteral("התאריך לא חוקי") + QStringLiteral(" (") + box + QStringLiteral(")"));
            // The last four characters of dd/mm/yyyy are the year: "05/03/2023" gives "2023",
            // refused when gShnatMas is "2024". A date already found invalid skips this test, so
            // it does not get a second message.
            if (!gDateError && date->Text().right(4) != gShnatMas) {
                ShowMessage(QStringLiteral("התאריך ") + date->Text() + QStringLiteral(" (") + box + QStringLiteral(")") +
                                QStringLiteral(" אינו בשנת המס ") + gShnatMas + kCrLf +
                                QStringLiteral("הדוח כולל רק מסמכים של שנת המס ") + gShnatMas,
                            ProgramTitle(), true);
                gDateError = true;
            }
            // Sends the user back to the box until the date is corrected or emptied.
            if (gDateError) date->setFocus();
        }
    }
    // Lets the watched box go on handling the event itself; focus and mouse events are observed
    // here, not consumed.
    return false;
}

bool frmHadpasatMismach::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        ShellHideMenusForForm();
        // Clears the mark so that a later close stores the form size again.
        gFormSizeStored = false;
        chkNeemanMakor->setVisible(false);
    }
    return QWidget::event(e);
}

void frmHadpasatMismach::closeEvent(QCloseEvent* e) {
    // With unloading_ set the window goes away quietly: the size is not stored and the main menu
    // is not brought back. The event is accepted in both cases.
    if (!unloading_) {
        if (!gFormSizeStored) ShellSaveFormSize(this);
        ShellBackToMainMenu();
    }
    e->accept();
}

// Closes the window as the user would. unloading_ is cleared first so that closeEvent stores the
// size and returns to the main menu. When there is an MDI frame it is the frame that is closed, or
// an empty frame would stay behind. WA_DeleteOnClose then frees the window, so a caller must not
// go on using it.
void frmHadpasatMismach::unloadWindow() {
    unloading_ = false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->close();
    } else {
        close();
    }
}

// ---- Set-up and the kind choice ------------------------------------------------------------

void frmHadpasatMismach::SetupHadpasaWindow() {
    // 1, 2.
    mSetupDone = false;
    // Going down to no rows drops the previous report. The grid then gets three rows, all of them
    // headings, so a grid with Rows equal to FixedRows holds no report.
    vsM->setRows(0);
    vsM->setCols(13);
    vsM->setRows(3);
    vsM->setFixedRows(3);
    vsM->setFixedCols(0);
    gChooseForKfula = false;
    // 3, 4. The window's size and caption; it is placed by the main window's area.
    if (gHadpasaMode == 2) {
        resize(TwipsToPixels(15800), TwipsToPixels(9000));
        setWindowTitle(QStringLiteral("דו") + kQ + QStringLiteral("ח קליטה למסמכים"));
        Frame4->setVisible(true);
    } else {
        cmdToExcel->setVisible(false);
        resize(TwipsToPixels(9200), TwipsToPixels(6450));
        setWindowTitle(QStringLiteral("הדפסת מסמכים"));
        Frame4->setVisible(false);
    }
    // 5, 6.
    Prg1->setVisible(false);
    lblProgress->setVisible(false);
    vsM->setVisible(false);
    cmdPrint->setVisible(false);
    // 7.
    gMismachPrintKind = 0;
    ShowKindChoiceOnly();
    // 8. The heading rows.
    vsM->setBackColor(QColor(192, 255, 255));
    // The whole stretch of columns 0 to 8 is coloured first and cell 5 afterwards; the other way
    // round the title would lose its own colour.
    vsM->setCell(CellProp::ForeColor, 0, 0, 0, 8, QColor(0, 128, 0));
    vsM->setCell(CellProp::ForeColor, 0, 5, QColor(0, 0, 255));
    vsM->setCell(CellProp::FontBold, 0, 5, true);
    vsM->setCell(CellProp::FontSize, 0, 5, 10.0);
    vsM->setCell(CellProp::FontUnderline, 0, 5, true);
    vsM->setCell(CellProp::FontBold, 0, 2, true);
    vsM->setCell(CellProp::FontSize, 0, 2, 12.0);
    vsM->setCell(CellProp::FontUnderline, 0, 2, true);
    vsM->setCell(CellProp::FontBold, 0, 7, 0, 8, true);
    vsM->setCell(CellProp::FontSize, 0, 7, 0, 8, 12.0);
    vsM->setCell(CellProp::FontUnderline, 0, 4, true);
    vsM->setCell(CellProp::FontBold, 1, 0, 1, 8, true);
    vsM->setCell(CellProp::FontBold, 2, 0, 2, 8, true);
    vsM->setCell(CellProp::FontUnderline, 2, 0, 2, 8, true);
    for (auto [r, col] : {std::pair{0, 0}, {0, 3}, {0, 6}, {1, 0}, {1, 2}})
        vsM->setCell(CellProp::Alignment, r, col, int(CellAlign::LeftCenter));
    vsM->setMergeCol(4, true);
    vsM->setMergeCells(MergeMode::Free);
    vsM->setRowHeight(0, 567);
    // 9, 10.
    run_.LoadSignature();
    // 11.
    if (gHadpasaMode == 2) {
        // The intake report starts sorted by running number. Both boxes are set, since
        // setChecked() does not run the handler that keeps them opposite.
        chkMiunKlita[0]->setVisible(true);
        chkMiunKlita[1]->setVisible(true);
        chkMiunKlita[0]->setChecked(true);
        chkMiunKlita[1]->setChecked(false);
    } else {
        chkMiunKlita[0]->setVisible(false);
        chkMiunKlita[1]->setVisible(false);
    }
    // 13. The report font kept in the year settings.
    if (Val(QString(OptionFlag(gRecHgdrWin, HgdrFlag::IntakeFontCode))) > 5) {
        // A stored code above 5 has no entry in kReportFonts; it is put back to 0 and saved, so
        // the correction is made once.
        SetOptionFlag(gRecHgdrWin, HgdrFlag::IntakeFontCode, QChar('0'));
        SaveHagdarotRecord();
    }
    const QChar code = OptionFlag(gRecHgdrWin, HgdrFlag::IntakeFontCode);
    // The test above catches only numbers above 5. A character that is no digit, such as a blank,
    // is stopped here, and the grid font and the options then stay as they are.
    if (code >= QChar('0') && code <= QChar('5')) {
        // The distance from '0' is the index: code '3' gives entry 3, Narkisim 9. Ticking the
        // option below sends no idClicked, so nothing is saved again.
        const int i = code.unicode() - u'0';
        vsM->setFontName(QString::fromLatin1(kReportFonts[i].name));
        optFont[std::size_t(i)]->setChecked(true);
    }
    // 14..16.
    txtPratiMismach->clear();
    // Until this is set optFont_Click ignores its calls, so a font choice cannot be saved from a
    // half-prepared window.
    mSetupDone = true;
    if (MDIRashi* main = MDIRashi::current()) main->setSizeMenuEnabled(false);
}

// Goes over the direct children alone: buttons inside a frame follow the visibility of their
// frame. What is in the list is shown, even if it was hidden before.
void frmHadpasatMismach::hideAllBut(std::initializer_list<QWidget*> keep) {
    const QList<QWidget*> all = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : all) {
        if (qobject_cast<QButtonGroup*>(w)) continue;
        w->setVisible(std::find(keep.begin(), keep.end(), w) != keep.end());
    }
}

// Back to the state in which a kind is waited for. The grid is not among the controls kept, so
// runEnded() has to show it again after calling this.
void frmHadpasatMismach::ShowKindChoiceOnly() {
    if (gHadpasaMode == 1)
        hideAllBut({Frame1, Frame2, Frame3});
    else
        hideAllBut({Frame1, cmdPrint});
}

void frmHadpasatMismach::ShowNoMismachimMessage() {
    RightBox(QStringLiteral("לסוג המסמך שהגדרת אומנם נקבע מספר ראשון למסמך") + kCrLf + QStringLiteral("אך לא הופק כל מסמך") +
             kCrLf + QStringLiteral("לכן תוכנית הדפסת המסמך תיפסק"));
}

// Takes a kind from click to filled-in parameters: settings record, shortcut boxes, document
// selection, captions, default ranges, presets and layout. It stops early, leaving the ranges
// unfilled, when the kind has no first number or no documents.
void frmHadpasatMismach::optSoogMismach_Click(int index) {
    if (index < 0 || index > 13) return;
    const bool documents = gHadpasaMode == 1;
    // 1.
    gMismachPrintKind = index;
    MismachKindFromPrintKind();
    // 2, 3.
    ReadHms(gMismachKind);
    // A first number of 0 means no numbering was set up for the kind, so there can be no documents
    // to print.
    gFirstMismachNumber = gRecHms.firstNumber;
    if (gFirstMismachNumber == 0) {
        RightBox(QStringLiteral("לא קבעת מספר ראשון לסוג המסמך שבחרת") + kCrLf + QStringLiteral("אפשר להדפיס רק מסמכים שהופקו") +
                 kCrLf + QStringLiteral("ובסוג המסמך הנדון לא הופקו מסמכים"));
        return;
    }
    // 4. Unticking a shortcut box runs its handler, as a click does.
    for (auto [box, handler] : {std::pair{chk1Otek, &frmHadpasatMismach::chk1Otek_Click},
                                {chkThisDate, &frmHadpasatMismach::chkThisDate_Click},
                                {chkLast, &frmHadpasatMismach::chkLast_Click}}) {
        if (box->isChecked()) {
            // setChecked() sends no click, so the handler is called to put back the range or
            // copies the tick had changed. When the choice goes on, the defaults below overwrite
            // them with the new kind's values.
            box->setChecked(false);
            (this->*handler)();
        }
        box->setVisible(documents);
    }
    // 5.
    if (index == 0) return;
    // Option 9 has no captions in kKinds and gets the same message as a kind without documents.
    if (index == 9) {
        ShowNoMismachimMessage();
        return;
    }
    // Takes the kind, not the option index: option 3 passes 5. The count tested next belongs to
    // this selection.
    SelectMismachKind(kKinds[index].kind);
    if (gMismachCount == 0) {
        ShowNoMismachimMessage();
        return;
    }
    if (documents) {
        setWindowTitle(U(kKinds[index].documentsCaption));
    } else {
        setWindowTitle(QStringLiteral("הדפסת דו") + kQ + U(kKinds[index].intakeTail));
        vsM->setTextMatrix(0, 5, QStringLiteral("דו") + kQ + U(kKinds[index].gridTail));
    }
    // 6.
    ReadHms(gMismachKind);
    // Read again after the selection, so that first number and copies both come from the record of
    // the kind now in gMismachKind.
    gFirstMismachNumber = gRecHms.firstNumber;
    gMismachCopies = int(Val(gRecHms.copies.str()));
    LoadMismachRemarks();
    // 7, 8.
    mskFromDate->setText(QStringLiteral("01/01/") + gShnatMas);
    mskToDate->setText(KindChoiceToDate());
    txtFromNumber->setText(QString::number(gFirstMismachNumber));
    // The last number counts the first document too: first number 1001 with 250 documents gives
    // 1250.
    txtToNumber->setText(QString::number(gFirstMismachNumber + gMismachHeadCount - 1));
    txtFromNumberCust->setText(QStringLiteral("1"));
    txtToNumberCust->setText(QString::number(gLkhCount));
    txtFromHatach->setText(QStringLiteral("0"));
    txtToHatach->setText(QStringLiteral("99"));
    txtFromKvuza->setText(QStringLiteral("0"));
    txtToKvuza->setText(QStringLiteral("500"));
    txtOtek->setText(QString::number(gMismachCopies));
    // 9.
    presetColourAndEmblem(gMismachPrintKind);
    // 10.
    ArrangeHadpasaParameters();
    // 11.
    chkNeemanMakor->setVisible(documents);
    // 12.
    chkOnlyOpen->setVisible(!documents && (index == 1 || index == 3));
    // 13.
    if (!documents) {
        // The flag and its box are cleared together, because setChecked() does not run the click
        // handler that would set the flag.
        gPerutMale = false;
        chkPerutMale->setChecked(false);
        chkPerutMale->setVisible(true);
        // These are kinds, not option indexes: in kKinds 3, 5, 10 and 12 belong to options 5, 3, 7
        // and 8. The visibility is set after ArrangeHadpasaParameters(), which shows the box
        // whatever the kind.
        const int k = gMismachKind;
        chkDontPerut->setVisible(k != 3 && k != 5 && k != 10 && k != 12);
        Frame4->setVisible(true);
    } else {
        Frame4->setVisible(false);
    }
    // 14. The choice is cleared, so that the same kind can be chosen again.
    optSoogMismach[0]->setChecked(true);
    // Called directly because setChecked() does not send idClicked. Index 0 returns before a kind
    // is selected, so this nests one level and the filled ranges stay. It also sets
    // gMismachPrintKind to 0 and, once past the first-number test, hides the three shortcut boxes
    // in intake mode that ArrangeHadpasaParameters() has just shown.
    optSoogMismach_Click(0);
}

// k is the option index, 1 to 13, kept at position k - 1 of the two settings arrays. Anything
// else, 0 included, leaves the buttons as they are.
void frmHadpasatMismach::presetColourAndEmblem(int k) {
    if (k < 1 || k > 13) return;
    // References, so that a correction below changes gRecHgdrWin itself and is what
    // SaveHagdarotRecord() stores.
    std::int16_t& colour = gRecHgdrWin.docPrint[k - 1];
    std::int16_t& emblem = gRecHgdrWin.printSettings[k - 1];
    // A value without a button would index past the three colour options; it becomes 0 and is
    // saved. The emblem below has two options and is treated alike.
    if (colour < 0 || colour > 2) {
        colour = 0;
        SaveHagdarotRecord();
    }
    if (emblem < 0 || emblem > 1) {
        emblem = 0;
        SaveHagdarotRecord();
    }
    // When this changes the tick, the toggled signal also brings gOptZeva up to date.
    optZeva[std::size_t(gRecHgdrWin.docPrint[k - 1])]->setChecked(true);
    optSemel[std::size_t(gRecHgdrWin.printSettings[k - 1])]->setChecked(true);
}

// Shows everything except a fixed list, then adds back what document mode needs. Since it
// overrides earlier visibility, settings that depend on the kind have to be made after it.
void frmHadpasatMismach::ArrangeHadpasaParameters() {
    const bool documents = gHadpasaMode == 1;
    // 1.
    const QString chosen = gMismachPrintKind >= 1 && gMismachPrintKind <= 13 ? U(kKinds[gMismachPrintKind].caption)
                                                                             : QString();
    lblHadpasatMismach->setText(documents ? QStringLiteral("הדפסת מסמכי ") + chosen
                                          : QStringLiteral("הדפסת דו") + kQ + QStringLiteral("ח קליטה ל") + chosen);
    // 2, 3.
    const QList<QWidget*> all = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : all) {
        // A new direct child of the window shows up here by default; one that should wait for the
        // run or belongs to one mode must be added to this list.
        const bool hidden = w == vsM || w == cmdPrint || w == Label5 || w == txtOtek || w == Frame1 ||
                            w == lblProgress || w == Prg1 || w == Frame2 || w == Frame3 || w == chkNeemanMakor ||
                            w == cmdToExcel;
        w->setVisible(!hidden);
    }
    // 4.
    if (documents) {
        for (QWidget* w : std::initializer_list<QWidget*>{Frame2, Frame3, chkNeemanMakor, Label5, txtOtek})
            w->setVisible(true);
    }
    // 5.
    const int pk = gMismachPrintKind;
    // Option indexes here, not kinds: 3, 5 and 7 stand for kinds 5, 3 and 10. The boxes are hidden
    // but keep their ticks, so controls() still reports the sort order.
    if (pk == 3 || pk == 5 || pk == 7 || documents) {
        chkMiunKlita[0]->setVisible(false);
        chkMiunKlita[1]->setVisible(false);
    }
}

// ---- Shortcut boxes, order boxes, report font ------------------------------------------

void frmHadpasatMismach::chkLast_Click() {
    // First number plus count less one, as in the kind choice: 1001 with 250 documents gives 1250.
    const QString last = QString::number(gFirstMismachNumber + gMismachHeadCount - 1);
    // Only the last document prints: the range is that document alone.
    txtFromNumber->setText(chkLast->isChecked() ? last : QString::number(gFirstMismachNumber));
    // Written in both cases: unticking brings back the full range even if the user had typed
    // another "to" number.
    txtToNumber->setText(last);
}

void frmHadpasatMismach::chk1Otek_Click() {
    txtOtek->setText(chk1Otek->isChecked() ? QStringLiteral("1") : QString::number(gMismachCopies));
}

void frmHadpasatMismach::chkThisDate_Click() {
    // The "to" date is set first because the "from" date is copied from it. On 5 March of the tax
    // year a tick gives 05/03 to 05/03, and unticking gives 01/01 to 05/03. Outside the tax year
    // the single day is 31/12.
    mskToDate->setText(KindChoiceToDate());
    mskFromDate->setText(chkThisDate->isChecked() ? mskToDate->Text() : QStringLiteral("01/01/") + gShnatMas);
}

void frmHadpasatMismach::chkMiunKlita_Click(int index) {
    // The other box takes the opposite of the one clicked, so unticking one ticks the other and
    // one sort order always remains chosen. setChecked() sends no click, so the two do not call
    // each other in turn.
    chkMiunKlita[std::size_t(1 - index)]->setChecked(!chkMiunKlita[std::size_t(index)]->isChecked());
}

void frmHadpasatMismach::optFont_Click(int index) {
    if (!mSetupDone || index < 0 || index > 5) return;
    // Stored as a character: index 4 becomes '4', the form SetupHadpasaWindow() reads back.
    SetOptionFlag(gRecHgdrWin, HgdrFlag::IntakeFontCode, QChar(u'0' + index));
    SaveHagdarotRecord();
    vsM->setFontName(QString::fromLatin1(kReportFonts[index].name));
    vsM->setFontSize(kReportFonts[index].size);
}

// ---- The customer range through the chooser -------------------------------------------------

void frmHadpasatMismach::PickRangeCustomer() {
    // For deposits the list follows gHafkadaKind: 1 and 2 offer banks, 3 card companies. With
    // another value gLakoachKind stays as it was. For all other kinds gHafkadaKind is reset and
    // the customers are offered.
    if (gMismachKind == kMismachHafkada) {
        if (gHafkadaKind == 1 || gHafkadaKind == 2) {
            gLakoachKind = kKindBanks;
            gLakoachKindText = QStringLiteral("בנק");
        } else if (gHafkadaKind == 3) {
            gLakoachKind = kKindCardCompanies;
            gLakoachKindText = QStringLiteral("חברת כ.א.");
        }
    } else {
        gHafkadaKind = 0;
        gLakoachKind = kKindCustomers;
    }
    gChoosePickMode = 1;
    // The result comes back in gChosenLakoach, which the two callers read as soon as this method
    // returns.
    frmChooseCust::ShowChooser(this);
    ShellHideMenusForForm();
}

void frmHadpasatMismach::pickNameRange(QLineEdit* box) {
    gChooseSortCol = 0;
    PickRangeCustomer();
    // A number below 1 means nobody was chosen, and the box keeps its text.
    if (gChosenLakoach < 1) return;
    OpenFileLkh();
    // The customer number is also the record number in the file.
    gLkhFile.read(gChosenLakoach, gRecLkh);
    // The first ten characters of the name, as stored.
    box->setText(gRecLkh.name.str().left(10));
}

// A pick for the "from" box fills both, giving a range of one customer; a pick for the "to" box
// then widens it. The names differ: there a pick fills just the box it was made for.
void frmHadpasatMismach::pickNumberRange(bool fromBox) {
    gChooseSortCol = 2;
    PickRangeCustomer();
    if (gChosenLakoach < 1) return;
    if (fromBox) txtFromNumberCust->setText(QString::number(gChosenLakoach));
    txtToNumberCust->setText(QString::number(gChosenLakoach));
}

// ---- The run's side --------------------------------------------------------------------

void frmHadpasatMismach::cmdIshur_Click() { run_.cmdIshur_Click(); }

// Copies the boxes by value, so what the run holds does not change if a box is edited later. Texts
// are passed as typed, without checks.
HadpasaControls frmHadpasatMismach::controls() const {
    HadpasaControls c;
    c.txtFromNumber = txtFromNumber->text();
    c.txtToNumber = txtToNumber->text();
    c.txtFromNumberCust = txtFromNumberCust->text();
    c.txtToNumberCust = txtToNumberCust->text();
    c.txtFromNameCust = txtFromNameCust->text();
    c.txtToNameCust = txtToNameCust->text();
    c.mskFromDate = mskFromDate->Text();
    c.mskToDate = mskToDate->Text();
    c.txtFromHatach = txtFromHatach->text();
    c.txtToHatach = txtToHatach->text();
    c.txtPratiMismach = txtPratiMismach->text();
    c.txtOtek = txtOtek->text();
    // Stays -1 when no colour option is ticked, which is so until a kind has been preset or the
    // user has chosen.
    c.optZeva = -1;
    for (int i = 0; i < 3; ++i)
        if (optZeva[std::size_t(i)]->isChecked()) c.optZeva = i;
    // Without any tick this gives 0, the same as the first option.
    c.optSemel = optSemel[1]->isChecked() ? 1 : 0;
    c.chkNeemanMakor = chkNeemanMakor->isChecked();
    c.chkOnlyOpen = chkOnlyOpen->isChecked();
    c.chkDontPerut = chkDontPerut->isChecked();
    // One box is enough, as the second is kept opposite to it.
    c.chkMiunKlita0 = chkMiunKlita[0]->isChecked();
    return c;
}

void frmHadpasatMismach::showGridPrintButton() {
    if (gHadpasaMode == 2) cmdPrint->setVisible(true);
}

void frmHadpasatMismach::hideNeemanMakor() { chkNeemanMakor->setVisible(false); }

VsGridModel* frmHadpasatMismach::intakeGrid() { return vsM->gridModel(); }

void frmHadpasatMismach::setIntakeGridFont(const QString& name, double size) {
    vsM->setFontName(name);
    vsM->setFontSize(size);
}

void frmHadpasatMismach::showProgress(double max) {
    Prg1->setMin(0);
    // The bounds are set before the value, so that 0 lies within them when the bar appears.
    Prg1->setMax(max);
    Prg1->setValue(0);
    Prg1->setVisible(true);
    lblProgress->setVisible(true);
}

void frmHadpasatMismach::setProgress(double value) { Prg1->setValue(value); }

void frmHadpasatMismach::hideProgress() {
    Prg1->setVisible(false);
    lblProgress->setVisible(false);
}

void frmHadpasatMismach::fitIntakeGrid() {
    // Measuring every cell of a large report takes long: the rows of the
    // documents are one plain line each, so only the heading and closing rows
    // and, per column, the document row with the longest text are measured.
    VsGridModel& m = *vsM->gridModel();
    // Where the closing rows begin. With three heading rows and this at 503, rows 3 to 502 are
    // document rows. If mIntakeFirstRow is smaller than the heading count, no row counts as a
    // document row and all are measured.
    const int first = std::max(run_.mIntakeFirstRow, m.fixedRows());
    auto measured = [&m](int r, int c) {
        const QFontMetrics fm(m.cellFont(r, c));
        return std::pair{fm.horizontalAdvance(m.displayText(r, c)), fm.height()};
    };
    for (int c = 0; c < m.cols(); ++c) {
        if (m.col(c).hidden) continue;
        int widest = 0, longestRow = -1;
        qsizetype longest = -1;
        for (int r = 0; r < m.rows(); ++r) {
            const bool measuredRow = r < m.fixedRows() || r >= first;
            if (measuredRow) {
                // A merged row is left out because its text runs across several columns and would
                // stretch a single one.
                if (!m.row(r).merge) widest = std::max(widest, measured(r, c).first);
            } else if (m.text(r, c).size() > longest) {
                // Length is counted in characters, which costs far less than measuring. On a tie
                // the first row stays, and the one chosen is measured below in its own font.
                longest = m.text(r, c).size();
                longestRow = r;
            }
        }
        if (longestRow >= 0) widest = std::max(widest, measured(longestRow, c).first);
        // Eight pixels are kept as a margin. A column without any text keeps the width it had.
        if (widest > 0) m.setColWidth(c, PixelsToTwips(widest + 8));
    }
    for (int r = 0; r < m.rows(); ++r) {
        if (r >= m.fixedRows() && r < first) continue;  // document rows keep the plain height
        int tallest = 0;
        for (int c = 0; c < 9; ++c) tallest = std::max(tallest, measured(r, c).second);
        // Rows are made taller but never lower, so the height set for the title row survives.
        // Columns past 8 do not count towards the height.
        m.setRowHeight(r, std::max(m.rowHeight(r), PixelsToTwips(tallest + 4)));
    }
}

void frmHadpasatMismach::runEnded() {
    ShowKindChoiceOnly();
    if (gHadpasaMode == 2) {
        // Copying is offered when there is a row below the headings.
        cmdToExcel->setVisible(vsM->Rows() > vsM->FixedRows());
        vsM->setVisible(true);
        vsM->setFocus();
        return;
    }
    // Reached in document mode, which includes a reprint from the intake report, as that runs with
    // gHadpasaMode at 1. The preview is then brought forward in place of the grid.
    Frame1->setVisible(true);
    Frame2->setVisible(true);
    Frame3->setVisible(true);
    // The preview in front, its page with the focus.
    if (frmTiloPP1RTL* preview = PrintPreviewWindow()) {
        if (QWidget* frame = qobject_cast<QMdiSubWindow*>(preview->parentWidget())) frame->showNormal();
        // A minimised preview comes back; a maximised one stays maximised
        // (a question asked during the run let it be maximised already).
        preview->setWindowState(preview->windowState() & ~Qt::WindowMinimized);
        preview->show();
        preview->raise();
        // The page has to have the focus for keys to reach it; the pointer is tested because the
        // preview may not have one.
        if (preview->p1) preview->p1->setFocus();
    }
}

// ---- The intake grid: reprint, pointer, print ----------------------------------------------------

void frmHadpasatMismach::vsM_MouseMove() {
    if (gHadpasaMode != 2) return;
    const int r = vsM->MouseRow(), col = vsM->MouseCol();
    if (r <= 0 || col < 0) {
        vsM->setMousePointer(GridPointer::Default);
        return;
    }
    // The pointer shape depends on the cell alone, so moves within the same cell are dropped here.
    if (r == gHotRow && col == gHotCol) return;
    gHotRow = r;
    gHotCol = col;
    // Column 1 holds the document number, the one vsM_Click() reprints; the hand marks it as
    // clickable.
    vsM->setMousePointer(col == 1 ? GridPointer::Custom : GridPointer::Default);
}

void frmHadpasatMismach::vsM_Click() {
    if (gHadpasaMode != 2 || vsM->Col() != 1 || vsM->Row() < vsM->FixedRows()) return;
    const QString number = vsM->TextMatrix(vsM->Row(), 1).trimmed();
    // Closing rows can hold words or nothing in this column. Only a text that begins with a digit
    // is taken for a document number.
    if (number.isEmpty() || !number.front().isDigit()) return;
    ReprintFromIntake(number);
}

void frmHadpasatMismach::ReprintFromIntake(const QString& number) {
    // The document prints as ReprintMismach shows it: its kind is the one of
    // the report, one copy; the window then stays in intake mode.
    gReprintFromIntake = true;
    gJustIssued = false;
    ReadHms(gMismachKind);
    gFirstMismachNumber = gRecHms.firstNumber;
    gMismachCopies = 1;
    // The run and runEnded() look at this mode, so it must be 1 before cmdIshur_Click() and go
    // back to 2 afterwards, or the grid would stop answering clicks.
    gHadpasaMode = 1;
    txtFromNumber->setText(number);
    txtToNumber->setText(number);
    txtOtek->setText(QStringLiteral("1"));
    LoadMismachRemarks();
    cmdIshur_Click();
    // Lets waiting events be handled while the reprint flag and document mode still hold, before
    // both are put back.
    QCoreApplication::processEvents();
    gReprintFromIntake = false;
    gHadpasaMode = 2;
}

void frmHadpasatMismach::cmdPrint_Click() {
    // Fonts 4 and 5 are David 11 and David 12. Such a report is printed at size 10 instead, so the
    // columns have to be fitted again below.
    const bool large = gHadpasaMode == 2 && (optFont[4]->isChecked() || optFont[5]->isChecked());
    // 1.
    if (large) {
        vsM->setBackColor(Qt::white);
        vsM->setBackColorSel(Qt::white);
        vsM->setFontSize(10);
        fitIntakeGrid();
    }
    // 2, 3. The closing rows lose their sort keys.
    SetKeyboardHebrew();
    // Starts at the closing rows, but never inside the headings. The key characters were there for
    // sorting and would otherwise appear on paper.
    for (int r = std::max(run_.mIntakeFirstRow, vsM->FixedRows()); r >= 0 && r < vsM->Rows(); ++r)
        for (int col = 0; col < vsM->Cols(); ++col) {
            // Strips all leading key characters, not just one: two of them followed by a space and
            // "100" leave "100". Cells that are empty after trimming are left untouched.
            QString t = vsM->TextMatrix(r, col).trimmed();
            if (t.isEmpty()) continue;
            while (t.startsWith(QChar(kIntakeSentinel))) t.remove(0, 1);
            vsM->setTextMatrix(r, col, t.trimmed());
        }
    // 4.
    mGridPageNumber = 0;
    // Colours, fonts and the page number change while the grid prints; with redraw off these do
    // not flicker on the screen. It is switched on again at the end.
    vsM->setRedraw(false);
    vsM->PrintGrid(QString(), true, kPrintLandscape, 300, 300);
    // 5.
    vsM->setBackColor(QColor(192, 255, 255));
    vsM->setBackColorSel(QColor(0, 255, 0));
    // 6.
    if (large) {
        // The set-up empties the grid and brings back the chosen font, so after printing in a
        // large font the report is gone from the screen and the window waits for a kind again.
        Frame1->setVisible(true);
        SetupHadpasaWindow();
    }
    // 7.
    vsM->setRedraw(true);
    // Removes the last page number, which was written into the heading for printing.
    vsM->setTextMatrix(0, 8, QString());
}

// ---- The copy of the intake report -----------------------------------------------------------

void frmHadpasatMismach::cmdToExcel_Click() {
    // Takes the heading rows as well as the report, in columns 0 to 8 of the grid's 13. The
    // selection must come first, since CopySelection() copies what is selected.
    vsM->Select(0, 0, vsM->Rows() - 1, 8);
    vsM->CopySelection();
    ShowMessage(QStringLiteral("התוכנה ביצעה פעולת 'העתק' לשמירה בזכרון") + kCrLf +
                    QStringLiteral("כל מה שנותר לך זה לפתוח מסמך חדש") + kCrLf +
                    QStringLiteral("בתוכנת Excel או Word או כל תוכנת חלונות אחרת") + kCrLf +
                    QStringLiteral("ללחוץ על המסמך החדש לחיצה ימנית עם העכבר") + kCrLf +
                    QStringLiteral("ואח'כ ללחוץ על 'הדבק'") + kCrLf + QStringLiteral("אם הינך מעביר לאקסל אזי לאחר ההדבקה") +
                    kCrLf + QStringLiteral("לחץ על 'עיצוב עמודות' ואח'כ 'התאם אוטומטית לבחירה'"),
                QString(), true);
}

} // namespace kem
