/*
 * Runs the grid in which accounts of the index are given their form-6111 codes, and starts the
 * outputs built on those codes. Open() settles a pending renumbering of the code map, then
 * constructs the window, which loads gCodingData and fills one grid row per coding row, so grid
 * row r stands for gCodingData.rows[r - 1]. An accepted code goes to the grid, to that row in
 * memory and to the index record; the code map is written from the grid when the window closes.
 * The output buttons finish a pending edit, check the codes, close the window, reload the data if
 * needed and only then call the output through GetForm6111Outputs().
 */
#include "form6111/frmKodForTofes6111.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "form6111/Form6111Load.h"
#include "form6111/Form6111Outputs.h"
#include "form6111/frmPizul.h"
#include "form6111/frmShowTofes6111.h"
#include "form6111/globals.h"
#include "platform/FileRewrite.h"
#include "shared/map6111.h"
#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmKlitaIndex.h"
#include "masterdata/indexglobals.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/cp1255.h"
#include "reports/ReportSupport.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "platform/RecordUpdate.h"

namespace kem {

// One object lives for the whole run and is returned by reference, so a callback stored here is
// the one the buttons later call.
Form6111Outputs& GetForm6111Outputs() {
    static Form6111Outputs outputs;
    return outputs;
}

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kKeyF7Code = 118;
// The colours also carry state that is read back from the cells: a green account cell marks a data
// row, and a blue title cell marks a row that F7 stops at. A change of colour has to go through
// these constants, or the comparisons stop matching.
const QColor kGreen(0, 128, 0), kRed(255, 0, 0), kTeal(0, 192, 192), kBlue(0, 0, 255), kWhite(255, 255, 255);
QPointer<frmKodForTofes6111> gOpenWindow;

void NotAvailable() {
    MsgBoxRequest r;
    r.text = QStringLiteral("אפשרות זו עדיין אינה זמינה בגירסה זו של התוכנה");
    r.title = ProgramTitle();
    ShowMsgBox(r);
}

// Calling an empty std::function would throw, so an output that was not registered ends in the
// "not available" message instead.
void RunOutput(const std::function<void()>& output) {
    if (output) output();
    else NotAvailable();
}

// The codes of the listed accounts into the map, as the window's closing writes them.
void WriteMapFromRows(const std::vector<CodingRow>& rows) {
    // Accounts outside 1..gIndCount are passed over. A code that does not fit 16 bits is written
    // as 0: afterEdit() keeps a typed 40000 as 99999, and that becomes 0 here.
    for (const CodingRow& row : rows)
        if (row.account >= 1 && row.account <= gIndCount)
            WriteTik6111Code(row.account, std::int16_t(row.code >= -32768 && row.code <= 32767 ? row.code : 0));
}

// Gives back the menus that load() disabled, so each way out of the window has to pass through
// here.
void CloseSteps() {
    ShellBackToMainMenu();
    ShellEnableMainMenus();
    ShellSetSizeMenuEnabled(true);
}

} // namespace

// Called by the output buttons after the window has closed. It works on the global data alone and
// needs no grid, and it writes the map again from the freshly loaded rows.
bool ReloadCodingData() {
    const CodingLoadEnd end = LoadCodingData();
    WriteMapFromRows(gCodingData.rows);
    CloseSteps();
    // A missing code still leaves usable rows, so it counts as success, just as load() opens the
    // window in that case.
    return end == CodingLoadEnd::Complete || end == CodingLoadEnd::MtnCodeMissing;
}

frmKodForTofes6111::frmKodForTofes6111(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmKodForTofes6111"));
    // Closing deletes the object, so the click handlers use only global data once they have called
    // closeWindow().
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("קביעת קודים לטופס 6111"));
    build();
    gOpenWindow = this;
    // A constructor cannot return a result, so the outcome is kept for Open() to test before it
    // shows the window.
    loadedOk_ = load();
}

