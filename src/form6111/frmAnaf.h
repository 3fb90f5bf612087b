#pragma once
// "טבלת ענפים כלכליים לפי הסיווג האחיד של ענפי הכלכלה": the economic
// branches of the saved list <gRoot>help\GridAnafKalkali11.tlq, with a text
// search over the sub-branch column (column 3). A click on a sub-branch hands
// its code back in gChosenKod6111 and closes the window. Modal.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kem {

class VsGrid;

inline constexpr int kAnafColSubBranch = 3;

class frmAnaf : public QDialog {
    Q_OBJECT
public:
    explicit frmAnaf(QWidget* parent = nullptr);
    static void ShowAnaf(QWidget* parent = nullptr);

    VsGrid* grid() const { return vsAnaf; }
    void cmdHipus_Click();
    void cmdHapes_Click();
    void cmdHemshechHipus_Click();
    void txtHipus_Enter();
    void vsAnaf_Click();
    void SearchAnaf();
    void ClearAnafMark();
    int markedRow() const { return marked_; }

    QLabel* Label1;
    QPushButton* cmdHipus;
    QPushButton* cmdHemshechHipus;
    QLineEdit* txtHipus;
    QLabel* lblHipus;
    QPushButton* cmdHapes;
    QPushButton* cmdBitul;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void loadList();
    void showSearchBox(bool on);

    VsGrid* vsAnaf;
    int startRow_ = 1;
    int marked_ = 0;
};

// Builds the saved list from the branch table when it is missing or older
// than the table.
void EnsureAnafGrid();

} // namespace kem
