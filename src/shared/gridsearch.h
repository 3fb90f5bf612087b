#pragma once
// A modal window that lists a grid and lets the user search one column of it
// for a text: the search controls cmdHipus, txtHipus, lblHipus and
// cmdHemshechHipus, and the row the next search starts from. The search box
// switches the keyboard to Hebrew when it gets the focus; Enter in it is
// swallowed and runs the window's txtHipus_Enter. Each window shows and hides
// the controls by its own rules and lays them out itself.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class VsGrid;

class GridSearchDialog : public QDialog {
    Q_OBJECT
public:
    // Enter in txtHipus.
    virtual void txtHipus_Enter() = 0;

    QPushButton* cmdHipus = nullptr;
    QLineEdit* txtHipus = nullptr;
    QLabel* lblHipus = nullptr;
    QPushButton* cmdHemshechHipus = nullptr;

protected:
    explicit GridSearchDialog(QWidget* parent);

    // Creates the search controls, after the window's grid so that they follow
    // it in the tab order; the box, its prompt and "המשך חיפוש" start hidden.
    void AddSearchControls(const QString& cmdHipusText, const QString& lblHipusText);

    // The next search starts at the first row.
    void RestartSearch() { startRow_ = 1; }
    // The first row from the start row on (never a fixed row) whose text in
    // `col` holds `text`: the grid scrolls it to the top and the next search
    // starts after it. With no such row: a beep and "לא נמצא יותר הטקסט
    // שביקשת", the next search starts at the first row again,
    // cmdHemshechHipus is hidden, and -1.
    int FindNextRow(VsGrid* grid, int col, const QString& text);
    // A beep and "לא רשמת כל טקסט לחיפוש".
    static void TellNoSearchText();

    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int startRow_ = 1;
};

} // namespace kem
