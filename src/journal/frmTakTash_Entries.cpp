// The side entries of frmTakTash: the double entry between two balance
// accounts (Ctrl+V), the salary voucher (Ctrl+A) and the monthly tariff
// charges (the button "ח"). Every entry checks all its lines first and then
// posts them as one run of the journal (shared/journalrun.h): whole, or,
// when a write or flush stops it, finished by its next confirm (or the
// journal's next run or opening), each line once.
#include <algorithm>
#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "journal/JournalChecks.h"
#include "journal/JournalLineCheck.h"
#include "journal/JournalMessages.h"
#include "journal/frmHiuvHodshi.h"
#include "journal/frmTakTash.h"
#include "journal/globals.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmChooseCust.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/FileError.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/TypedText.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/VsGridModel.h"
#include "platform/cp1255.h"
#include "shared/apperrors.h"
#include "shared/globals.h"
#include "shared/journalrun.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/reclkh.h"
#include "shared/runtime.h"
#include "shared/sysaccounts.h"

namespace kem {
namespace {

constexpr int kMsCols = 6;

// The index account of a fixed key (a later account with the key winning),
// 0 when the index has none.
std::int32_t IndexAccountOfKey(const QString& key) {
    std::int32_t found = 0;
    RecordScanner scan(gIndFile, 1, gIndCount);
    // The scan runs to the end without leaving at the first match, which is how the later account
    // wins: with the key at records 5 and 9 the result is 9. The stored key is trimmed before the
    // comparison, so the caller passes the bare text.
    while (const RecInd* rec = scan.nextAs<RecInd>())
        if (rec->key.trimmed() == key) found = scan.number();
    return found;
}

// The salary voucher's lines are kept in the business file's folder.
QString SalaryLinesPath() { return TikFolder() + gTikNumber + QStringLiteral(".msk"); }

std::vector<SalaryLine> LoadSalaryLines() {
    std::vector<SalaryLine> lines;
    VsGridModel m;
    if (!m.loadFile(SalaryLinesPath())) return lines;
    // Row 0 is the heading row that SaveSalaryLines leaves blank, so the lines begin at row 1.
    // When the file cannot be loaded the list stays empty, and the voucher then opens with a
    // heading and no lines.
    for (int r = 1; r < m.rows(); ++r) {
        SalaryLine l;
        l.kind = int(m.value(r, 0));
        l.account = CLngRoundOr0(m.value(r, 1));
        l.key = m.text(r, 2);
        l.details = m.text(r, 3);
        lines.push_back(l);
    }
    return lines;
}

void SaveSalaryLines(const std::vector<SalaryLine>& lines) {
    VsGridModel m;
    m.setCols(4);
    m.setRows(int(lines.size()) + 1);
    m.setFixedRows(1);
    for (int r = 0; r < int(lines.size()); ++r) {
        const SalaryLine& l = lines[std::size_t(r)];
        m.setText(r + 1, 0, QString::number(l.kind));
        m.setText(r + 1, 1, QString::number(l.account));
        m.setText(r + 1, 2, l.key);
        m.setText(r + 1, 3, l.details);
    }
    m.saveFile(SalaryLinesPath());
}

QLabel* FrameLabel(QWidget* parent, const QString& name, const QString& text, bool sunken = false) {
    auto* l = new QLabel(text, parent);
    // The name also serves as a handle: OpenSalaryVoucher finds the total's caption again through
    // findChild("lblSachHakol"), so changing a name given here can break such a search silently.
    l->setObjectName(name);
    SetTextAlign(l, TextAlign::Right);
    if (sunken) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(TwipsToPixels(1200));
        l->setFixedHeight(TwipsToPixels(315));
    }
    return l;
}

// A box of a frame, which opens showing values of its own (the date it
// proposes, the reference kept from the last entry): what the box shows is
// chosen whole when it takes the focus, by Tab, by the program or by a click,
// so that what the user types replaces it. A click in the box that has the
// focus already places the cursor, and a drag selects, as in any box.
class FrameLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* e) override {
        // A click gives the box the focus before Qt delivers the press itself, and the press would
        // undo a selection made now. For a click, therefore, just the flag is set here and
        // mousePressEvent does the selecting. Coming back from another window or a popup keeps the
        // cursor and selection the user had.
        QLineEdit::focusInEvent(e);
        switch (e->reason()) {
        case Qt::MouseFocusReason: clickSelects_ = true; break;  // after the press places the cursor
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason: break;  // back to the box as it was left
        default: selectAll();
        }
    }
    void focusOutEvent(QFocusEvent* e) override {
        // Focus can leave before the button is released. The flag is dropped here so that it does
        // not carry over to a later click.
        clickSelects_ = false;
        QLineEdit::focusOutEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The base class places the cursor first, and selectAll then replaces that with the whole
        // text. The flag stays set after a selecting click, because mouseMoveEvent still has to
        // tell a small tremble from a real drag. A click in a box that already had the focus finds
        // the flag false and keeps the plain cursor.
        QLineEdit::mousePressEvent(e);
        if (!clickSelects_ || e->button() != Qt::LeftButton) {
            clickSelects_ = false;
            return;
        }
        selectAll();
        pressAt_ = e->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // The hand's tremble in the click that gave the focus selects nothing.
        if (clickSelects_ && (e->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance())
            return;
        // selectAll left the cursor at the end of the text, and the base class would extend the
        // selection from there. Putting the cursor back at the press point clears that selection
        // and makes the press point the anchor of the drag.
        if (clickSelects_) setCursorPosition(cursorPositionAt(pressAt_));  // a drag selects from where it began
        clickSelects_ = false;
        QLineEdit::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        clickSelects_ = false;
        QLineEdit::mouseReleaseEvent(e);
    }

private:
    // True from the moment a click gives the focus until the button is released, a real drag
    // starts, another button is pressed or the focus is lost. pressAt_ has a meaning only while
    // this is set.
    bool clickSelects_ = false;
    QPoint pressAt_;
};

QLineEdit* FrameBox(QWidget* parent, const QString& name, int length) {
    auto* e = new FrameLineEdit(parent);
    e->setObjectName(name);
    // A length of 0 or less keeps the limit QLineEdit has by itself.
    if (length > 0) e->setMaxLength(length);
    return e;
}

