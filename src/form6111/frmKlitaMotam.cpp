/*
 * Shows the adjustment lines of the reconciliation report in an editable grid, with running totals
 * and the losses carried forward, and prints or saves them. Opening makes sure the year's line
 * file has content, fills the grid and computes the totals; the edit handlers then keep the grid
 * consistent and recompute. gridRows() turns the grid back into rows for the totals and for
 * SaveMotamGrid. gDirty collects unsaved changes, and closing asks about them. Grid row r is
 * record r of gMtnFile up to kMtnRecords, so row numbers carry meaning throughout.
 */
#include "form6111/frmKlitaMotam.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "form6111/MotamGrid.h"
#include "form6111/MotamReport.h"
#include "form6111/MotamSettings.h"
#include "form6111/frmHagdarotShnatiMotam.h"
#include "form6111/frmShowTofes6111.h"
#include "form6111/globals.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/TextAlign.h"
#include "platform/ColorRef.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/cp1255.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "reports/ReportSupport.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shell/mdlResize.h"

namespace kem {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The left-to-right mark is put next to punctuation in the Hebrew messages so that it lands on the
// intended side of the text.
const QString kMark = QString(QChar(kLrm));
const QColor kBlue(0, 0, 255), kRed(255, 0, 0), kBlack(0, 0, 0), kGreen(0, 128, 0);
// Background of the amount cells that ComputeMotamTotals reports as refused.
const QColor kRefused(255, 210, 210);
constexpr int kLayoutRecord = 9;
constexpr int kKeyF7Code = 118;
constexpr int kKeyMinus = 189, kKeyEquals = 187;
// From this grid row on, the check box in column 4 cannot be edited.
constexpr int kFirstUncheckedNote = 159;

QString Question(const QStringList& lines) { return lines.join(kCrLf); }

// AskYesNo leaves its reply in gMsgAnswer, which Tell() overwrites too, so the reply is turned
// into a bool before another box can appear.
bool Ask(const QStringList& lines) {
    AskYesNo(Question(lines), ProgramTitle(), 0);
    return gMsgAnswer == kMsgYes;
}

void Tell(const QStringList& lines) {
    Beep();
    MsgBoxRequest r;
    r.text = Question(lines);
    r.title = ProgramTitle();
    gMsgAnswer = ShowMsgBox(r);
}

// The label shows the size of the number without a minus sign and leaves the sign to the colour:
// -1234 appears as 1,234 in red, and zero counts as positive and is blue. A fixed colour replaces
// that choice, but the sign is still dropped.
void ColourLabel(QLabel* l, double signedValue, const QColor* fixed = nullptr) {
    const QColor c = fixed ? *fixed : (signedValue >= 0 ? kBlue : kRed);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(c.name()));
    l->setText(Format(std::fabs(signedValue), QStringLiteral("#,##0")));
}

} // namespace

frmKlitaMotam::frmKlitaMotam(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmKlitaMotam"));
    // Closing the window deletes it, so a pointer returned by Open() must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("קליטת תנועות לדוח התאמה למס הכנסה"));
    build();
    load();
}

frmKlitaMotam::~frmKlitaMotam() = default;

// The new window has no parent or owner here and frees itself on closing. Size and position are
// given in twips. AttachFormLayout has its counterpart in LayoutFormUnload, which closeEvent
// calls.
frmKlitaMotam* frmKlitaMotam::Open() {
    auto* w = new frmKlitaMotam;
    ShellShowChildWindow(w);
    SetFormTwips(w, {262, 0, 10815, 7905});
    AttachFormLayout(w, kLayoutRecord);
    return w;
}

// ---- Building ---------------------------------------------------------------

