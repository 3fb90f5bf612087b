/*
 * Walks the user through the sale of one asset and computes its capital gain. Next leads from the
 * entries (frame 0) to the gain lines (1), then to offsets in three columns (2) or four (4), and
 * last to the remarks (3). The steps share lines_, components_, the texts of controls found by
 * name in controls_, and the global record gRecGra, which they write to the sales file as they
 * pass. The caller sets gMisparNeches and gNechesGridRow before the window is constructed.
 */
#include "assets/frmMechiratNeches.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "assets/AssetForms.h"
#include "assets/MadadTable.h"
#include "assets/MechiraRecord.h"
#include "assets/PhatCalc.h"
#include "assets/PhatFiles.h"
#include "assets/PhatRegister.h"
#include "assets/frmKlitaPhat.h"
#include "assets/globals.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/TypedText.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/WindowLook.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "platform/RecordUpdate.h"

namespace kem {

namespace {

// The one open wizard. QPointer turns null by itself when the window is destroyed, so callers get
// either a living window or null.
QPointer<frmMechiratNeches>& TheWizard() {
    static QPointer<frmMechiratNeches> w;
    return w;
}

const QChar kQ(0x22);

QString Num(double v) { return NumberText(v); }

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int32_t Whole(double v) { return CLngRoundOr0(RoundHalfEven(v)); }

// The offsets rows of the three-column frame and their box names.
const char* const kThreeRows[4] = {"TXTKizuz96", "TXTKizuzHefsedHon", "TXTKizuzHefsedEsek", "TXTKizuzNikooiInf"};
// Here a name stands for a column and its suffix _1 to _3 for the row; in kThreeRows the name is
// the row and the suffix the column.
const char* const kFourColumns[4] = {"TxtKizuz21", "TxtKizuz22", "TxtKizuz23", "TxtKizuz24"};

} // namespace

// The asset and its grid row are copied from the globals once, so a later change of the globals
// does not move this window to another asset. build has to precede load, which fills the controls
// by name.
frmMechiratNeches::frmMechiratNeches(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMechiratNeches"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    asset_ = gMisparNeches;
    gridRow_ = gNechesGridRow;
    TheWizard() = this;
    build();
    load();
}

frmMechiratNeches::~frmMechiratNeches() {
    // The pointer is cleared only if it still names this window, so that of a newer wizard would
    // stay.
    if (TheWizard() == this) TheWizard() = nullptr;
}

frmMechiratNeches* frmMechiratNeches::Instance() { return TheWizard(); }

// With a wizard already open, that one comes to the front with the asset it was opened for; the
// globals are read only when a new one is made.
frmMechiratNeches* frmMechiratNeches::Open() {
    if (frmMechiratNeches* w = TheWizard()) {
        w->raise();
        w->activateWindow();
        return w;
    }
    auto* w = new frmMechiratNeches;
    ShellShowChildWindow(w);
    return w;
}

// ---- Controls ------------------------------------------------------------------------

QWidget* frmMechiratNeches::control(const QString& name) const {
    // An unknown name gives null. label and box also give null when the control is of another
    // type, and value and setValue build on that.
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

QLabel* frmMechiratNeches::label(const QString& name) const { return qobject_cast<QLabel*>(control(name)); }
QLineEdit* frmMechiratNeches::box(const QString& name) const { return qobject_cast<QLineEdit*>(control(name)); }

// Figures are read back from the text on screen, so a calculation sees what the user sees. A name
// without a label or box counts as 0, which recomputeTotals uses for the one offset box that does
// not exist.
double frmMechiratNeches::value(const QString& name) const {
    if (QLabel* l = label(name)) return Val(l->text());
    if (QLineEdit* b = box(name)) return Val(b->text());
    return 0;
}

// A name without a label or box is passed over, so loops may run over lines that lack some of the
// columns.
void frmMechiratNeches::setValue(const QString& name, double v) {
    if (QLabel* l = label(name)) l->setText(Num(v));
    else if (QLineEdit* b = box(name)) b->setText(Num(v));
}

namespace {

// The object name and the map key are the same text. Names must be unique across the five frames,
// since a second control under one name would replace the first in the map.
template <class W> W* Named(std::map<QString, QWidget*>& map, W* w, const QString& name) {
    w->setObjectName(name);
    map[name] = w;
    return w;
}

QLabel* Value(std::map<QString, QWidget*>& map, QWidget* parent, const QString& name) {
    auto* l = Named(map, new QLabel(QStringLiteral("0"), parent), name);
    l->setLayoutDirection(Qt::LeftToRight);   // a minus stays in front of its number
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    SetTextAlign(l, TextAlign::Right);
    l->setMinimumWidth(TwipsToPixels(1200));
    return l;
}

QLabel* Caption(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

void frmMechiratNeches::build() {
    auto* frames = new QGridLayout;
    Fra[0] = buildFrame0();
    Fra[1] = buildFrame1();
    Fra[2] = buildFrame2();
    Fra[3] = buildFrame3();
    Fra[4] = buildFrame4();
    // The five frames lie in the same grid cell, and visibility alone decides which one is seen.
    for (int i = 0; i < 5; ++i) {
        Fra[std::size_t(i)]->setObjectName(QStringLiteral("Fra_%1").arg(i));
        frames->addWidget(Fra[std::size_t(i)], 0, 0);
        Fra[std::size_t(i)]->setVisible(i == 0);
    }
    // A depletion deduction typed on the offsets frame moves what lines 20a
    // and 21 to 23 hold at once: what is stored with it is computed from it.
    for (const char* n : {"TXTNikooiAzila", "TXTNikooiAzila_1"})
        connect(box(QString::fromLatin1(n)), &QLineEdit::textEdited, this, [this] {
            if (step_ != 2 && step_ != 4) return;
            // Silent, because this runs at each typed character; a message box here would
            // interrupt the typing.
            showComponents(false);
            recomputeTotals();
        });
    cmdPrevious = Named(controls_, new QPushButton(QStringLiteral("הקודם"), this), QStringLiteral("cmdPrevious"));
    cmdNext = Named(controls_, new QPushButton(QStringLiteral("הבא"), this), QStringLiteral("cmdNext"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPrevious);
    buttons->addWidget(cmdNext);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames, 1);
    layout->addLayout(buttons);
    resize(TwipsToPixels(10995 + 240), TwipsToPixels(6495 + 900));
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
}

// Builds the entries frame. row counts the lines as they are added, so the side column, which
// spans them all, is placed last.
QFrame* frmMechiratNeches::buildFrame0() {
    auto* f = new QFrame(this);
    auto* g = new QGridLayout(f);
    int row = 0;
    auto* dateBox = new QGroupBox(QStringLiteral("תאריך המכירה בשנת המס"), f);
    auto* dateLayout = new QHBoxLayout(dateBox);
    dateLayout->addWidget(new QLabel(QStringLiteral("יום וחודש"), dateBox));
    mskDate = Named(controls_, new QLineEdit(dateBox), QStringLiteral("mskDate"));
    // The mask fixes the dash between day and month, and saleDdmmyyyy takes the two parts by their
    // positions around it.
    mskDate->setInputMask(QStringLiteral("99-99;_"));
    mskDate->setFixedWidth(TwipsToPixels(900));
    mskDate->installEventFilter(this);
    // The accumulated depreciation depends on the sale date, so it is worked out again while the
    // date is typed.
    connect(mskDate, &QLineEdit::textEdited, this, [this] { showCostAndAccumulated(); });
    dateLayout->addWidget(mskDate);
    dateLayout->addStretch();
    g->addWidget(dateBox, row++, 0, 1, 2);

    // Takes row by reference, so the lines appear in the order of the calls, mixed with the
    // computed lines between them. The index becomes part of the name TXT_n, which eventFilter
    // reads back to find the next box.
    const auto amountLine = [&](int index, const QString& caption) {
        auto* b = Named(controls_, new QLineEdit(f), QStringLiteral("TXT_%1").arg(index));
        b->setMaxLength(10);
        b->installEventFilter(this);
        // Whole shekels, typed or pasted.
        SetAmountBoxRule(b, 0, false);
        g->addWidget(Caption(f, caption), row, 0);
        g->addWidget(b, row++, 1);
    };
    amountLine(0, QStringLiteral(" סכום המכירה"));
    g->addWidget(Caption(f, QStringLiteral("עלות מחיר מקורי לפי טופס פחת")), row, 0);
    g->addWidget(Value(controls_, f, QStringLiteral("LBL_3")), row++, 1);
    g->addWidget(Caption(f, QStringLiteral("פחת שנצבר על העלות")), row, 0);
    g->addWidget(Value(controls_, f, QStringLiteral("LBL_6")), row++, 1);
    amountLine(1, QStringLiteral("הוצאות החזקה שלא הותרו בניכוי ולא נזקפו לעלות"));
    amountLine(2, QStringLiteral("הוצאות הקשורות במכירה שלא הופחתו מהתמורה"));

    auto* buyer = new QGroupBox(QStringLiteral("פרטי הרוכש"), f);
    auto* buyerLayout = new QGridLayout(buyer);
    buyerLayout->addWidget(new QLabel(QStringLiteral("שם הרוכש"), buyer), 0, 0);
    auto* name = Named(controls_, new QLineEdit(buyer), QStringLiteral("TXT_3"));
    name->setMaxLength(20);
    name->installEventFilter(this);
    buyerLayout->addWidget(name, 0, 1);
    chkZadKashoor = Named(controls_, new QCheckBox(QStringLiteral("הרוכש הוא צד קשור"), buyer), QStringLiteral("chkZadKashoor"));
    buyerLayout->addWidget(chkZadKashoor, 1, 0, 1, 2);
    g->addWidget(buyer, row++, 0, 1, 2);

    auto* replace = new QGroupBox(QStringLiteral("במכירת נכס מחליף"), f);
    auto* replaceLayout = new QGridLayout(replace);
    replaceLayout->addWidget(Caption(replace, QStringLiteral("רווח הון ריאלי של הנכס המוחלף שנצבר עד למועד הקובע 1.1.2003")), 0, 0);
    auto* line17 = Named(controls_, new QLineEdit(replace), QStringLiteral("TXT_4"));
    line17->setMaxLength(10);
    line17->installEventFilter(this);
    replaceLayout->addWidget(line17, 0, 1);
    g->addWidget(replace, row++, 0, 1, 2);

    chkHafkaa = Named(controls_, new QCheckBox(QStringLiteral("סימון לנכס שהופקע"), f), QStringLiteral("chkHafkaa"));
    ChckBmMahooti = Named(controls_, new QCheckBox(QStringLiteral("המוכר בעל מניות מהותי"), f), QStringLiteral("ChckBmMahooti"));
    g->addWidget(chkHafkaa, row, 0);
    g->addWidget(ChckBmMahooti, row++, 1);

    // Second column: spreading, owner, location, residence, section 102.
    auto* side = new QVBoxLayout;
    auto* prisa = new QGroupBox(QStringLiteral("פריסת הרווח הריאלי"), f);
    auto* prisaLayout = new QVBoxLayout(prisa);
    chkPrisa = Named(controls_,
                     new QCheckBox(QStringLiteral("סימון לבקשה מפקיד השומה לפריסת הרווח הריאלי\n(עד 4 שנים אחורה, כולל שנת "
                                                  "המכירה או מספר שנות הבעלות\nבנכס לא כולל שנת הרכישה - לפי הנמוך שבהם)"),
                                   prisa),
                     QStringLiteral("chkPrisa"));
    prisaLayout->addWidget(chkPrisa);
    const char16_t* prisaText[3] = {u"פריסה לשנתיים", u"פריסה לשלש שנים", u"פריסה לארבע שנים"};
    auto* prisaGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        optPrisa[std::size_t(i)] = Named(controls_, new QRadioButton(QString::fromUtf16(prisaText[i]), prisa),
                                         QStringLiteral("optPrisa_%1").arg(i));
        prisaGroup->addButton(optPrisa[std::size_t(i)]);
        prisaLayout->addWidget(optPrisa[std::size_t(i)]);
        optPrisa[std::size_t(i)]->setEnabled(false);
    }
    connect(chkPrisa, &QCheckBox::toggled, this, [this, prisaGroup](bool on) {
        // An exclusive group does not let its checked button be cleared, so the exclusivity is
        // lifted while the choices are emptied and then restored.
        prisaGroup->setExclusive(false);
        for (QRadioButton* o : optPrisa) {
            if (!on) o->setChecked(false);
            o->setEnabled(on);
        }
        prisaGroup->setExclusive(true);
    });
    side->addWidget(prisa);

    // Makes a titled box with two choices named name_0 and name_1 and adds it to the side column.
    // The buttons exclude each other because they share the group box as parent. A holder, where
    // given, receives the box so that load can hide it for a company.
    const auto pair = [&](const QString& title, std::array<QRadioButton*, 2>& opts, const char* name, const char16_t* a,
                          const char16_t* b, QGroupBox** holder) {
        auto* box = new QGroupBox(title, f);
        auto* l = new QHBoxLayout(box);
        for (int i = 0; i < 2; ++i) {
            opts[std::size_t(i)] = Named(controls_, new QRadioButton(QString::fromUtf16(i == 0 ? a : b), box),
                                         QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
            l->addWidget(opts[std::size_t(i)]);
        }
        side->addWidget(box);
        if (holder) *holder = box;
        return box;
    };
    pair(QStringLiteral("בעלי הנכס"), optBaaloot, "optBaaloot", u"הנכס בבעלותי", u"הנכס בבעלות בן/בת זוגי", nullptr);
    chkBaaloot = Named(controls_, new QCheckBox(QStringLiteral("שנה לפני הנישואין/בירושה"), f), QStringLiteral("chkBaaloot"));
    side->addWidget(chkBaaloot);
    pair(QStringLiteral("מקום הנכס"), optMekomHaneches, "optMekomHaneches", u"ישראל", u"חו\"ל", nullptr);
    pair(QStringLiteral("הגדרת תושב"), optOToshav, "optOToshav", u"עולה חדש או תושב חוזר ותיק", u"תושב חוזר", &Fra1_4);
    pair(QStringLiteral("מניות לפי סעיף 102 לפקודה"), optMenayot102, "optMenayot102", u"כן", u"לא", &Fra1_5);
    Fra1_5->setToolTip(QStringLiteral("אם המכירה הינה מימוש של מניות שהונפקו עפי סעיף 102 לפקודה באמצעות נאמן בהקצאה"));
    side->addStretch();
    g->addLayout(side, 0, 2, row, 1);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(2, 2);
    g->setRowStretch(row, 1);
    return f;
}

// Builds the gain lines as empty cells that computeLines fills by name.
QFrame* frmMechiratNeches::buildFrame1() {
    auto* f = new QFrame(this);
    auto* g = new QGridLayout(f);
    g->addWidget(Caption(f, QStringLiteral("חישוב הרווח/ההפסד")), 0, 0, 1, 6);
    const char16_t* heads[5] = {u"סכום", u"תאריך", u"מדד",
                                u"חישוב יתרת מחיר מקורי מתואם (סכום כפול במדד מכירה ומחולק במדד רכישה)",
                                u"חישוב יתרת מחיר מקורי מתואם ל-31.12.93 (סכום כפול במדד נוב' 93 ומחולק במדד רכישה)"};
    for (int c = 0; c < 5; ++c) g->addWidget(Caption(f, QString::fromUtf16(heads[c])), 1, c + 1);
    struct Line {
        int n;
        const char16_t* caption;
        bool dated, adjusted;
    };
    const Line lines[] = {
        {1, u"1. המכירה", true, false},
        {2, u"2. עלות (מחיר מקורי למעט הוצ' השבחה ומחצית הוצ' החזקה)", true, true},
        {3, u"3. פחת שנצבר על העלות", true, true},
        {4, u"4. יתרת הוצ' גמר השבחה 1", true, true},
        {5, u"5. יתרת הוצ' גמר השבחה 2", true, true},
        {6, u"6. יתרת הוצ' גמר השבחה 3", true, true},
        {8, u"8. מחצית הוצ' החזקה שלא הותרו בניכוי ולא נזקפו לעלות", false, false},
        {9, u"9. יתרת מחיר מקורי (שורות 2 עד 8)", false, false},
        {10, u"10. הוצאות הקשורות במכירה שלא הופחתו מהתמורה", false, false},
    };
    int row = 2;
    for (const Line& l : lines) {
        g->addWidget(Caption(f, QString::fromUtf16(l.caption)), row, 0);
        g->addWidget(Value(controls_, f, QStringLiteral("LblSchoom_%1").arg(l.n)), row, 1);
        if (l.dated) {
            auto* d = Value(controls_, f, QStringLiteral("LblDate_%1").arg(l.n));
            // Value starts a label at "0", which would be no date.
            d->clear();
            g->addWidget(d, row, 2);
            g->addWidget(Value(controls_, f, QStringLiteral("LblMadad_%1").arg(l.n)), row, 3);
        }
        if (l.adjusted) {
            g->addWidget(Value(controls_, f, QStringLiteral("LblItraMekoriMetoam1_%1").arg(l.n)), row, 4);
            g->addWidget(Value(controls_, f, QStringLiteral("LblItraMekoriMetoam2_%1").arg(l.n)), row, 5);
        }
        ++row;
    }
    g->addWidget(Caption(f, QStringLiteral("סה") + kQ + QStringLiteral("כ")), row, 3);
    // These two totals carry the form's line numbers 11 and 12 as suffixes, although they stand in
    // the same row.
    g->addWidget(Value(controls_, f, QStringLiteral("LblItraMekoriMetoam1_11")), row, 4);
    g->addWidget(Value(controls_, f, QStringLiteral("LblItraMekoriMetoam2_12")), row++, 5);
    g->addWidget(Caption(f, QStringLiteral("15. סכום אינפלציוני.  חישוב: (11-9)")), row, 0);
    g->addWidget(Value(controls_, f, QStringLiteral("LblSchoomInf_0")), row++, 1);
    g->addWidget(Caption(f, QStringLiteral("16. רווח/הפסד הון.  חישוב: (1-9-10)")), row, 0);
    g->addWidget(Value(controls_, f, QStringLiteral("LblSchoomRvHon_0")), row++, 1);
    g->setColumnMinimumWidth(0, TwipsToPixels(3400));
    g->setColumnStretch(0, 4);
    for (int c = 1; c <= 5; ++c) g->setColumnStretch(c, 1);
    g->setRowStretch(row, 1);
    return f;
}

namespace {

// The lines 11 to 20a shared by the two offsets frames, on the frame's grid.
void GainHeader(QGridLayout* g, QWidget* f, std::map<QString, QWidget*>& map, int& row, bool four,
                QObject* filter) {
    // Both offsets frames exist at once and share controls_, so the same lines need two sets of
    // names; four picks the second set. Whoever fills a line has to fill both names or choose the
    // one of the frame in use.
    const QString s = four ? QStringLiteral("_1") : QString();
    struct L {
        const char16_t* caption;
        QString name;
    };
    const L lines[] = {
        {u"11. יתרת מחיר מקורי מתואם", four ? QStringLiteral("LblItraMekoriMetoam3_1") : QStringLiteral("LblItraMekoriMetoam3")},
        {u"12. יתרת מחיר מקורי מתואם ל 31.12.93", four ? QStringLiteral("LblItraMekoriMetoam4_1") : QStringLiteral("LblItraMekoriMetoam4")},
        {u"15. סכום אינפלציוני", four ? QStringLiteral("LblSchoomInf2") : QStringLiteral("LblSchoomInf_1")},
        {u"16. רווח/הפסד הון", four ? QStringLiteral("LblSchoomRvHon1") : QStringLiteral("LblSchoomRvHon_1")},
        {u"17. רווח ריאלי של הנכס המוחלף עד 1.1.2003", four ? QStringLiteral("LblSchoom17") : QStringLiteral("LblSchoom_17")},
    };
    for (const L& l : lines) {
        g->addWidget(Caption(f, QString::fromUtf16(l.caption)), row, 0);
        g->addWidget(Value(map, f, l.name), row++, 1);
    }
    g->addWidget(Caption(f, QStringLiteral("19. ניכוי בשל אזילה, נפט או סרטים לפי סעיף 91(ב2)")), row, 0);
    auto* b = Named(map, new QLineEdit(f), QStringLiteral("TXTNikooiAzila") + s);
    b->installEventFilter(filter);
    SetAmountBoxRule(b, 0, false);
    g->addWidget(b, row++, 1);
    g->addWidget(Caption(f, QStringLiteral("20. רווח ריאלי")), row, 0);
    g->addWidget(Value(map, f, four ? QStringLiteral("LblSchoom_0") : QStringLiteral("LblSchoom_20")), row++, 1);
    g->addWidget(Named(map, Caption(f, four ? QStringLiteral("20א. רווח ריאלי לחלוקה (20-13-14-17-19)")
                                            : QStringLiteral("20א. רווח ריאלי לחלוקה (20-17-19)")),
                       four ? QStringLiteral("LBL_34_1") : QStringLiteral("LBL_34")),
                 row, 0);
    g->addWidget(Value(map, f, four ? QStringLiteral("LblSchoom20a_1") : QStringLiteral("LblSchoom20a")), row++, 1);
}

} // namespace

// Builds the three-column offsets frame, used for a company and for tax years before 2012.
QFrame* frmMechiratNeches::buildFrame2() {
    auto* f = new QFrame(this);
    auto* g = new QGridLayout(f);
    int row = 0;
    GainHeader(g, f, controls_, row, false, this);
    const char16_t* heads[3] = {u"21. רווח ההון הריאלי עד למועד הקובע 1.1.2003 (20א X הייחס *) +17+19",
                                u"22. רווח הון ריאלי לאחר המועד הקובע 1.1.2003 (20א X הייחס *)",
                                u"23. סכום אינפלציוני חייב"};
    for (int k = 1; k <= 3; ++k) {
        // The headings are named LBL_27 to LBL_29 and the amounts below them LblSchoom_21 to
        // LblSchoom_23. load finds them by these names to reword or hide them for a company.
        auto* c = Named(controls_, Caption(f, QString::fromUtf16(heads[k - 1])), QStringLiteral("LBL_%1").arg(26 + k));
        g->addWidget(c, row, k);
        g->addWidget(Value(controls_, f, QStringLiteral("LblSchoom_%1").arg(20 + k)), row + 1, k);
    }
    row += 2;
    const char16_t* rows[4] = {u"24. קיזוז לפי סעיף 96", u"25. הפסדי הון הניתנים לקיזוז", u"26. הפסדים מעסק הניתנים לקיזוז",
                               u"27. יתרת ניכוי בשל אינפלציה מועבר"};
    for (int r = 0; r < 4; ++r) {
        g->addWidget(Caption(f, QString::fromUtf16(rows[r])), row, 0);
        for (int k = 1; k <= 3; ++k) {
            auto* b = Named(controls_, new QLineEdit(f),
                            QStringLiteral("%1_%2").arg(QString::fromLatin1(kThreeRows[r])).arg(k));
            // textChanged also fires when the program sets the text, so filling in stored offsets
            // updates the totals just as typing does.
            connect(b, &QLineEdit::textChanged, this, [this] { recomputeTotals(); });
            g->addWidget(b, row, k);
        }
        ++row;
    }
    g->addWidget(Caption(f, QStringLiteral("28. סה") + kQ + QStringLiteral("כ רווח")), row, 0);
    for (int k = 1; k <= 3; ++k) g->addWidget(Value(controls_, f, QStringLiteral("LblSachRevah_%1").arg(k)), row, k);
    ++row;
    g->addWidget(Caption(f, QStringLiteral("29. המס על הרווח")), row, 0);
    const char16_t* rates[3] = {u"מס שולי/מס חברות", u"עד 20%", u"10%"};
    const int rateLabels[3] = {0, 43, 44};
    for (int k = 1; k <= 3; ++k)
        g->addWidget(Named(controls_, Caption(f, QString::fromUtf16(rates[k - 1])),
                           QStringLiteral("LBL_%1").arg(rateLabels[k - 1])),
                     row, k);
    ++row;
    g->addWidget(Named(controls_,
                       Caption(f, QStringLiteral("* ") + kQ + QStringLiteral("היחס") + kQ +
                                      QStringLiteral(" - יחס התקופות עד למועד הקובע: התקופה מיום הרכישה ועד המועד הקובע "
                                                     "1.1.2003 בימים, חלקי התקופה שמיום הרכישה ועד ליום המכירה.")),
                       QStringLiteral("LBL_45")),
                 row++, 0, 1, 4);
    g->setColumnMinimumWidth(0, TwipsToPixels(3400));
    g->setColumnStretch(0, 3);
    for (int c = 1; c <= 3; ++c) g->setColumnStretch(c, 1);
    g->setRowStretch(row, 1);
    return f;
}

// The remark boxes are filled by leaveOffsets and stored by finish.
QFrame* frmMechiratNeches::buildFrame3() {
    auto* f = new QFrame(this);
    auto* v = new QVBoxLayout(f);
    v->addWidget(Caption(f, QStringLiteral("הערות בקשר למכירה שיירשמו בתחתית הדפסת טופס מכירת נכס 1399")));
    for (int i = 1; i <= 4; ++i) {
        auto* b = Named(controls_, new QLineEdit(f), QStringLiteral("TxtRemark_%1").arg(i));
        b->setMaxLength(70);
        b->installEventFilter(this);
        v->addWidget(b);
    }
    v->addStretch();
    return f;
}

// Builds the four-column offsets frame, used for an individual from tax year 2012 on.
QFrame* frmMechiratNeches::buildFrame4() {
    auto* f = new QFrame(this);
    auto* g = new QGridLayout(f);
    int row = 0;
    GainHeader(g, f, controls_, row, true, this);
    const char16_t* heads[4] = {u"21. רווח ריאלי עד המועד הקובע", u"22. רווח ריאלי מהמועד הקובע עד מועד השינוי",
                                u"23. רווח ריאלי לאחר מועד השינוי", u"24. סכום אינפלציוני חייב"};
    for (int k = 0; k < 4; ++k) {
        g->addWidget(Caption(f, QString::fromUtf16(heads[k])), row, k + 1);
        // LblSchoom21 here and LblSchoom_21 of the three-column frame are different controls; the
        // underscore is the whole difference between the two sets.
        g->addWidget(Value(controls_, f, QStringLiteral("LblSchoom%1").arg(21 + k)), row + 1, k + 1);
    }
    row += 2;
    const char16_t* rows[3] = {u"25. קיזוז לפי סעיף 96", u"26. הפסדי הון הניתנים לקיזוז", u"27. הפסדים מעסק הניתנים לקיזוז"};
    for (int r = 1; r <= 3; ++r) {
        g->addWidget(Caption(f, QString::fromUtf16(rows[r - 1])), row, 0);
        for (int k = 0; k < 4; ++k) {
            if (k == 3 && r == 1) continue;   // no section-96 offset against the inflationary amount
            auto* b = Named(controls_, new QLineEdit(f),
                            QStringLiteral("%1_%2").arg(QString::fromLatin1(kFourColumns[k])).arg(r));
            connect(b, &QLineEdit::textChanged, this, [this] { recomputeTotals(); });
            g->addWidget(b, row, k + 1);
        }
        ++row;
    }
    g->addWidget(Caption(f, QStringLiteral("28. סה") + kQ + QStringLiteral("כ רווח")), row, 0);
    for (int k = 0; k < 4; ++k) g->addWidget(Value(controls_, f, QStringLiteral("LblSachRevah%1").arg(21 + k)), row, k + 1);
    ++row;
    g->addWidget(Caption(f, QStringLiteral("29. המס על הרווח")), row, 0);
    const char16_t* rates[4] = {u"מס שולי", u"25%/20%", u"30%/25%", u"10%"};
    for (int k = 0; k < 4; ++k) g->addWidget(Caption(f, QString::fromUtf16(rates[k])), row, k + 1);
    ++row;
    g->addWidget(Caption(f, QStringLiteral("*  המועד הקובע 1.1.2003   מועד השינוי 1.1.2012")), row++, 0, 1, 5);
    g->setColumnMinimumWidth(0, TwipsToPixels(3400));
    g->setColumnStretch(0, 3);
    for (int c = 1; c <= 4; ++c) g->setColumnStretch(c, 1);
    g->setRowStretch(row, 1);
    return f;
}

// ---- Load ----------------------------------------------------------------------------------

void frmMechiratNeches::load() {
    PlaceAssetForm(this);
    if (!gMadadFile.isOpen()) OpenMadadTable();
    OpenFileGra();
    gRnpFile.read(asset_, gRecRnp);
    gRecPht = NewRecPht();
    gPhtFile.read(asset_, gRecPht);
    setWindowTitle(QStringLiteral("מכירת נכס מספר ") + QString::number(asset_) + QStringLiteral(" - ") +
                   gRecRnp.shamneches.trimmed());
    purchaseDate_ = gRecRnp.daterechisha.str();

    // Defaults for a first sale; a stored sale overrides them in fillFrame0.
    optBaaloot[0]->setChecked(true);
    optMekomHaneches[0]->setChecked(true);
    // 0 means that no sale is stored yet. leaveFrame0 then allocates a record, so opening the
    // window and closing it again does not add one.
    graRecNo_ = FindAndCleanSale(asset_);
    gGraRecNo = graRecNo_;
    ResetMechiraRecord();
    if (graRecNo_ > 0) {
        gGraFile.read(graRecNo_, gRecGra);
        fillFrame0(gRecGra);
    }
    // After the stored sale's date is on screen: the year's depreciation runs
    // to it.
    showCostAndAccumulated();
    SetKeyboardHebrew();
    step_ = 0;
    parts_ = int(ImprovementsOf(asset_).size());
    // Every business kind other than "2" and "3" is handled as a company, an empty one included.
    company_ = gBusinessKind != QLatin1String("2") && gBusinessKind != QLatin1String("3");
    if (company_) {
        for (const QString& n : {QStringLiteral("LBL_28"), QStringLiteral("LblSchoom_22"), QStringLiteral("LBL_43"),
                                 QStringLiteral("LBL_34"),
                                 QStringLiteral("LBL_45"), QStringLiteral("LblSchoom20a"), QStringLiteral("LblSachRevah_2")})
            control(n)->hide();
        for (const char* r : kThreeRows) control(QString::fromLatin1(r) + QStringLiteral("_2"))->hide();
        label(QStringLiteral("LBL_27"))->setText(QStringLiteral("21. רווח ההון הריאלי"));
        label(QStringLiteral("LBL_0"))->setText(QStringLiteral("מס חברות"));
        Fra1_4->hide();
        Fra1_5->hide();
        return;
    }
    if (gShnatMasNum >= 2012) {
        // These offsets are kept as texts and shown as stored. The fourth column has no box in its
        // first row, hence the test for null.
        const auto texts = LoadFourColumnOffsets(gRecGra);
        for (int k = 0; k < 4; ++k)
            for (int r = 1; r <= 3; ++r)
                if (QLineEdit* b = box(QStringLiteral("%1_%2").arg(QString::fromLatin1(kFourColumns[k])).arg(r)))
                    b->setText(texts[std::size_t(k)][std::size_t(r - 1)]);
    }
    Fra1_4->show();
    optOToshav[0]->setChecked(gRecGra.olehHadash.str() == QLatin1String("1"));
    // If the record carries both flags, the first choice wins; if it carries neither, both buttons
    // stay unchecked.
    optOToshav[1]->setChecked(!optOToshav[0]->isChecked() && gRecGra.toshavHozer.str() == QLatin1String("1"));
    Fra1_5->show();
    optMenayot102[0]->setChecked(gRecGra.menayot102.str() == QLatin1String("1"));
    // Anything but a stored "1" counts as no, so one of the two is checked from the start.
    optMenayot102[1]->setChecked(!optMenayot102[0]->isChecked());
}

// Puts a stored sale back on the entries frame, field by field the reverse of what leaveFrame0
// stores.
void frmMechiratNeches::fillFrame0(const RecGra& r) {
    box(QStringLiteral("TXT_0"))->setText(QString::number(r.schoomMechira));
    box(QStringLiteral("TXT_1"))->setText(QString::number(r.holdingExpenses));
    box(QStringLiteral("TXT_2"))->setText(QString::number(r.saleExpenses));
    box(QStringLiteral("TXT_3"))->setText(r.koneName.trimmed());
    box(QStringLiteral("TXT_4"))->setText(QString::number(r.values695[1]));
    // The record holds ddmmyyyy and the box shows day and month: 31122015 becomes 31-12. The year
    // is left out because it is taken from the tax year.
    const QString d = r.dateMechira.str();
    mskDate->setText(d.mid(0, 2) + QChar('-') + d.mid(2, 2));
    ChckBmMahooti->setChecked(Val(r.bmMahooti.str()) != 0);
    chkHafkaa->setChecked(Val(r.hafkaa.str()) != 0);
    // Checking this box enables the choices of years through its toggled signal, so it comes
    // before one of them is chosen.
    chkPrisa->setChecked(Val(r.prisa.str()) != 0);
    if (chkPrisa->isChecked()) {
        const int n = int(Val(r.prisaYears.str()));
        // 2, 3 and 4 years are choices 0, 1 and 2; another stored number falls to choice 2, four
        // years.
        optPrisa[std::size_t(n >= 2 && n <= 4 ? n - 2 : 2)]->setChecked(true);
    }
    (r.baaloot.str() == QLatin1String("1") ? optBaaloot[1] : optBaaloot[0])->setChecked(true);
    chkBaaloot->setChecked(r.baalootBefore.str() == QLatin1String("1"));
    (r.mekomHaneches.str() == QLatin1String("1") ? optMekomHaneches[1] : optMekomHaneches[0])->setChecked(true);
    chkZadKashoor->setChecked(r.zadKashoor.str() == QLatin1String("1"));
}

// ---- Steps -----------------------------------------------------------------------------------

void frmMechiratNeches::showFrame(int frame) {
    for (int i = 0; i < 5; ++i) Fra[std::size_t(i)]->setVisible(i == frame);
    step_ = frame;
}

// Joins the box's dd-mm to the tax year, so 31-12 in 2015 gives 31122015. A half-typed date gives
// a text that is no valid date, which showCostAndAccumulated tests for.
QString frmMechiratNeches::saleDdmmyyyy() const {
    const QString t = mskDate->text();
    return t.mid(0, 2) + t.mid(3, 2) + gShnatMas;
}

// The cost and the depreciation accumulated on it of frame 0: this year's
// depreciation runs to the sale date as soon as a whole date is typed (the
// register gets it only when frame 0 is left), else as the register has it.
void frmMechiratNeches::showCostAndAccumulated() {
    // The typed date goes into a copy, so gRecRnp keeps the register's own sale date.
    RecRnp rnp = gRecRnp;
    const QString sale = saleDdmmyyyy();
    if (DateFromDdmmyyyy(sale).isValid()) rnp.datemechira.set(sale);
    const PhatYear year = CalcPhat(rnp, gRecPht, gShnatMasNum);
    label(QStringLiteral("LBL_3"))->setText(QString::number(gRecRnp.mehirmekori));
    // Shown as a negative number: 300 for this year and 1200 from before appear as -1500, and
    // readers of LBL_6 turn the sign back. The sum is made in 64 bits so that two large amounts
    // cannot overflow.
    label(QStringLiteral("LBL_6"))->setText(QString::number(-(std::int64_t(year.amount) + gRecPht.phatnizbarkodem)));
}

// The resident status and the section-102 flag of an individual's sale.
void frmMechiratNeches::storeResidentFlags() {
    RecGra& r = gRecGra;
    if (optOToshav[0]->isChecked()) {
        r.olehHadash.set(QStringLiteral("1"));
        r.toshavHozer.set(QStringLiteral("0"));
    } else if (optOToshav[1]->isChecked()) {
        r.toshavHozer.set(QStringLiteral("1"));
        r.olehHadash.set(QStringLiteral("0"));
    }
    r.menayot102.set(optMenayot102[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Reading the record back leaves gRecGra holding what the file holds. graRecNo_ must be set by
// then, which leaveFrame0 does before its first write.
void frmMechiratNeches::writeRecord() {
    gGraFile.write(graRecNo_, gRecGra);
    gGraFile.read(graRecNo_, gRecGra);
}

void frmMechiratNeches::writeSaleDate(std::int32_t asset, const QString& ddmmyyyy) {
    RecRnp r{};
    UpdateRecord(gRnpFile, asset, r, [&ddmmyyyy](RecRnp& rec) { rec.datemechira.set(ddmmyyyy); });
}

// The date and the buyer's name are tested on every step, not just on the entries frame; the
// question about a price of 0 is asked there alone. Only then does the current frame's own step
// run, which decides whether to move on.
void frmMechiratNeches::cmdNext_Click() {
    CheckDate(mskDate->text() + QChar('-') + gShnatMas, QString());
    if (gDateError) {
        gCancelAction = true;
        return;
    }
    if (step_ == 0 && Val(box(QStringLiteral("TXT_0"))->text()) == 0) {
        AskYesNo(QString(QChar(kLrm)) + QStringLiteral("?") + QStringLiteral("ביקשת לבצע מכירה במחיר 0 האם להמשיך"),
                 QString(), 0);
        if (gMsgAnswer != kMsgYes) return;
    }
    if (box(QStringLiteral("TXT_3"))->text().trimmed().isEmpty()) {
        AssetMessage(QStringLiteral("נא רשום את שם הרוכש"));
        return;
    }
    switch (step_) {
    case 0: leaveFrame0(); break;
    case 1: leaveFrame1(); break;
    case 2: leaveOffsets(false); break;
    case 4: leaveOffsets(true); break;
    case 3: finish(); break;
    default: break;
    }
}

// Both offsets frames go back to the gain lines. From the remarks there is no way back, and on the
// entries frame the button does nothing.
void frmMechiratNeches::cmdPrevious_Click() {
    if (step_ == 1) showFrame(0);
    else if (step_ == 2 || step_ == 4) showFrame(1);
}

// Stores the entries and moves on to the gain lines. The sale date goes to the register first and
// the records are read again, so that the depreciation shown, stored and used below runs to that
// date. Returns false, with the entries kept, when the calculation stops.
bool frmMechiratNeches::leaveFrame0() {
    const QString sale = saleDdmmyyyy();
    writeSaleDate(asset_, sale);
    gRnpFile.read(asset_, gRecRnp);
    gRecPht = NewRecPht();
    gPhtFile.read(asset_, gRecPht);
    purchaseDate_ = gRecRnp.daterechisha.str();
    showCostAndAccumulated();

    if (graRecNo_ == 0) graRecNo_ = AllocateSale(asset_);
    gGraRecNo = graRecNo_;
    gGraFile.read(graRecNo_, gRecGra);
    // Kept to tell whether the entries differ from those the stored figures were computed from.
    const RecGra before = gRecGra;
    RecGra& r = gRecGra;
    r.schoomMechira = Whole(value(QStringLiteral("TXT_0")));
    r.dateMechira.set(sale);
    r.holdingExpenses = Whole(value(QStringLiteral("TXT_1")));
    r.saleExpenses = Whole(value(QStringLiteral("TXT_2")));
    r.koneName.set(box(QStringLiteral("TXT_3"))->text().trimmed());
    r.zadKashoor.set(chkZadKashoor->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // LBL_6 shows the accumulated depreciation as a negative number, while the record takes its
    // size.
    r.phatNizbar = Whole(std::fabs(value(QStringLiteral("LBL_6"))));
    r.values695[1] = Whole(value(QStringLiteral("TXT_4")));
    r.hafkaa.set(chkHafkaa->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    r.bmMahooti.set(ChckBmMahooti->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    r.prisa.set(chkPrisa->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // "1" stands for no spreading. The choices 0 to 2 give 2 to 4 years, as fillFrame0 reads them.
    QString years = QStringLiteral("1");
    for (int i = 0; i < 3; ++i)
        if (optPrisa[std::size_t(i)]->isChecked()) years = QString::number(i + 2);
    r.prisaYears.set(years);
    r.baaloot.set(optBaaloot[1]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    r.baalootBefore.set(chkBaaloot->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    r.mekomHaneches.set(optMekomHaneches[1]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (!company_) {
        Fra1_5->show();
        storeResidentFlags();
    }
    // The figures of an earlier walk belong to its entries: new entries take
    // them away, and each step writes its own again as it passes.
    if (!SameSaleEntries(before, r)) ClearSaleFigures(r);
    // Written before the calculation, so the entries are on file even if it stops.
    writeRecord();
    if (computeLines()) return true;
    // A calculation that stops leaves no figure beside the entries: the form
    // is refused until the sale is walked through again.
    ClearSaleFigures(gRecGra);
    writeRecord();
    return false;
}

// Computes the gain lines from the entries frame and shows them. The cost lines are filled before
// the error is looked at, so a failed run still shows the dates and indexes it got. The record is
// changed and frame 1 opened only on success.
bool frmMechiratNeches::computeLines() {
    GainInputs in;
    in.sale = Whole(value(QStringLiteral("TXT_0")));
    in.saleDate = saleDdmmyyyy();
    in.cost = CLngRoundOr0(value(QStringLiteral("LBL_3")));
    // Turns the displayed -1500 back into 1500.
    in.depreciation = CLngRoundOr0(-value(QStringLiteral("LBL_6")));
    in.purchaseDate = purchaseDate_;
    in.holdingExpenses = value(QStringLiteral("TXT_1"));
    in.saleExpenses = value(QStringLiteral("TXT_2"));
    if (parts_ > 0) in.improvements = ImprovementsOf(asset_);
    const GainError error = ComputeGainLines(in, lines_);

    setValue(QStringLiteral("LblSchoom_1"), lines_.line1);
    label(QStringLiteral("LblDate_1"))->setText(lines_.saleDate);
    setValue(QStringLiteral("LblMadad_1"), lines_.saleIndex);
    // An index of 0 brings this warning, but does not end the method by itself; only the error
    // returned by ComputeGainLines does.
    if (lines_.saleIndex == 0)
        ShowMessage(QString(QChar(kLrm)) + QStringLiteral("!") + QStringLiteral("נא שים לב") + QChar('\n') + QChar(kLrm) +
                        QStringLiteral("מדד יום המכירה 0") + QChar('\n') + QStringLiteral("נא לעדכן את טבלת המדדים"),
                    QString(), false);
    // lines_.cost is indexed by the form's line number, so 2 is the cost, 3 its depreciation and 4
    // to 6 the improvements.
    for (int l = 2; l <= 6; ++l) {
        const CostLine& c = lines_.cost[std::size_t(l)];
        setValue(QStringLiteral("LblSchoom_%1").arg(l), c.amount);
        if (QLabel* d = label(QStringLiteral("LblDate_%1").arg(l))) d->setText(c.date);
        setValue(QStringLiteral("LblMadad_%1").arg(l), c.index);
        setValue(QStringLiteral("LblItraMekoriMetoam1_%1").arg(l), c.adjusted);
        setValue(QStringLiteral("LblItraMekoriMetoam2_%1").arg(l), c.adjusted93);
    }
    if (error == GainError::NoPurchaseDate) {
        AssetMessage(QStringLiteral("לנכס לא נרשם תאריך רכישה חוקי") + QChar('\n') +
                     QStringLiteral("נא רשום לנכס תאריך רכישה בטופס הפחת"));
        return false;
    }
    if (error != GainError::None) return false;   // the look-up has told why
    gRecGra.madadMechira = lines_.saleIndex;
    gRecGra.madadRechisha = lines_.purchaseIndex;
    // Line 12 as computed here is the one the printed form shows, whatever
    // the indexes or the register say by the time it is printed.
    gRecGra.line12 = lines_.line12;
    gRecGra.line12Recorded.set(QStringLiteral("1"));
    writeRecord();
    setValue(QStringLiteral("LblSchoom_8"), lines_.line8);
    setValue(QStringLiteral("LblSchoom_9"), lines_.line9);
    setValue(QStringLiteral("LblSchoom_10"), lines_.line10);
    setValue(QStringLiteral("LblItraMekoriMetoam1_11"), lines_.line11);
    setValue(QStringLiteral("LblItraMekoriMetoam2_12"), lines_.line12);
    setValue(QStringLiteral("LblSchoomInf_0"), lines_.line15);
    QLabel* gain = label(QStringLiteral("LblSchoomRvHon_0"));
    gain->setText(Num(lines_.line16));
    gain->setStyleSheet(lines_.line16 < 0 ? QStringLiteral("color: red;") : QString());
    // Both offsets frames receive the figures, so whichever one comes next is already filled.
    for (const char* n : {"LblSchoomRvHon_1", "LblSchoomRvHon1"}) setValue(QString::fromLatin1(n), lines_.line16);
    for (const char* n : {"LblSchoom_17", "LblSchoom17"}) setValue(QString::fromLatin1(n), value(QStringLiteral("TXT_4")));
    showFrame(1);
    return true;
}

// Fills the offsets frames and opens the one that fits the sale: four columns for an individual
// from tax year 2012, three otherwise. If the gain cannot be divided, the gain lines stay on
// screen.
bool frmMechiratNeches::leaveFrame1() {
    for (const char* n : {"LblItraMekoriMetoam3", "LblItraMekoriMetoam3_1"}) setValue(QString::fromLatin1(n), lines_.line11);
    for (const char* n : {"LblItraMekoriMetoam4", "LblItraMekoriMetoam4_1"}) setValue(QString::fromLatin1(n), lines_.line12);
    for (const char* n : {"LblSchoomInf_1", "LblSchoomInf2"}) setValue(QString::fromLatin1(n), lines_.line15);
    const bool four = !company_ && gShnatMasNum >= 2012;
    setValue(four ? QStringLiteral("TXTNikooiAzila_1") : QStringLiteral("TXTNikooiAzila"), gRecGra.values695[3]);
    if (!showComponents(true)) return false;
    // The grid is indexed by column and then row, both from 0, while the box names count columns
    // from 1. The four-column boxes were filled in load.
    const OffsetGrid offsets = LoadThreeColumnOffsets(gRecGra, company_);
    for (int r = 0; r < 4; ++r)
        for (int k = 1; k <= 3; ++k)
            setValue(QStringLiteral("%1_%2").arg(QString::fromLatin1(kThreeRows[r])).arg(k),
                     offsets[std::size_t(k - 1)][std::size_t(r)]);
    // Needed although the boxes have their own signal: an offset set to the text it already had
    // raises none, while the component above it may have changed.
    recomputeTotals();
    showFrame(four ? 4 : 2);
    return true;
}

// Divides the gain into its components and shows them on both offsets frames. tell is true when
// the user moves on, and errors are then reported; while typing it is false, and an error leaves
// figures and components_ as they were.
bool frmMechiratNeches::showComponents(bool tell) {
    const bool four = !company_ && gShnatMasNum >= 2012;
    ComponentInputs in;
    in.line9 = lines_.line9;
    in.line11 = lines_.line11;
    in.line12 = lines_.line12;
    in.line16 = lines_.line16;
    in.line17 = value(QStringLiteral("TXT_4"));
    in.line19 = value(four ? QStringLiteral("TXTNikooiAzila_1") : QStringLiteral("TXTNikooiAzila"));
    in.purchaseDate = purchaseDate_;
    in.saleDate = saleDdmmyyyy();
    in.taxYear = gShnatMasNum;
    in.company = company_;
    // Computed into a local first, so that a silent failure does not overwrite the last good
    // components that leaveOffsets stores.
    GainComponents computed;
    const SplitError error = ComputeComponents(in, computed);
    if (error != SplitError::None && !tell) return false;   // the frame keeps what it showed
    components_ = computed;
    if (error == SplitError::NoPurchaseDate) {
        AssetMessage(QStringLiteral("לנכס לא נרשם תאריך רכישה חוקי") + QChar('\n') +
                     QStringLiteral("לא ניתן לחלק את הרווח בין המועדים"));
        return false;
    }
    if (error == SplitError::SameDay) {
        AssetMessage(QStringLiteral("תאריך המכירה זהה לתאריך הרכישה") + QChar('\n') +
                     QStringLiteral("לא ניתן לחלק את הרווח לפי ימים"));
        return false;
    }
    const GainComponents& c = components_;
    for (const char* n : {"LblSchoom_20", "LblSchoom_0"}) setValue(QString::fromLatin1(n), c.line20);
    for (const char* n : {"LblSchoom20a", "LblSchoom20a_1"}) setValue(QString::fromLatin1(n), c.line20a);
    setValue(QStringLiteral("LblSchoom_21"), c.line21);
    setValue(QStringLiteral("LblSchoom_22"), c.line22);
    setValue(QStringLiteral("LblSchoom_23"), c.line23);
    setValue(QStringLiteral("LblSchoom21"), c.four21);
    setValue(QStringLiteral("LblSchoom22"), c.four22);
    setValue(QStringLiteral("LblSchoom23"), c.four23);
    setValue(QStringLiteral("LblSchoom24"), c.four24);
    return true;
}

void frmMechiratNeches::recomputeTotals() {
    for (int k = 1; k <= 3; ++k) {
        std::array<double, 4> o{};
        // The component stands in LblSchoom_21 to LblSchoom_23 for columns 1 to 3, hence 20 + k
        // below.
        for (int r = 0; r < 4; ++r) o[std::size_t(r)] = value(QStringLiteral("%1_%2").arg(QString::fromLatin1(kThreeRows[r])).arg(k));
        setValue(QStringLiteral("LblSachRevah_%1").arg(k), ColumnTotal(value(QStringLiteral("LblSchoom_%1").arg(20 + k)), o));
    }
    for (int k = 0; k < 4; ++k) {
        std::array<double, 4> o{};
        for (int r = 1; r <= 3; ++r) o[std::size_t(r - 1)] = value(QStringLiteral("%1_%2").arg(QString::fromLatin1(kFourColumns[k])).arg(r));
        setValue(QStringLiteral("LblSachRevah%1").arg(21 + k), ColumnTotal(value(QStringLiteral("LblSchoom%1").arg(21 + k)), o));
    }
}

// Checks the offsets against the components, stores both and opens the remarks. A refusal comes
// before the record is touched, so the user can correct the boxes and press Next again.
bool frmMechiratNeches::leaveOffsets(bool four) {
    recomputeTotals();
    std::vector<double> components, totals;
    if (four) {
        for (int k = 0; k < 4; ++k) {
            components.push_back(value(QStringLiteral("LblSchoom%1").arg(21 + k)));
            totals.push_back(value(QStringLiteral("LblSachRevah%1").arg(21 + k)));
        }
    } else {
        for (int k = 1; k <= 3; ++k) {
            components.push_back(value(QStringLiteral("LblSchoom_%1").arg(20 + k)));
            totals.push_back(value(QStringLiteral("LblSachRevah_%1").arg(k)));
        }
    }
    if (!OffsetsPass(components, totals)) {
        AssetMessage(OffsetsTooHighMessage(), ProgramTitle());
        return false;
    }
    const double line19 = value(four ? QStringLiteral("TXTNikooiAzila_1") : QStringLiteral("TXTNikooiAzila"));
    StoreComponents(gRecGra, components_, lines_.line16, lines_.line15, line19);
    if (four) {
        // The texts are stored as typed, not as numbers. The missing box of the fourth column
        // leaves its text empty.
        std::array<std::array<QString, 3>, 4> texts{};
        for (int k = 0; k < 4; ++k)
            for (int r = 1; r <= 3; ++r)
                if (QLineEdit* b = box(QStringLiteral("%1_%2").arg(QString::fromLatin1(kFourColumns[k])).arg(r)))
                    texts[std::size_t(k)][std::size_t(r - 1)] = b->text();
        StoreFourColumnOffsets(gRecGra, texts);
    } else {
        OffsetGrid o{};
        for (int r = 0; r < 4; ++r)
            for (int k = 1; k <= 3; ++k)
                o[std::size_t(k - 1)][std::size_t(r)] = value(QStringLiteral("%1_%2").arg(QString::fromLatin1(kThreeRows[r])).arg(k));
        StoreThreeColumnOffsets(gRecGra, o, company_);
    }
    if (!company_) storeResidentFlags();
    writeRecord();
    // The trailing blanks of a stored remark are dropped; left in, they would use up part of the
    // box's 70 characters.
    for (int i = 1; i <= 4; ++i) {
        QString t = gRecGra.remark[std::size_t(i - 1)].str();
        while (t.endsWith(QChar(' '))) t.chop(1);
        box(QStringLiteral("TxtRemark_%1").arg(i))->setText(t);
    }
    showFrame(3);
    box(QStringLiteral("TxtRemark_1"))->setFocus();
    return true;
}

// Stores the remarks and the sale date, then asks whether to end. Answering no goes back to the
// entries with the sale already on file.
void frmMechiratNeches::finish() {
    for (int i = 1; i <= 4; ++i) gRecGra.remark[std::size_t(i - 1)].set(box(QStringLiteral("TxtRemark_%1").arg(i))->text());
    writeRecord();
    const QString sale = saleDdmmyyyy();
    writeSaleDate(asset_, sale);
    // Without an open asset window there is no grid to mark, and the files are written all the
    // same.
    VsGrid* grid = frmKlitaPhat::Instance() ? frmKlitaPhat::Instance()->grid() : nullptr;
    const auto markRow = [grid, &sale](int row) {
        if (!grid || row < 0 || row >= grid->Rows()) return;
        grid->setTextMatrix(row, grid->ColIndex(QStringLiteral("datemechira")), CellDate(sale));
    };
    markRow(gridRow_);
    AskYesNo(QStringLiteral("האם לסיים?"), QString(), 0);
    if (gMsgAnswer != kMsgYes) {
        showFrame(0);
        return;
    }
    // The improvements counted with this asset are sold with it, so they get the same date in the
    // register, but only after the user has agreed to end.
    if (parts_ > 0)
        for (const Improvement& part : ImprovementsOf(asset_)) {
            writeSaleDate(part.asset, sale);
            // An asset's row is its number plus 1, so asset 1 is in row 2; markRow ignores a row
            // outside the grid.
            markRow(part.asset + 1);
        }
    close();
}

// ---- Keys and closing --------------------------------------------------------------------------

bool frmMechiratNeches::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int key = VbKeyCode(k);
    const QString name = watched->objectName();
    if (name.startsWith(QLatin1String("TxtRemark_"))) {
        if (key != kKeyReturn) return false;
        // Sends a Tab in place of the Enter, so the focus follows the tab order from one remark to
        // the next.
        SendKeysShell(QStringLiteral("{TAB}"), false);
        return true;
    }
    if (!name.startsWith(QLatin1String("TXT_"))) return false;
    // The digits after "TXT_" are the box's index, so Enter in TXT_3 leads to TXT_4, and from
    // TXT_4 on to chkHafkaa.
    const int index = int(Val(name.mid(4)));
    if (key == kKeyReturn) {
        if (index < 4) box(QStringLiteral("TXT_%1").arg(index + 1))->setFocus();
        else chkHafkaa->setFocus();
        return true;
    }
    // The amounts' characters pass their rule (amountLine).
    return false;
}

// Brings the asset window back, if there is one, at the first close event only. Nothing is saved
// here: a step not yet left with Next is lost.
void frmMechiratNeches::closeEvent(QCloseEvent* e) {
    if (!closed_) {
        closed_ = true;
        if (frmKlitaPhat* w = frmKlitaPhat::Instance()) w->show();
    }
    e->accept();
}

} // namespace kem