frmKodForTofes6111::~frmKodForTofes6111() {
    // Deletion can come later than closing, and a newer window may have registered itself by then;
    // only this window's own entry is cleared.
    if (gOpenWindow == this) gOpenWindow = nullptr;
}

frmKodForTofes6111* frmKodForTofes6111::current() { return gOpenWindow.data(); }

frmKodForTofes6111* frmKodForTofes6111::Open() {
    // A deletion of index accounts whose form-6111 map is not in place yet:
    // the map follows the new numbers first. While it cannot, the window
    // stays closed: the codes its closing writes into the map would be put
    // over by the prepared map when it is put in place.
    try {
        // The first two exceptions are reported and the window opens all the same. A FileError
        // returns nullptr before a window exists, so nothing can be written into the map.
        FinishTik6111Rekey();
    } catch (const Tik6111RekeyNotApplied& e) {
        TellTik6111RekeyUnfinished(e); // dropped: the codes are set again here
    } catch (const FileReplacedUnflushed& e) {
        TellTik6111RekeyUnfinished(e); // in place, the prepared map removed
    } catch (const FileError& e) {
        TellTik6111RekeyUnfinished(
            e, QStringLiteral("\r\nהחלון \"קביעת קודים לטופס 6111\" לא נפתח, כדי שהקודים שיירשמו בו לא יוחלפו "
                              "בהשלמת המפה. נא בדוק את הכונן ופתח את החלון שוב"));
        return nullptr;
    }
    auto* w = new frmKodForTofes6111;
    // The constructor has already run load(), which disabled the main menus before it noticed the
    // empty index. The window therefore has to go through closeWindow() to enable them again,
    // although it was never shown.
    if (gIndCount == 0) {
        // The window closes when it is activated.
        Beep();
        MsgBoxRequest r;
        r.text = QStringLiteral("לא קיים אינדכס הכנסות והוצאות") + kCrLf + QStringLiteral("לכן אין אפשרות להפיק טופס 6111");
        r.title = ProgramTitle();
        ShowMsgBox(r);
        w->closeWindow();
        return nullptr;
    }
    // The load failed before the grid was filled, so closing finds no data rows to write and only
    // gives the menus back.
    if (!w->loadedOk_) {
        w->closeWindow();
        return nullptr;
    }
    ShowReportWindow(w);
    return w;
}

