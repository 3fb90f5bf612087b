/*
 * Shows the stored parts of one index account in an editable grid, lets their codes be chosen and
 * their amounts typed, and hands the rows back to the split file at closing. The account comes in
 * through the globals gPizulIndAccount, gPizulAmount and gPizulName, which must be set before
 * ShowPizul. Both files are opened first, then the constructor builds the grid and loads it. Codes
 * arrive from the chooser through gChosenKod6111. Closing runs through done(), where CanClose may
 * refuse and save() runs once.
 */
#include "form6111/frmPizul.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "form6111/Pizul.h"
#include "form6111/Tofes6111Table.h"
#include "form6111/frmShowTofes6111.h"
#include "form6111/globals.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/indexglobals.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {
const QString kCrLf = QStringLiteral("\r\n");

QLabel* MakeLabel(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

void Tell(const QString& text) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    r.title = ProgramTitle();
    gMsgAnswer = ShowMsgBox(r);
}
} // namespace

frmPizul::frmPizul(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPizul"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("פיצול קבוצה באינדכס תבלית למספר קבוצות בטופס 6111"));
    build();
    load();
}

// The table and the split file have to be open before the dialog exists, because the constructor
// already reads both through load(). The dialog lives on the stack, so it is gone when the modal
// run ends; what remains is what save() passed on.
void frmPizul::ShowPizul(QWidget* parent) {
    OpenTofes6111();
    OpenFilePzl();
    frmPizul w(parent);
    RunModal(&w);
}

void frmPizul::build() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(MakeLabel(QStringLiteral("מספר הקוד:"), "lblMispar", this), 0, 0);
    lblMisparKod = MakeLabel(QString(), "lblMisparKod", this);
    layout->addWidget(lblMisparKod, 0, 1);
    layout->addWidget(MakeLabel(QStringLiteral("סכום הקוד:"), "lblSchoomK", this), 0, 2);
    lblSchoomKod = MakeLabel(QString(), "lblSchoomKod", this);
    layout->addWidget(lblSchoomKod, 0, 3);
    layout->addWidget(MakeLabel(QStringLiteral("שם הקוד:"), "lblShamK", this), 1, 0);
    lblShamKod = MakeLabel(QString(), "lblShamKod", this);
    layout->addWidget(lblShamKod, 1, 1, 1, 3);

    VsPizul = new VsGrid(this);
    VsPizul->setObjectName(QStringLiteral("VsPizul"));
    VsPizul->setCols(4);
    VsPizul->setRows(1);
    VsPizul->setFixedRows(1);
    VsPizul->setFixedCols(0);
    const char* headings[4] = {"קוד 6111", "כותרת בטופס 6111", "סכום (זכות במינוס)", ""};
    const int widths[4] = {900, 3495, 1605, 960};
    for (int c = 0; c < 4; ++c) {
        VsPizul->setTextMatrix(0, c, QString::fromUtf8(headings[c]));
        VsPizul->setColWidth(c, widths[c]);
        VsPizul->setFixedAlignment(c, CellAlign::CenterCenter);
        VsPizul->setColAlignment(c, CellAlign::RightCenter);
    }
    // The fourth column is hidden and has no heading, so the minimum width below adds up just the
    // three visible ones: 900 + 3495 + 1605, plus 450, gives 6450 twips.
    VsPizul->setColHidden(3, true);
    VsPizul->setEditable(GridEditable::KeyboardMouse);
    VsPizul->setMinimumSize(TwipsToPixels(900 + 3495 + 1605 + 450), TwipsToPixels(3600));
    layout->addWidget(VsPizul, 2, 0, 1, 4);

    layout->addWidget(MakeLabel(QStringLiteral("סה\"כ סכומי הקודים של טופס 6111 "), "Label2", this), 3, 0, 1, 2);
    lblSchoom6111 = MakeLabel(QString(), "lblSchoom6111", this);
    layout->addWidget(lblSchoom6111, 3, 2);
    cmdHosefShoora = new QPushButton(QStringLiteral("הוסף שורה"), this);
    cmdHosefShoora->setObjectName(QStringLiteral("cmdHosefShoora"));
    layout->addWidget(cmdHosefShoora, 4, 0);
    layout->addWidget(MakeLabel(QStringLiteral("לביטול קוד רשום 0 בשדה של הקוד"), "Label1", this), 4, 1);
    cmdDeletePizul = new QPushButton(QStringLiteral("בטל  פיצולים"), this);
    cmdDeletePizul->setObjectName(QStringLiteral("cmdDeletePizul"));
    layout->addWidget(cmdDeletePizul, 4, 2, 1, 2);

    connect(cmdHosefShoora, &QPushButton::clicked, this, [this] {
        AddRow();
        SumPizulAmounts();
    });
    connect(cmdDeletePizul, &QPushButton::clicked, this, &frmPizul::cmdDeletePizul_Click);
    connect(VsPizul, &VsGrid::Click, this, &frmPizul::VsPizul_Click);
    // Keeps the code as it stood before the edit, so that afterEdit can put it back when the typed
    // text is refused.
    connect(VsPizul, &VsGrid::BeforeEdit, this, [this](int row, int col, bool&) {
        if (col == kPizulColCode) codeBeforeEdit_ = VsPizul->TextMatrix(row, col);
    });
    connect(VsPizul, &VsGrid::AfterEdit, this, &frmPizul::afterEdit);
    // Enter is handled the same way whether a cell is being edited or just selected. Setting the
    // key to 0 takes it away from the grid, so the move is made here alone.
    const auto enter = [this](int& key) {
        if (key != kKeyReturn) return;
        key = 0;
        MoveOrAddPizulRow();
    };
    connect(VsPizul, &VsGrid::KeyPress, this, enter);
    connect(VsPizul, &VsGrid::KeyPressEdit, this, [enter](int, int, int& key) { enter(key); });
    connect(VsPizul, &VsGrid::KeyDown, this, [this](int& key, int) {
        if (key == kKeyF1 || key == kKeyF10) {
            // The key is copied first, since zeroing the reference would otherwise lose it before
            // the call.
            const int k = key;
            key = 0;
            HelpOrCloseKey(this, k);
        }
    });
}