void frmKlitaMotam::build() {
    auto* main = new QVBoxLayout(this);
    buildGrid();
    main->addWidget(vsMT, 1);

    auto* totals = new QGridLayout;
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // Label8 takes the total of the additions, Label7 that of the deductions, Label1 the net of
    // the two, Label2 the book profit and Label3 the adjusted profit. They stay empty until
    // ShowMotamTotals() fills them.
    Label8 = label("Label8", {});
    Label7 = label("Label7", {});
    Label1 = label("Label1", {});
    Label2 = label("Label2", {});
    Label3 = label("Label3", {});
    totals->addWidget(label("Label9", QStringLiteral("סך פעולות התאמה")), 0, 0);
    totals->addWidget(Label8, 0, 1);
    totals->addWidget(Label7, 0, 2);
    totals->addWidget(label("Label4", QStringLiteral("פעולות התאמה, נטו")), 1, 0);
    totals->addWidget(Label1, 1, 2);
    totals->addWidget(label("Label5", QStringLiteral("רווח (הפסד)  מדוח רו\"ה")), 2, 0);
    totals->addWidget(Label2, 2, 2);
    totals->addWidget(label("Label6", QStringLiteral("רווח (הפסד) מותאם")), 3, 0);
    totals->addWidget(Label3, 3, 2);
    // The book profit is the one the profit and loss report stored at its
    // last run over the whole year: 0 says that it may not have run yet.
    lblRevachHaara = label("lblRevachHaara", QStringLiteral("רווח (הפסד) מדוח רו\"ה נשמר בהפקת דוח רווח והפסד לכל "
                                                           "חודשי השנה. אם הדוח טרם הופק, נא להפיקו ולפתוח חלון זה שוב"));
    lblRevachHaara->setWordWrap(true);
    lblRevachHaara->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    lblRevachHaara->hide();
    totals->addWidget(lblRevachHaara, 4, 0, 1, 3);
    for (QLabel* l : {Label8, Label7, Label1, Label2, Label3}) SetTextAlign(l, TextAlign::Left);

    fraHefsedim = new QGroupBox(QStringLiteral("הפסדים משנים קודמות (משנת 2008 ואילך)"), this);
    fraHefsedim->setObjectName(QStringLiteral("fraHefsedim"));
    fraHefsedim->setStyleSheet(QStringLiteral("QGroupBox { color: rgb(0, 128, 0); }"));
    auto* carried = new QGridLayout(fraHefsedim);
    txtKoteretHefsedim = new QLineEdit(QStringLiteral("הפסדים מועברים משנים קודמות"), fraHefsedim);
    txtKoteretHefsedim->setObjectName(QStringLiteral("txtKoteretHefsedim"));
    txtKoteretHefsedim->setMaxLength(60);
    txtSchoomHefsedim = new QLineEdit(fraHefsedim);
    txtSchoomHefsedim->setObjectName(QStringLiteral("txtSchoomHefsedim"));
    txtSchoomHefsedim->setMaxLength(10);
    auto* label10 = new QLabel(QStringLiteral("רשום את המינוח של התיאום"), fraHefsedim);
    label10->setObjectName(QStringLiteral("Label10"));
    auto* label11 = new QLabel(QStringLiteral(" סכום ההפסדים המועברים"), fraHefsedim);
    label11->setObjectName(QStringLiteral("Label11"));
    carried->addWidget(label10, 0, 0);
    carried->addWidget(txtKoteretHefsedim, 0, 1);
    carried->addWidget(label11, 1, 0);
    carried->addWidget(txtSchoomHefsedim, 1, 1);

    auto* display = new QGroupBox(QStringLiteral("העדפות תצוגה של קליטת תנועות לדוח התאמה"), this);
    display->setObjectName(QStringLiteral("fraHazeg"));
    auto* shows = new QVBoxLayout(display);
    const QString optCaptions[2] = {QStringLiteral("הצג את כל השורות בטבלה לעיל"),
                                    QStringLiteral("הצג רק שורות שיש להן כותרת בטבלה לעיל")};
    const QString chkCaptions[2] = {QStringLiteral("קפיצת דף לפני סעיפי האינפורמציה"),
                                    QStringLiteral("קפיצת דף לפני ההערות ")};
    for (int i = 0; i < 2; ++i) {
        optHazeg[i] = new QRadioButton(optCaptions[i], display);
        optHazeg[i]->setObjectName(QStringLiteral("optHazeg(%1)").arg(i));
        shows->addWidget(optHazeg[i]);
        // clicked is emitted when the user clicks and not by setChecked(). That is why load() has
        // to call optHazeg_Click itself, and why FillMotamGrid can set the page break boxes
        // without causing a save.
        connect(optHazeg[i], &QRadioButton::clicked, this, [this, i] { optHazeg_Click(i); });
    }
    auto* pages = new QVBoxLayout;
    for (int i = 0; i < 2; ++i) {
        chkKfizatDaf[i] = new QCheckBox(chkCaptions[i], this);
        chkKfizatDaf[i]->setObjectName(QStringLiteral("chkKfizatDaf(%1)").arg(i));
        pages->addWidget(chkKfizatDaf[i]);
        connect(chkKfizatDaf[i], &QCheckBox::clicked, this, [this, i] { chkKfizatDaf_Click(i); });
    }
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdHadpasa = button("cmdHadpasa", QStringLiteral("הדפסת דוח התאמה למס הכנסה"));
    cmdHagdarot = button("cmdHagdarot", QStringLiteral("הגדרות לדוח התאמה"));
    cmdShihzur6111 = button("cmdShihzur6111", QStringLiteral("שחזר קודים 6111 מברירת המחדל"));
    pages->addWidget(cmdHadpasa);
    pages->addWidget(cmdHagdarot);
    pages->addWidget(cmdShihzur6111);
    connect(cmdHadpasa, &QPushButton::clicked, this, &frmKlitaMotam::cmdHadpasa_Click);
    connect(cmdHagdarot, &QPushButton::clicked, this, &frmKlitaMotam::cmdHagdarot_Click);
    connect(cmdShihzur6111, &QPushButton::clicked, this, &frmKlitaMotam::cmdShihzur6111_Click);

    auto* bottom = new QGridLayout;
    bottom->addWidget(fraHefsedim, 0, 0);
    bottom->addWidget(display, 0, 1);
    bottom->addLayout(pages, 1, 0);
    bottom->addLayout(totals, 1, 1);
    main->addLayout(bottom);

    // The carried amount enters the adjusted profit, so editing it refreshes the totals, while
    // editing its heading only marks a change. textEdited is not emitted by setText(), so filling
    // the boxes in load() does not count as a change.
    const auto changed = [this] {
        gDirty = true;
        ShowMotamTotals();
    };
    connect(txtKoteretHefsedim, &QLineEdit::textEdited, this, [] { gDirty = true; });
    connect(txtSchoomHefsedim, &QLineEdit::textEdited, this, changed);

    // This has to follow the creation of the last widget, since findChildren returns only those
    // that exist at this moment.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);
}