void frmKodForTofes6111::build() {
    vsK = new VsGrid(this);
    vsK->setObjectName(QStringLiteral("vsK"));
    vsK->setCols(7);
    vsK->setRows(1);
    vsK->setFixedRows(1);
    vsK->setFixedCols(0);
    // Headings, widths and alignments are parallel arrays in column order; a new column needs an
    // entry in all three.
    const char* headings[7] = {"קוד תבלית", "פוצל", "כותרת קוד תבלית", "קוד 6111", "כותרת בקוד 6111", "סכום", ""};
    const int widths[7] = {1095, 585, 3300, 900, 3300, 1305, 960};
    const CellAlign aligns[7] = {CellAlign::RightCenter, CellAlign::CenterCenter, CellAlign::RightCenter,
                                 CellAlign::RightCenter, CellAlign::RightCenter, CellAlign::RightCenter,
                                 CellAlign::General};
    int width = 0;
    for (int c = 0; c < 7; ++c) {
        vsK->setTextMatrix(0, c, QString::fromUtf8(headings[c]));
        vsK->setColWidth(c, widths[c]);
        vsK->setColAlignment(c, aligns[c]);
        vsK->setFixedAlignment(c, CellAlign::CenterCenter);
        // The seventh column, which has no heading, is left out of the width. The other six add up
        // to 10485 twips, and with the extra 500 the grid's minimum width is 10985 twips.
        if (c < 6) width += widths[c];
    }
    vsK->setColHidden(kKodColKind, true);
    vsK->setEditable(GridEditable::KeyboardMouse);
    vsK->setMinimumSize(TwipsToPixels(width + 500), TwipsToPixels(6000));

    cmdPrintTofes6111 = new QPushButton(QStringLiteral("הדפסת טופס 6111"), this);
    cmdPrintTofes6111->setObjectName(QStringLiteral("cmdPrintTofes6111"));
    cmdKovez6111 = new QPushButton(QStringLiteral("יצירת קובץ למס הכנסה ושידורו לשע'ם"), this);
    cmdKovez6111->setObjectName(QStringLiteral("cmdKovez6111"));
    cmdPrintRvEx = new QPushButton(QStringLiteral("הדפסת דו\"ח רווח והפסד"), this);
    cmdPrintRvEx->setObjectName(QStringLiteral("cmdPrintRvEx"));
    Label1 = new QLabel(QStringLiteral("מחודש"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("עד חודש"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cboFromMonth = new QComboBox(this);
    cboFromMonth->setObjectName(QStringLiteral("cboFromMonth"));
    cboToMonth = new QComboBox(this);
    cboToMonth->setObjectName(QStringLiteral("cboToMonth"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vsK, 1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(Label1);
    bar->addWidget(cboFromMonth);
    bar->addWidget(Label2);
    bar->addWidget(cboToMonth);
    bar->addStretch();
    bar->addWidget(cmdPrintRvEx);
    bar->addWidget(cmdPrintTofes6111);
    bar->addWidget(cmdKovez6111);
    layout->addLayout(bar);

    connect(cmdPrintTofes6111, &QPushButton::clicked, this, &frmKodForTofes6111::cmdPrintTofes6111_Click);
    connect(cmdKovez6111, &QPushButton::clicked, this, &frmKodForTofes6111::cmdKovez6111_Click);
    connect(cmdPrintRvEx, &QPushButton::clicked, this, &frmKodForTofes6111::cmdPrintRvEx_Click);
    // Only the code and the title can be edited; an edit started in another column is cancelled
    // before it begins.
    connect(vsK, &VsGrid::BeforeEdit, this, [](int, int col, bool& cancel) {
        if (col != kKodColCode && col != kKodColTitle) cancel = true;
    });
    connect(vsK, &VsGrid::AfterEdit, this, &frmKodForTofes6111::afterEdit);
    connect(vsK, &VsGrid::BeforeRowColChange, this, &frmKodForTofes6111::beforeRowColChange);
    connect(vsK, &VsGrid::Click, this, &frmKodForTofes6111::vsK_Click);
    // A right click without a modifier key on an account number opens the split window for that
    // account. The row is tested first because the mouse may be below the last row, and the green
    // colour confirms a data row.
    connect(vsK, &VsGrid::MouseDown, this, [this](int button, int shift, double, double) {
        if (button != 2 || shift != 0 || vsK->MouseCol() != kKodColAccount) return;
        const int r = vsK->MouseRow();
        if (r >= 1 && r < vsK->Rows() && vsK->Cell(CellProp::ForeColor, r, kKodColAccount).value<QColor>() == kGreen)
            OpenPizul(r);
    });
    connect(vsK, &VsGrid::KeyUp, this, [this](int& key, int shift) {
        if (key == kKeyF7Code && shift == 0 && vsK->Col() == kKodColCode) NextMarkedRow();
    });
    connect(vsK, &VsGrid::KeyDown, this, [this](int& key, int) {
        // The key is copied and then set to 0 before the call, so the grid does not act on it too.
        if (key == kKeyF1 || key == kKeyF10) {
            const int k = key;
            key = 0;
            HelpOrCloseKey(this, k);
        }
    });
}

// Returns false when the window must not be shown. The menus are disabled before the first return,
// so the caller has to close the window even after a failure.
bool frmKodForTofes6111::load() {
    gCodingData.CodesChanged = false;
    gCodingData.TableCodeWarned = false;
    ShellDisableMainMenus();
    if (gIndCount == 0) return false;
    // The mode decides which half of the buttons is shown: the profit-and-loss print with its
    // month lists, or the form print and the file for the tax authority.
    const bool rv = gRv6111Mode;
    cmdPrintTofes6111->setVisible(!rv);
    cmdKovez6111->setVisible(!rv);
    for (QWidget* w : {static_cast<QWidget*>(cmdPrintRvEx), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(cboFromMonth),
                       static_cast<QWidget*>(cboToMonth)})
        w->setVisible(rv);
    if (rv) {
        setWindowTitle(QStringLiteral("הדפסת דו\"ח רווח והפסד לפי קודים של טופס 6111"));
        OpenFileKlt();
        // The month range comes from the first and last records of the file, and is 1 to 12 when
        // the file is empty.
        int first = 1, last = 12;
        if (gKltCount > 0) {
            RecKlt r;
            gKltFile.read(1, r);
            first = r.chodesh;
            gKltFile.read(gKltCount, r);
            last = r.chodesh;
        }
        first = std::clamp(first, 1, 12);
        // The lower bound is the first month already clamped, so the list has at least one item:
        // first 3 and last 2 give 3 to 3.
        last = std::clamp(last, first, 12);
        for (int m = first; m <= last; ++m) {
            // The item starts with the month in two digits, such as "03 - ", because
            // cmdPrintRvEx_Click() reads the month back from the first two characters.
            const QString item = PadZeros(qint64(m), 2) + QStringLiteral(" - ") + MonthName(m);
            cboFromMonth->addItem(item);
            cboToMonth->addItem(item);
        }
        cboFromMonth->setCurrentIndex(0);
        cboToMonth->setCurrentIndex(cboToMonth->count() - 1);
    } else {
        setWindowTitle(QStringLiteral("הפקה והדפסת טופס 6111"));
    }
    // The window opens on the whole year, whatever an earlier print left here; a narrower range is
    // set only by cmdPrintRvEx_Click().
    gFromMonth = 1;
    gToMonth = 12;
    const CodingLoadEnd end = LoadCodingData();
    // Leaving before fillGrid() keeps the grid at its heading row, so closing writes no codes into
    // the map.
    if (end == CodingLoadEnd::MtnDamaged || end == CodingLoadEnd::NoIndex) return false;
    fillGrid();
    // The window opens in spite of the missing code, with the row heights fitted to all the
    // columns rather than to the account column alone.
    if (end == CodingLoadEnd::MtnCodeMissing) {
        LayoutCodeGrid();
        return true;
    }
    vsK->AutoSize(kKodColAccount, kKodColAccount, GridAutoSize::RowHeight);
    if (vsK->Rows() - 1 >= 3) vsK->Select(3, kKodColCode);
    return true;
}

// Clearing resets only the text and the background; the font and text colour may stay, as an empty
// cell does not show them.
void frmKodForTofes6111::setSplitCell(int row, bool split) {
    if (split) {
        vsK->setTextMatrix(row, kKodColSplit, QStringLiteral("פוצל"));
        vsK->setCell(CellProp::FontSize, row, kKodColSplit, 10.0);
        vsK->setCell(CellProp::FontBold, row, kKodColSplit, true);
        vsK->setCell(CellProp::ForeColor, row, kKodColSplit, kGreen);
        vsK->setCell(CellProp::BackColor, row, kKodColSplit, kRed);
    } else {
        vsK->setTextMatrix(row, kKodColSplit, QString());
        vsK->setCell(CellProp::BackColor, row, kKodColSplit, kWhite);
    }
}

// Rebuilds the grid from gCodingData.rows in the same order. The other methods find the row in
// memory as grid row minus 1, so rows must not be sorted, skipped or added on one side only.
void frmKodForTofes6111::fillGrid() {
    vsK->setRedraw(false);
    vsK->setRows(1);
    for (const CodingRow& row : gCodingData.rows) {
        vsK->AddItem(QString());
        const int r = vsK->Rows() - 1;
        vsK->setTextMatrix(r, kKodColKind, row.kind);
        if (row.split) setSplitCell(r, true);
        // The number is padded with eight spaces for display; Val() still reads the leading
        // number, so the cell also serves as the row's account key.
        vsK->setTextMatrix(r, kKodColAccount, QString::number(row.account) + QString(8, QChar(' ')));
        vsK->setCell(CellProp::ForeColor, r, kKodColAccount, kGreen);
        vsK->setTextMatrix(r, kKodColName, row.name);
        vsK->setCell(CellProp::BackColor, r, kKodColName, kWhite);
        // Code 0 means no code and is shown as an empty cell, which Val() reads back as 0.
        if (row.code != 0) vsK->setTextMatrix(r, kKodColCode, QString::number(row.code));
        vsK->setTextMatrix(r, kKodColTitle, row.codeTitle);
        vsK->setTextMatrix(r, kKodColSum, Format(row.sum, QStringLiteral("#,##0")));
        if (row.kind == QLatin1String("9")) vsK->setCell(CellProp::ForeColor, r, kKodColSum, kTeal);
        else vsK->setCell(CellProp::ForeColor, r, kKodColTitle, kRed);
    }
    vsK->setRedraw(true);
}

void frmKodForTofes6111::LayoutCodeGrid() {
    if (vsK->Rows() <= 1) return;
    vsK->AutoSize(0, vsK->Cols() - 1, GridAutoSize::RowHeight);
    // The third data row is selected only if it exists.
    if (vsK->Rows() - 1 >= 3) vsK->Select(3, kKodColCode);
}

// Stores the code in the account's index record and notes the change, which makes the print and
// file buttons reload the data before their output. The map is not touched here; it is written on
// closing.
void frmKodForTofes6111::writeCode(int row, int code) {
    gCodingData.CodesChanged = true;
    const int n = int(Val(vsK->TextMatrix(row, kKodColAccount)));
    if (n >= 1 && n <= gIndCount) {
        UpdateRecord(gIndFile, n, gRecInd, [code](RecInd& r) { r.code6111 = std::int16_t(code); });
    }
}

// Takes over an edit of the code or the title. The value is read from the code column in both
// cases, so a title typed over a known code is replaced by the form's own title.
void frmKodForTofes6111::afterEdit(int row, int col) {
    if (col != kKodColCode && col != kKodColTitle) return;
    const double v = Val(vsK->TextMatrix(row, kKodColCode));
    const bool dataRow = row >= 1 && row <= int(gCodingData.rows.size());
    if (v >= 1 && v <= 9999 && IsKod6111Void(int(v))) {
        // Refused as the file would refuse it: the cell gets back its code.
        Beep();
        MsgBoxRequest m;
        m.text = Kod6111VoidMessage(int(v));
        m.title = ProgramTitle();
        ShowMsgBox(m);
        // The row in memory has not been changed yet and still holds the code from before the
        // edit. If it was 3511, the cell goes back to 3511; a kept value outside 1..9999 gives an
        // empty cell.
        const int kept = dataRow ? gCodingData.rows[std::size_t(row - 1)].code : 0;
        vsK->setTextMatrix(row, kKodColCode, kept >= 1 && kept <= 9999 ? QString::number(kept) : QString());
        return;
    }
    if (dataRow) {
        CodingRow& data = gCodingData.rows[std::size_t(row - 1)];
        // 99999 stands for a number that does not fit 16 bits: 40000 is kept as 99999, while 12345
        // is kept as it is.
        data.code = v >= -32768 && v <= 32767 ? int(v) : 99999;
    }
    // A number above 9999 cannot be looked up in the form; beforeRowColChange() then holds the
    // user on the row.
    if (v > 9999) return;
    if (v >= 1) {
        // A code the form does not define gets no title and is not written to the index; it too is
        // caught when the user tries to leave the row.
        const Tofes6111Line* line = gCodingData.lineOf(int(v));
        if (!line) return;
        vsK->setCell(CellProp::BackColor, row, kKodColTitle, kWhite);
        vsK->setTextMatrix(row, kKodColTitle, line->title);
        gCodingData.rows[std::size_t(row - 1)].codeTitle = line->title;
        writeCode(row, int(v));
        vsK->setRow(row);
        return;
    }
    vsK->setTextMatrix(row, kKodColTitle, QString());
    // The blue background is the mark that TitleMarked() looks for, so F7 can lead back to a row
    // left without a code.
    vsK->setCell(CellProp::BackColor, row, kKodColTitle, kBlue);
}

// Keeps the user on a data row whose code is not defined in the form. An empty or zero code may be
// left, since CheckMissingCodes() looks for missing codes before an output. The limit of 9999 is
// tested before the lookup, so 40000 is refused without one.
void frmKodForTofes6111::beforeRowColChange(int oldRow, int, int, int, bool& cancel) {
    if (oldRow < 1 || oldRow >= vsK->Rows()) return;
    if (vsK->Cell(CellProp::ForeColor, oldRow, kKodColAccount).value<QColor>() != kGreen) return;
    const double v = Val(vsK->TextMatrix(oldRow, kKodColCode));
    if (v <= 0 || (v <= 9999 && gCodingData.lineOf(int(v)))) return;
    Beep();
    MsgBoxRequest r;
    r.text = QString(QChar(kLrm)) + QStringLiteral("הקוד שרשמת אינו מוגדר בטופס 6111") + kCrLf +
             QStringLiteral("רצוי לשלוף קוד מהטבלה מאשר לרשום ידנית");
    r.title = ProgramTitle();
    ShowMsgBox(r);
    vsK->setFocus();
    // The code cell is selected again and the move cancelled, so the user can correct the code at
    // once.
    vsK->Select(oldRow, kKodColCode);
    cancel = true;
}

void frmKodForTofes6111::vsK_Click() {
    const int col = vsK->Col();
    if (col == kKodColSplit) return;
    // The list window hands back its choice through these globals. They are cleared first, so that
    // leaving the list without choosing gives 0 and not the code of an earlier click.
    gChosenKod6111 = 0;
    gChosenKod6111Text.clear();
    const int r = vsK->Row();
    if (col != kKodColCode && col != kKodColTitle) return;
    if (r < 1 || r >= vsK->Rows()) return;
    const QString kind = vsK->TextMatrix(r, kKodColKind);
    frmShowTofes6111::ShowTofes6111(this);
    if (gChosenKod6111 <= 0) return;
    const int c = gChosenKod6111;
    // The chosen code must fit the kind of the row. A mismatch is reported before anything is
    // changed, so the row keeps its old code.
    if (!Kod6111FitsRowKind(kind, c)) {
        Beep();
        MsgBoxRequest m;
        m.text = Kod6111MismatchMessage(kind == QLatin1String("2") ? 2 : 1);
        m.title = ProgramTitle();
        ShowMsgBox(m);
        return;
    }
    vsK->setTextMatrix(r, kKodColCode, QString::number(c));
    vsK->setTextMatrix(r, kKodColTitle, gChosenKod6111Text);
    // The choice is entered in the same places as a typed code: the grid above, the row in memory
    // here and the index record in writeCode().
    if (r <= int(gCodingData.rows.size())) {
        gCodingData.rows[std::size_t(r - 1)].code = c;
        gCodingData.rows[std::size_t(r - 1)].codeTitle = gChosenKod6111Text;
    }
    writeCode(r, c);
    vsK->setRow(r);
}

// Passes the account, its amount and its name to the split window through globals, so all of them
// must be set before ShowPizul(). An account without an entry in gIndNetSums gets the amount 0.
void frmKodForTofes6111::OpenPizul(int row) {
    const std::int32_t n = std::int32_t(Val(vsK->TextMatrix(row, kKodColAccount)));
    if (n < 1 || n > gIndCount) return;
    gPizulIndAccount = std::int16_t(n);
    const double sum = n < std::int32_t(gIndNetSums.size()) ? gIndNetSums[std::size_t(n)] : 0.0;
    gPizulAmount = CLngRoundOr0(sum);
    gIndFile.read(n, gRecInd);
    gPizulName = gRecInd.name.trimmed();
    frmPizul::ShowPizul(this);
    // The split marks are worked out anew after the split window, and then the whole grid and the
    // rows in memory are brought into line with them.
    MarkSplitAccounts();
    for (int r = 1; r < vsK->Rows(); ++r) {
        const std::int32_t a = std::int32_t(Val(vsK->TextMatrix(r, kKodColAccount)));
        const bool split = a >= 1 && a < std::int32_t(gIndHasPizul.size()) && gIndHasPizul[std::size_t(a)];
        setSplitCell(r, split);
        if (r <= int(gCodingData.rows.size())) gCodingData.rows[std::size_t(r - 1)].split = split;
    }
    // Set whether or not the split was altered, so the next output reloads the data.
    gCodingData.CodesChanged = true;
}

void frmKodForTofes6111::MarkTitle(int row) { vsK->setCell(CellProp::BackColor, row, kKodColTitle, kBlue); }

bool frmKodForTofes6111::TitleMarked(int row) const {
    return vsK->Cell(CellProp::BackColor, row, kKodColTitle).value<QColor>() == kBlue;
}

// Searches from the row below the current one to the end and does not wrap round. With marks on
// rows 3 and 9 and the cursor on row 5 it goes to 9, and a further F7 stays there.
void frmKodForTofes6111::NextMarkedRow() {
    for (int r = vsK->Row() + 1; r < vsK->Rows(); ++r)
        if (TitleMarked(r)) {
            vsK->setTopRow(r);
            vsK->Select(r, kKodColCode);
            return;
        }
}

// Returns true when an output must not go on. The search runs over the rows in memory, so the
// callers finish an open edit first; a negative index means that no code is missing.
bool frmKodForTofes6111::CheckMissingCodes() {
    gCodingData.MissingCodeFound = false;
    QString message;
    const int i = FindMissingCode(gCodingData.rows, message);
    if (i < 0) return false;
    Beep();
    MsgBoxRequest r;
    r.text = message;
    r.title = ProgramTitle();
    ShowMsgBox(r);
    gCodingData.MissingCodeFound = true;
    return true;
}

void frmKodForTofes6111::cmdPrintTofes6111_Click() {
    if (vsK->IsEditing()) vsK->FinishEditing();
    if (CheckMissingCodes()) return;
    // Closing comes before the output because it writes the codes into the map. The reload after
    // it is needed only if a code or a split was touched.
    closeWindow();
    if (gCodingData.CodesChanged) ReloadCodingData();
    RunOutput(GetForm6111Outputs().PrintTofes6111Form);
}

// Adds a second check to that of the form print: codes no longer valid stop the file. The window
// then stays open for correction.
void frmKodForTofes6111::cmdKovez6111_Click() {
    if (vsK->IsEditing()) vsK->FinishEditing();
    if (CheckMissingCodes()) return;
    bool found = false;
    for (int r = 1; r < vsK->Rows(); ++r) {
        const double v = Val(vsK->TextMatrix(r, kKodColCode));
        if (v <= 0 || v > 9999 || !IsKod6111Void(int(v))) continue;
        // Each such row is marked, but the message is shown for the first one only; F7 then steps
        // through the marks.
        MarkTitle(r);
        if (found) continue;
        found = true;
        Beep();
        MsgBoxRequest m;
        m.text = QStringLiteral("הגדרת קודים של טופס 6111") + kCrLf + QStringLiteral("שאינם רלוונטיים יותר משנת 2013 ואילך.") +
                 kCrLf + QStringLiteral("זה בדרך כלל קורה כאשר הועתקו קודים משנה קודמת.") + kCrLf +
                 QStringLiteral("לדוגמא קוד 3510 שהיה שכ'ע ונלוות פוצל משנת 2013") + kCrLf +
                 QStringLiteral("ל 2 קודים: 3511 שכ'ע ו 3512 נלוות") + kCrLf +
                 QStringLiteral("להלן רשימת קודים בטופס 6111 שאינם רלוונטיים לשנת 2013 ואילך:") + kCrLf +
                 QStringLiteral("1050, 1305, 1370, 2010, 2065, 3010, 3065, 3510") + kCrLf +
                 QStringLiteral("3565, 5120, 5235") + kCrLf +
                 QStringLiteral("יש צורך בשינוי הקודים הנ'ל לקודים המתאימים בשנה הנוכחית");
        m.title = ProgramTitle();
        ShowMsgBox(m);
    }
    if (found) return;
    closeWindow();
    if (gCodingData.CodesChanged) ReloadCodingData();
    RunOutput(GetForm6111Outputs().WriteForm6111File);
}

void frmKodForTofes6111::cmdPrintRvEx_Click() {
    if (vsK->IsEditing()) vsK->FinishEditing();
    if (CheckMissingCodes()) return;
    // Both lists hold the same months in the same order, so comparing positions compares months.
    if (cboToMonth->currentIndex() < cboFromMonth->currentIndex()) {
        Beep();
        MsgBoxRequest m;
        m.text = QStringLiteral("עד חודש שבחרת קודם לחודש ההתחלה") + kCrLf + QStringLiteral("נא בחר טווח חודשים תקין");
        m.title = ProgramTitle();
        ShowMsgBox(m);
        return;
    }
    // The months are read before closing because the combo boxes belong to the window.
    const int from = int(Val(cboFromMonth->currentText().left(2)));
    const int to = int(Val(cboToMonth->currentText().left(2)));
    closeWindow();
    gFromMonth = from;
    gToMonth = to;
    // Unlike the other two outputs this one reloads even without a changed code, because the
    // window loaded the data for months 1 to 12. The range must be set before this call.
    ReloadCodingData();
    RunOutput(GetForm6111Outputs().PrintRv6111);
}

// May be called again without harm, as a window already closed is left alone. A visible window is
// closed in the regular way, and closeEvent() does the storing.
void frmKodForTofes6111::closeWindow() {
    if (closed_) return;
    if (isVisible()) {
        CloseReportWindow(this);
        return;
    }
    // Never shown (a load that ended the window): the closing steps alone.
    storeAndReturn();
    // Deletion is deferred to the event loop, so the object still exists while the calls in
    // progress return.
    deleteLater();
}

void frmKodForTofes6111::storeAndReturn() {
    if (closed_) return;
    // Set before the work starts, because both closeWindow() and closeEvent() lead here and the
    // map must be written and the menus restored only once.
    closed_ = true;
    // Brings the text of a cell still being edited into the grid before the rows are read.
    if (vsK->IsEditing()) vsK->FinishEditing();
    for (int r = 1; r < vsK->Rows(); ++r) {
        const double n = Val(vsK->TextMatrix(r, kKodColAccount));
        if (n < 1 || n > gIndCount) continue;
        const double v = Val(vsK->TextMatrix(r, kKodColCode));
        // The map takes what the grid shows: an empty cell is written as 0, which clears the
        // account's code, and so is a number beyond 16 bits such as 40000.
        WriteTik6111Code(std::int32_t(n), std::int16_t(v >= -32768 && v <= 32767 ? v : 0));
    }
    CloseSteps();
}

void frmKodForTofes6111::closeEvent(QCloseEvent* e) {
    storeAndReturn();
    e->accept();
}

// Handles the keys that reach the window itself; the grid has its own handler in build(). A key
// that was used for help or closing is not passed on.
void frmKodForTofes6111::keyPressEvent(QKeyEvent* e) {
    if (HelpOrCloseKey(this, VbKeyCode(e))) return;
    QWidget::keyPressEvent(e);
}

} // namespace kem
