/*
 * Edits the ten partner slots of gRecHgdrWin in a grid where row n stands for array index n - 1.
 * The constructor builds the grid and fills it from the record. Nothing goes back until the dialog
 * closes, when done() checks the shares, copies the rows into the record and saves it. With
 * gShootafimChooseMode set the window also serves as a picker: a click on a filled row leaves its
 * number in gChosenShootaf and closes by the same path.
 */
#include "vat/frmShootafim.h"

#include <QVBoxLayout>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/referencetables.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "vat/globals.h"

namespace kem {
namespace {

// Loops run to this count over both the grid rows and the record's partner arrays, so it cannot
// exceed the length of those arrays.
constexpr int kPartners = 10;

struct Column {
    const char* heading;
    int width;
    CellAlign align;
};

// The order must match the kShootafCol constants. The last two entries stand for the hidden
// columns, for which build() uses neither width nor alignment.
const Column kColumns[8] = {
    {"שם השותף", 2295, CellAlign::RightCenter},
    {"% בשותפות", 1110, CellAlign::CenterCenter},
    {"מס' תיק מ\"ה", 1080, CellAlign::CenterCenter},
    {"% מקדמות מ\"ה", 1215, CellAlign::CenterCenter},
    {"קוד פקיד שומה", 1305, CellAlign::RightCenter},
    {"תקופת דיווח מקדמות מ\"ה", 2160, CellAlign::CenterCenter},
    {"", 0, CellAlign::General},
    {"", 0, CellAlign::General},
};

// The list of assessing offices of the office column: the prompt, then the
// offices the table names as "nn name  code", each carrying its number; an
// office a partner has stored that the table names no longer is listed by
// its number, in its place, so that the grid shows it and saving keeps it.
QString PshoomaComboList(const QList<int>& stored) {
    QList<PshoomaOffice> items;
    for (const PshoomaOffice& o : PshoomaPickList())
        items.append({o.number, PadZeros(qint64(o.number), 2) + QStringLiteral(" ") + o.text});
    for (int office : stored) {
        // Zero means that no office was chosen; the prompt already carries that number.
        if (office <= 0) continue;
        // Needs the items ascending by number: the first one not below the office is either the
        // office itself or the place to insert it. With 10 and 20 listed, a stored 15 goes in at
        // index 1, and a second partner with 15 then finds it there.
        qsizetype i = 0;
        while (i < items.size() && items[i].number < office) ++i;
        if (i == items.size() || items[i].number != office) items.insert(i, {office, QString::number(office)});
    }
    QString list = QStringLiteral("#0;") + PshoomaPrompt();
    // A bar separates the items of the list, so one inside an office name would split it in two.
    for (PshoomaOffice& o : items) list += QStringLiteral("|#%1;").arg(o.number) + o.text.replace(QChar('|'), QChar(' '));
    return list;
}

} // namespace

frmShootafim::frmShootafim(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmShootafim"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("קליטת פרטי השותפים בשותפות"));
    build();
    load();
}

// gChosenShootaf is set only by a click on a partner's row, so a caller that wants 0 for no choice
// sets it before the call.
void frmShootafim::ShowShootafim(QWidget* parent) {
    frmShootafim w(parent);
    RunModal(&w);
}

void frmShootafim::build() {
    vsS = new VsGrid(this);
    vsS->setObjectName(QStringLiteral("vsS"));
    vsS->setCols(8);
    vsS->setRows(kPartners + 1);
    vsS->setFixedRows(1);
    vsS->setFixedCols(0);
    int width = 0;
    for (int c = 0; c < 8; ++c) {
        vsS->setTextMatrix(0, c, QString::fromUtf8(kColumns[c].heading));
        if (c >= 6) {
            vsS->setColHidden(c, true);
            continue;
        }
        vsS->setColWidth(c, kColumns[c].width);
        vsS->setColAlignment(c, kColumns[c].align);
        vsS->setFixedAlignment(c, CellAlign::CenterCenter);
        width += kColumns[c].width;
    }
    vsS->setColFormat(kShootafColPercent, QStringLiteral("#0.#0"));
    // The cell holds the number after the #, 0 for monthly and 1 for every two months, and store()
    // puts that into partnerPeriod.
    vsS->setColComboList(kShootafColDivuach, QStringLiteral("#0;חודשי|#1;דו חודשי"));
    vsS->setCell(CellProp::FontName, 1, kShootafColPshooma, kPartners, kShootafColPshooma, QStringLiteral("miriam fixed"));
    vsS->setCell(CellProp::FontSize, 1, kShootafColPshooma, kPartners, kShootafColPshooma, 9.0);
    vsS->setEditable(GridEditable::KeyboardMouse);
    // The six visible widths add up to 9165 twips, so the minimum is 9615 wide and 11 rows of 330,
    // or 3630, high.
    vsS->setMinimumSize(TwipsToPixels(width + 450), TwipsToPixels((kPartners + 1) * 330));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vsS);

    // Enter needs two handlers, one for a selected cell and one for a cell being edited. Zeroing
    // the key marks it as used.
    connect(vsS, &VsGrid::KeyPress, this, [this](int& key) {
        if (key != kKeyReturn) return;
        key = 0;
        MoveToNextShootafCell();
    });
    connect(vsS, &VsGrid::KeyPressEdit, this, [this](int, int, int& key) {
        if (key != kKeyReturn) return;
        key = 0;
        MoveToNextShootafCell();
    });
    connect(vsS, &VsGrid::Click, this, &frmShootafim::vsS_Click);
}