// The column numbers fixed here are used as literals throughout: 0 details, 1 continued details, 2
// addition, 3 deduction, 4 print always, 5 form 6111 code. Row 0 is the heading, so data starts at
// row 1. The signals are connected here, before the grid is filled, which is why the row change
// handlers test filling_.
void frmKlitaMotam::buildGrid() {
    vsMT = new VsGrid(this);
    vsMT->setObjectName(QStringLiteral("vsMT"));
    vsMT->setCols(6);
    vsMT->setRows(1);
    vsMT->setFixedRows(1);
    vsMT->setFixedCols(0);
    vsMT->setEditable(GridEditable::KeyboardMouse);
    vsMT->setFontName(QStringLiteral("MS Sans Serif"));
    vsMT->setFontSize(8.25);
    vsMT->setExtendLastCol(true);
    const char* headings[6] = {"פרטים", "המשך פרטים", "נוסף", "פחות", "הדפס תמיד", "6111"};
    const int widths[6] = {3495, 1995, 1395, 1395, 1095, 960};
    const CellAlign aligns[6] = {CellAlign::RightCenter, CellAlign::RightCenter, CellAlign::RightCenter,
                                 CellAlign::RightCenter, CellAlign::General, CellAlign::RightCenter};
    for (int c = 0; c < 6; ++c) {
        vsMT->setTextMatrix(0, c, QString::fromUtf8(headings[c]));
        vsMT->setColWidth(c, widths[c]);
        vsMT->setColAlignment(c, aligns[c]);
        vsMT->setFixedAlignment(c, c == 5 ? CellAlign::RightCenter : CellAlign::CenterCenter);
    }
    vsMT->setColDataType(2, CellType::Number);
    vsMT->setColDataType(3, CellType::Number);
    vsMT->setColFormat(2, QStringLiteral("#,###"));
    vsMT->setColFormat(3, QStringLiteral("#,###"));
    vsMT->setColDataType(4, CellType::Boolean);
    vsMT->setColDataType(5, CellType::Number);

    // The label is a child of the viewport, so the cell rectangle that vsMT_KeyDown gets from
    // visualRect can be used for its position without conversion. Moving the mouse over the grid
    // hides it again.
    lblShoora = new QLabel(vsMT->viewport());
    lblShoora->setObjectName(QStringLiteral("lblShoora"));
    lblShoora->setStyleSheet(QStringLiteral("color: blue; font-weight: bold; background: rgb(255, 224, 192);"));
    lblShoora->hide();

    connect(vsMT, &VsGrid::BeforeEdit, this, &frmKlitaMotam::vsMT_BeforeEdit);
    connect(vsMT, &VsGrid::KeyPressEdit, this, &frmKlitaMotam::vsMT_KeyPressEdit);
    connect(vsMT, &VsGrid::KeyDownEdit, this, &frmKlitaMotam::vsMT_KeyDownEdit);
    connect(vsMT, &VsGrid::AfterEdit, this, &frmKlitaMotam::vsMT_AfterEdit);
    connect(vsMT, &VsGrid::AfterRowColChange, this, &frmKlitaMotam::vsMT_AfterRowColChange);
    connect(vsMT, &VsGrid::BeforeRowColChange, this, &frmKlitaMotam::vsMT_BeforeRowColChange);
    connect(vsMT, &VsGrid::DblClick, this, &frmKlitaMotam::vsMT_DblClick);
    connect(vsMT, &VsGrid::KeyDown, this, &frmKlitaMotam::vsMT_KeyDown);
    connect(vsMT, &VsGrid::MouseMove, this, [this](int, int, double, double) { lblShoora->hide(); });
}

// ---- Opening -----------------------------------------------------------------

void frmKlitaMotam::load() {
    OpenFileTofes6111();
    // Carried losses apply from tax year 2008; for earlier years the boxes are emptied and
    // disabled.
    if (gShnatMasNum < 2008) {
        txtKoteretHefsedim->clear();
        txtSchoomHefsedim->clear();
        fraHefsedim->setEnabled(false);
    } else {
        txtKoteretHefsedim->setText(MotamCarriedHeading(gRecHgdrWin));
        txtSchoomHefsedim->setText(QString::number(MotamCarriedAmount(gRecHgdrWin)));
        fraHefsedim->setEnabled(true);
    }
    // Cleared before ensureFile() and FillMotamGrid(), because both may set it again: the first
    // when it seeds default lines, the second when a caption was defaulted. Clearing it later
    // would lose the question about saving on closing.
    gDirty = false;
    ensureFile();
    formatHeading();
    // ShowMotamTotals() reads the book profit from this global, so it has to be set before the
    // first totals.
    gMotamBookProfit = gRecHgdrWin.netProfit;
    SetKeyboardHebrew();
    FillMotamGrid();
    ShowMotamTotals();
    const QChar choice = OptionFlag(gRecHagdarotKll, KllFlag::MotamShowRows);
    // A stored value other than '1' counts as 0, showing all rows. The choice is remembered so
    // that closeEvent writes the option only if the user changed it.
    showRowsAtLoad_ = choice == QChar('1') ? 1 : 0;
    optHazeg[showRowsAtLoad_]->setChecked(true);
    // A freshly filled grid already shows its rows, so only choice 1 needs applying. It must come
    // after the filling, as it hides rows by their text.
    if (showRowsAtLoad_ == 1) optHazeg_Click(1);
}

