/*
 * Builds, prints and copies the comparison reports' grid, with the two buttons that go with it.
 * SetUpComparisonGrid lays out the fixed heading rows first, and SetComparisonTitle then fills the
 * row reserved for the title. Printing and copying both change the live grid for the length of the
 * call and put it back before returning. The last column of row 0 is kept out of the heading
 * texts, because printing writes the page number there.
 */
#include "reports/ComparisonGrid.h"

#include <QColor>
#include <QDateTime>

#include "masterdata/indexglobals.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "reports/ReportSupport.h"

namespace kem {
namespace {

const QColor kFixedBack(255, 255, 192);
const QColor kRed(255, 0, 0);

} // namespace

// Returns a bare declaration without a selector, so the buttons wrap it in "QPushButton { }"
// themselves. 192, 192, 255 gives "background-color: rgb(192, 192, 255);".
QString BackgroundStyle(int red, int green, int blue) {
    return QStringLiteral("background-color: rgb(%1, %2, %3);").arg(red).arg(green).arg(blue);
}

QPushButton* ComparisonPrintButton(QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("הדפסה"), parent);
    b->setObjectName(QStringLiteral("cmdPrint"));
    b->setStyleSheet(QStringLiteral("QPushButton { ") + BackgroundStyle(192, 192, 255) + QStringLiteral(" }"));
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    b->setFont(bold);
    // Starts disabled; the caller has to enable it once there is something to print.
    b->setEnabled(false);
    b->setFixedSize(TwipsToPixels(1215), TwipsToPixels(615));
    return b;
}

QPushButton* ComparisonCopyButton(QWidget* parent) {
    auto* b = new WrapButton(
        QStringLiteral("ביצוע פעולת 'העתק' של הטבלה לצורך הדבקה בגיליון אקסל או וורד או כל אוביקט אחר "), parent);
    b->setObjectName(QStringLiteral("cmdToExcel"));
    b->setStyleSheet(QStringLiteral("QPushButton { ") + BackgroundStyle(255, 192, 128) + QStringLiteral(" }"));
    b->setFixedSize(TwipsToPixels(2535), TwipsToPixels(735));
    return b;
}

// Repeats the text in each cell from one column to the other, both included. In a merged row equal
// neighbours join, so the text shows as one wide cell.
void SetAcross(VsGrid* grid, int row, int from, int to, const QString& text) {
    for (int c = from; c <= to; ++c) grid->setTextMatrix(row, c, text);
}

// Rows 2 and 3 use fixed column spans reaching column 11, whatever cols says, so a caller needs at
// least 12 columns.
void SetUpComparisonGrid(VsGrid* g, int cols, const QStringList& headings) {
    g->setEditable(GridEditable::None);
    g->setHighLight(false);
    g->setFontName(QStringLiteral("MS Sans Serif"));
    g->setFontSize(8.25);
    g->setBackColor(Qt::white);
    g->setBackColorFixed(kFixedBack);
    g->setForeColorFixed(kRed);
    g->setCols(cols);
    // The grid begins with its fixed rows alone; data rows come after them.
    g->setRows(kComparisonFixedRows);
    g->setFixedRows(kComparisonFixedRows);
    g->setFixedCols(0);
    for (int c = 0; c < cols; ++c) {
        g->setColAlignment(c, CellAlign::RightCenter);
        g->setFixedAlignment(c, CellAlign::RightCenter);
    }
    g->setMergeCells(MergeMode::Free);
    for (int r = 0; r < kComparisonTitleRows; ++r) g->setMergeRow(r, true);

    const int last = cols - 1;
    // One clock reading serves both date and time, so they cannot fall on different sides of
    // midnight. The text keeps the moment of setup.
    const QDateTime now = QDateTime::currentDateTime();
    // Stops at last - 1: the label cell must stay outside the merged span to carry its own text.
    // With 14 columns the text fills 0 to 12 and the label sits in 13.
    SetAcross(g, 0, 0, last - 1,
              gPreparedBy + QStringLiteral("    ") + QStringLiteral("תאריך הדפסה:") +
                  now.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ") +
                  QStringLiteral("שעת הדפסה:") + now.time().toString(QStringLiteral("H:mm:ss")));
    SetAcross(g, 1, 0, last - 1, gCreditLine);
    for (int r : {0, 1}) {
        g->setCell(CellProp::FontName, r, 0, r, last - 1, QStringLiteral("david"));
        g->setCell(CellProp::FontSize, r, 0, r, last - 1, 8.0);
    }
    // The page label.
    g->setCell(CellProp::FontBold, 0, last, true);
    g->setCell(CellProp::FontSize, 0, last, 12.0);
    g->setCell(CellProp::Alignment, 0, last, int(CellAlign::LeftCenter));
    g->setCell(CellProp::ForeColor, 0, last, QColor(Qt::black));

    SetAcross(g, 2, 0, 9,
              QStringLiteral("תיק במערכת: ") + gTikNumber + QStringLiteral("    ") + QStringLiteral("שנת מס: ") +
                  gShnatMas);
    g->setCell(CellProp::FontBold, 2, 0, 2, 9, true);
    g->setCell(CellProp::FontSize, 2, 0, 2, 9, 12.0);
    SetAcross(g, 3, 0, 2, QStringLiteral("שם התיק:"));
    g->setCell(CellProp::Alignment, 3, 0, 3, 2, int(CellAlign::LeftCenter));
    SetAcross(g, 3, 3, 11, gTikName);
    g->setCell(CellProp::ForeColor, 3, 3, 3, 11, QColor(0, 0, 255));
    g->setCell(CellProp::FontBold, 3, 3, 3, 11, true);
    g->setCell(CellProp::FontUnderline, 3, 3, 3, 11, true);
    g->setCell(CellProp::FontSize, 3, 3, 3, 11, 12.0);

    // Only the look of row 4 is set here; its text comes from SetComparisonTitle, which covers the
    // same columns.
    g->setCell(CellProp::ForeColor, 4, 0, 4, last - 1, QColor(0, 128, 0));
    g->setCell(CellProp::FontBold, 4, 0, 4, last - 1, true);
    g->setCell(CellProp::FontUnderline, 4, 0, 4, last - 1, true);
    g->setCell(CellProp::FontSize, 4, 0, 4, last - 1, 12.0);
    g->setCell(CellProp::Alignment, 4, 0, 4, last - 1, int(CellAlign::CenterCenter));

    // Bounded by both counts: surplus headings are dropped, and missing ones leave their cells
    // untouched.
    for (int c = 0; c < cols && c < headings.size(); ++c) g->setTextMatrix(5, c, headings[c]);
    g->setCell(CellProp::FontBold, 5, 0, 5, last, true);
    g->setCell(CellProp::FontUnderline, 5, 0, 5, last, true);
}