void frmPizul::load() {
    PlaceFormCentred(this);
    // Shifted up from the centred position by 600 twips, but held at 0 so that the title bar does
    // not leave the top edge. It must follow the centring, whose result it reads.
    move(x(), std::max(0, y() - TwipsToPixels(600)));
    record_ = BuildKod6111Record(ReadTofes6111Lines());
    const std::vector<Tofes6111Line> lines = ReadTofes6111Lines();
    lblMisparKod->setText(Format(gPizulIndAccount, QStringLiteral("####")));
    lblSchoomKod->setText(Format(gPizulAmount, QStringLiteral("#,###")));
    lblShamKod->setText(gPizulName);
    for (const PizulPart& part : ReadPizulParts(gPizulIndAccount)) {
        AddRow();
        const int r = VsPizul->Rows() - 1;
        VsPizul->setTextMatrix(r, kPizulColCode, Format(part.code, QStringLiteral("####")));
        // record_ maps a code to its line in the table, counted from 1, and 0 means no line: a
        // value of 5 leads to lines[4]. A code outside 0 to 9999 is never used as an index and
        // counts as not found.
        const int rec = part.code >= 0 && part.code <= 9999 ? record_[std::size_t(part.code)] : 0;
        if (rec >= 1 && rec <= 9998 && rec <= int(lines.size())) {
            VsPizul->setTextMatrix(r, kPizulColTitle, lines[std::size_t(rec - 1)].title);
            VsPizul->setTextMatrix(r, kPizulColAmount, Format(part.amount, QStringLiteral("#,###")));
        }
    }
    // An account without stored parts still gets one blank row, so there is a cell to start from.
    if (dataRows() == 0) AddRow();
    else SumPizulAmounts();
    cancelled_ = false;
    cmdDeletePizul->setText(QStringLiteral("בטל את פיצול קוד ") + QString::number(gPizulIndAccount));
}

int frmPizul::dataRows() const { return VsPizul->Rows() - 1; }

void frmPizul::AddRow() { VsPizul->AddItem(QString()); }

// Adds the amounts up from the cell text, rounding after each row, and shows the total. The
// separators have to go before Val: "1,250" is read as 1250. Blank rows add 0. CanClose relies on
// the returned whole number.
std::int32_t frmPizul::SumPizulAmounts() {
    double total = 0;
    for (int r = 1; r < VsPizul->Rows(); ++r)
        total = RoundHalfEven(total + Val(VsPizul->TextMatrix(r, kPizulColAmount).remove(QChar(','))));
    lblSchoom6111->setText(Format(total, QStringLiteral("#,###")));
    return CLngRoundOr0(total);
}

void frmPizul::VsPizul_Click() {
    const int r = VsPizul->Row();
    if (VsPizul->Col() == kPizulColCode && r >= 1) {
        // Cleared before the chooser opens, so a code left from an earlier choice is not taken for
        // a new one. If it is still 0 afterwards, the row keeps its code and title.
        gChosenKod6111 = 0;
        frmShowTofes6111::ShowTofes6111(this);
        if (gChosenKod6111 > 0) {
            VsPizul->setTextMatrix(r, kPizulColCode, QString::number(gChosenKod6111));
            VsPizul->setTextMatrix(r, kPizulColTitle, gChosenKod6111Text);
        }
    }
    SumPizulAmounts();
}