QPushButton* FrameButton(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QRect Rect(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

} // namespace

// ---- Frames ---------------------------------------------------------------------

void frmTakTash::buildFrames() {
    // Fra1, the double entry.
    Fra1->setTitle(QStringLiteral("קליטה אוטומטית של תנועות בחשבונות שאינם תוצאתיים לפי הנתונים להלן"));
    // Fra1 and Fra2 must exist before this runs. The controls made below become children of their
    // frame, so Qt deletes them with it, and the member pointers do not own them.
    auto* g1 = new QGridLayout(Fra1);
    txtYom = FrameBox(Fra1, QStringLiteral("txtYom"), 2);
    txtHodesh = FrameBox(Fra1, QStringLiteral("txtHodesh"), 2);
    txtShana = FrameBox(Fra1, QStringLiteral("txtShana"), 4);
    txtPratim = FrameBox(Fra1, QStringLiteral("txtPratim"), 30);
    txtAsmachta = FrameBox(Fra1, QStringLiteral("txtAsmachta"), 9);
    txtSchoom = FrameBox(Fra1, QStringLiteral("txtSchoom"), 11);
    txtSchoom->installEventFilter(this);
    // Digits and the point, two decimals, as the journal's amount cells.
    SetAmountBoxRule(txtSchoom, 2, false);
    for (QLineEdit* e : {txtYom, txtHodesh}) e->setFixedWidth(TwipsToPixels(450));
    txtShana->setFixedWidth(TwipsToPixels(700));
    auto* date = new QHBoxLayout;
    date->addWidget(FrameLabel(Fra1, QStringLiteral("lblYom"), QStringLiteral("יום")));
    date->addWidget(txtYom);
    date->addWidget(FrameLabel(Fra1, QStringLiteral("lblHodeshF"), QStringLiteral("חודש")));
    date->addWidget(txtHodesh);
    date->addWidget(FrameLabel(Fra1, QStringLiteral("lblShanaF"), QStringLiteral("שנה")));
    date->addWidget(txtShana);
    date->addStretch();
    g1->addWidget(FrameLabel(Fra1, QStringLiteral("lblTaarich"), QStringLiteral("תאריך")), 0, 0);
    g1->addLayout(date, 0, 1, 1, 3);
    g1->addWidget(FrameLabel(Fra1, QStringLiteral("lblPratimF"), QStringLiteral("פרטים")), 1, 0);
    g1->addWidget(txtPratim, 1, 1, 1, 3);
    g1->addWidget(FrameLabel(Fra1, QStringLiteral("lblAsmachtaF"), QStringLiteral("אסמכתא")), 2, 0);
    g1->addWidget(txtAsmachta, 2, 1);
    g1->addWidget(FrameLabel(Fra1, QStringLiteral("lblSchoomF"), QStringLiteral("סכום")), 2, 2);
    g1->addWidget(txtSchoom, 2, 3);
    static const char16_t* const kSides[2] = {u"חובה", u"זכות"};
    for (int side = 0; side < 2; ++side) {
        const QString s = QString::fromUtf16(kSides[side]);
        auto* cbo = new QComboBox(Fra1);
        cbo->setObjectName(QStringLiteral("cboSoogIndex_%1").arg(side));
        // The order of these items is a contract: cboSoogIndexClick uses the position as an index
        // into its kKinds table, and cmdIshoorClick takes position 0 as nothing chosen yet. An
        // item added or moved here needs the same change there.
        cbo->addItems({QStringLiteral("נא בחר סוג אינדכס לצורך בחירת חשבון"), QStringLiteral("אינדכס לקוחות "),
                       QStringLiteral("אינדכס ספקים "), QStringLiteral("אינדכס בנקים "),
                       QStringLiteral("אינדכס חברות כרטיסי אשראי "), QStringLiteral("אינדכס סעיפי חו\"ז אחרים ")});
        cboSoogIndex[side] = cbo;
        lblMisparHeshbon[side] = FrameLabel(Fra1, QStringLiteral("lblMisparHeshbon_%1").arg(side), QString(), true);
        lblShamHeshbon[side] = FrameLabel(Fra1, QStringLiteral("lblShamHeshbon_%1").arg(side), QString(), true);
        // Each side takes two grid rows: debit has 3 and 4, credit has 5 and 6, which leaves row 7
        // for the buttons.
        const int row = 3 + side * 2;
        g1->addWidget(FrameLabel(Fra1, QString(), QStringLiteral("מספר חשבון ") + s), row, 0);
        g1->addWidget(cbo, row, 1, 1, 3);
        g1->addWidget(lblMisparHeshbon[side], row + 1, 1);
        g1->addWidget(FrameLabel(Fra1, QString(), QStringLiteral("שם חשבון ") + s), row + 1, 2);
        g1->addWidget(lblShamHeshbon[side], row + 1, 3);
        // The activated signal comes from a choice by the user, even of the item already shown,
        // and not from setCurrentIndex. So OpenDoubleEntry can reset the boxes without opening the
        // chooser, and choosing the same index again lets the user pick another account.
        connect(cbo, &QComboBox::activated, this, [this, side](int index) { cboSoogIndexClick(side, index); });
    }
    cmdIshoor = FrameButton(Fra1, QStringLiteral("cmdIshoor"), QStringLiteral("אישור"));
    cmdBitul = FrameButton(Fra1, QStringLiteral("cmdBitul"), QStringLiteral("ביטול"));
    auto* b1 = new QHBoxLayout;
    b1->addStretch();
    b1->addWidget(cmdIshoor);
    b1->addWidget(cmdBitul);
    b1->addStretch();
    g1->addLayout(b1, 7, 0, 1, 4);
    g1->setColumnStretch(3, 1);
    connect(cmdIshoor, &QPushButton::clicked, this, [this] { cmdIshoorClick(); });
    connect(cmdBitul, &QPushButton::clicked, this, [this] { cmdBitulClick(); });

    // Fra2, the salary voucher.
    Fra2->setTitle(QStringLiteral("פקודת משכורת"));
    vsMs = new VsGrid(Fra2);
    vsMs->setObjectName(QStringLiteral("vsMs"));
    vsMs->setEditable(GridEditable::KeyboardMouse);
    vsMs->setCols(kMsCols);
    vsMs->setRows(1);
    vsMs->setFixedRows(1);
    vsMs->setFixedCols(0);
    static const struct {
        const char16_t* caption;
        int width;
    } kMs[kMsCols] = {{u"סוג אינדכס", 960},  {u"מס' אינדכס", 960}, {u"מפתח חשבון", 1155},
                      {u"פרטים בשורה", 2895}, {u"סכום חובה", 1095}, {u"סכום זכות", 1095}};
    for (int c = 0; c < kMsCols; ++c) {
        vsMs->setTextMatrix(0, c, QString::fromUtf16(kMs[c].caption));
        vsMs->setColWidth(c, kMs[c].width);
        vsMs->setFixedAlignment(c, CellAlign::CenterCenter);
        vsMs->setColAlignment(c, c >= 4 ? CellAlign::RightCenter : CellAlign::RightCenter);
    }
    vsMs->setGeometry(Rect(1560, 480, 8415, 4035));
    lblHova = FrameLabel(Fra2, QStringLiteral("lblHova"), QString(), true);
    lblZchoot = FrameLabel(Fra2, QStringLiteral("lblZchoot"), QString(), true);
    lblHova->setLayoutDirection(Qt::LeftToRight);
    lblZchoot->setLayoutDirection(Qt::LeftToRight);
    auto* total = FrameLabel(Fra2, QStringLiteral("lblSachHakol"), QStringLiteral("סך הכל"));
    total->setGeometry(Rect(4680, 4800, 1000, 285));
    lblHova->setGeometry(Rect(2760, 4800, 1095, 285));
    lblZchoot->setGeometry(Rect(1560, 4800, 1095, 285));
    cmdIshoor1 = FrameButton(Fra2, QStringLiteral("cmdIshoor1"), QStringLiteral("אישור"));
    cmdBitul1 = FrameButton(Fra2, QStringLiteral("cmdBitul1"), QStringLiteral("ביטול"));
    cmdIshoor1->setGeometry(Rect(5040, 5565, 1200, 375));
    cmdBitul1->setGeometry(Rect(2760, 5565, 1200, 375));
    cmdShurotMs = FrameButton(Fra2, QStringLiteral("cmdShurotMs"), QStringLiteral("עדכון שורות הפקודה"));
    // A checkable button flips itself when clicked, but the mode is also ended by code when the
    // voucher is confirmed or cancelled. cmdShurotMsClick therefore sets the checked state itself,
    // to keep the button in step with salaryEditing_.
    cmdShurotMs->setCheckable(true);
    cmdShurotMs->setGeometry(Rect(8275, 4740, 1700, 375));
    cmdShoraHadasha = FrameButton(Fra2, QStringLiteral("cmdShoraHadasha"), QStringLiteral("הוסף שורה"));
    cmdShoraHadasha->setGeometry(Rect(8275, 5190, 1700, 375));
    cmdShoraHadasha->hide();
    connect(cmdIshoor1, &QPushButton::clicked, this, [this] { cmdIshoor1Click(); });
    connect(cmdBitul1, &QPushButton::clicked, this, [this] { cmdBitul1Click(); });
    connect(cmdShurotMs, &QPushButton::clicked, this, [this] { cmdShurotMsClick(); });
    connect(cmdShoraHadasha, &QPushButton::clicked, this, [this] { cmdShoraHadashaClick(); });
    connect(vsMs, &VsGrid::BeforeEdit, this, &frmTakTash::onSalaryBeforeEdit);
    connect(vsMs, &VsGrid::AfterEdit, this, &frmTakTash::onSalaryAfterEdit);
    connect(vsMs, &VsGrid::KeyPressEdit, this, [this](int, int c, int& key) {
        // The filter applies to the two amount columns while a voucher is being filled in; editing
        // the voucher's own lines is left free. With digits and Backspace alone, typed amounts are
        // whole numbers, which agrees with totals shown without decimals.
        if (salaryEditing_ || (c != 4 && c != 5)) return;
        if (!((key >= '0' && key <= '9') || key == kKeyBack)) {
            Beep();
            key = 0;
        }
    });
}

void frmTakTash::centreFrame(QGroupBox* frame, int widthTwips, int heightTwips) {
    // The frame is centred on the window's present size. Its top is held at 0 or more, so a window
    // lower than the frame still shows the frame's upper edge. The grid is disabled while the
    // frame is up, and whatever closes the frame has to enable it again.
    const int w = TwipsToPixels(widthTwips), h = TwipsToPixels(heightTwips);
    frame->setGeometry((width() - w) / 2, std::max(0, (height() - h) / 2), w, h);
    frame->show();
    frame->raise();
    VsT->setEnabled(false);
}

// ---- Posting ------------------------------------------------------------------------

void frmTakTash::appendSavedLine(JournalLine line) {
    // The last row is the blank new row, and it is filled in place. It keeps the record number
    // text it already shows, because putLine writes the whole line and would otherwise replace
    // that text with what the caller's line holds.
    const int row = lastRow();
    line[kJcRecord] = VsT->TextMatrix(row, 0);
    putLine(row, line);
    gDirty = true;
    // The save is told of a move from this row to the one below, as if the cursor had left it,
    // although the next row is added only afterwards.
    SaveKltRow(row, 0, row + 1, 0);
    AddNewGridRow(false);
}

bool frmTakTash::checkEntryLines(std::vector<JournalLine>& lines, bool askDates) {
    for (JournalLine& l : lines) {
        LineCheckContext ctx;
        ctx.draft = true;
        ctx.skipDateChecks = !askDates || SkipDateChecks;
        const LineCheckResult r = CheckKltLine(l, ctx);
        if (askDates) SkipDateChecks = ctx.skipDateChecks;
        // Stopping at the first refusal costs nothing in the journal, since the callers write only
        // after the whole list has passed.
        if (r.failed) return false;
    }
    return true;
}

namespace {

// The words of each side entry: what it is called, and what its next
// confirm does of a run that stopped.
QString EntryName(frmTakTash::SideEntry entry) {
    switch (entry) {
    case frmTakTash::SideEntry::Salary: return QStringLiteral("פקודת המשכורת");
    case frmTakTash::SideEntry::Charges: return QStringLiteral("החיובים החודשיים");
    default: return QStringLiteral("הפקודה");
    }
}

QString EntryFinishedLater(frmTakTash::SideEntry entry) {
    if (entry == frmTakTash::SideEntry::Charges)
        return QStringLiteral("לחיצה נוספת על הכפתור ח תשלים את החיובים, וכל לקוח יחויב פעם אחת בלבד.") + kCrLf +
               QStringLiteral("אם לא, החיובים יושלמו בפתיחה הבאה של היומן.");
    return QStringLiteral("לחיצה נוספת על אישור תשלים את ") + EntryName(entry) +
           QStringLiteral(", וכל שורה תירשם פעם אחת בלבד.") + kCrLf + QStringLiteral("אם לא, ") + EntryName(entry) +
           QStringLiteral(" תושלם בפתיחה הבאה של היומן.");
}

QString DamagedRunMarkQuestion(const QString& path, frmTakTash::SideEntry entry) {
    // An unreadable mark cannot say whether its run was completed, so the decision is left to the
    // user, who is asked to look at the last lines first. A yes discards the mark alone; lines
    // already in the journal stay there.
    return QStringLiteral("סימון הרישום של היומן ") + path +
           QStringLiteral(" אינו קריא, ולכן לא ידוע אם הרישום האחרון של כמה שורות ביומן הושלם.") + kCrLf +
           QStringLiteral("נא בדוק את השורות האחרונות ביומן (שורה שחסרה יש לרשום ידנית).") + kCrLf +
           QStringLiteral("האם לבטל את הסימון ולרשום את ") + EntryName(entry) +
           QStringLiteral(" (השורות שביומן יישארו כפי שהן)") + QChar(kLrm) + QStringLiteral("?");
}

// A run mark that is not to be finished into this journal now: its
// reason, naming the run's month.
QString NotHereReason(const RunMarkNotHere& n) {
    using Why = RunMarkNotHere::Why;
    // A station still at work has a message of its own, RunOfStationAtWorkText, so here it yields
    // an empty string. For a run of another month, the month at the journal's end is named only
    // when it lies in 1 to 12; otherwise the text just says that the end is not in the run's
    // month.
    switch (n.why) {
    case Why::Kind: return QStringLiteral("אינו של רישום שורות ביומן");
    case Why::Year: return QStringLiteral("שייך ליומן של שנת המס ") + n.year + QStringLiteral(" ולא לשנת המס ") + gShnatMas;
    case Why::Month:
        return QStringLiteral("שייך לחודש ") + MonthName(n.month) +
               (n.hereMonth >= 1 && n.hereMonth <= 12
                    ? QStringLiteral(", וסוף היומן כבר בחודש ") + MonthName(n.hereMonth)
                    : QStringLiteral(", וסוף היומן אינו בחודש זה"));
    case Why::StationAtWork: break;
    }
    return QString();
}

// A run of another station that still works in the business file: it is
// that station's to finish, and nothing of several lines is written until
// it does (or leaves the business file). The station is named as its mark
// names it: the computer and the program's process there.
QString RunOfStationAtWorkText(const RunMarkNotHere& n) {
    // The station text is split at its last colon: "PC1:4120" gives computer "PC1" and process
    // "4120". With no colon, or with one in first place, the whole text is taken as the computer
    // and the process part is left out of the message.
    const qsizetype colon = n.station.lastIndexOf(QLatin1Char(':'));
    const QString computer = colon > 0 ? n.station.left(colon) : n.station;
    const QString process = colon > 0 ? n.station.mid(colon + 1) : QString();
    return QStringLiteral("רישום של כמה שורות ביומן לחודש ") + MonthName(n.month) +
           QStringLiteral(" שהחל בתחנה אחרת, במחשב ") + computer +
           (process.isEmpty() ? QString() : QStringLiteral(" (תהליך ") + process + QStringLiteral(")")) +
           QStringLiteral(", לא הושלם, והתחנה ההיא עדיין עובדת בתיק.") + kCrLf +
           QStringLiteral("הרישום יושלם בתחנה ההיא בלחיצה על אישור ברישום שנעצר או בפתיחה הבאה של היומן שם, או כאן "
                          "לאחר שהתחנה ההיא תצא מהתיק; עד אז לא יירשם ביומן רישום נוסף של כמה שורות.");
}

QString NotHereRunMarkQuestion(const RunMarkNotHere& n, const QString& what) {
    // `what` is the clause that follows the question about giving up the mark. An entry passes
    // "and post" with its own name; the change of month passes an empty string, because it has
    // nothing to post.
    return QStringLiteral("סימון הרישום של היומן ") + n.path() + QStringLiteral(" ") + NotHereReason(n) +
           QStringLiteral(", ולכן הרישום שבו לא יושלם ביומן זה.") + kCrLf +
           QStringLiteral("נא בדוק את השורות האחרונות ביומן (שורה שחסרה יש לרשום ידנית).") + kCrLf +
           QStringLiteral("האם לבטל את הסימון") + what + QStringLiteral(" (השורות שביומן יישארו כפי שהן)") + QChar(kLrm) +
           QStringLiteral("?");
}

QString EntryNotPosted(frmTakTash::SideEntry entry) {
    return (entry == frmTakTash::SideEntry::Charges ? QStringLiteral("החיובים לא נרשמו ביומן")
                                                    : EntryName(entry) + QStringLiteral(" לא נרשמה ביומן")) +
           QStringLiteral(": אף שורה לא נכתבה.");
}

} // namespace

bool frmTakTash::runMarkNotHere(const RunMarkNotHere& n, SideEntry entry) {
    // No question is offered here: the other station still holds this run and may go on with it,
    // so giving the mark up is not left to the user. The entry waits.
    if (n.why == RunMarkNotHere::Why::StationAtWork) {
        Beep();
        JournalTell(RunOfStationAtWorkText(n) + kCrLf + EntryNotPosted(entry));
        return false;
    }
    Beep();
    if (!JournalAsk(NotHereRunMarkQuestion(n, QStringLiteral(" ולרשום את ") + EntryName(entry)))) return false;
    // The run is given up by the number the question was about. Both callers invoke this inside
    // their outer try, so a FileError raised here is told there as a stopped entry.
    GiveUpJournalRun(n.run);
    return true;
}

void frmTakTash::tellEntryStopped(SideEntry entry, const FileError& e, std::uint64_t run, int items) {
    const QString failed = QStringLiteral("ארעה שגיאה ברישום ") + EntryName(entry) + QStringLiteral(" ביומן");
    QString after;
    // Run 0 means that no run was begun for the entry, so the message can say that no line was
    // written. Any other number promises that a later confirm will finish the rest.
    if (run == 0) {
        after = (entry == SideEntry::Charges ? QStringLiteral("החיובים לא נרשמו ביומן")
                                             : EntryName(entry) + QStringLiteral(" לא נרשמה ביומן")) +
                QStringLiteral(": אף שורה לא נכתבה.");
    } else {
        // How far it came, as the journal holds it now.
        int written = 0;
        // The count is read afresh, because the failed call may have written some lines before it
        // stopped. It is used only if the mark still names this run. A second file error at this
        // point is swallowed, so that the user is still told of the first one.
        try {
            const std::optional<RunProgress> p = JournalRunProgress();
            written = p && p->run == run ? p->written : 0;
        } catch (const FileError&) {
        }
        after = QStringLiteral("נכתבו ביומן %1 מתוך %2 השורות").arg(written).arg(items);
        // With 5 of 5 lines written, what failed came after the writing, so the message adds that
        // saving them to disk was not completed. With 2 of 5 the bare count is enough.
        if (written == items) after += QStringLiteral(", אך שמירתן בדיסק לא הושלמה");
        after += QStringLiteral(".") + kCrLf + EntryFinishedLater(entry);
    }
    JournalTell(SaveFailedMessage(failed, e, after));
}

void frmTakTash::showPostedLines(const std::vector<JournalLine>& lines, const std::vector<std::int32_t>& places) {
    // places[i] is the journal record of line i, and 0 marks a line that was not written. Rows
    // must be added in record order, so the indexes are sorted and not the lines: places of 12, 0
    // and 11 give the order 2, 0.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < lines.size() && i < places.size(); ++i)
        if (places[i] > 0) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return places[a] < places[b]; });
    // Raised for the whole fill, the final cursor move included, so that the grid events these
    // changes cause can be told from the user's own work.
    FillingGrid = true;
    for (std::size_t i : order) {
        const int row = lastRow();
        // Each line takes over the blank row at the end. If the last row is not such a row there
        // is nowhere to put a line, and the display stops; the journal already holds the records.
        if (!isUnsavedRow(row)) break;
        // A record already shown (among the rows another save brought in)
        // is not shown twice.
        const std::int32_t above = row > 1 ? VsT->TextMatrix(row - 1, 0).toInt() : gGridFirstRecord - 1;
        // With record 40 in the row above, a line at 40 is passed over and one at 41 is shown. In
        // the first row the limit is one below the grid's first record, so that record itself can
        // still be shown.
        if (places[i] <= above) continue;
        JournalLine l = lines[i];
        l[kJcRecord] = QString::number(places[i]);
        // The record number has to be in the row before showRowsOfOtherStations runs, since that
        // call shows what other stations appended ahead of this record. AddNewGridRow then
        // supplies the blank row the next line will need.
        putLine(row, l);
        VsT->setRowData(row, QVariant());
        showRowsOfOtherStations(row);
        AddNewGridRow(false);
    }
    // These rows mirror records already in the journal, so nothing is pending when the cursor
    // moves to the new row.
    gDirty = false;
    placeCursor(lastRow(), kJcYom);
    FillingGrid = false;
    ShowMonthTotals();
}

