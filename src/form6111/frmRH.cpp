/*
 * Lets the user type eight fixed amounts, capital gains and losses and opening and closing stock,
 * kept in record 1 of a file. The table kSlots ties each grid row to its place in the record;
 * build() copies it into the grid, load() fills in the amounts and store() writes them back.
 * load() opens the file that store() later updates, so it has to run first. Closing the dialog
 * always stores; there is no way out that discards the typing.
 */
#include "form6111/frmRH.h"

#include <QVBoxLayout>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

// One grid row: slot is the place in the record's amount array counted from 1, code and title are
// what the row shows.
struct Slot {
    int slot;
    int code;
    const char* title;
};
// The order here is the order of the grid rows, while slot decides where an amount is kept. Row 5,
// code 1400, has slot 11 and so uses amount[10]. Slots 5 to 10 are not shown. Changing a slot
// number would attach stored amounts to another code.
const Slot kSlots[8] = {
    {1, 5210, "רווח הון ממימוש רכוש קבוע"},
    {2, 5220, "רווח הון אחר"},
    {3, 5310, "הפסד הון ממימוש רכוש קבוע"},
    {4, 5320, "הפסד הון אחר"},
    {11, 1400, "מלאי בתחילת התקופה - בקבוצת עלות המכירות, מתן שרותים וביצוע עבודות"},
    {12, 1450, "מלאי בסוף התקופה      - בקבוצת עלות המכירות, מתן שרותים וביצוע עבודות"},
    {13, 2005, "מלאי בתחילת התקופה - בקבוצת עלויות ייצור ועלויות אצל קבלן בונה"},
    {14, 2095, "מלאי בסוף התקופה      - בקבוצת עלויות ייצור ועלויות אצל קבלן בונה"},
};
constexpr int kColAmount = 2, kColSlot = 3;

} // namespace

frmRH::frmRH(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRH"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("רישום סכומי רווח/הפסד הון וסכומי מלאי פתיחה ומלאי סגירה"));
    build();
    load();
}

void frmRH::ShowRH(QWidget* parent) {
    frmRH w(parent);
    RunModal(&w);
}

void frmRH::build() {
    vsRH = new VsGrid(this);
    vsRH->setObjectName(QStringLiteral("vsRH"));
    vsRH->setCols(4);
    vsRH->setRows(9);
    vsRH->setFixedRows(1);
    vsRH->setFixedCols(0);
    const char* headings[4] = {"קוד 6111", "כותרת בקוד 6111", "סכום", "מספר שורה בקובץ"};
    const int widths[4] = {900, 6000, 1515, 1440};
    for (int c = 0; c < 4; ++c) {
        vsRH->setTextMatrix(0, c, QString::fromUtf8(headings[c]));
        vsRH->setColWidth(c, widths[c]);
        vsRH->setFixedAlignment(c, CellAlign::CenterCenter);
    }
    vsRH->setColAlignment(0, CellAlign::CenterCenter);
    vsRH->setColAlignment(1, CellAlign::RightCenter);
    vsRH->setColAlignment(kColAmount, CellAlign::RightCenter);
    // Hidden, but needed: store() reads the slot of each row back from this column.
    vsRH->setColHidden(kColSlot, true);
    for (int r = 1; r <= 8; ++r) {
        const Slot& s = kSlots[r - 1];
        vsRH->setTextMatrix(r, 0, QString::number(s.code));
        vsRH->setTextMatrix(r, 1, QString::fromUtf8(s.title));
        vsRH->setTextMatrix(r, kColSlot, QString::number(s.slot));
    }
    vsRH->setEditable(GridEditable::KeyboardMouse);
    vsRH->setMinimumSize(TwipsToPixels(900 + 6000 + 1515 + 450), TwipsToPixels(9 * 330 + 200));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vsRH);
    connect(vsRH, &VsGrid::BeforeEdit, this, [](int, int col, bool& cancel) { cancel = col != kColAmount; });
    // Only amounts are typed: every other column leads to the amount of its row.
    connect(vsRH, &VsGrid::AfterRowColChange, this, [this](int, int, int newRow, int newCol) {
        // Select raises this signal again, now with the amount column, and the test then ends the
        // chain. The heading row is left alone.
        if (newCol != kColAmount && newRow >= 1) vsRH->Select(newRow, kColAmount);
    });
}

void frmRH::load() {
    PlaceFormCentred(this);
    if (OpenFileRhn() > 0) gRhnFile.read(1, gRecRhn);
    for (int r = 1; r <= 8; ++r)
        vsRH->setTextMatrix(r, kColAmount, QString::number(gRecRhn.amount[kSlots[r - 1].slot - 1]));
    vsRH->Select(1, kColAmount);
}

void frmRH::store() {
    // An amount still being typed has to reach the cell before the cells are read below.
    if (vsRH->IsEditing()) vsRH->FinishEditing();
    vsRH->setRow(1);
    vsRH->setRow(4);
    // Only the window's amounts, over the record as stored.
    UpdateRecord(gRhnFile, 1, gRecRhn, [this](auto& rec) {
        for (int r = 1; r <= 8; ++r) {
            // Slots count from 1 and the array from 0, so slot 14 goes to amount[13]. An empty
            // amount cell is stored as 0.
            const int slot = int(Val(vsRH->TextMatrix(r, kColSlot)));
            rec.amount[slot - 1] = CLngRoundOr0(Val(vsRH->TextMatrix(r, kColAmount)));
        }
    });
    ShellBackToMainMenu();
}

void frmRH::done(int result) {
    if (!stored_) {
        // Set before store(), so that a further call of done() during or after it does not write
        // the record twice.
        stored_ = true;
        store();
    }
    QDialog::done(result);
}

} // namespace kem