// The code column accepts just one typed value, 0, which empties code, title and amount of the
// row; cleared text counts as 0 too. The row itself stays in the grid. Any other number is
// answered with a message and the former code returns, so new codes come from the chooser with
// their title.
void frmPizul::afterEdit(int row, int col) {
    if (col != kPizulColCode) return;
    if (Val(VsPizul->TextMatrix(row, col)) == 0) {
        for (int c = kPizulColCode; c <= kPizulColAmount; ++c) VsPizul->setTextMatrix(row, c, QString());
        SumPizulAmounts();
        return;
    }
    Tell(QStringLiteral("בשדה קוד 6111 אפשר לבצע עריכה") + kCrLf + QStringLiteral("רק לצורך רישום קוד 0 לביטול הקוד"));
    VsPizul->setTextMatrix(row, col, codeBeforeEdit_);
}

void frmPizul::MoveOrAddPizulRow() {
    // The position is read before the edit is finished, so the next cell is reckoned from where
    // Enter was pressed. Enter goes from code to title to amount, then to the code of the next
    // row; on the last row's amount it adds a row instead.
    const int r = VsPizul->Row(), c = VsPizul->Col();
    if (VsPizul->IsEditing()) VsPizul->FinishEditing();
    if (c == kPizulColAmount && r == VsPizul->Rows() - 1) {
        AddRow();
        SumPizulAmounts();
        return;
    }
    if (c < kPizulColAmount) VsPizul->Select(r, c + 1);
    else VsPizul->Select(r + 1, kPizulColCode);
}

void frmPizul::cmdDeletePizul_Click() {
    AskYesNo(QString(QChar(kLrm)) + QStringLiteral("?") + QString::number(gPizulIndAccount) + QStringLiteral(" ") +
                 QStringLiteral("האם לבטל את כל הפיצולים של קוד"),
             ProgramTitle(), 0);
    if (gMsgAnswer != kMsgYes) return;
    for (int r = 1; r < VsPizul->Rows(); ++r)
        for (int c = 0; c < VsPizul->Cols(); ++c) VsPizul->setTextMatrix(r, c, QString());
    // Must be set before close(), which leads through done() to CanClose. The emptied rows add up
    // to 0, and without the flag an account with an amount other than 0 would be refused.
    cancelled_ = true;
    close();
}

// A single row is no split, so its amount is not compared. From two rows on, an open edit is
// finished first, so that the amount just typed counts in the total.
bool frmPizul::CanClose() {
    if (dataRows() < 2) return true;
    if (VsPizul->IsEditing()) VsPizul->FinishEditing();
    const int r = VsPizul->Row();
    // Moves the selection to a neighbouring row: from row 3 to 2, from row 1 to 2. A column below
    // 0 becomes 0.
    VsPizul->Select(r > 1 ? r - 1 : r + 1 < VsPizul->Rows() ? r + 1 : r, VsPizul->Col() < 0 ? 0 : VsPizul->Col());
    if (cancelled_) return true;
    if (SumPizulAmounts() == gPizulAmount) return true;
    Tell(QStringLiteral("סך הכל סכומים בטור סכום של קוד תבלית") + kCrLf + QStringLiteral("שונה מסך הכל סכומים של טופס 6111") +
         kCrLf + QStringLiteral("נא לתקן בטבלה"));
    return false;
}

// Passes on one part per grid row, blank ones included, as code 0 with amount 0. The last argument
// tells whether there are at least two rows, the same limit as in CanClose.
void frmPizul::save() {
    std::vector<PizulPart> rows;
    for (int r = 1; r < VsPizul->Rows(); ++r) {
        PizulPart part;
        const double code = Val(VsPizul->TextMatrix(r, kPizulColCode));
        // A code that does not fit 16 bits becomes 0 instead of wrapping round: 40000 is passed on
        // as 0.
        part.code = std::int16_t(code >= -32768 && code <= 32767 ? code : 0);
        part.amount = CLngRoundOr0(Val(VsPizul->TextMatrix(r, kPizulColAmount).remove(QChar(','))));
        rows.push_back(part);
    }
    SavePizulParts(gPizulIndAccount, rows, dataRows() >= 2);
}

// Refusing means returning without calling QDialog::done, which keeps the dialog open. done_ is
// set before save(), so a repeated call neither checks nor saves again.
void frmPizul::done(int result) {
    if (!done_) {
        if (!CanClose()) return;
        done_ = true;
        save();
    }
    QDialog::done(result);
}

void frmPizul::keyPressEvent(QKeyEvent* e) {
    if (HelpOrCloseKey(this, VbKeyCode(e))) return;
    QDialog::keyPressEvent(e);
}

} // namespace kem