void frmTakTash::clearStoppedRun() {
    // These six fields describe one run and are reset together. This forgets the run in memory
    // only; the mark on disk is dealt with elsewhere.
    stoppedRun_ = 0;
    stoppedRunEntry_ = SideEntry::None;
    stoppedRunLines_.clear();
    stoppedRunPlaces_.clear();
    stoppedRunItems_.clear();
    stoppedRunFirst_ = 0;
}

void frmTakTash::showFinishedRun(std::uint64_t run, const std::vector<std::int32_t>& places) {
    // A run started elsewhere can be finished here too, but its lines are not held by this window,
    // so it is passed over.
    if (run == 0 || run != stoppedRun_) return;
    showPostedLines(stoppedRunLines_, places);
    // The entry is copied because clearStoppedRun resets it. If the user has reopened the frame
    // since the stop, the entry is already None, and the frame with its newly typed values stays
    // open.
    const SideEntry entry = stoppedRunEntry_;
    clearStoppedRun();
    // The frame of the entry, still open for its second confirm, has
    // nothing left to post: it is closed.
    if (entry == SideEntry::Double && !Fra1->isHidden()) cmdBitulClick();
    if (entry == SideEntry::Salary && !Fra2->isHidden()) cmdBitul1Click();
}

frmTakTash::StoppedRun frmTakTash::finishStoppedEntry(SideEntry entry) {
    // Reopening an entry's frame sets stoppedRunEntry_ to None, so its confirm ends up here and
    // posts the new values. The old run is then left to the next run of the journal.
    if (stoppedRun_ == 0 || stoppedRunEntry_ != entry) return StoppedRun::None;
    try {
        std::optional<RunProgress> p;
        try {
            p = FinishJournalRun();
        } catch (const RunMarkDamaged& damaged) {
            // Its repair, as for a new entry: the mark given up, the journal
            // kept as it is, and the entry posted anew with the user's word
            // after looking at its last lines.
            Beep();
            if (!JournalAsk(DamagedRunMarkQuestion(damaged.path(), entry))) return StoppedRun::Stopped;
            RunMark(damaged.path()).settle(0);
            clearStoppedRun();
            return StoppedRun::None;
        } catch (const RunMarkNotHere& n) {
            // Not this run's to finish here now (another station's at work,
            // or one of another month, year or kind): nothing is written.
            if (!runMarkNotHere(n, entry)) return StoppedRun::Stopped;
            clearStoppedRun();
            return StoppedRun::None;
        }
        // Worked out before the branches below, since showFinishedRun clears these places. It
        // tells only what this station wrote before the stop, so it is not enough by itself:
        // another station may have completed the run from its mark. That is why the journal is
        // also searched for the run's records from stoppedRunFirst_ on before they are posted
        // again.
        const bool nothingWritten =
            std::none_of(stoppedRunPlaces_.begin(), stoppedRunPlaces_.end(), [](std::int32_t n) { return n > 0; });
        if (p && p->run == stoppedRun_) {
            showFinishedRun(p->run, p->places);
        } else if (nothingWritten && !JournalHoldsAnyOf(stoppedRunItems_, stoppedRunFirst_)) {
            // The mark never came to hold the run, and none of its lines is
            // in the journal: it is posted afresh.
            clearStoppedRun();
            gKltCount = gKltFile.count();
            return StoppedRun::None;
        } else {
            // Finished already (by the journal's next run, on this station
            // or another): it is whole, and is not posted again; the lines
            // it wrote here are shown (the others come in with the next
            // row saved, as other stations' lines do).
            showFinishedRun(stoppedRun_, stoppedRunPlaces_);
        }
        // Finishing the run may have appended records, here or at another station, so the count is
        // taken from the file again.
        gKltCount = gKltFile.count();
        return StoppedRun::Done;
    } catch (const FileError& e) {
        // The stored run is not cleared on this path, so the next confirm of the same entry comes
        // back here and tries again.
        tellEntryStopped(entry, e, stoppedRun_, int(stoppedRunLines_.size()));
        return StoppedRun::Stopped;
    }
}

