#pragma once
// CollectionListWindow: the frame the windows of open amounts share (the
// temporary receipts, the cash box, the transaction accounts, and the
// pickers of a tax invoice/receipt): a child window with its name and
// title, one list grid below its heading rows with a tick column and an
// amount column, and the window's own unload run once when it closes. On
// the list it offers what those windows do alike: the tick of a row, the
// sum of the shown amounts, a sort by one key, the view of what is due up to
// and including today or between two dates, and subtotals by the sort.
#include <functional>
#include <initializer_list>

#include <QWidget>

#include "platform/VsGridModel.h"

class QButtonGroup;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QRadioButton;

namespace kem {

class DateBox;
class ProgressBar;
class VsGrid;

// Today as the lists show it ("dd-mm-yyyy") and as they compare it (yyyymmdd).
QString TodayOnScreen();
QString TodayKey();
// An amount due on dueKey (yyyymmdd) falls outside "due up to and
// including today" only when it is due after todayKey.
bool DueAfterToday(const QString& dueKey, const QString& todayKey);
// The two dates of a cut checked, the first, then the second; false, with
// the message shown, when one of them is not a date.
bool DateCutValid(DateBox* from, DateBox* to);

class CollectionListWindow : public QWidget {
    Q_OBJECT
public:
    VsGrid* grid() const { return list_; }
    // The column of a key of the list.
    int col(const char* key) const;
    // A row below the headings that is not a subtotal row.
    bool isListRow(int row) const;
    bool ticked(int row) const;
    void setTicked(int row, bool on);
    // The sum of the amounts of the list rows not hidden.
    double shownAmount() const;

protected:
    // The frame: object name, right to left, deleted when closed, no
    // minimise or maximise box, the first title.
    CollectionListWindow(const char* name, const QString& title, QWidget* parent);
    // The list the window shows: its first row below the headings, its tick
    // column (-1 none) and its amount column.
    void setList(VsGrid* list, int firstRow, int tickCol, int amountCol);
    // A new window of the kind shown as a child window of the main window.
    template <class Window>
    static Window* OpenChild() {
        auto* w = new Window;
        showAsChild(w);
        return w;
    }

    // The rows below the headings sorted by one key; nothing when there are none.
    void sortList(int col, GridSort order);
    // The due-date view: every row shown (all), or the list rows due after
    // today (dueKeyCol, yyyymmdd) hidden. Each row left shown goes to
    // onShown; a list of more than 1000 rows moves `progress` while it walks.
    void showDueUpToToday(bool all, int dueKeyCol, const std::function<void(int)>& onShown = {},
                          ProgressBar* progress = nullptr);
    // Shows only the rows due from..to (yyyymmdd), each shown row to onShown.
    void showDueBetween(qint64 from, qint64 to, int dueKeyCol, const std::function<void(int)>& onShown = {});
    // The hidden rows leave the list, and a red subtotal row "סהכ" of the
    // amounts follows each run of equal groupCol; groupCol -1 adds none.
    void showSubtotals(int groupCol);
    // Prints the list as a report without its tick column: the lines of who
    // prepared it over the columns before the customer's name (nameCol), the
    // caption up to it, the total beside it under the amounts.
    bool printAmountList(int nameCol, const QString& totalText, int marginTB);

    void closeEvent(QCloseEvent* e) override;
    // What the window does once as it closes.
    virtual void unload() {}

    VsGrid* list_ = nullptr;
    int firstRow_ = 3;
    int tickCol_ = -1;
    int amountCol_ = -1;
    QString todayKey_;

private:
    static void showAsChild(QWidget* window);
    bool unloaded_ = false;
};

// A list of amounts by their due dates (the temporary receipts, the cash
// box). Its foot: the due-date options optHafkada (up to today, all), the
// cut of due dates mskFromDate..mskToDate confirmed by cmdIshoorDate, and
// the sort options optMiun, with the window's own buttons beside them; its
// figures between the list and the foot; the progress bar Prg1 below.
class DueListWindow : public CollectionListWindow {
    Q_OBJECT
protected:
    using CollectionListWindow::CollectionListWindow;
    // The frames of the foot; the first due option and the first sort chosen.
    void buildFoot(const char16_t* allCaption, const QString& sortsTitle, const char16_t* const* sortCaptions,
                   int sortCount);
    // The list above its figures, the foot with the columns of buttons
    // `views` and `buttons` after the frames, the progress bar at the bottom.
    void layOut(QLayout* figures, std::initializer_list<QPushButton*> views, std::initializer_list<QPushButton*> buttons);
    // The cut set to the tax year; the window sized and placed as the lists are.
    void placeForYear();

    QRadioButton* optHafkada[2] = {};
    QButtonGroup* hafkadaGroup_ = nullptr;
    QRadioButton* optMiun[12] = {};
    QButtonGroup* miunGroup_ = nullptr;
    DateBox* mskFromDate = nullptr;
    DateBox* mskToDate = nullptr;
    QPushButton* cmdIshoorDate = nullptr;
    ProgressBar* Prg1 = nullptr;

private:
    QGroupBox* due_ = nullptr;
    QGroupBox* cut_ = nullptr;
    QGroupBox* sorts_ = nullptr;
};

} // namespace kem