void SetComparisonTitle(VsGrid* grid, const QString& title) { SetAcross(grid, 4, 0, grid->Cols() - 2, title); }

// Numbers the pages by rewriting the label cell from a page event while PrintGrid runs.
// headerRowEvent picks which event does the counting; only one is connected, so a page is not
// counted by both.
bool PrintComparisonGrid(VsGrid* g, bool headerRowEvent) {
    const int labelCol = g->Cols() - 1;
    const QColor back = g->BackColorFixed();
    g->setBackColorFixed(Qt::white);
    gGridPrintCount = 0;
    const auto label = [g, labelCol] {
        // Counts before writing, so from the reset to 0 the first call writes 1.
        ++gGridPrintCount;
        g->setTextMatrix(0, labelCol, QStringLiteral("דף ") + QString::number(gGridPrintCount));
    };
    QMetaObject::Connection c1, c2;
    if (headerRowEvent)
        c1 = QObject::connect(g, &VsGrid::GetHeaderRow, g, [label](int, int& headerRow) {
            label();
            headerRow = -1;
        });
    else
        c1 = QObject::connect(g, &VsGrid::StartPage, g, [label](int, bool&) { label(); });
    c2 = QObject::connect(g, &VsGrid::BeforePageBreak, g, [](int, bool& ok) { ok = true; });
    const bool printed = g->PrintGrid(QString(), true, kPrintLandscape, 500, 500);
    // The handlers must go after each run. Left connected, they would fire again in the next
    // printout and raise the count twice per event.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    // Restored whether or not printing succeeded, since the result is held in printed until the
    // end.
    g->setBackColorFixed(back);
    g->setTextMatrix(0, labelCol, QString());
    return printed;
}

QString PasteInstructions() {
    return QStringList{QStringLiteral("התוכנה ביצעה פעולת 'העתק' לשמירה בזכרון"),
                       QStringLiteral("כל מה שנותר לך זה לפתוח מסמך חדש"),
                       QStringLiteral("בתוכנת Excel או Word או כל תוכנת חלונות אחרת"),
                       QStringLiteral("ללחוץ על המסמך החדש לחיצה ימנית עם העכבר"),
                       QStringLiteral("ואח'כ ללחוץ על 'הדבק'"),
                       QStringLiteral("אם הינך מעביר לאקסל אזי לאחר ההדבקה"),
                       QStringLiteral("לחץ על 'עיצוב עמודות' ואח'כ 'התאם אוטומטית לבחירה'")}
        .join(QStringLiteral("\r\n"));
}

// Copies the table without its title rows by cutting them from the live grid, after saving the
// whole grid to a file to reload from. The optional head callback runs after the cut, so it must
// count rows from the new top.
void CopyComparisonGrid(VsGrid* g, const std::function<void(VsGrid*)>& head) {
    g->SaveGrid(kComparisonGridFile);
    g->setRedraw(false);
    // Removes row 0 each time because the rows below move up; a rising index would skip every
    // second row.
    for (int r = 0; r < kComparisonTitleRows; ++r) g->RemoveItem(0);
    if (head) head(g);
    g->Select(0, 0, g->Rows() - 1, g->Cols() - 1);
    g->CopySelection();
    ShowMessage(PasteInstructions(), QString(), true);
    g->LoadGrid(kComparisonGridFile);
    // Redrawing resumes only after the reload, so the cut-down grid is not painted while the
    // message is up.
    g->setRedraw(true);
}

} // namespace kem