bool frmTakTash::finishJournalRunBeforeMonth(int chosen) {
    try {
        // This has to come before the month changes, because the lines of an unfinished run belong
        // among the records of their own month, ahead of the new month's first record.
        FinishJournalRun();
    } catch (const RunMarkDamaged&) {
        // Named, with its repair, by the next entry of several lines.
        return true;
    } catch (const RunMarkNotHere& n) {
        if (n.why == RunMarkNotHere::Why::StationAtWork) {
            // Its lines go into their own month, before the new month's first
            // record: the month waits for it.
            Beep();
            JournalTell(RunOfStationAtWorkText(n) + kCrLf +
                        QStringLiteral("חודש הקליטה לא הוחלף. נא בחר שוב את החודש לאחר מכן."));
            return false;
        }
        // A run of the month chosen is finished once the month is open.
        if (n.why == RunMarkNotHere::Why::Month && n.month == chosen && n.month > n.hereMonth) return true;
        // A run reaching this point belongs neither to a working station nor to the later month
        // just chosen. With the journal's end in month 3 and month 4 chosen, a run of month 4 has
        // already returned true, while one of month 2 is asked about here.
        Beep();
        if (JournalAsk(NotHereRunMarkQuestion(n, QString()))) {
            try {
                GiveUpJournalRun(n.run);
            } catch (const FileError& e) {
                JournalTell(SaveFailedMessage(QStringLiteral("ארעה שגיאה בביטול סימון הרישום של היומן"), e,
                                              QStringLiteral("חודש הקליטה לא הוחלף. נא בחר שוב את החודש.")));
                return false;
            }
        }
        // Either answer lets the month change. After a no the mark stays in place, and the next
        // entry of several lines meets it again.
        return true;
    } catch (const FileError& e) {
        JournalTell(SaveFailedMessage(QStringLiteral("ארעה שגיאה בהשלמת רישום של כמה שורות ביומן"), e,
                                      QStringLiteral("חודש הקליטה לא הוחלף. נא בחר שוב את החודש.")));
        return false;
    }
    // Nothing is left unfinished: the grid of the new month shows its lines.
    clearStoppedRun();
    return true;
}

