#pragma once
// The group ledger cards as a spreadsheet: every card of the run written as
// rows of the window's work grid vsE (11 columns, 15 in the trust layout),
// the grid's text as the clipboard gets it, and the workbook made of it.
#include <QString>

#include "cards/kartisgroup.h"

namespace kem {

class SpreadsheetBook;
class VsGridModel;

class KartisGroupSheet {
public:
    KartisGroupSheet(const KartisGroupChoice& choice, const KartisYear& year, bool trust, VsGridModel& grid);
    void card(const KartisGroupCard& card);

    int columns() const { return trust_ ? 15 : 11; }
    // The grid from row 0, column 0 to its last row and column: cells
    // separated by tabs, rows by CR.
    QString clipText() const;
    // The workbook as the spreadsheet run leaves it: right to left, the
    // text from A1, columns fitted (B and J 8 wide), the title in A1 bold,
    // underlined and red, H2:I2, J2:K2, L2:M2 and N2:O2 merged and centred,
    // in the trust layout with their captions.
    void fillBook(SpreadsheetBook& book) const;

private:
    int row();
    void set(int r, int c, const QString& text);
    void header(const KartisGroupCard& card);
    void line(const KartisLine& l);
    void totals();
    void breakdown();
    void withholding(const KartisGroupCard& card);

    KartisGroupChoice choice_;
    const KartisYear& year_;
    bool trust_;
    VsGridModel& grid_;
    QString caption_;
};

} // namespace kem
