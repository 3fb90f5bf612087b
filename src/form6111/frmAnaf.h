#pragma once
// "טבלת ענפים כלכליים לפי הסיווג האחיד של ענפי הכלכלה": the economic
// branches of the saved list <gRoot>help\GridAnafKalkali11.tlq, with a text
// search over the sub-branch column (column 3). A click on a sub-branch hands
// its code back in gChosenKod6111 and closes the window. Modal.
#include "shared/gridsearch.h"

namespace kem {

inline constexpr int kAnafColSubBranch = 3;

class frmAnaf : public GridSearchDialog {
    Q_OBJECT
public:
    explicit frmAnaf(QWidget* parent = nullptr);
    static void ShowAnaf(QWidget* parent = nullptr);

    VsGrid* grid() const { return vsAnaf; }
    void cmdHipus_Click();
    void cmdHapes_Click();
    void cmdHemshechHipus_Click();
    void txtHipus_Enter() override;
    void vsAnaf_Click();
    void SearchAnaf();
    void ClearAnafMark();
    int markedRow() const { return marked_; }

    QLabel* Label1;
    QPushButton* cmdHapes;
    QPushButton* cmdBitul;

private:
    void loadList();
    void showSearchBox(bool on);

    VsGrid* vsAnaf;
    int marked_ = 0;
};

// Builds the saved list from the branch table when it is missing or older
// than the table.
void EnsureAnafGrid();

} // namespace kem