void frmTakTash::finishJournalRunOfNewMonth() {
    try {
        // The remembered run is dropped only when a run was really finished. The month is already
        // open by now, so a failure here is told but does not take the month back.
        if (FinishJournalRun()) clearStoppedRun();
    } catch (const RunMarkDamaged&) {
        // Named, with their repair, by the next entry of several lines.
    } catch (const RunMarkNotHere&) {
    } catch (const FileError& e) {
        JournalTell(SaveFailedMessage(QStringLiteral("ארעה שגיאה בהשלמת רישום של כמה שורות ביומן"), e,
                                      QStringLiteral("הרישום יושלם ברישום הבא של כמה שורות ביומן או בפתיחה הבאה של "
                                                     "היומן, ואף שורה לא תירשם פעמיים.")));
    }
}

bool frmTakTash::postEntryLines(std::vector<JournalLine> lines, bool askDates, SideEntry entry) {
    // All the lines are checked before the first is written, so a refusal at the last line of a
    // voucher leaves the journal untouched. An empty list counts as success: there is nothing to
    // post and no reason to keep a frame open.
    if (!checkEntryLines(lines, askDates)) return false;
    if (lines.empty()) return true;
    std::vector<RecKlt> records;
    for (const JournalLine& l : lines) {
        RecKlt r{};
        PutLineIntoRecord(l, false, gToMonth, r);
        // Entry lines do not pass through the allocation frame, so the field is filled with thirty
        // zeros here. The records are complete before posting starts, because their exact bytes
        // are kept below to recognise them in the journal after a stop.
        r.misparHakzaa.set(QString(30, QLatin1Char('0')));
        records.push_back(r);
    }
    // Both are passed by reference so that they can still be read after an exception. `progress`
    // tells how far this run came; `before` is set when an older unfinished run was completed
    // first.
    RunProgress progress;
    std::optional<RunProgress> before;
    try {
        try {
            PostJournalRun(records, gToMonth, progress, &before);
        } catch (const RunMarkDamaged& damaged) {
            // Its repair: the mark given up, the journal kept as it is, with
            // the user's word after looking at its last lines.
            Beep();
            if (!JournalAsk(DamagedRunMarkQuestion(damaged.path(), entry))) return false;
            RunMark(damaged.path()).settle(0);
            PostJournalRun(records, gToMonth, progress, &before);
        } catch (const RunMarkNotHere& n) {
            if (!runMarkNotHere(n, entry)) return false;
            PostJournalRun(records, gToMonth, progress, &before);
        }
    } catch (const FileError& e) {
        if (before) showFinishedRun(before->run, before->places);
        if (progress.run != 0) {
            // Everything the next confirm needs is kept: the lines to show in the grid, the places
            // written so far, and the raw records with the place where appending began, by which
            // finishStoppedEntry searches the journal. With run 0 nothing was written, so nothing
            // is kept.
            stoppedRun_ = progress.run;
            stoppedRunEntry_ = entry;
            stoppedRunLines_ = lines;
            stoppedRunPlaces_ = progress.places;
            stoppedRunItems_.clear();
            for (const RecKlt& r : records)
                stoppedRunItems_.emplace_back(reinterpret_cast<const char*>(&r), qsizetype(sizeof(RecKlt)));
            stoppedRunFirst_ = progress.first;
        }
        tellEntryStopped(entry, e, progress.run, int(lines.size()));
        gKltCount = gKltFile.count();
        return false;
    }
    // The older run is shown first because its records come earlier. showPostedLines skips records
    // that are not above the last one shown, so in the reverse order the older lines would be left
    // out of the grid.
    if (before) showFinishedRun(before->run, before->places);
    showPostedLines(lines, progress.places);
    return true;
}

