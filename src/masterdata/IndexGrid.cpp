/*
 * Builds, fills and prints the grid that lists the income and expense index. Rows 0 to 2 hold the
 * print title, rows 3 to 5 the column captions, and records are appended below them.
 * SetUpIndexGrid has to come first because it sets the columns and cuts the rows back to the
 * headings; the title and the records follow. A window calls setupIndexControls to create the
 * widgets and then setupIndexView, where gIndPrintMode decides whether the title rows and the
 * print button appear.
 */
#include "masterdata/IndexGrid.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include "masterdata/frmKlitaIndex.h"
#include "masterdata/indexglobals.h"
#include "platform/VsGrid.h"
#include "shared/ComputerDate.h"
#include "shared/globals.h"
#include "shared/runtime.h"

namespace kem {

namespace {

// One column's caption, top line first; empty strings push shorter captions down to the lower
// lines.
struct Caption {
    const char16_t* line[3];
};
// Rows 3, 4 and 5 of each column.
const Caption kCaptions[] = {
    {{u"", u"מספר", u"סדורי"}},
    {{u"", u"סוג", u"פעולה"}},
    {{u"קוד", u"להכנסה/", u"הוצאה"}},
    {{u"", u"כותרת", u"להכנסה/הוצאה"}},
    {{u"", u"%", u"מע\"מ"}},
    {{u"מקדם זקיפה", u"יחסית", u"של הוצאה"}},
    {{u"הכנסה חייבת", u"או פטורה", u"ממקדמות מ\"ה"}},
    {{u"קוד", u"מטופס", u"6111"}},
    {{u"סיווג לצורך", u"תצוגת רו\"ה", u"מבנה מסחרי"}},
};

// Runs parallel to kCaptions, one entry per column in the same order; a new column needs an entry
// in both.
const CellAlign kAlign[] = {CellAlign::RightCenter, CellAlign::RightCenter, CellAlign::RightCenter,
                            CellAlign::RightCenter, CellAlign::General,     CellAlign::CenterCenter,
                            CellAlign::RightCenter, CellAlign::RightCenter, CellAlign::RightCenter};

// Appends an empty row and returns its number.
int AppendRow(VsGrid* grid) {
    // Rows count from 0, so the new row's number is the old count: 6 rows become 7 and 6 is
    // returned.
    grid->setRows(grid->Rows() + 1);
    return grid->Rows() - 1;
}

} // namespace

// Each entry pairs the number after # with the text to show. Cells store just the number, so the
// "1" written by AddNewIndexRow appears as the first income type.
QString IndTypeList() {
    return QStringLiteral("#0;בחר סוג פעולה|#1;1-הכנסות|#2;2-הוצאות|#3;3-רכוש קבוע|#4;4-תקבולים שונים|"
                          "#5;5-הכנסות שאינן עסקאות למע'מ|#6;6-הכנסות פרטיות|#7;7-הוצאות פרטיות");
}

// The keys are not in list order: 9, the ignore entry, comes first, then 1 to 5.
QString IndReportGroupList() {
    return QStringLiteral("#9;התעלם|#1;מכירות|#2;קניות|#3;הוצ' רגילות|#4;הוצ'/הכ' מימון|#5;הוצ'/הכ' אחרות");
}

// cols may be at most 9, the length of the caption and alignment tables, and widthsTwips must hold
// at least cols entries.
void SetUpIndexGrid(VsGrid* grid, int cols, const int* widthsTwips) {
    grid->setCols(cols);
    // Leaves no record rows, so the first one appended lands directly under the headings.
    grid->setRows(kIndFixedRows);
    grid->setFixedRows(kIndFixedRows);
    grid->setFixedCols(0);
    for (int c = 0; c < cols; ++c) {
        for (int line = 0; line < 3; ++line)
            grid->setTextMatrix(3 + line, c, QString::fromUtf16(kCaptions[c].line[line]));
        grid->setColWidth(c, widthsTwips[c]);
        grid->setColAlignment(c, kAlign[c]);
        grid->setFixedAlignment(c, CellAlign::CenterCenter);
    }
    grid->setColComboList(kIndColType, IndTypeList());
    // The group column is the last and may be absent; the row builders make the same test before
    // writing to it.
    if (cols > kIndColGroup) grid->setColComboList(kIndColGroup, IndReportGroupList());
}

// The title rows are hidden rather than removed, so captions and records keep their row numbers in
// both modes. Showing them needs at least 8 columns, since column 7 is written.
void SetIndexTitleRows(VsGrid* grid, bool show) {
    for (int r = 0; r < 3; ++r) grid->setRowHidden(r, !show);
    if (!show) return;
    const QString printed = gPreparedBy + QStringLiteral("    ") + QStringLiteral("תאריך הדפסה:") +
                            ComputerDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ") +
                            QStringLiteral("שעת הדפסה:") + QTime::currentTime().toString(QStringLiteral("H:mm:ss"));
    const QString credit = gCreditLine;
    const auto small = [grid](int row, int col1, int col2) {
        grid->setCell(CellProp::FontName, row, col1, row, col2, QStringLiteral("david"));
        grid->setCell(CellProp::FontSize, row, col1, row, col2, 8.0);
        grid->setCell(CellProp::Alignment, row, col1, row, col2, int(CellAlign::RightCenter));
    };
    const auto big = [grid](int row, int col1, int col2) {
        grid->setCell(CellProp::FontBold, row, col1, row, col2, true);
        grid->setCell(CellProp::FontSize, row, col1, row, col2, 12.0);
    };
    // The same text goes into columns 0 to 6 so that merging joins them into one wide cell.
    for (int c = 0; c <= 6; ++c) {
        grid->setTextMatrix(0, c, printed);
        grid->setTextMatrix(1, c, credit);
    }
    small(0, 0, 6);
    small(1, 0, 6);
    big(0, 7, 7);
    // Stays empty on screen; PrintIndexGrid writes the page number here while printing.
    grid->setTextMatrix(0, 7, QString());

    const int last = grid->Cols() - 1;
    grid->setCell(CellProp::ForeColor, 2, 0, 2, last, QColor(0, 0, 255));
    for (int c = 0; c <= 1; ++c) grid->setTextMatrix(2, c, QStringLiteral("מס' תיק במערכת:"));
    grid->setCell(CellProp::Alignment, 2, 0, 2, 1, int(CellAlign::LeftCenter));
    grid->setTextMatrix(2, 2, gTikNumber);
    big(2, 2, 2);
    grid->setCell(CellProp::Alignment, 2, 2, int(CellAlign::RightCenter));
    for (int c = 3; c <= 5; ++c) grid->setTextMatrix(2, c, gTikName);
    big(2, 3, 5);
    grid->setTextMatrix(2, 6, QStringLiteral("שנת מס:"));
    grid->setCell(CellProp::Alignment, 2, 6, int(CellAlign::LeftCenter));
    grid->setTextMatrix(2, 7, gShnatMas);
    big(2, 7, 7);
    grid->setCell(CellProp::Alignment, 2, 7, int(CellAlign::RightCenter));

    // Merging joins neighbouring cells with equal text, so row 2 becomes label (0-1), file number
    // (2), name (3-5), label (6) and year (7). FixedOnly keeps records with equal values apart.
    grid->setMergeCells(MergeMode::FixedOnly);
    for (int r = 0; r < 3; ++r) grid->setMergeRow(r, true);
}

void AddIndexRow(VsGrid* grid, const RecInd& rec, std::int32_t n) {
    const int r = AppendRow(grid);
    grid->setTextMatrix(r, kIndColRecord, QString::number(n));
    grid->setTextMatrix(r, kIndColType, rec.type.str());
    grid->setTextMatrix(r, kIndColCode, rec.key.trimmed());
    grid->setTextMatrix(r, kIndColName, rec.name.trimmed());
    grid->setTextMatrix(r, kIndColVat, IndVatText(rec.vatRate));
    grid->setTextMatrix(r, kIndColCoefficient, rec.percent.trimmed());
    // The flag becomes a tick box instead of text, and any value other than exactly "1" leaves it
    // unticked.
    SetIndexAdvances(grid, r, rec.advancesFlag.str() == QStringLiteral("1"));
    grid->setTextMatrix(r, kIndColKod6111, QString::number(rec.code6111));
    if (grid->Cols() > kIndColGroup) grid->setTextMatrix(r, kIndColGroup, rec.reportGroup.str());
}

// Starts a record with type 1, the report group belonging to that type, the first VAT rate and the
// advances box ticked. Code, name, coefficient and the 6111 code stay blank for the user. Only the
// grid changes here.
void AddNewIndexRow(VsGrid* grid, std::int32_t n) {
    const int r = AppendRow(grid);
    grid->setTextMatrix(r, kIndColRecord, QString::number(n));
    grid->setTextMatrix(r, kIndColType, QStringLiteral("1"));
    grid->setTextMatrix(r, kIndColVat, IndVatText(gVatRate[0]));
    SetIndexAdvances(grid, r, true);
    if (grid->Cols() > kIndColGroup) grid->setTextMatrix(r, kIndColGroup, ReportGroupOfType(QStringLiteral("1")));
}

QString IndVatText(double rate) { return Format(rate, QStringLiteral("##.00")); }

// The state lives in the cell's Checked property, not in its text, so reading the text would not
// reveal it.
bool IndexAdvances(const VsGrid* grid, int row) {
    return grid->Cell(CellProp::Checked, row, kIndColAdvances).toInt() == int(CellCheck::Checked);
}

void SetIndexAdvances(VsGrid* grid, int row, bool on) {
    grid->setCell(CellProp::Checked, row, kIndColAdvances, int(on ? CellCheck::Checked : CellCheck::Unchecked));
}

// The handlers are connected just for this call. Left in place, they would add up, and a second
// printing would count each page twice.
void PrintIndexGrid(VsGrid* grid, const QString& docName) {
    gGridPrintCount = 0;
    const auto page = QObject::connect(grid, &VsGrid::StartPage, grid, [grid](int, bool&) {
        // Counts before writing, so after the reset to 0 the first page reads 1.
        ++gGridPrintCount;
        grid->setTextMatrix(0, 7, QStringLiteral("דף ") + QString::number(gGridPrintCount));
    });
    // Accepts a page break at whichever row the grid proposes.
    const auto brk = QObject::connect(grid, &VsGrid::BeforePageBreak, grid, [](int, bool& ok) { ok = true; });
    grid->PrintGrid(docName, true, kPrintLandscape, 850, 850);
    QObject::disconnect(page);
    QObject::disconnect(brk);
    // Removes the last page number, which would otherwise remain in the title on screen.
    grid->setTextMatrix(0, 7, QString());
}

// Creates the widgets setupIndexView works on, so it must run first. The window is their parent
// and deletes them.
void IndexWindowControls::setupIndexControls(QWidget* window) {
    VsI = new VsGrid(window);
    VsI->setObjectName(QStringLiteral("VsI"));
    cmdStartIndex = new QPushButton(QStringLiteral("לתחילת האינדכס"), window);
    cmdStartIndex->setObjectName(QStringLiteral("cmdStartIndex"));
    cmdSofIndex = new QPushButton(QStringLiteral("לסוף האינדכס"), window);
    cmdSofIndex->setObjectName(QStringLiteral("cmdSofIndex"));
    cmdPrint = new QPushButton(QStringLiteral("הדפסת האינדכס"), window);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setVisible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdStartIndex);
    buttons->addWidget(cmdSofIndex);
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(VsI);
    layout->addLayout(buttons);

    // The lambdas copy this local pointer instead of capturing this, so they do not depend on the
    // IndexWindowControls object.
    VsGrid* grid = VsI;
    QObject::connect(cmdStartIndex, &QPushButton::clicked, window, [grid] { grid->setTopRow(1); });
    // The count is read at each click, so records added since the window opened are included.
    QObject::connect(cmdSofIndex, &QPushButton::clicked, window, [grid] { grid->setTopRow(gIndFile.count()); });
    QObject::connect(cmdPrint, &QPushButton::clicked, window,
                     [grid, window] { PrintIndexGrid(grid, window->windowTitle()); });
}

void IndexWindowControls::setupIndexView(QWidget* window, int cols, const int* widthsTwips) {
    SetUpIndexGrid(VsI, cols, widthsTwips);
    // Must follow SetUpIndexGrid, which creates the rows and columns the title is written to.
    SetIndexTitleRows(VsI, gIndPrintMode);
    if (gIndPrintMode) {
        window->setWindowTitle(QStringLiteral("תצוגה והדפסת אינדכס הכנסות והוצאות"));
        cmdPrint->setVisible(true);
    }
}

} // namespace kem
