#pragma once
// What the windows of open amounts share: the main window's menus and
// progress bar around them, their messages, the showing of a saved document,
// and the printing of a list as a report through the grid's own print.
#include <cstdint>

#include <QString>

#include "platform/VsGridModel.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kem {

class DateBox;
class ProgressBar;
class VsGrid;

// ---- Building the list windows ------------------------------------------------
// A column of a list: its key (nullptr none), width in twips, alignment of
// its cells and of its headings, the heading lines, hidden or not, and the
// format of its numbers (nullptr none).
struct ListColumn {
    const char* key;
    int width;
    CellAlign align, fixedAlign;
    const char16_t* head[3];
    bool hidden;
    const char* format = nullptr;
};
// The columns of a list on a grid edited with keyboard and mouse: `count`
// columns below `headingRows` heading rows (the first heading lines of each
// column), no fixed column, no row yet.
void SetListColumns(VsGrid& grid, const ListColumn* columns, int count, int headingRows);
// A list grid: three heading rows, the font of the lists (Miriam 9), edited
// with keyboard and mouse, the mouse followed.
VsGrid* MakeListGrid(QWidget* parent, const char* name, const ListColumn* columns, int count);
// Option buttons named "<name>(i)" in a frame, in columns of `rows`.
QGroupBox* MakeOptions(QWidget* parent, const QString& caption, const char* name, const char16_t* const* captions,
                       int count, int rows, QButtonGroup*& group, QRadioButton** buttons);
// The date-cut frame: two masked boxes "dd-mm-yyyy" and its confirm button.
QGroupBox* MakeDateCut(QWidget* parent, const QString& caption, DateBox*& from, DateBox*& to, QPushButton*& confirm,
                       const QString& confirmCaption);
QPushButton* ListButton(QWidget* parent, const char* name, const QString& caption);
// Sets the minimum width of a box to hold a date "dd-mm-yyyy".
void FitDateBox(QWidget* box);
// No button of the group chosen.
void ClearOptions(QButtonGroup* group);
// "dd-mm-yyyy" (any separators) as the number yyyymmdd.
qint64 ScreenDateKey(const QString& date);

// The top menus of the main window off while a list is open, and on again.
void DisableMainMenus();
void EnableMainMenus();
// The main window's progress bar while a run walks more than 1000 items; none
// without a main window.
class MainProgress {
public:
    explicit MainProgress(std::int32_t count);
    ~MainProgress();
    void step(std::int32_t value);
    MainProgress(const MainProgress&) = delete;
    MainProgress& operator=(const MainProgress&) = delete;

private:
    ProgressBar* bar_ = nullptr;
};

// A beep and a message with an OK button and the program's title.
void TellUser(const QString& text);

// Deletes every hidden row below the heading rows, in one pass from the last.
void RemoveHiddenRows(VsGrid& grid, int firstRow);

// A Yes/No question after a beep, No the default; true for Yes.
bool AskUser(const QString& text);

// Places a window as the lists do: centred across, 1100 twips above the middle.
void PlaceListWindow(QWidget* window);

// How a list prints as a report: four title rows above its three heading
// rows, a totals row below, page numbers "דף n" while it prints.
struct ListReportLayout {
    int pageCol;               // row 0: the page number
    int preparedLastCol;       // rows 0 and 1: prepared-by and credit lines span 0..this
    int creditLastCol;         // the credit line's last column (below the year in row 1)
    int yearRow;               // 1 or 2: the row of the tax year
    int yearLabelCol, yearCol;
    int nameFirstCol, nameLastCol;
    double nameSize;
    int captionLastCol;
    double captionSize;
    int underlineLastCol;      // row 6, the last heading row
    int hiddenCol;             // hidden for the print (the marks); -1 none
    QString amountFormat;      // set on the amount column; empty leaves it
    int amountCol;
    int totalLabelCol, totalCol;
    QString totalText;         // the total as printed
    int fitLastCol;            // rows and widths fitted over columns 0..this
    int marginLR, marginTB;
    bool pageBold = false;     // the page number in bold 9, left-aligned
};
// Turns the grid into the report, prints it through the printer dialog in
// landscape, and leaves the grid so (the window closes afterwards). False
// when the dialog was cancelled or nothing printed.
bool PrintListReport(VsGrid& grid, const QString& caption, const ListReportLayout& layout);

} // namespace kem