// ---- Double entry ------------------------------------------------------------------

void frmTakTash::OpenDoubleEntry() {
    // Only the link to the entry is cut, so that confirming new values does not finish the old run
    // in their place. Its number and lines are kept, and showFinishedRun can still show them when
    // the journal's next run completes it.
    if (stoppedRunEntry_ == SideEntry::Double) stoppedRunEntry_ = SideEntry::None;
    FillingGrid = false;
    const int last = lastRow();
    VsT->Select(last, col(kJcYom));
    if (VsT->Row() != last) return; // the row left was refused
    for (int side = 0; side < 2; ++side) {
        cboSoogIndex[side]->setCurrentIndex(0);
        lblMisparHeshbon[side]->clear();
        lblShamHeshbon[side]->clear();
    }
    txtShana->setText(gShnatMas);
    txtHodesh->setText(gKlitaMonthText);
    // More than two rows means that a line stands between the heading and the blank last row, and
    // its day is proposed again. In an empty grid the day is 01. The reference box is not cleared
    // and keeps the text of the previous entry.
    txtYom->setText(VsT->Rows() > 2 ? VsT->TextMatrix(last - 1, col(kJcYom)) : QStringLiteral("01"));
    txtPratim->clear();
    txtSchoom->clear();
    centreFrame(Fra1, 11055, 4935);
    txtPratim->setFocus();
}

void frmTakTash::cboSoogIndexClick(int side, int index) {
    static const int kKinds[] = {-1, kKindCustomers, kKindSuppliers, kKindBanks, kKindCardCompanies, kKindBalanceSheet};
    if (index < 1 || index > 5) return;
    // The chooser is steered and answers through globals: the kind goes in here, and the account
    // comes back in gChosenLakoach. The kind is set back to customers at the end.
    gLakoachKind = kKinds[index];
    gChooseSortCol = 0;
    gChoosePickMode = 1;
    frmChooseCust::ShowChooser(this);
    ShellHideMenusForForm();
    // A number outside the file's records is not read, and the two labels then keep what they
    // showed before.
    if (gChosenLakoach >= 1 && gChosenLakoach <= gLkhCount) {
        lblMisparHeshbon[side]->setText(QString::number(gChosenLakoach));
        gLkhFile.read(gChosenLakoach, gRecLkh);
        lblShamHeshbon[side]->setText(gRecLkh.name.trimmed());
    }
    gLakoachKind = kKindCustomers;
}

