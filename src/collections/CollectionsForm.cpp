/*
 * Builds the pieces that list windows are made of, wraps the main window's menus, progress bar and
 * message boxes, and turns a list grid into a printed report. The builders create widgets under
 * the given parent, so Qt's parent ownership frees them, and hand the caller plain pointers
 * through the result or reference parameters. PrintListReport counts on the three heading rows
 * that MakeListGrid sets up: it pushes them down below its own titles and addresses cells by the
 * shifted numbers.
 */
#include "collections/CollectionsForm.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "docprint/HadpasaRun.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/indexglobals.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/VsGrid.h"
#include "shared/docprintlink.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shell/MDIRashi.h"

namespace kem {

// The grid comes back with its headings only, so its row count is 3 and the first data row will be
// row 3. Number formats and cell types are left to the caller.
VsGrid* MakeListGrid(QWidget* parent, const char* name, const ListColumn* columns, int count) {
    auto* g = new VsGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setFontName(QStringLiteral("Miriam"));
    g->setFontSize(9);
    g->setEditable(GridEditable::KeyboardMouse);
    g->setMouseTracking(true);
    g->setCols(count);
    g->setRows(3);
    g->setFixedRows(3);
    g->setFixedCols(0);
    for (int c = 0; c < count; ++c) {
        const ListColumn& d = columns[c];
        if (d.key) g->setColKey(c, QString::fromLatin1(d.key));
        g->setColWidth(c, d.width);
        g->setColAlignment(c, d.align);
        g->setFixedAlignment(c, d.fixedAlign);
        g->setColHidden(c, d.hidden);
        for (int r = 0; r < 3; ++r) g->setTextMatrix(r, c, QString::fromUtf16(d.head[r]));
    }
    return g;
}

// The button's index is also its id in the group, so idClicked hands the caller the index into its
// own captions. `buttons` must have room for `count` pointers.
QGroupBox* MakeOptions(QWidget* parent, const QString& caption, const char* name, const char16_t* const* captions,
                       int count, int rows, QButtonGroup*& group, QRadioButton** buttons) {
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QGridLayout(box);
    group = new QButtonGroup(parent);
    for (int i = 0; i < count; ++i) {
        buttons[i] = new QRadioButton(QString::fromUtf16(captions[i]), box);
        buttons[i]->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
        group->addButton(buttons[i], i);
        // Fills downwards, then across: with rows = 3, button 4 lands in row 1 of column 1.
        layout->addWidget(buttons[i], i % rows, i / rows);
    }
    return box;
}

void FitDateBox(QWidget* box) {
    // The sample text has one digit more than a real date, which with the 12 extra pixels leaves
    // room for the frame and cursor.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00-00-00000")) + 12);
}

QGroupBox* MakeDateCut(QWidget* parent, const QString& caption, DateBox*& from, DateBox*& to, QPushButton*& confirm,
                       const QString& confirmCaption) {
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QGridLayout(box);
    from = new DateBox(box, QStringLiteral("##-##-####"));
    from->setObjectName(QStringLiteral("mskFromDate"));
    to = new DateBox(box, QStringLiteral("##-##-####"));
    to->setObjectName(QStringLiteral("mskToDate"));
    FitDateBox(from);
    FitDateBox(to);
    confirm = ListButton(box, "cmdIshoorDate", confirmCaption);
    layout->addWidget(new QLabel(QStringLiteral("מתאריך"), box), 0, 0);
    layout->addWidget(from, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("עד תאריך"), box), 1, 0);
    layout->addWidget(to, 1, 1);
    layout->addWidget(confirm, 2, 0, 1, 2);
    return box;
}

QPushButton* ListButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog an auto-default button is pressed by Enter, so without this Enter in a date or
    // customer field could set off a button.
    b->setAutoDefault(false);
    return b;
}

void ClearOptions(QButtonGroup* group) {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and then restored.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) b->setChecked(false);
    group->setExclusive(true);
}

// Cuts by position: "25-03-2024" gives "2024" + "03" + "25", so 20240325. Such keys compare in
// date order. Text that does not form a number gives 0.
qint64 ScreenDateKey(const QString& t) { return (t.mid(6, 4) + t.mid(3, 2) + t.mid(0, 2)).toLongLong(); }

