#pragma once
// What the windows of open amounts share: the main window's menus and
// progress bar around them, their messages, the showing of a saved document,
// and the printing of a list as a report through the grid's own print.
#include <cstdint>

#include <QString>

class QWidget;

namespace kem {

class ProgressBar;
class VsGrid;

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

// Shows saved document `number` of MismachKind `kind` (1..12) again through
// the document printing window: the kind selected, one copy, its remarks.
void ReprintMismach(int kind, const QString& number);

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