void frmTakTash::cmdIshoorClick() {
    // The entry that stopped part way is finished, not posted again.
    switch (finishStoppedEntry(SideEntry::Double)) {
    case StoppedRun::Done: return cmdBitulClick();
    case StoppedRun::Stopped: return;
    case StoppedRun::None: break;
    }
    const auto refuse = [](const QString& text) {
        Beep();
        JournalTell(text);
    };
    if (cboSoogIndex[0]->currentIndex() == 0) return refuse(QStringLiteral("נא בחר סוג אינדכס לחשבון חובה ואח'כ בחר חשבון"));
    if (cboSoogIndex[1]->currentIndex() == 0) return refuse(QStringLiteral("נא בחר סוג אינדכס לחשבון זכות ואח'כ בחר חשבון"));
    if (txtPratim->text().trimmed().isEmpty()) return refuse(QStringLiteral("נא רשום פרטים"));
    const double amount = Val(txtSchoom->text());
    if (amount == 0) return refuse(QStringLiteral("נא רשום סכום"));
    CheckDate(txtYom->text() + QLatin1Char('/') + txtHodesh->text() + QLatin1Char('/') + txtShana->text(), QString());
    if (gDateError) return;
    if (txtHodesh->text() != gKlitaMonthText) {
        Beep();
        // Another month or year than the current one is allowed with the user's yes. A no returns
        // before anything is written, and the frame keeps the typed values for correction.
        if (!JournalAsk(QStringLiteral("החודש שרשמת בתאריך שונה מחודש הקליטה ") + gKlitaMonthName + kCrLf + QChar(kLrm) +
                        QStringLiteral("?") + QStringLiteral("האם לאשר")))
            return;
    }
    if (txtShana->text() != gShnatMas) {
        Beep();
        if (!JournalAsk(QStringLiteral("שנת המס שרשמת שונה משנת מס ") + gShnatMas + kCrLf + QChar(kLrm) +
                        QStringLiteral("?") + QStringLiteral("האם לאשר")))
            return;
    }
    gSysAccMaavar = IndexAccountOfKey(QStringLiteral("מעבר"));
    gChosenIndAccount = gSysAccMaavar;
    std::vector<JournalLine> lines;
    for (int side = 0; side < 2; ++side) {
        // Both lines get the same date, details, reference, amount and index account, and differ
        // in their account and side. An amount of 250 gives a debit line of 250 and a credit line
        // of 250, so the pair balances by construction.
        JournalLine l = DoubleEntryLine(txtYom->text(), txtHodesh->text(), txtShana->text(), txtPratim->text(),
                                        txtAsmachta->text(), CLngRoundOr0(Val(lblMisparHeshbon[side]->text())),
                                        SideMarkText(side == 0), amount);
        l[kJcMisparIndex] = QString::number(gSysAccMaavar);
        lines.push_back(l);
    }
    // The date was asked about above; the line check asks no more.
    if (!postEntryLines(lines, false, SideEntry::Double)) return;
    VsT->setEnabled(true);
    Fra1->hide();
    focusGrid();
}

void frmTakTash::cmdBitulClick() {
    // Closing writes nothing, so this also serves as the way out once a stopped entry has been
    // finished. The grid is enabled before it is focused, because a disabled widget cannot take
    // the focus.
    VsT->setEnabled(true);
    Fra1->hide();
    focusGrid();
}

// ---- Salary voucher ---------------------------------------------------------------------

void frmTakTash::showSalaryLines() {
    // Shrinking to the heading row first discards the old rows, so no text from an earlier display
    // is left in the new ones.
    vsMs->setRows(1);
    vsMs->setRows(int(salaryLines_.size()) + 1);
    for (int r = 1; r <= int(salaryLines_.size()); ++r) {
        const SalaryLine& l = salaryLines_[std::size_t(r - 1)];
        vsMs->setTextMatrix(r, 0, QString::number(l.kind));
        vsMs->setTextMatrix(r, 1, QString::number(l.account));
        vsMs->setTextMatrix(r, 2, l.key);
        // While the lines are edited the details appear as stored; otherwise SalaryDetails builds
        // them for the entry month and tax year. readSalaryLines must therefore run while the
        // stored form is on display, or the text of one month would be saved as the line's own.
        vsMs->setTextMatrix(r, 3, salaryEditing_ ? l.details : SalaryDetails(l.details, gToMonth, gShnatMas));
        vsMs->setTextMatrix(r, 4, QString());
        vsMs->setTextMatrix(r, 5, QString());
    }
    lblHova->clear();
    lblZchoot->clear();
}

void frmTakTash::readSalaryLines() {
    salaryLines_.clear();
    for (int r = 1; r < vsMs->Rows(); ++r) {
        SalaryLine l;
        l.kind = int(vsMs->ValueMatrix(r, 0));
        l.account = CLngRoundOr0(vsMs->ValueMatrix(r, 1));
        l.key = vsMs->TextMatrix(r, 2).trimmed();
        l.details = vsMs->TextMatrix(r, 3).trimmed();
        // A row with neither an account nor details is dropped, so a line is deleted by emptying
        // those two cells. A kind alone, as a newly added row has, does not keep it.
        if (l.account == 0 && l.details.isEmpty()) continue;
        salaryLines_.push_back(l);
    }
}

void frmTakTash::OpenSalaryVoucher() {
    if (stoppedRunEntry_ == SideEntry::Salary) stoppedRunEntry_ = SideEntry::None;
    salaryEditing_ = false;
    cmdShurotMs->setChecked(false);
    cmdShoraHadasha->hide();
    salaryLines_ = LoadSalaryLines();
    FillingGrid = false;
    const int last = lastRow();
    VsT->Select(last, col(kJcYom));
    if (VsT->Row() != last) return;
    Fra2->setGeometry(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(11655), TwipsToPixels(6300));
    Fra2->show();
    Fra2->raise();
    VsT->setEnabled(false);
    showSalaryLines();
    // The totals under their columns, "סך הכל" beside them.
    const int y = lblHova->y(), h = lblHova->height();
    const auto under = [this, y, h](QWidget* label, int c) {
        // The column's place is given inside the grid's viewport, so the positions of the grid and
        // the viewport are added to reach the frame's coordinates. This runs after the frame is
        // shown and filled.
        label->setGeometry(vsMs->x() + vsMs->viewport()->x() + vsMs->columnViewportPosition(c), y,
                           vsMs->columnWidth(c), h);
    };
    under(lblHova, 4);
    under(lblZchoot, 5);
    // The caption goes just past whichever total lies further right, so it does not depend on the
    // order in which the two columns are laid out.
    if (auto* total = Fra2->findChild<QLabel*>(QStringLiteral("lblSachHakol")))
        total->setGeometry(std::max(lblHova->x(), lblZchoot->x()) + lblHova->width() + TwipsToPixels(60), y,
                           TwipsToPixels(1000), h);
    vsMs->setFocus();
}

void frmTakTash::salaryTotals() {
    double hova = 0, zchoot = 0;
    // Summed again from all rows after each edit, so a corrected or emptied amount needs no
    // bookkeeping. The resulting label texts are what cmdIshoor1Click compares.
    for (int r = 1; r < vsMs->Rows(); ++r) {
        hova += vsMs->ValueMatrix(r, 4);
        zchoot += vsMs->ValueMatrix(r, 5);
    }
    lblHova->setText(Format(hova, QStringLiteral("#,##0")));
    lblZchoot->setText(Format(zchoot, QStringLiteral("#,##0")));
}

void frmTakTash::onSalaryBeforeEdit(int row, int c, bool& cancel) {
    if (salaryEditing_) {
        cancel = c > 3;
        return;
    }
    if (c <= 3) {
        cancel = true;
        return;
    }
    const int kind = int(vsMs->ValueMatrix(row, 0));
    // Kind 1 takes its amount in the debit column 4 and kind 2 in the credit column 5; other kinds
    // accept either. Editing column 4 on a row of kind 2 is cancelled, and the cursor moves to
    // column 5.
    const int own = kind == 1 ? 4 : kind == 2 ? 5 : c;
    if (own != c) {
        cancel = true;
        vsMs->Select(row, own);
    }
}