void DisableMainMenus() { ShellDisableMainMenus(); }
void EnableMainMenus() { ShellEnableMainMenus(); }

MainProgress::MainProgress(std::int32_t count) {
    // For a short run bar_ stays null, and step() and the destructor then do nothing.
    if (count <= 1000) return;
    if (MDIRashi* w = MDIRashi::current()) bar_ = w->Prg1();
    if (!bar_) return;
    bar_->setMin(0);
    bar_->setMax(count);
    bar_->setVisible(true);
}

MainProgress::~MainProgress() {
    if (bar_) bar_->setVisible(false);
}

void MainProgress::step(std::int32_t value) {
    // Only multiples of 1024 reach the bar, which keeps repainting from slowing the run. In a run
    // of 2500 the values shown are 0, 1024 and 2048.
    if (bar_ && (value & 1023) == 0) bar_->setValue(value);
}

void TellUser(const QString& text) {
    Beep();
    MsgBoxRequest m;
    m.text = text;
    m.title = ProgramTitle();
    ShowMsgBox(m);
}

void RemoveHiddenRows(VsGrid& g, int firstRow) { g.RemoveHiddenRows(firstRow); }

bool AskUser(const QString& text) {
    Beep();
    MsgBoxRequest q;
    q.text = text;
    q.title = ProgramTitle();
    q.buttons = MsgButtons::YesNo;
    q.defaultButton = 1;
    q.icon = MsgIcon::Question;
    // Any answer other than Yes counts as No.
    return ShowMsgBox(q) == kMsgYes;
}

void PlaceListWindow(QWidget* window) { PlaceFormCentred(window); }