void frmKlitaMotam::ensureFile() {
    // The empty file stays where it is while the user answers: another
    // station may seed it meanwhile, and its lines are then taken as they
    // stand (the seeding writes only into a file still empty).
    bool asked = false;
    // The loop comes round again only after the user picked an unsuitable file. Each pass reopens
    // the file, and content found there once a question has been asked came from another station.
    // On the first pass content is the normal case and the method returns quietly.
    for (;;) {
        OpenFileMtn();
        if (gMtnFile.length() != 0) {
            if (asked) takeOtherStationsFile();
            return;
        }
        asked = true;
        Beep();
        // The previous year is asked about only if PrevYearMtnOffered() agrees. Declining it leads
        // on to the wider offer below and not yet to the default lines.
        if (PrevYearMtnOffered() &&
            Ask({QStringLiteral("תנועות להתאמת רווח והפסד לא קיימות"),
                 QStringLiteral("?") + kMark + QStringLiteral("האם ברצונך להעתיק תנועות ללא סכומים משנה קודמת")})) {
            // TakenAsItStands means that the file was no longer empty when the copying started, so
            // the lines now in it are used and the user is told.
            if (CopyMtnWithoutAmounts(PrevYearMtnPath()) == MtnSeeding::TakenAsItStands) takeOtherStationsFile();
            return;
        }
        const bool copy =
            Ask({QStringLiteral("תנועות להתאמת רווח והפסד לא קיימות"),
                 QStringLiteral("באפשרותך להעתיק תנועות התאמה ללא סכומים"), QStringLiteral("מתאריך אחר של תיק נוכחי"),
                 QStringLiteral(".") + kMark + QStringLiteral("או מכל תאריך של תיק אחר במערכת"),
                 QStringLiteral("?") + kMark + QStringLiteral("האם ברצונך להעתיק תנועות"),
                 QStringLiteral("אם לא תאשר אזי התוכנה תעתיק מתוך ברירת המחדל")});
        if (copy) {
            // An empty path after the chooser means that it was cancelled. The earlier path has to
            // be cleared to detect this; a cancel then falls through to the default lines just as
            // a no does.
            gDialogPath.clear();
            ChooseMtnFile();
            if (!gDialogPath.isEmpty()) {
                const MtnChoice c = CheckChosenMtn(gDialogPath);
                if (c == MtnChoice::Accepted) {
                    if (CopyMtnWithoutAmounts(gDialogPath) == MtnSeeding::TakenAsItStands) takeOtherStationsFile();
                    return;
                }
                Tell({c == MtnChoice::NotMtn ? QStringLiteral("לא בחרת קובץ של דוח התאמה")
                                             : QStringLiteral("הקובץ זהה למאזן נוכחי, נא בחר קובץ אחר")});
                continue;
            }
        }
        // Reached when both offers were declined or the chooser was cancelled. Default lines come
        // with a default loss heading and an amount of 0, and gDirty makes closing ask whether to
        // save them.
        if (CreateMtnFromCfg() == MtnSeeding::TakenAsItStands) {
            takeOtherStationsFile();
            return;
        }
        txtKoteretHefsedim->setText(QStringLiteral("הפסד מועבר משנה קודמת"));
        txtSchoomHefsedim->setText(QStringLiteral("0"));
        gDirty = true;
        return;
    }
}

void frmKlitaMotam::takeOtherStationsFile() {
    // The other station's seeding reset the carried losses of the year
    // settings, and its user may have saved them since: read them again.
    ReadHagdarotRecord();
    if (gShnatMasNum >= 2008) {
        txtKoteretHefsedim->setText(MotamCarriedHeading(gRecHgdrWin));
        txtSchoomHefsedim->setText(QString::number(MotamCarriedAmount(gRecHgdrWin)));
    }
    Tell({QStringLiteral("קובץ התנועות של דוח ההתאמה נוצר בינתיים בתחנה אחרת"),
          QStringLiteral("מוצגות השורות שבקובץ כפי שנשמרו בו, ולא הועתקו אליו תנועות")});
}

void frmKlitaMotam::formatHeading() {
    vsMT->setRowHeight(0, 400);
    for (int c = 0; c < 4; ++c) {
        vsMT->setCell(CellProp::FontBold, 0, c, true);
        vsMT->setCell(CellProp::FontSize, 0, c, 14.0);
    }
    vsMT->setCell(CellProp::FontName, 0, 4, QStringLiteral("miriam"));
    vsMT->setCell(CellProp::FontSize, 0, 4, 8.0);
    // The arrays start at 0 and style numbers at 1, so entry 100 is the colour of style 101 and
    // entry 101 that of style 102.
    vsMT->setCell(CellProp::ForeColor, 0, 2, ColorFromRef(quint32(gRecHgdrWin.fontColor[100])));
    vsMT->setCell(CellProp::ForeColor, 0, 3, ColorFromRef(quint32(gRecHgdrWin.fontColor[101])));
}

// Style numbers start at 1, so style 104 reads entry 103 of the font arrays. Style 0 must not be
// passed, as it would index entry -1; FillMotamGrid formats those rows itself. With withColour
// false the text colour is left for the caller to set.
void frmKlitaMotam::styleCell(int row, int col, int style, bool withColour) {
    const int i = style - 1;
    vsMT->setCell(CellProp::FontName, row, col, gRecHgdrWin.fontName[i].trimmed());
    vsMT->setCell(CellProp::FontSize, row, col, double(gRecHgdrWin.fontSize[i]));
    if (withColour) vsMT->setCell(CellProp::ForeColor, row, col, ColorFromRef(quint32(gRecHgdrWin.fontColor[i])));
    vsMT->setCell(CellProp::FontBold, row, col, gRecHgdrWin.fontBold[i] != 0);
    vsMT->setCell(CellProp::FontUnderline, row, col, gRecHgdrWin.fontUnderline[i] != 0);
    vsMT->setCell(CellProp::FontItalic, row, col, gRecHgdrWin.fontItalic[i] != 0);
}