void frmTakTash::onSalaryAfterEdit(int row, int c) {
    if (salaryEditing_) {
        if (c != 1) return;
        // The account's key, and its name as the details when they are empty.
        const std::int32_t a = CLngRoundOr0(vsMs->ValueMatrix(row, 1));
        QString key, name;
        if (vsMs->ValueMatrix(row, 0) == 2 && a >= 1 && a <= gLkhCount) {
            gLkhFile.read(a, gRecLkh);
            key = gRecLkh.code.trimmed();
            name = gRecLkh.name.trimmed();
        } else if (a >= 1 && a <= gIndCount) {
            gIndFile.read(a, gRecInd);
            key = gRecInd.key.trimmed();
            name = gRecInd.name.trimmed();
        }
        // The key always follows the account number, and becomes empty when no record was read.
        // The name fills the details only if they are blank, so the user's own wording is kept.
        vsMs->setTextMatrix(row, 2, key);
        if (vsMs->TextMatrix(row, 3).trimmed().isEmpty()) vsMs->setTextMatrix(row, 3, name);
        return;
    }
    if (c == 4 || c == 5) salaryTotals();
}

void frmTakTash::cmdShurotMsClick() {
    if (!salaryEditing_) {
        salaryEditing_ = true;
        cmdShurotMs->setChecked(true);
        cmdShoraHadasha->show();
        showSalaryLines();
        return;
    }
    // The order matters: the open cell is committed so that its text is read, the rows are read
    // while they still show the stored details, and only then does the mode change and the grid
    // get redrawn. The redraw empties the amount columns.
    vsMs->FinishEditing();
    readSalaryLines();
    SaveSalaryLines(salaryLines_);
    salaryEditing_ = false;
    cmdShurotMs->setChecked(false);
    cmdShoraHadasha->hide();
    showSalaryLines();
}

void frmTakTash::cmdShoraHadashaClick() {
    if (!salaryEditing_) return;
    vsMs->setRows(vsMs->Rows() + 1);
    const int r = vsMs->Rows() - 1;
    // A new line starts as kind 1, the debit side, with the cursor on the account cell that
    // supplies its key and name.
    vsMs->setTextMatrix(r, 0, QStringLiteral("1"));
    vsMs->Select(r, 1);
}

void frmTakTash::cmdIshoor1Click() {
    // Leaving the editing mode first saves the lines and redraws them with their details for the
    // month. The FinishEditing that follows commits an amount still being typed, so that the
    // totals compared below include it.
    if (salaryEditing_) cmdShurotMsClick();
    vsMs->FinishEditing();
    switch (finishStoppedEntry(SideEntry::Salary)) {
    case StoppedRun::Done: return cmdBitul1Click();
    case StoppedRun::Stopped: return;
    case StoppedRun::None: break;
    }
    // The totals are compared as displayed text. With no amount typed both labels are empty and so
    // equal; the list below then stays empty, nothing is posted, and the frame simply closes.
    if (lblHova->text() != lblZchoot->text()) {
        Beep();
        JournalTell(QStringLiteral("הפקודה לא מאוזנת"));
        return;
    }
    // The voucher has no date box: its lines are dated the last day of the entry month, so April
    // gives 30.
    const int day = LastDayOfMonth(gShnatMasNum, gKlitaMonth);
    gSysAccMaavar = IndexAccountOfKey(QStringLiteral("מעבר"));
    std::vector<JournalLine> lines;
    for (int r = 1; r < vsMs->Rows(); ++r) {
        const double debit = vsMs->ValueMatrix(r, 4), credit = vsMs->ValueMatrix(r, 5);
        // Lines without an amount this month are left out of the journal but stay in the voucher.
        // The others are passed with their own grid row r, so skipped rows do not renumber them.
        if (debit == 0 && credit == 0) continue;
        SalaryLine l;
        l.kind = int(vsMs->ValueMatrix(r, 0));
        l.account = CLngRoundOr0(vsMs->ValueMatrix(r, 1));
        l.key = vsMs->TextMatrix(r, 2);
        l.details = vsMs->TextMatrix(r, 3);
        lines.push_back(SalaryJournalLine(r, l, debit, credit, day, gKlitaMonthText, gShnatMas, gSysAccMaavar));
    }
    if (!lines.empty() && !postEntryLines(lines, true, SideEntry::Salary)) return;
    VsT->setEnabled(true);
    Fra2->hide();
    focusGrid();
}

void frmTakTash::cmdBitul1Click() {
    // Cancelling drops the amounts but keeps changes to the voucher's lines, since leaving the
    // editing mode saves them.
    if (salaryEditing_) cmdShurotMsClick();
    VsT->setEnabled(true);
    Fra2->hide();
    focusGrid();
}

// ---- Monthly charges --------------------------------------------------------------------

void frmTakTash::cmdHiuvHodshiClick() {
    // Charges that stopped part way are finished, and no customer is
    // charged twice.
    const StoppedRun stopped = finishStoppedEntry(SideEntry::Charges);
    // Finished charges are only reported, and a run that stopped again has already been told, so
    // neither opens the dialog. Testing for None once more below also keeps a gHiuvHodshiOk left
    // from an earlier use from starting new charges.
    if (stopped == StoppedRun::Done) JournalTell(QStringLiteral("החיובים החודשיים הושלמו ביומן"));
    if (stopped == StoppedRun::None) frmHiuvHodshi::ShowHiuvHodshi(this);
    // Confirmed, the dialog has made the accounts of the run in the index.
    if (stopped == StoppedRun::None && gHiuvHodshiOk) {
        Prg1->setMin(0);
        Prg1->setMax(gLkhCount);
        Prg1->show();
        std::vector<JournalLine> lines;
        RecordScanner scan(gLkhFile, 1, gLkhCount);
        while (const RecLkh* c = scan.nextAs<RecLkh>()) {
            // The bar moves at every 256th record, which spares a repaint for each customer.
            if ((scan.number() & 0xff) == 0) Prg1->setValue(scan.number());
            // Both ends of the range count: from 10 to 20, customers with a cut of 10 or 20 are
            // charged and one with 21 is not. A tariff of zero or less gives no line.
            if (c->cut < gFromHatach || c->cut > gToHatach || c->tariff <= 0) continue;
            lines.push_back(ChargeLine(scan.number(), c->tariff, gYomHiuv, gKlitaMonthText, gShnatMas, gTnuaText,
                                       gSysAccHiuvHd));
        }
        // The result is not needed: failures are told inside, a stopped run is remembered for the
        // next press of the button, and the cleanup below is the same either way.
        postEntryLines(lines, true, SideEntry::Charges);
        Prg1->hide();
        gKltCount = gKltFile.count();
    }
    ShellHideMenusForForm();
    ShowMonthTotals();
    // The cursor is put on the new row by the program, so the flag is raised just around that move
    // and lowered before the user gets the grid back.
    FillingGrid = true;
    placeCursor(lastRow(), kJcYom);
    FillingGrid = false;
    focusGrid();
}

void frmTakTash::cmdBdikatKfilutAshozaotClick() { CheckKfilutAsmachtaot(1); }

} // namespace kem
