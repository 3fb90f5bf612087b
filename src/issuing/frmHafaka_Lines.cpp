// frmHafaka: the lines grid vsHafaka while the user types: catalogue numbers
// and income codes filling a row, the VAT split of a typed sum, Enter walking
// the row, rows added, inserted and deleted, the pickers of the settings.
#include <algorithm>

#include <QLineEdit>

#include "issuing/frmHafaka.h"
#include "issuing/globals.h"
#include "issuing/mdlHafaka.h"
#include "issuing/mdlMismachim.h"
#include "issuing/records.h"
#include "platform/Interaction.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/runtime.h"
#include "shared/windowregistry.h"

namespace kem {
namespace {

// Turns typing in the lines grid into complete document lines. The central handler acts on the
// cell just left: a code brings its texts, a sum brings the VAT split, then the totals are renewed
// and the cursor goes to the next row. Cursor moves made by the code raise that handler too, so
// Enter and the handler have to agree on where to go. The settings windows serve both for picking
// a code and for defining a missing one; a global flag tells the two uses apart, and other globals
// carry the choice back.
const QString kAmountMask = QStringLiteral("##0.#0");

// Income code or short-details record n of kdd; an empty record when the
// file is closed or n lies outside it.
RecKdd Kdd(int n) {
    RecKdd r{};
    // Codes 98 and 99 of the short details lie beyond the income codes.
    if (gKddFile.isOpen() && n >= 1 && n <= std::min<std::int32_t>(99, gKddFile.count())) gKddFile.read(n, r);
    return r;
}

// A value that CIntRound cannot turn into a number becomes 0, which lies outside every code range
// tested below and so counts as no code.
int Int16Of(double value) { return CIntRound(value).value_or(0); }

// Some short-details code 1 to 99 has a text.
bool ShortDetailsDefined() {
    if (!gKddFile.isOpen()) return false;
    const std::int32_t last = std::min<std::int32_t>(99, gKddFile.count());
    for (std::int32_t n = 1; n <= last; ++n) {
        RecKdd r{};
        gKddFile.read(n, r);
        if (!r.shortDetails.isBlank()) return true;
    }
    return false;
}

} // namespace

double frmHafaka::rate() const { return gVatRate[0]; }

int frmHafaka::firstInputCol() const {
    return OptionOn(gRecHgdrWin, HgdrFlag::chkNoKatalogi) ? lc_.kodhachnasa : lc_.katalogi;
}

void frmHafaka::connectLinesGrid() {
    VsGrid* g = vsHafaka;
    connect(g, &VsGrid::AfterRowColChange, this, &frmHafaka::linesAfterRowColChange);
    connect(g, &VsGrid::BeforeEdit, this, &frmHafaka::linesBeforeEdit);
    connect(g, &VsGrid::EnterCell, this, &frmHafaka::linesEnterCell);
    connect(g, &VsGrid::KeyPress, this, [this](int& key) {
        if (key != kKeyReturn) return;
        // Setting the key to 0 takes Enter away from the grid, so that NextCellHafaka alone
        // decides where the cursor goes.
        key = 0;
        NextCellHafaka();
    });
    connect(g, &VsGrid::KeyPressEdit, this, &frmHafaka::linesKeyPressEdit);
    connect(g, &VsGrid::KeyDown, this, &frmHafaka::linesKeyDown);
    connect(g, &VsGrid::KeyDownEdit, this, &frmHafaka::linesKeyDownEdit);
    connect(g, &VsGrid::MouseDown, this, [this](int button, int shift, double, double) { linesMouseDown(button, shift); });
    connect(g, &VsGrid::LostFocus, this, &frmHafaka::linesLostFocus);
}

// ---- After the current cell changed -----------------------------------------------

void frmHafaka::linesAfterRowColChange(int R, int C, int newRow, int newCol) {
    if (R == newRow && C == newCol) return;
    VsGrid* g = vsHafaka;
    // R and C are the cell being left. Rows 0 and 1 hold no document lines, and the row may be
    // gone already when a deletion moved the cursor.
    if (R < 2 || R >= g->Rows()) return;
    const int k = Int16Of(g->ValueMatrix(R, lc_.kodhachnasa));

    if (C == lc_.katalogi) {
        const int n = Int16Of(g->ValueMatrix(R, C));
        // Enter on a blank catalogue cell heads for the sum column, but the value read here is 0,
        // so the cursor is turned to the income code of the same row. A user who went to another
        // row is not pulled back.
        if (n < 1 || n > 999) {
            if (newRow == R) g->setCol(lc_.kodhachnasa);
            return;
        }
        OpenFileKtl();
        RecKtl item{};
        gKtlFile.read(n, item);
        gCurKod = item.incomeCode;
        gPratimCode = item.pratimCode;
        // A catalogue item needs both codes within range; otherwise the row stays as it was.
        if (gCurKod < 1 || gCurKod > 97 || gPratimCode < 1 || gPratimCode > 99) return;
        if (!incomeCodeUsable(R, gCurKod)) return;
        g->setTextMatrix(R, lc_.kodhachnasa, QString::number(gCurKod));
        g->setTextMatrix(R, lc_.kodpm, QString::number(gPratimCode));
        g->setTextMatrix(R, lc_.koteretpm, Kdd(gPratimCode).shortDetails.trimmed());
        g->setTextMatrix(R, lc_.shamheshbonh, Kdd(gCurKod).name.trimmed());
        g->setTextMatrix(R, lc_.pratim, item.details.trimmed());
        g->setTextMatrix(R, lc_.schoomkollelmam, Format(item.amount, kAmountMask));
        // The cursor stops on the item's price, so the user can change it. The VAT split follows
        // when that cell is left.
        g->Select(R, lc_.schoomkollelmam);
    } else if (C == lc_.kodhachnasa) {
        gCurKod = k;
        if (k >= 1 && k <= 97) {
            if (incomeCodeUsable(R, k)) g->setTextMatrix(R, lc_.shamheshbonh, Kdd(k).name.trimmed());
        } else if (k == 98 || k == 99 || k == 888) {
            // These three codes mark lines without sums, so the cursor goes straight to the
            // details.
            g->Select(R, lc_.pratim);
        } else if (!g->TextMatrix(R, C).trimmed().isEmpty()) {
            // A code no line can hold is refused as it is left, not at the
            // save: the cell is emptied and the cursor goes back to it.
            HafakaMessage(MissingIncomeCodeText(R - 1));
            g->setTextMatrix(R, lc_.kodhachnasa, QString());
            g->setTextMatrix(R, lc_.shamheshbonh, QString());
            gCurKod = 0;
            g->setFocus();
            g->Select(R, lc_.kodhachnasa);
        }
    } else if (C == lc_.kodpm) {
        gPratimCode = Int16Of(g->ValueMatrix(R, C));
        if (gPratimCode >= 1 && gPratimCode <= 99)
            g->setTextMatrix(R, lc_.koteretpm, Kdd(gPratimCode).shortDetails.trimmed());
    } else if (C == lc_.pratim) {
        // For a line without sums the details are the last cell to fill. Old sums are emptied
        // before linesStep2, because the totals are added up from the cells.
        if (k != 98 && k != 99 && k != 888) return;
        for (int c : {lc_.schoomlelomam, lc_.schoommam, lc_.schoomkollelmam}) g->setTextMatrix(R, c, QString());
        linesStep2(R);
    } else if (C == lc_.schoomlelomam) {
        // An empty or zero net sum leaves the row alone, so passing through this cell neither
        // wipes a sum with VAT nor jumps to the next row.
        if (Val(g->TextMatrix(R, C)) == 0 || k < 1 || k > 97) return;
        const VatSplit s = SplitFromNet(g->ValueMatrix(R, C), rate(), Kdd(k).vatFlag.str() == QLatin1String("1"));
        g->setTextMatrix(R, lc_.schoomkollelmam, s.gross);
        g->setTextMatrix(R, lc_.schoommam, s.vat);
        linesStep2(R);
    } else if (C == lc_.schoomkollelmam) {
        const double G = g->ValueMatrix(R, C);
        // Going from an empty sum with VAT to the net cell of the same row means the user wants to
        // type the net sum, so the cursor must not be sent to the next row.
        if (G == 0 && newRow == R && newCol == lc_.schoomlelomam) return;
        if (k >= 1 && k <= 97) {
            // Codes 1 to 97 carry a VAT flag in their record; a flag other than "1" is passed on
            // as false. The handler for the net sum splits the other way round.
            const VatSplit s = SplitFromGross(G, rate(), Kdd(k).vatFlag.str() == QLatin1String("1"));
            g->setTextMatrix(R, lc_.schoommam, s.vat);
            g->setTextMatrix(R, lc_.schoomlelomam, s.net);
        }
        linesStep2(R);
    }
}

// A code without a name or an account key is refused: the row loses it and
// the income-code settings open, as the menu opens them, for the user to
// define it. True when the code is (or has just been) defined.
bool frmHafaka::incomeCodeUsable(int row, int code) {
    if (IncomeCodeDefined(Kdd(code))) return true;
    VsGrid* g = vsHafaka;
    HafakaMessage(UndefinedIncomeCodeText(row - 1, code));
    // False opens the settings for defining codes; linesMouseDown sets the same flag to true when
    // a code is to be picked.
    gHachnasotFromHafaka = false;
    OpenRegisteredWindow(QStringLiteral("frmHagdarotHachnasot"));
    // Kdd reads the record again, so a definition just written in the settings is seen and the
    // typed code may stay.
    if (IncomeCodeDefined(Kdd(code))) return true;
    g->setTextMatrix(row, lc_.kodhachnasa, QString());
    g->setTextMatrix(row, lc_.shamheshbonh, QString());
    gCurKod = 0;
    g->setFocus();
    g->Select(row, lc_.kodhachnasa);
    return false;
}

// The totals, then the next row's first input column (a new row after the last).
void frmHafaka::linesStep2(int row) {
    PrintSikumHesh();
    // Enter on a sum in the last row has already added a row by the time this runs. With 5 rows
    // and the cursor in row 4, the grid now has 6, so 4 is no longer the last and row 5 is just
    // selected, not added twice.
    if (row == vsHafaka->Rows() - 1)
        AddRowHafaka();
    else
        vsHafaka->Select(row + 1, firstInputCol());
}

// Chooses the next cell for Enter. The move itself then sets off linesAfterRowColChange for the
// cell left, which fills the row and may send the cursor elsewhere. From a column not listed here,
// Enter does not move.
void frmHafaka::NextCellHafaka() {
    VsGrid* g = vsHafaka;
    const int R = g->Row(), C = g->Col();
    if (C == lc_.schoomlelomam || C == lc_.schoomkollelmam) {
        if (R == g->Rows() - 1)
            AddRowHafaka();
        else
            g->Select(R + 1, firstInputCol());
    } else if (C == lc_.katalogi) {
        g->Select(R, lc_.schoomkollelmam);
    } else if (C == lc_.pratim) {
        g->Select(R, OptionOn(gRecHgdrWin, HgdrFlag::chkLelomam) ? lc_.schoomlelomam : lc_.schoomkollelmam);
    } else if (C == lc_.kodhachnasa || C == lc_.shamheshbonh || C == lc_.kodpm || C == lc_.koteretpm) {
        // Relies on the column order: the cell after each of these four must be the next one to
        // fill, so moving a column in the grid changes the path of Enter.
        g->Select(R, C + 1);
    }
}

void frmHafaka::AddRowHafaka() {
    VsGrid* g = vsHafaka;
    g->AddItem(QString::number(g->Rows() - 1));
    g->setFocus();
    g->Select(g->Rows() - 1, firstInputCol());
}

// ---- Editing --------------------------------------------------------------------------

void frmHafaka::linesBeforeEdit(int row, int col, bool& /*cancel: never*/) {
    VsGrid* g = vsHafaka;
    if (col == lc_.shamheshbonh) {
        // The name is not typed: the edit opens in the short-details code,
        // with what was typed or pasted.
        g->Select(row, lc_.kodpm);
        return;
    }
    int limit = -1;
    // The lengths follow the ranges of the codes: three characters reach 999 and 888, two reach
    // 99. Columns not named here keep -1 and get no limit.
    if (col == lc_.katalogi || col == lc_.kodhachnasa) limit = 3;
    else if (col == lc_.kodpm) limit = 2;
    else if (col == lc_.koteretpm) limit = 15;
    else if (col == lc_.pratim) limit = 40;
    else if (col == lc_.schoomlelomam || col == lc_.schoomkollelmam) limit = 11;
    if (limit > 0) g->setEditMaxLength(limit);
}

void frmHafaka::linesEnterCell() {
    VsGrid* g = vsHafaka;
    if (g->Col() == 0 && g->Row() >= 2) {
        // Column 0 holds the line number and is not for typing, so the cursor is passed on to the
        // income code.
        g->setCol(lc_.kodhachnasa);
    } else if (g->Col() == lc_.pratim && g->Rows() > 2 && g->TextMatrix(2, lc_.pratim).trimmed().isEmpty()) {
        // Entering the details cell of any row fills the first line when its details are blank, as
        // txtAvur1_LostFocus does.
        g->setTextMatrix(2, lc_.pratim, txtAvur1->text());
    }
}

void frmHafaka::linesKeyPressEdit(int, int col, int& key) {
    if (key == kKeyReturn) {
        key = 0;
        NextCellHafaka();
        return;
    }
    // Only the two sum columns are filtered; the others take every character.
    if (col != lc_.schoomlelomam && col != lc_.schoomkollelmam) return;
    const bool digit = key >= '0' && key <= '9';
    // The minus sign is let through, so a sum may be negative. Setting the key to 0 drops the
    // character.
    if (!digit && key != kKeyBack && key != kKeyTab && key != kKeySpace && key != '-' && key != '.') key = 0;
    vsHafaka->LimitEditDecimals(key, 2);
}

void frmHafaka::linesKeyDown(int& keyCode, int shift) {
    if (shift != kCtrlMask) return;
    VsGrid* g = vsHafaka;
    const int row = g->Row();
    if (keyCode == 89) {  // Ctrl+Y
        keyCode = 0;
        if (row < 2) return;
        if (!HafakaQuestion(QStringLiteral("?") + QChar(kLrm) + QStringLiteral("האם למחוק את השורה"), 0)) return;
        g->RemoveItem(row);
        // The totals are read from the cells, so they have to be added up again once the row is
        // gone.
        PrintSikumHesh();
    } else if (keyCode == 73) {  // Ctrl+I
        keyCode = 0;
        if (row < 2) return;
        // The new row goes in at the current position and pushes the rest down. The tab separates
        // its first two cells, each given a space; it brings no sum, so the totals stand.
        g->AddItem(QStringLiteral(" \t "), row);
    }
}

void frmHafaka::linesKeyDownEdit(int, int, int& keyCode, int shift) {
    if (shift != kCtrlMask || (keyCode != 189 && keyCode != 187)) return;
    VsGrid* g = vsHafaka;
    // 189 and 187 are the virtual-key codes of the minus and equals keys: Ctrl with the first
    // types a macron, with the second an en dash.
    const QChar mark = keyCode == 189 ? QChar(0x00AF) : QChar(0x2013);
    keyCode = 0;
    const int at = g->EditSelStart();
    const QString text = g->EditText();
    g->setEditSelStart(at);
    // The mark replaces the character after the cursor, or is added at the end. In "abc" with the
    // cursor after the a, the b is replaced; after the c, the text grows to four characters.
    g->setEditSelLength(at < text.size() ? 1 : 0);
    g->setEditSelText(QString(mark));
}

// ---- The pickers of the settings -------------------------------------------------------

void frmHafaka::linesMouseDown(int button, int shift) {
    if (button != 2 || shift != 0) return;
    VsGrid* g = vsHafaka;
    // This test looks at the current cell, not at the one under the mouse. The message takes the
    // focus away, so the cell is selected and opened for editing again afterwards.
    if (g->Col() == lc_.schoomkollelmam) {
        const int row = g->Row(), col = g->Col();
        HafakaMessage(QStringLiteral("נא הקש אנטר בתא של סכום כולל מע'מ"));
        g->Select(row, col);
        g->EditCell();
        return;
    }
    const int row = g->MouseRow(), col = g->MouseCol();
    if (row < 2 || row >= g->Rows()) return;
    if (col == lc_.katalogi) {
        // Emptied before the window opens, so a window closed without a choice leaves 0 and the
        // range test below ends the matter with the row unchanged.
        gCurKod = 0;
        gPickedText.clear();
        gKtlFromHafaka = true;
        OpenRegisteredWindow(QStringLiteral("frmHagdarotKtl"));
        // The flag must come down as soon as the window returns, or the settings would next open
        // as a picker.
        gKtlFromHafaka = false;
        if (gCurKod < 1 || gCurKod > 97 || gPratimCode < 1 || gPratimCode > 99) return;
        g->setTextMatrix(row, lc_.kodhachnasa, QString::number(gCurKod));
        g->setTextMatrix(row, lc_.kodpm, QString::number(gPratimCode));
        g->setTextMatrix(row, lc_.koteretpm, Kdd(gPratimCode).shortDetails.trimmed());
        g->setTextMatrix(row, lc_.katalogi, QString::number(gPickedKtlNumber));
        g->setTextMatrix(row, lc_.shamheshbonh, Kdd(gCurKod).name.trimmed());
        g->setTextMatrix(row, lc_.pratim, gPickedText.trimmed());
        g->setTextMatrix(row, lc_.schoomkollelmam, Format(gPickedKtlAmount, kAmountMask));
        g->setFocus();
        g->Select(row, lc_.schoomkollelmam);
    } else if (col == lc_.kodhachnasa) {
        gCurKod = 0;
        gPickedText.clear();
        gHachnasotFromHafaka = true;
        OpenRegisteredWindow(QStringLiteral("frmHagdarotHachnasot"));
        gHachnasotFromHafaka = false;
        if (gPickedText.isEmpty() || gCurKod < 1) return;
        // A picked code passes the same test as a typed one, since the list may hold a code
        // without a name or an account key.
        if (!incomeCodeUsable(row, gCurKod)) return;
        g->setTextMatrix(row, lc_.kodhachnasa, QString::number(gCurKod));
        g->setTextMatrix(row, lc_.shamheshbonh, gPickedText);
        g->Select(row, lc_.shamheshbonh);
    } else if (col == lc_.kodpm) {
        // With no short-details text there is nothing to pick: the settings
        // open first, as the menu opens them, for the user to write them.
        if (!ShortDetailsDefined()) {
            HafakaMessage(NoShortDetailsText());
            gPratimFromHafaka = false;
            OpenRegisteredWindow(QStringLiteral("frmHagdarotPratimMekuzarim"));
            // Asked again after the settings close: if still no text was written, there is no
            // point in opening the picker.
            if (!ShortDetailsDefined()) return;
        }
        gPratimCode = 0;
        gPickedPratimText.clear();
        gPratimFromHafaka = true;
        OpenRegisteredWindow(QStringLiteral("frmHagdarotPratimMekuzarim"));
        gPratimFromHafaka = false;
        if (gPickedPratimText.isEmpty() || gPratimCode < 1) return;
        g->setTextMatrix(row, lc_.kodpm, QString::number(gPratimCode));
        g->setTextMatrix(row, lc_.koteretpm, gPickedPratimText);
        g->setFocus();
        g->Select(row, lc_.pratim);
    }
}

// A sum typed with VAT and never confirmed with Enter is split when the grid
// loses the focus.
void frmHafaka::linesLostFocus() {
    VsGrid* g = vsHafaka;
    const int R = g->Row();
    // A net sum other than zero shows that the row was split already, so it is left alone.
    if (R < 2 || g->Col() != lc_.schoomkollelmam || g->ValueMatrix(R, lc_.schoomlelomam) != 0) return;
    // The edit has to end first, so that the typed sum is in the cell when the split reads it.
    if (g->IsEditing()) g->FinishEditing();
    // The split is not done here: moving to the net cell makes linesAfterRowColChange see the sum
    // cell as left. With an empty sum it returns at once and the row stays blank.
    g->Select(R, lc_.schoomlelomam);
}

} // namespace kem