void frmKlitaMotam::headingFont(int row) {
    vsMT->setRowHeight(row, 400);
    vsMT->setCell(CellProp::FontName, row, 0, QStringLiteral("david"));
    vsMT->setCell(CellProp::FontSize, row, 0, 16.0);
    vsMT->setCell(CellProp::ForeColor, row, 0, kGreen);
    vsMT->setCell(CellProp::FontBold, row, 0, true);
    vsMT->setCell(CellProp::FontUnderline, row, 0, true);
    vsMT->setCell(CellProp::FontItalic, row, 0, false);
}

void frmKlitaMotam::FillMotamGrid() {
    // While this is set, the row and column change handlers return at once, so moves caused by the
    // filling neither read records nor raise the message about continued details.
    filling_ = true;
    vsMT->setRedraw(false);
    vsMT->setRows(1);
    const MotamGridData d = ReadMotamGridRows();
    for (const MotamRow& row : d.rows) {
        QStringList cells;
        // Column 4 holds a check box, so its text is left empty here and its state is set further
        // down. The empty cell must stay in the list, or the code in column 5 would slide into
        // column 4.
        for (int c = 0; c < 6; ++c) cells << (c == 4 ? QString() : row.text[c]);
        vsMT->AddItem(cells.join(QChar('\t')));
    }
    for (int r = 1; r <= kMotamGridRows; ++r) {
        // Row r takes d.rows[r - 1], so ReadMotamGridRows has to deliver at least kMotamGridRows
        // rows.
        const MotamRow& row = d.rows[std::size_t(r - 1)];
        if (r <= kMtnRecords) {
            // The row number picks the style. Heading rows are 400 high and leave column 1
            // unstyled: row 41 gets style 102, row 112 style 134, and rows 111 and 122 the fixed
            // font below. The remaining record rows, such as row 50, keep style 104 in both text
            // columns and are 300 high. vsMT_AfterEdit lists the same heading rows, so a change
            // here has to be made there too.
            int style = 104;
            bool tall = true, plainColumn1 = true;
            if (r <= 2) style = 101;
            else if (r == 41 || r == 42) style = 102;
            else if (r == 81 || r == 82) style = 103;
            else if (r == 112) style = 134;
            else if (r == 111 || r == 122) style = 0;
            else tall = plainColumn1 = false;
            if (style == 0) {
                vsMT->setCell(CellProp::FontName, r, 0, QStringLiteral("ms sans serif"));
                vsMT->setCell(CellProp::FontSize, r, 0, 12.0);
                vsMT->setCell(CellProp::ForeColor, r, 0, kBlack);
                vsMT->setCell(CellProp::FontBold, r, 0, true);
                vsMT->setCell(CellProp::FontUnderline, r, 0, true);
                vsMT->setCell(CellProp::FontItalic, r, 0, false);
            } else {
                styleCell(r, 0, style);
            }
            if (!plainColumn1) styleCell(r, 1, 104);
            // The style's own colour is held back because additions are blue and deductions red,
            // whatever the settings say.
            styleCell(r, 2, 104, false);
            styleCell(r, 3, 104, false);
            vsMT->setCell(CellProp::ForeColor, r, 2, kBlue);
            vsMT->setCell(CellProp::ForeColor, r, 3, kRed);
            vsMT->setRowHeight(r, tall ? 400 : 300);
        } else if (r == 129 || r == 141) {
            headingFont(r);
        }
        vsMT->setCell(CellProp::Checked, r, 4, int(row.check == 1 ? CellCheck::Checked : CellCheck::Unchecked));
    }
    // A caption filled in by default is not stored yet, so the grid counts as changed.
    if (d.captionDefaulted) gDirty = true;
    vsMT->setRedraw(true);
    chkKfizatDaf[0]->setChecked(MotamFlagValue(gRecHgdrWin, kMotamFlagBreakInfo) != 0);
    chkKfizatDaf[1]->setChecked(MotamFlagValue(gRecHgdrWin, kMotamFlagBreakNotes) != 0);
    filling_ = false;
}

// Element i of the result is grid row i + 1, as the heading is skipped. The check state becomes 1
// for checked, 2 for unchecked and 0 for anything else. Text still being typed in an open cell
// editor is not yet in the grid, so printing and closing call FinishEditing() first.
std::vector<MotamRow> frmKlitaMotam::gridRows() const {
    std::vector<MotamRow> rows;
    // A negative count cast to size_t would become a huge reservation, hence the floor of 0.
    rows.reserve(std::size_t(std::max(vsMT->Rows() - 1, 0)));
    for (int r = 1; r < vsMT->Rows(); ++r) {
        MotamRow row;
        for (int c = 0; c < 6; ++c) row.text[c] = vsMT->TextMatrix(r, c);
        const auto check = CellCheck(vsMT->Cell(CellProp::Checked, r, 4).toInt());
        row.check = check == CellCheck::Checked ? 1 : check == CellCheck::Unchecked ? 2 : 0;
        rows.push_back(row);
    }
    return rows;
}

// ---- Totals -------------------------------------------------------------------