// Works on the live grid and does not undo its changes: a second call on the same grid would
// insert another four title rows. The column numbers in L are those of the list, while the row
// numbers count from the inserted titles.
bool PrintListReport(VsGrid& g, const QString& caption, const ListReportLayout& L) {
    const QColor blue(0, 0, 255), green(0, 128, 0);
    g.setRedraw(false);
    g.setBackColor(Qt::white);
    // Each insert at row 0 pushes the rest down, so the headings move from rows 0-2 to rows 4-6.
    // That is why seven rows are fixed next and row 6 is the one underlined.
    for (int i = 0; i < 4; ++i) g.AddItem(QString(), 0);
    g.setFixedRows(7);
    for (int c = 0; c <= L.underlineLastCol; ++c) g.setCell(CellProp::FontUnderline, 6, c, true);
    if (!L.amountFormat.isEmpty()) g.setColFormat(L.amountCol, L.amountFormat);
    g.setMergeCells(MergeMode::FixedOnly);
    // In these rows neighbouring cells with equal text are drawn as one, which is why span()
    // writes the same text into each column it covers.
    for (int r = 0; r < 4; ++r) g.setMergeRow(r, true);

    const auto span = [&g](int row, int first, int last, const QString& text) {
        for (int c = first; c <= last; ++c) g.setTextMatrix(row, c, text);
    };
    // An invalid colour, size 0, false or an empty font name leaves that property of the cells as
    // it was. Only the alignment is set on each call.
    const auto look = [&g](int row, int first, int last, CellAlign align, const QColor& fore, double size, bool bold,
                           bool underline, const QString& font = QString()) {
        g.setCell(CellProp::Alignment, row, first, row, last, int(align));
        if (fore.isValid()) g.setCell(CellProp::ForeColor, row, first, row, last, fore);
        if (size > 0) g.setCell(CellProp::FontSize, row, first, row, last, size);
        if (bold) g.setCell(CellProp::FontBold, row, first, row, last, true);
        if (underline) g.setCell(CellProp::FontUnderline, row, first, row, last, true);
        if (!font.isEmpty()) g.setCell(CellProp::FontName, row, first, row, last, font);
    };
    // Read once, so the printed date and time belong to the same moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    span(0, 0, L.preparedLastCol,
         gPreparedBy + QStringLiteral("    ") + QStringLiteral("תאריך הדפסה:") +
             now.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ") + QStringLiteral("שעת הדפסה:") +
             now.time().toString(QStringLiteral("H:mm:ss")));
    span(1, 0, L.creditLastCol, gCreditLine);
    look(0, 0, L.preparedLastCol, CellAlign::RightCenter, QColor(), 8, false, false, QStringLiteral("david"));
    look(1, 0, L.creditLastCol, CellAlign::RightCenter, QColor(), 8, false, false, QStringLiteral("david"));
    span(2, 0, 1, QStringLiteral("מס' תיק במערכת:"));
    look(2, 0, 1, CellAlign::LeftCenter, blue, 0, false, false);
    g.setTextMatrix(2, 2, gTikFolderNumber);
    look(2, 2, 2, CellAlign::General, blue, 12, true, false);
    span(2, L.nameFirstCol, L.nameLastCol, gTikName);
    look(2, L.nameFirstCol, L.nameLastCol, CellAlign::CenterCenter, blue, L.nameSize, true, true);
    g.setTextMatrix(L.yearRow, L.yearLabelCol, QStringLiteral("שנת מס:"));
    look(L.yearRow, L.yearLabelCol, L.yearLabelCol, CellAlign::LeftCenter, blue, 0, false, false);
    g.setTextMatrix(L.yearRow, L.yearCol, gShnatMas);
    look(L.yearRow, L.yearCol, L.yearCol, CellAlign::RightCenter, blue, 12, true, false);
    span(3, 0, L.captionLastCol, caption);
    look(3, 0, L.captionLastCol, CellAlign::CenterCenter, green, L.captionSize, true, true);
    // Comes after the look() of the caption row, so this one cell ends up at 14 points whatever
    // captionSize says.
    g.setCell(CellProp::FontBold, 3, 3, true);
    g.setCell(CellProp::FontSize, 3, 3, 14.0);
    if (L.pageBold) look(0, L.pageCol, L.pageCol, CellAlign::LeftCenter, QColor(), 9, true, false);
    g.setRowHeight(2, 300);
    g.setRowHeight(3, 400);
    if (L.hiddenCol >= 0) g.setColHidden(L.hiddenCol, true);

    // Taken before the row is added, so it is the index of the new last row: with 17 rows, 0 to
    // 16, the totals go to row 17.
    const int total = g.Rows();
    g.AddItem(QStringLiteral(" "));
    g.setTextMatrix(total, L.totalLabelCol, QStringLiteral("סך הכל"));
    look(total, L.totalLabelCol, L.totalLabelCol, CellAlign::LeftCenter, QColor(), 14, true, false);
    g.setTextMatrix(total, L.totalCol, L.totalText);
    look(total, L.totalCol, L.totalCol, CellAlign::General, QColor(), 11, true, false);
    // Fitted last, when the titles and the totals are in place with their fonts and can be
    // measured.
    g.AutoSize(0, L.fitLastCol, GridAutoSize::RowHeight);
    g.AutoSize(0, L.fitLastCol, GridAutoSize::ColWidth);
    g.setRedraw(true);

    // Restarts the page numbers, so each report begins with page 1.
    gGridPrintCount = 0;
    const QMetaObject::Connection pages =
        QObject::connect(&g, &VsGrid::StartPage, &g, [&g, col = L.pageCol](int, bool&) {
            // Counts first and then rewrites the label in row 0, so each page carries its own
            // number. The column is captured by value, the grid by reference.
            ++gGridPrintCount;
            g.setTextMatrix(0, col, QStringLiteral("דף ") + QString::number(gGridPrintCount));
        });
    const QMetaObject::Connection header =
        QObject::connect(&g, &VsGrid::GetHeaderRow, &g, [](int, int& headerRow) { headerRow = -1; });
    const QMetaObject::Connection breaks =
        QObject::connect(&g, &VsGrid::BeforePageBreak, &g, [](int, bool& ok) { ok = true; });
    const bool printed = g.PrintGrid(QString(), true, kPrintLandscape, L.marginLR, L.marginTB);
    // The three handlers serve this print only. Left connected, they would run again beside those
    // of a later print, and the page count would go up twice a page.
    QObject::disconnect(pages);
    QObject::disconnect(header);
    QObject::disconnect(breaks);
    return printed;
}

} // namespace kem