void frmShootafim::load() {
    PlaceFormCentred(this);
    // The test is the same as in the filling loop, so each office a row will show is listed before
    // its cell is set.
    QList<int> stored;
    for (int i = 0; i < kPartners; ++i)
        if (!gRecHgdrWin.partnerName[i].isBlank() && Val(gRecHgdrWin.partnerShare[i].str()) != 0)
            stored.append(gRecHgdrWin.partnerNumber[i]);
    vsS->setColComboList(kShootafColPshooma, PshoomaComboList(stored));
    for (int n = 1; n <= kPartners; ++n) {
        const int i = n - 1;
        // Slots keep their row, gaps included, because the row is the partner's number. A slot
        // skipped here shows as an empty row, and that is what closing stores.
        if (gRecHgdrWin.partnerName[i].isBlank() || Val(gRecHgdrWin.partnerShare[i].str()) == 0) continue;
        vsS->setTextMatrix(n, kShootafColName, gRecHgdrWin.partnerName[i].trimmed());
        vsS->setTextMatrix(n, kShootafColPercent, gRecHgdrWin.partnerShare[i].trimmed());
        vsS->setTextMatrix(n, kShootafColTikMh, gRecHgdrWin.partnerTikMas[i].trimmed());
        vsS->setTextMatrix(n, kShootafColMikdama, gRecHgdrWin.partnerAdvance[i].trimmed());
        vsS->setTextMatrix(n, kShootafColPshooma, QString::number(gRecHgdrWin.partnerNumber[i]));
        vsS->setTextMatrix(n, kShootafColDivuach, gRecHgdrWin.partnerPeriod[i].trimmed());
    }
    vsS->Select(1, 0);
    SetKeyboardHebrew();
    if (gShootafimChooseMode) setWindowTitle(QStringLiteral("נא בחר שותף על ידי לחיצה עם העכבר"));
}

// Walks columns 0 to 5 and then on to the next row: from (3, 5) to (4, 0). At (10, 5) it stays,
// and the hidden columns are not entered.
void frmShootafim::MoveToNextShootafCell() {
    const int row = vsS->Row(), col = vsS->Col();
    if (row == kPartners && col == kShootafColDivuach) return;
    if (col == kShootafColDivuach)
        vsS->Select(row + 1, 0);
    else
        vsS->Select(row, col + 1);
}

void frmShootafim::vsS_Click() {
    if (!gShootafimChooseMode) return;
    const int row = vsS->Row();
    // The test reads the cells and not the record, so a partner typed a moment ago can be chosen
    // too.
    if (row < 1 || vsS->TextMatrix(row, kShootafColName).trimmed().isEmpty() ||
        vsS->TextMatrix(row, kShootafColPercent).trimmed().isEmpty()) {
        Beep();
        MsgBoxRequest r;
        r.text = QStringLiteral("נא בחר שורה מוגדרת של שותף");
        ShowMsgBox(r);
        return;
    }
    // Set before close(), which ends in done(): choosing also checks and stores the rows, and
    // shares that fail the check keep the window open.
    gChosenShootaf = row;
    close();
}

bool frmShootafim::SharesAddUp() {
    // Text still in the cell editor has to reach its cell before the sum is taken.
    if (vsS->IsEditing()) vsS->FinishEditing();
    vsS->Select(1, 0);
    vsS->Select(1, 1);
    float sum = 0;
    bool partial = false;
    for (int n = 1; n <= kPartners; ++n) {
        const float share = float(Val(vsS->TextMatrix(n, kShootafColPercent)));
        sum += share;
        if (share > 0 && share < 100) partial = true;
    }
    // An empty grid passes, as does a single partner with 100. Shares of 60 and 30 give 90 and are
    // refused. There is no tolerance: three shares of 33.33 fail.
    if (sum == 100.0f || !partial) return true;
    MsgBoxRequest r;
    r.text = QStringLiteral("סך הכל % השותפים בשותפות אינו מסתכם ל 100") + QStringLiteral("\r\n") + QStringLiteral("נא בדוק ותקן");
    ShowMsgBox(r);
    return false;
}

// Accepting, rejecting and closing a QDialog all arrive here, and returning without the base call
// keeps it open. stored_ keeps a repeated call from storing twice.
void frmShootafim::done(int result) {
    if (!stored_) {
        if (!SharesAddUp()) return;
        store();
        stored_ = true;
    }
    QDialog::done(result);
}

// Writes all ten rows, empty ones included, so clearing a row removes its partner.
void frmShootafim::store() {
    for (int n = 1; n <= kPartners; ++n) {
        const int i = n - 1;
        gRecHgdrWin.partnerName[i].set(vsS->TextMatrix(n, kShootafColName));
        gRecHgdrWin.partnerShare[i].set(vsS->TextMatrix(n, kShootafColPercent));
        gRecHgdrWin.partnerTikMas[i].set(vsS->TextMatrix(n, kShootafColTikMh));
        gRecHgdrWin.partnerAdvance[i].set(vsS->TextMatrix(n, kShootafColMikdama));
        // A number that cannot be converted becomes 0, the same as no office.
        gRecHgdrWin.partnerNumber[i] = CIntRound(Val(vsS->TextMatrix(n, kShootafColPshooma))).value_or(0);
        gRecHgdrWin.partnerPeriod[i].set(vsS->TextMatrix(n, kShootafColDivuach));
    }
    SaveHagdarotRecord();
    ShellBackToMainMenu();
}

} // namespace kem