void frmKlitaMotam::ShowMotamTotals() {
    // Carried losses are passed on only for years after kMotamInflationLastYear; for earlier years
    // 0 goes in, whatever the box holds.
    const MotamTotals t = ComputeMotamTotals(gridRows(), gMotamBookProfit,
                                             gShnatMasNum > kMotamInflationLastYear
                                                 ? MotamCellValue(txtSchoomHefsedim->text())
                                                 : 0.0,
                                             gShnatMasNum);
    gMotamAddTotal = t.add;
    gMotamLessTotal = t.less;
    gMotamNetAdjust = t.net;
    gMotamAdjusted = t.adjusted;
    ColourLabel(Label8, t.add, &kBlue);
    ColourLabel(Label7, t.less, &kRed);
    ColourLabel(Label1, t.net);
    ColourLabel(Label2, gMotamBookProfit);
    lblRevachHaara->setVisible(gMotamBookProfit == 0);
    ColourLabel(Label3, t.adjusted);
    // Amounts the report does not take are marked, with the reason as a tip.
    const QColor normal = vsMT->BackColor();
    // Both amount columns are reset before the refused cells are marked, otherwise a corrected
    // amount would keep its pink background.
    for (int r = 1; r < vsMT->Rows(); ++r)
        for (int c : {2, 3}) vsMT->setCell(CellProp::BackColor, r, c, normal);
    for (const auto& [r, c] : t.refused) vsMT->setCell(CellProp::BackColor, r, c, kRefused);
    vsMT->setToolTipText(t.refused.empty() ? QString()
                                           : QStringLiteral("סכום בצבע רקע ורוד אינו נכלל בדוח ההתאמה ובסיכומים"));
}

// Writes both amount cells of the current row, so a row ends up with an amount on one side at
// most. If column 2 held 300 and 500 is typed into column 3, the pair is 0 and 500: column 2 is
// emptied and column 3 holds the 500. Zero and negative values give an empty cell. It uses the
// grid's current row, so it must run before advance() moves on.
void frmKlitaMotam::PutMotamEditAmounts() {
    const int r = vsMT->Row();
    const auto cell = [](double v) { return v > 0 ? QString::number(v, 'f', -1) : QString(); };
    vsMT->setTextMatrix(r, 2, cell(gMotamEditAmount[0]));
    vsMT->setTextMatrix(r, 3, cell(gMotamEditAmount[1]));
}

// ---- Grid editing ---------------------------------------------------------------

void frmKlitaMotam::vsMT_BeforeEdit(int row, int col, bool& cancel) {
    switch (col) {
    case 0:
    case 1:
        // Rows beyond the file's records take 90 characters in column 0; the other text cells take
        // 45.
        vsMT->setEditMaxLength(col == 0 && row > kMtnRecords ? 90 : 45);
        break;
    case 2:
    case 3:
        vsMT->setEditMaxLength(14);
        break;
    case 4:
        // These rows have no check box to change, so the edit is cancelled and the cursor goes to
        // the text column.
        if (row >= kFirstUncheckedNote) {
            cancel = true;
            vsMT->setCol(0);
        }
        break;
    default:
        break;
    }
}

// Setting keyAscii to 0 swallows the key. A minus sign is refused because the direction of an
// amount is given by its column.
void frmKlitaMotam::vsMT_KeyPressEdit(int, int col, int& keyAscii) {
    if (col != 2 && col != 3) return;
    if ((keyAscii >= '0' && keyAscii <= '9') || keyAscii == kKeyBack || keyAscii == kKeyTab || keyAscii == '=') return;
    Beep();
    keyAscii = 0;
}

// A shift value of 2 means Ctrl. Ctrl with the minus key enters the character U+00AF and Ctrl with
// the equals key an en dash, U+2013. Selecting one character first makes the new one replace it,
// and a keyCode of 0 stops the key from being handled further.
void frmKlitaMotam::vsMT_KeyDownEdit(int, int, int& keyCode, int shift) {
    if (shift != 2 || (keyCode != kKeyMinus && keyCode != kKeyEquals)) return;
    vsMT->setEditSelLength(1);
    vsMT->setEditSelText(QString(QChar(keyCode == kKeyMinus ? 0x00AF : 0x2013)));
    gDirty = true;
    keyCode = 0;
}

// Moves to the first column of the next row; on the last row the cursor stays where it is.
void frmKlitaMotam::advance(int row) {
    if (row < vsMT->Rows() - 1) vsMT->Select(row + 1, 0);
}

void frmKlitaMotam::vsMT_AfterEdit(int row, int col) {
    // Both sides start at 0 and one at most is set below, which is how PutMotamEditAmounts comes
    // to clear the opposite cell.
    gMotamEditAmount[0] = gMotamEditAmount[1] = 0;
    gDirty = true;
    if (col == 2 || col == 3) {
        // Rows that take no amounts get both cells emptied again, whatever was typed.
        if (MotamRowWithoutAmounts(row)) {
            PutMotamEditAmounts();
            advance(row);
            return;
        }
        const double v = MotamCellValue(vsMT->TextMatrix(row, col));
        if (v != 0) {
            // Column 2 maps to entry 0 and column 3 to entry 1.
            gMotamEditAmount[col - 2] = v;
            PutMotamEditAmounts();
            ShowMotamTotals();
            advance(row);
        } else if (col == 2) {
            vsMT->setCol(3);
        } else {
            PutMotamEditAmounts();
            ShowMotamTotals();
            advance(row);
        }
        return;
    }
    if (col == 0) {
        // These are the heading rows that FillMotamGrid formats. Their text is kept as typed and
        // the cursor moves on, while in other rows it stays so that the row can be completed.
        const bool heading = row == 1 || row == 2 || row == 41 || row == 42 || row == 81 || row == 82 || row == 111 ||
                             row == 112 || row == 122;
        if (heading) {
            advance(row);
            return;
        }
        QString t = vsMT->TextMatrix(row, 0);
        // Record rows lose spaces at both ends. The rows after them lose only the trailing ones,
        // so an indent typed at the start of a line is kept.
        if (row <= kMtnRecords) t = t.trimmed();
        else while (t.endsWith(QChar(' '))) t.chop(1);
        vsMT->setTextMatrix(row, 0, t);
        return;
    }
    if (col == 5) {
        // A code is a whole number from 0 to 32,767; anything else is not kept.
        const QString t = vsMT->TextMatrix(row, 5).trimmed();
        bool ok = false;
        const int code = t.toInt(&ok);
        if (!t.isEmpty() && (!ok || code < 0 || code > 32767)) {
            Beep();
            vsMT->setTextMatrix(row, 5, QString());
        }
    }
    // Columns 1, 4 and 5 end up here; columns 0, 2 and 3 have returned above.
    advance(row);
}

