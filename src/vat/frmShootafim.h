#pragma once
// The partners of a partnership, "קליטת פרטי השותפים בשותפות": up to ten
// partners of the tax year (name, share, income-tax file number, advance
// percentage, assessing office, advance reporting period), kept in the year
// settings record. Modal. In chooser mode (gShootafimChooseMode) a click on
// a partner's row hands the partner's number back in gChosenShootaf.
#include <QDialog>

namespace kem {

class VsGrid;

// Columns of the grid; 6 and 7 are hidden and never stored.
inline constexpr int kShootafColName = 0, kShootafColPercent = 1, kShootafColTikMh = 2, kShootafColMikdama = 3,
                     kShootafColPshooma = 4, kShootafColDivuach = 5;

class frmShootafim : public QDialog {
    Q_OBJECT
public:
    explicit frmShootafim(QWidget* parent = nullptr);

    // Shows the window modally in the mode gShootafimChooseMode asks for and
    // returns when it has closed.
    static void ShowShootafim(QWidget* parent = nullptr);

    VsGrid* grid() const { return vsS; }
    void MoveToNextShootafCell();
    // A mouse click on the current row.
    void vsS_Click();

    // The closing check: false (after the message) when the shares do not
    // add up to 100 while some share is partial.
    bool SharesAddUp();

protected:
    void done(int result) override;

private:
    void build();
    void load();
    void store();

    VsGrid* vsS;
    bool stored_ = false;
};

} // namespace kem