void frmKlitaMotam::vsMT_AfterRowColChange(int, int oldCol, int newRow, int newCol) {
    if (newRow <= 0 || filling_) return;
    if (newCol == 4 && oldCol != 4) gDirty = true;
    if (newRow <= kMtnRecords) {
        // The record's AmountSide says where an amount may stand: 1 in column 2, 2 in column 3,
        // and 3 in neither. The cursor is moved off a closed cell, so entering column 2 of a row
        // with side 2 lands in column 3, and side 3 sends it back to column 0. This reads
        // gMtnFile, so the file must be open whenever the cursor moves.
        RecMtn r;
        gMtnFile.read(newRow, r);
        if (r.AmountSide == 3 && (newCol == 2 || newCol == 3)) {
            vsMT->setCol(0);
            gMotamEditAmount[0] = gMotamEditAmount[1] = 0;
            newCol = 0;
        } else if (newCol == 2 && r.AmountSide == 2) {
            vsMT->setCol(3);
            gMotamEditAmount[0] = 0;
            newCol = 3;
        } else if (newCol == 3 && r.AmountSide == 1) {
            vsMT->setCol(2);
            gMotamEditAmount[1] = 0;
            newCol = 2;
        }
    }
    // newCol was corrected along with the cursor above, so the selection colour fits the cell that
    // is reached in the end.
    vsMT->setForeColorSel(newCol == 2 ? kBlue : newCol == 3 ? kRed : kBlack);
}

// A row with continued details may be left only if its main text ends in # (printed on the same
// line) or @ (printed below). "abc#" passes and "abc" does not. Moves within a row are let
// through, so the user can go back and add the sign or delete the continuation.
void frmKlitaMotam::vsMT_BeforeRowColChange(int oldRow, int, int newRow, int, bool& cancel) {
    if (oldRow <= 0 || oldRow == newRow || filling_) return;
    if (vsMT->TextMatrix(oldRow, 1).trimmed().isEmpty()) return;
    const QString t0 = vsMT->TextMatrix(oldRow, 0).trimmed();
    if (t0.endsWith(QChar('#')) || t0.endsWith(QChar('@'))) return;
    Tell({kMark + QStringLiteral("@ ") + kMark + QStringLiteral("חייב להיות בסוף המלל של טור 1 הסימן # או"),
          QStringLiteral("אם הינך מעונין ליצור המשך פרטים"),
          QStringLiteral("הסימן # מציין שהתוספת תודפס ברצף, בהמשך לפרטים הרגילים"),
          QStringLiteral("והסימן @ מציין שהתוספת תודפס מתחת לפרטים הרגילים"),
          QStringLiteral("אם אין ברצונך בתוספת לפרטים אזי מחק אותה")});
    cancel = true;
    // This stays in the same row, which the first test lets through, so it does not raise the
    // message again.
    vsMT->Select(oldRow, 0);
    vsMT->setFocus();
}

void frmKlitaMotam::vsMT_DblClick() {
    if (vsMT->Col() != 5) return;
    const int row = vsMT->Row();
    // The row number decides where the form 6111 window starts: row 45 gives 1 and row 90 gives 2.
    // Heading rows such as 41 and the notes match neither range, stay 0 and open nothing.
    int start = 0;
    if ((row >= 3 && row <= 40) || (row >= 43 && row <= 80) || (row >= 130 && row <= 140)) start = 1;
    else if ((row >= 83 && row <= 110) || (row >= 113 && row <= 121)) start = 2;
    if (start == 0) return;
    gTofes6111ScrollMode = start;
    // Zeroed so that closing the window without a choice keeps the code already in the cell.
    gChosenKod6111 = 0;
    frmShowTofes6111::ShowTofes6111(this);
    if (gChosenKod6111 > 0) {
        vsMT->setTextMatrix(row, 5, QString::number(gChosenKod6111));
        gDirty = true;
    }
}

void frmKlitaMotam::vsMT_KeyDown(int& keyCode, int) {
    if (keyCode == kKeyF7Code) {
        lblShoora->setText(QStringLiteral("מספר שורה ") + QString::number(vsMT->Row()));
        lblShoora->adjustSize();
        const QRect cell = vsMT->visualRect(vsMT->model()->index(vsMT->Row(), 0));
        lblShoora->move(TwipsToPixels(2000), cell.top() + TwipsToPixels(100));
        lblShoora->show();
        lblShoora->raise();
    } else if (keyCode == kKeyReturn) {
        // Enter is cancelled and sent on as Tab. The form's eventFilter leaves Enter inside the
        // grid alone, so it has to be handled here.
        keyCode = 0;
        SendKeysShell(QStringLiteral("{TAB}"), false);
    }
}

// ---- Buttons and options ---------------------------------------------------------

void frmKlitaMotam::cmdHadpasa_Click() {
    // An amount or text still open in the cell editor is put into the grid first; this may also
    // set gDirty, which is tested next.
    vsMT->FinishEditing();
    if (gDirty) {
        // A carried amount needs a heading to be printed under. Without one nothing is saved or
        // printed, and the cursor goes to the empty box.
        if (MotamCellValue(txtSchoomHefsedim->text()) > 0 && txtKoteretHefsedim->text().trimmed().isEmpty()) {
            Tell({QStringLiteral("רשמת סכום הפסדים מועברים משנים קודמת"), QStringLiteral("אולם הכותרת ריקה"),
                  QStringLiteral("נא הגדר כותרת בתיבת הטקסט מעל הסכום")});
            txtKoteretHefsedim->setFocus();
            return;
        }
        SaveMotamGrid(gridRows(), txtKoteretHefsedim->text(), txtSchoomHefsedim->text());
    }
    OpenPrintPreview();
    // The engine options are set between opening the preview and printing, so that they are in
    // place when PrintMotamReport runs.
    ReportEngine().tfCenterPages(true);
    ReportEngine().sDontPrintNumberPage(true);
    PrintMotamReport(0);
}

void frmKlitaMotam::cmdHagdarot_Click() { frmHagdarotShnatiMotam::ShowModal(this); }

void frmKlitaMotam::cmdShihzur6111_Click() {
    if (!Ask({QStringLiteral("?") + kMark + QStringLiteral("האם ברצונך להעתיק קודים של טופס 6111 מברירת המחדל"),
              QStringLiteral("לתשומת ליבך! אם מוגדרים קודים של 6111"), QStringLiteral("בתנועות הנוכחיות של דוח ההתאמה"),
              QStringLiteral("הרי שהם יימחקו ויוגדרו הקודים מברירת המחדל")}))
        return;
    const std::vector<std::int16_t> codes = RestoreMotamCodes();
    // codes[i] belongs to grid row i + 1. The loop ends with the shorter of the two, and a code of
    // 0 or less leaves the cell blank.
    for (std::size_t i = 0; i < codes.size() && int(i) + 1 < vsMT->Rows(); ++i)
        vsMT->setTextMatrix(int(i) + 1, 5, codes[i] > 0 ? QString::number(codes[i]) : QString());
}

// The flag is saved at once and does not go through gDirty, so it stays even if the user declines
// to save the grid on closing.
void frmKlitaMotam::chkKfizatDaf_Click(int index) {
    SetMotamFlag(gRecHgdrWin, index == 0 ? kMotamFlagBreakInfo : kMotamFlagBreakNotes,
                 chkKfizatDaf[index]->isChecked() ? QChar('1') : QChar('0'));
    SaveHagdarotRecord();
}

// Choice 1 hides rows whose column 0 is empty, and choice 0 brings them back. Rows are judged at
// the moment of the call, so text entered or deleted later does not change them until the option
// is clicked again.
void frmKlitaMotam::optHazeg_Click(int index) {
    for (int r = 1; r < vsMT->Rows(); ++r)
        vsMT->setRowHidden(r, index == 1 && vsMT->TextMatrix(r, 0).isEmpty());
}

// ---- Keys and closing ------------------------------------------------------------

bool frmKlitaMotam::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int code = VbKeyCode(k);
        if (code == kKeyF1) {
            ShellShowContextHelp(0, false);
            return true;
        }
        if (code == kKeyF10) {
            CloseReportWindow(this);
            return true;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        // The cell editor and the viewport are descendants of the grid, so they count as inside
        // it.
        const bool inGrid = w && (w == vsMT || vsMT->isAncestorOf(w));
        if (code == kKeyReturn && !inGrid) {
            SendKeysShell(QStringLiteral("{TAB}"), false);
            return true;
        }
        if (watched == txtSchoomHefsedim && !k->text().isEmpty() && code != kKeyTab && code != kKeyReturn) {
            const QChar c = k->text().at(0);
            if (!(c >= QChar('0') && c <= QChar('9'))) {
                Beep();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

bool frmKlitaMotam::event(QEvent* e) {
    // Activation hides the main window's menus again (a settings dialog or
    // the preview may have brought them back).
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) ShellHideMenusForForm();
    return QWidget::event(e);
}

void frmKlitaMotam::closeEvent(QCloseEvent* e) {
    // The work below must run once; a further close event is simply accepted.
    if (closed_) {
        e->accept();
        return;
    }
    closed_ = true;
    vsMT->FinishEditing();
    // Two moves make sure that the current row is really left: a cursor already on row 5 moves
    // only with the second. Leaving it runs the row change handlers a last time. Row 6 exists only
    // when there are more than 6 rows, counting the heading.
    if (vsMT->Rows() > 6) {
        vsMT->Select(5, 0);
        vsMT->Select(6, 0);
    }
    const int choice = optHazeg[0]->isChecked() ? 0 : 1;
    if (choice != showRowsAtLoad_) {
        // The digit is built from the index: choice 1 is stored as '1', which load() compares
        // with.
        SetOptionFlag(gRecHagdarotKll, KllFlag::MotamShowRows, QChar('0' + choice));
        SaveHagdarotKllRecord();
    }
    // Answering no drops the grid changes, and the window closes in either case.
    if (gDirty) {
        Beep();
        if (Ask({QStringLiteral("בוצעו שינויים בדוח ההתאמה"),
                 QStringLiteral("?") + kMark + QStringLiteral("האם לשמור את השינויים")}))
            SaveMotamGrid(gridRows(), txtKoteretHefsedim->text(), txtSchoomHefsedim->text());
    }
    gDirty = false;
    LayoutFormUnload(this);
    ShellBackToMainMenu();
    // Closed last, because saving and the row moves above still work with the file.
    gMtnFile.close();
    e->accept();
}

} // namespace kem
