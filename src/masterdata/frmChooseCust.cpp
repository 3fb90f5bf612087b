/*
 * Shows a list of accounts in a modal grid and serves three uses: returning a picked account to
 * the caller, opening the clicked account in the customer card, and editing the double-entry keys
 * of a whole list. The caller chooses the use, the list and the sort column through globals before
 * ShowChooser, and load reads them once from the constructor. Results leave through globals too,
 * except the account for the card, which ShowChooser takes from the closed dialog. Edited rows are
 * marked in the grid's row data and written to the index on closing. Every close runs through
 * closeEvent, which does the final work once.
 */
#include "masterdata/frmChooseCust.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/frmIL.h"
#include "masterdata/globals.h"
#include "masterdata/mdlChooseGrids.h"
#include "platform/Controls.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/RecordFile.h"
#include "platform/TextAlign.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/optionflags.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shared/tikhooks.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

// Set by the constructor and cleared on closing or destruction, so current() gives null when no
// chooser is open.
frmChooseCust* gOpenChooser = nullptr;

const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

struct KindTexts {
    const char* title;
    const char* kfulaTitle;
    const char* header0;
    const char* header1;
};

// Customers and any unlisted kind take the default texts. The whole index has no key-editing
// title, since setTitleAndHeaders returns before it would be needed.
KindTexts TextsOfKind(int kind) {
    switch (kind) {
    case kKindSuppliers:
        return {"תפריט ספקים/קבלני משנה של התיק במערכת", "עדכון מפתחות חשבון של ספקים/קבלני משנה בהנה'ח כפולה",
                "שם ספק/קבלן משנה", "קוד ספק/ק.מ"};
    case kKindBanks:
        return {"תפריט בנקים של התיק במערכת", "עדכון מפתחות חשבון של בנקים בהנה'ח כפולה", "שם בנק", "קוד בנק"};
    case kKindCardCompanies:
        return {"תפריט חברות כרטיסי אשראי של התיק במערכת", "עדכון מפתחות חשבון של חברות כרטיסי אשראי בהנה'ח כפולה",
                "שם ח.כ.א.", "קוד ח.כ.א."};
    case kKindWholeIndex:
        return {"תפריט כל סוגי החו'ז של התיק במערכת", "", "שם החו'ז", "קוד"};
    case kKindBalanceSheet:
        return {"תפריט סעיפי מאזן שונים של התיק במערכת", "עדכון מפתחות חשבון של סעיפי מאזן בהנה'ח כפולה",
                "שם סעיף מאזן", "קוד סעיף מאזן"};
    default:
        return {"תפריט לקוחות של התיק במערכת", "עדכון מפתחות חשבון של לקוחות בהנה'ח כפולה", "שם לקוח", "קוד לקוח"};
    }
}

// Handed to SetChooserCloser so that other code can close the chooser without knowing its class;
// it counts as a close by the program.
void CloseOpenChooser() {
    if (gOpenChooser) gOpenChooser->closeByProgram();
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

frmChooseCust::frmChooseCust(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChooseCust"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(10605), TwipsToPixels(7590));

    vsCc = new VsGrid(this);
    vsCc->setObjectName(QStringLiteral("vsCc"));
    vsCc->setGeometry(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(10245), TwipsToPixels(5400));
    vsCc->setSortOnHeaderClick(true);
    lblSearch = new QLabel(QStringLiteral("רשום מינוח לחיפוש והקש אנטר"), this);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    lblSearch->setGeometry(TwipsToPixels(7200), TwipsToPixels(5640), TwipsToPixels(3165), TwipsToPixels(300));
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setMaxLength(35);
    SetTextAlign(txtSearch, TextAlign::Right);
    txtSearch->setGeometry(TwipsToPixels(3600), TwipsToPixels(5640), TwipsToPixels(3500), TwipsToPixels(315));
    cmdHazegMevukash = Button(this, "cmdHazegMevukash", QStringLiteral("הצג רק שורות עם המינוח המבוקש"));
    cmdHazegMevukash->setGeometry(TwipsToPixels(6600), TwipsToPixels(6100), TwipsToPixels(3765), TwipsToPixels(400));
    cmdHzegAll = Button(this, "cmdHzegAll", QStringLiteral("הצג את כל השורות"));
    cmdHzegAll->setGeometry(TwipsToPixels(4200), TwipsToPixels(6100), TwipsToPixels(2300), TwipsToPixels(400));
    cmdHazegKvuzot = Button(this, "cmdHazegKvuzot", QStringLiteral("הצג קבוצות"));
    cmdHazegKvuzot->setGeometry(TwipsToPixels(2400), TwipsToPixels(6100), TwipsToPixels(1700), TwipsToPixels(400));
    cmdHazegKvuzot->hide();
    cmdNext = Button(this, "cmdNext", QStringLiteral("הבא"));
    cmdNext->setGeometry(TwipsToPixels(120), TwipsToPixels(6100), TwipsToPixels(1200), TwipsToPixels(400));
    cmdNext->hide();
    cmdShtilatMisparheshbon = Button(this, "cmdShtilatMisparheshbon",
                                     QStringLiteral("שתילת מספר חשבון לפי מס' סדורי 4 ספרות בתוספת ספרה 9 בהתחלה"));
    cmdShtilatMisparheshbon->hide();
    Prg1 = new ProgressBar(this);
    Prg1->setObjectName(QStringLiteral("Prg1"));
    Prg1->setGeometry(TwipsToPixels(120), TwipsToPixels(5640), TwipsToPixels(3400), TwipsToPixels(300));
    Prg1->hide();

    // The child controls receive keys before the dialog does, so F1, F10 and Enter in the search
    // field are caught through this filter.
    for (QWidget* w : std::initializer_list<QWidget*>{vsCc, txtSearch, cmdHazegMevukash, cmdHzegAll, cmdHazegKvuzot,
                                                      cmdNext, cmdShtilatMisparheshbon})
        w->installEventFilter(this);
    txtSearch->installEventFilter(this);

    connect(vsCc, &VsGrid::KeyPress, this, [this](int& key) {
        const int k = key;
        // The key is passed by reference: zeroing it keeps Enter from the grid, while the copy k
        // still carries it to the handler.
        if (k == kKeyReturn) key = 0;
        KeyPressInGrid(k);
    });
    // A click on the header only sorts; only a click on a data row picks
    // or opens its account.
    connect(vsCc, &VsGrid::Click, this, [this] {
        if (vsCc->MouseRow() >= vsCc->FixedRows()) GridClick();
    });
    connect(vsCc, &VsGrid::BeforeSort, this, [this](int col, GridSort&) { onBeforeSort(col); });
    connect(vsCc, &VsGrid::AfterSort, this, [this](int col, GridSort) { onAfterSort(col); });
    // Cells can be edited in key-editing mode alone, and there just in the key column.
    connect(vsCc, &VsGrid::BeforeEdit, this, [this](int, int col, bool& cancel) {
        if (!kfula_ || col != kColMaftehKfula) cancel = true;
    });
    connect(vsCc, &VsGrid::AfterEdit, this, [this](int row, int col) {
        if (hasDataRows() && kfula_ && col == kColMaftehKfula) {
            // gDirty says that something has to be written on closing; the row mark says which
            // records.
            gDirty = true;
            markChanged(row);
        }
    });
    connect(cmdHazegMevukash, &QPushButton::clicked, this, &frmChooseCust::HazegMevukashClick);
    connect(cmdHzegAll, &QPushButton::clicked, this, &frmChooseCust::HzegAllClick);
    connect(cmdHazegKvuzot, &QPushButton::clicked, this, &frmChooseCust::HazegKvuzotClick);
    connect(cmdNext, &QPushButton::clicked, this, &frmChooseCust::closeByProgram);
    connect(cmdShtilatMisparheshbon, &QPushButton::clicked, this, &frmChooseCust::ShtilatMisparheshbonClick);

    // Registered before load, so the chooser can already be found while the list is being read.
    gOpenChooser = this;
    SetChooserCloser(&CloseOpenChooser);
    load();
}

frmChooseCust::~frmChooseCust() {
    if (gOpenChooser == this) gOpenChooser = nullptr;
}

frmChooseCust* frmChooseCust::current() { return gOpenChooser; }

void frmChooseCust::ShowChooser(QWidget* parent) {
    // The inner block destroys the chooser before a card is opened, so the account number is
    // copied out first.
    std::int32_t account = 0;
    {
        frmChooseCust w(parent);
        RunModal(&w);
        account = w.openInCard_;
    }
    // Zero after a pick, after key editing and after closing without a choice; in these cases no
    // card is opened.
    if (account == 0) return;
    // Browse mode: the clicked account goes into the customer card.
    gLkhRecNo = account;
    // A card that is already open is refilled with the account instead of opening a second one.
    if (frmIL* card = frmIL::current()) {
        card->ShowLakoachInIL();
        return;
    }
    frmIL::ShowCard(parent);
    ShellBackToMainMenu();
    ShellShowPicRashi();
}

// ---- Load ----------------------------------------------------------------

bool frmChooseCust::hasDataRows() const { return vsCc->Rows() > vsCc->FixedRows(); }

// Finds the key column by its name in the grid, and falls back to the fixed number when the layout
// has no such name.
int frmChooseCust::keyColumn() const {
    const int c = vsCc->ColIndex(QStringLiteral("maftehakfula"));
    return c >= 0 ? c : int(kColMaftehKfula);
}

void frmChooseCust::load() {
    PlaceFormCentred(this);
    // Callers read 0 after the chooser closes as no choice, so a number left from an earlier pick
    // must go.
    gChosenLakoach = 0;
    gDirty = false;
    SetKeyboardHebrew();
    OpenFileLkh();
    SetupChooseGridLayout(*vsCc->gridModel());
    vsCc->setColHidden(kColHatach, true);
    // Copied because finishClosing resets the global, while this window needs its mode until the
    // end.
    kfula_ = gChooseForKfula;

    // While gChooseGridsBuilt is set the grid gets its layout alone: rows, sorting, title and key
    // editing are all skipped.
    if (!gChooseGridsBuilt) {
        if (kfula_) {
            vsCc->setEditable(GridEditable::KeyboardMouse);
            setFixedHeight(TwipsToPixels(7300));
            cmdNext->show();
            // The planting button has a row of its own under the other
            // buttons, as wide as the grid above, so that its long caption
            // shows whole.
            const int h = TwipsToPixels(400);
            cmdShtilatMisparheshbon->setGeometry(TwipsToPixels(120), cmdHzegAll->geometry().bottom() + 1 + TwipsToPixels(100),
                                                 TwipsToPixels(10245), h);
            cmdShtilatMisparheshbon->show();
        }
        // That window with document kind 10 needs accounts of every class, so the kind asked for
        // is replaced by the whole index.
        if (ShellActiveChildFormName() == QStringLiteral("frmHadpasatMismach") && CurrentMismachKind() == 10)
            gLakoachKind = kKindWholeIndex;

        if (!ChooseGridFile(gLakoachKind).isEmpty()) {
            // The kind's list; one marked or missing is built from the index first.
            LoadPickList(gLakoachKind, *vsCc->gridModel());
            vsCc->setColHidden(kColHatach, true);
            ShowKfulaColumns();
        }
        // Reached when the whole index produced no rows from a list; the rows are then made from
        // the records themselves.
        if (!hasDataRows() && gLakoachKind == kKindWholeIndex) {
            // The whole index, read from the index itself.
            const KindTexts t = TextsOfKind(kKindWholeIndex);
            setWindowTitle(QString::fromUtf8(t.title));
            VsGridModel* m = vsCc->gridModel();
            // Notifications are off while the cells are filled and come back on once the rows are
            // complete.
            m->setNotify(false);
            m->setText(0, kColShamLakoha, QString::fromUtf8(t.header0));
            m->setText(0, kColKodLakoha, QString::fromUtf8(t.header1));
            // Row 0 holds the captions and record n goes to row n: with 3 accounts there are 4
            // rows, and record 2 fills row 2.
            m->setRows(1 + gLkhCount);
            RecordScanner scan(gLkhFile, 1, gLkhCount);
            while (const RecLkh* r = scan.nextAs<RecLkh>()) {
                const QStringList cells = ChooseGridCells(*r, scan.number());
                for (int c = 0; c < kColHatach; ++c) m->setText(scan.number(), c, cells[c]);
            }
            m->setNotify(true);
        }
        // Row data serves as the changed mark, so it is emptied before the automatic keys below
        // begin to mark rows.
        for (int r = vsCc->FixedRows(); r < vsCc->Rows(); ++r) vsCc->setRowData(r, QVariant());
        if (hasDataRows()) {
            SortChooseGrid();
            vsCc->setRow(vsCc->FixedRows());
            gSearchStartRow = 1;
            // Fills blank keys from the account code and leaves existing keys alone: code 1203
            // with no key gets key 1203. The rows are marked, so the keys are saved even if the
            // user edits nothing.
            if (kfula_ && gKfulaAutoKeys) {
                gDirty = true;
                const int kc = keyColumn();
                for (int r = vsCc->FixedRows(); r < vsCc->Rows(); ++r) {
                    if (vsCc->TextMatrix(r, kc).trimmed().isEmpty()) {
                        vsCc->setTextMatrix(r, kc, vsCc->TextMatrix(r, kColKodLakoha));
                        markChanged(r);
                    }
                }
            }
        }
        typed_.clear();
        gResultOk = false;
        setTitleAndHeaders();
    }
    // The button explains the balance-sheet groups, so it appears just for the two lists where
    // they matter.
    if (gLakoachKind == kKindWholeIndex || gLakoachKind == kKindBalanceSheet) cmdHazegKvuzot->show();
}

void frmChooseCust::setTitleAndHeaders() {
    // load writes the whole index's title and captions itself when it fills the grid from the
    // records.
    if (gLakoachKind == kKindWholeIndex) return;
    const KindTexts t = TextsOfKind(gLakoachKind);
    if (kfula_) {
        setWindowTitle(QString::fromUtf8(t.kfulaTitle));
    } else {
        setWindowTitle(QString::fromUtf8(t.title));
        // Outside key editing the customers' list keeps the captions it already has; only the
        // window title is set.
        if (gLakoachKind == kKindCustomers) return;
    }
    vsCc->setTextMatrix(0, kColShamLakoha, QString::fromUtf8(t.header0));
    vsCc->setTextMatrix(0, kColKodLakoha, QString::fromUtf8(t.header1));
}

// Document kind 10 orders by group and then by name, whatever gChooseSortCol says. Otherwise that
// column decides, and a value outside the cases leaves the rows in the order they were loaded.
void frmChooseCust::SortChooseGrid() {
    const int last = vsCc->Rows() - 1;
    const int first = vsCc->FixedRows();
    if (CurrentMismachKind() == 10) {
        vsCc->Sort(first, last, {SortKey{kColKvuza, GridSort::TextDescending}, SortKey{kColShamLakoha, GridSort::TextAscending}});
        vsCc->setCol(kColShamLakoha);
        return;
    }
    switch (gChooseSortCol) {
    case kColShamLakoha:
    case kColKodLakoha:
    case kColStreet:
    case kColTown:
        vsCc->Sort(GridSort::TextAscending, gChooseSortCol);
        vsCc->setCol(gChooseSortCol);
        break;
    case kColSiduri:
        vsCc->Sort(GridSort::NumericAscending, kColSiduri);
        vsCc->setCol(kColSiduri);
        break;
    default:
        break;
    }
}

void frmChooseCust::ShowKfulaColumns() {
    if (!kfula_) return;
    vsCc->resize(TwipsToPixels(gLakoachKind == kKindCustomers ? 6300 : 6050), vsCc->height());
    // Everything is hidden first, so columns added to the layout later stay out of key editing
    // unless shown here.
    for (int c = 0; c < vsCc->Cols(); ++c) vsCc->setColHidden(c, true);
    vsCc->setColHidden(kColShamLakoha, false);
    vsCc->setColHidden(kColKodLakoha, false);
    vsCc->setColHidden(keyColumn(), false);
}

void frmChooseCust::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A Hebrew letter typed in the caller's field before the chooser opened.
    if (!firstKeyDone_) {
        firstKeyDone_ = true;
        // 224 to 250 are the codes of alef to tav in the Windows Hebrew code page. finishClosing
        // zeroes the value, so it does not reach the next chooser.
        if (gChooseFirstKey >= 224 && gChooseFirstKey <= 250) KeyPressInGrid(gChooseFirstKey);
    }
}

// ---- Type-ahead and search ---------------------------------------------------

void frmChooseCust::goToRow(int row) {
    vsCc->setRow(row);
    // Keeps three rows of context above the target: row 10 puts row 7 at the top, while rows up to
    // 3 become the top row themselves.
    vsCc->setTopRow(row <= 3 ? row : row - 3);
}

void frmChooseCust::KeyPressInGrid(int keyAscii) {
    if (!hasDataRows()) return;
    if (kfula_ && vsCc->Col() != kColMaftehKfula) return;
    // Enter acts as a click on the current row, so both go through the same picking code.
    if (keyAscii == kKeyReturn) {
        GridClick();
        return;
    }
    const int col = vsCc->Col();
    if (col < kColShamLakoha || col > kColTown) return;
    // Letters add up to a prefix that is compared with the start of the cells in the current
    // column.
    typed_ += CharOfKeyAscii(keyAscii);
    gResultOk = false;
    // The lower bound keeps the caption row out of the search.
    const int first = std::max(gSearchStartRow, vsCc->FixedRows());
    for (int r = first; r < vsCc->Rows(); ++r) {
        if (vsCc->TextMatrix(r, col).startsWith(typed_)) {
            goToRow(r);
            gResultOk = true;
            gSearchStartRow = r + 1;
            return;
        }
    }
    // With no match the prefix is dropped, so the next letter starts a new one.
    typed_.clear();
}

// The red background of the name cell is the record of a match; the row filter depends on it, so
// the colour must not be used for anything else.
bool frmChooseCust::isRed(int row) const {
    return vsCc->Cell(CellProp::BackColor, row, kColShamLakoha).value<QColor>() == kRed;
}

void frmChooseCust::SearchEnter() {
    const QString text = txtSearch->text();
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("נא רשום מינוח והקש אנטר"), QString(), true);
        return;
    }
    // An earlier result left red cells and hidden rows; both are undone before new matches are
    // coloured.
    if (gResultOk) {
        for (int r = vsCc->FixedRows(); r < vsCc->Rows(); ++r) {
            vsCc->setCell(CellProp::BackColor, r, kColShamLakoha, kWhite);
            vsCc->setRowHidden(r, false);
        }
    }
    gSearchStartRow = 1;
    gResultOk = false;
    SearchChooseNames();
}

// Colours all the names that contain the text instead of stopping at the first. With matches in
// rows 4 and 9 both turn red and the cursor ends on row 9.
void frmChooseCust::SearchChooseNames() {
    const QString text = txtSearch->text();
    const int first = std::max(gSearchStartRow, vsCc->FixedRows());
    for (int r = first; r < vsCc->Rows(); ++r) {
        if (vsCc->TextMatrix(r, kColShamLakoha).contains(text)) {
            goToRow(r);
            gResultOk = true;
            vsCc->setCell(CellProp::BackColor, r, kColShamLakoha, kRed);
        }
        gSearchStartRow = r + 1;
    }
    if (gResultOk) {
        // Must follow the loop, because it hides the rows that are not red by then.
        HazegMevukashClick();
        ShowMessage(QStringLiteral("נמצא המינוח שחיפשת בשורה אחת או יותר.\n"
                                   "כל שורה שנמצא בה המינוח נצבעה ברקע אדום.\n"
                                   "הטבלה כוללת כעת רק שורות שנמצא בהם המינוח.\n"
                                   "אם ברצונך לראות את כל השורות בטבלה\n"
                                   "נא לחץ על הכפתור 'הצג את כל השורות'."),
                    QString(), true);
    } else {
        ShowMessage(QStringLiteral("לא נמצאה אף שורה הכוללת את המינוח שרשמת"), QString(), true);
    }
}

void frmChooseCust::HazegMevukashClick() {
    if (!gResultOk) {
        ShowMessage(QStringLiteral("לא נמצאה אף שורה עם המינוח שביקשת"), QString(), true);
        return;
    }
    for (int r = vsCc->FixedRows(); r < vsCc->Rows(); ++r)
        if (!isRed(r)) vsCc->setRowHidden(r, true);
}

// The red cells and gResultOk are left alone, so the filter button can narrow the list again
// without a new search.
void frmChooseCust::HzegAllClick() {
    for (int r = vsCc->FixedRows(); r < vsCc->Rows(); ++r) vsCc->setRowHidden(r, false);
}

void frmChooseCust::HazegKvuzotClick() {
    ShowMessage(QStringLiteral("פרוט קבוצות מאזן כדלהלן:\n"
                               "1001 - המחאות לגביה\n1002 - מוסדות\n1003 - המחאות לפרעון\n1004 - עובדים\n"
                               "1005 - בעלי מניות\n1006 - מס ערך מוסף חו'ז\n1007 - חייבים וזכאים שונים\n"
                               "1008 - עתודה לפיצויי פרישה\n1009 - ייעודה לפיצויי פרישה\n1010 - הון מניות\n"
                               "1011 - י.פ. רווח והפסד\n1012 - הוצאות מראש\n1013 - פקדונות בבנקים\n"
                               "1014 - רכוש קבוע - עלות\n1015 - רכוש קבוע - פחת שנצבר\n1016 - מס הכנסה חברה"),
                QString(), false);
}

void frmChooseCust::ShtilatMisparheshbonClick() {
    AskYesNo(QStringLiteral("התוכנה תשתול מפתחות חשבון של הכפולה\n"
                            "לפי מספר סדורי של הלקוח (4 ספרות)\n"
                            "ובתוספת הספרה 9 בהתחלה\n"
                            "האם לאשר זאת?"),
             QString(), 99);
    // AskYesNo leaves its answer in this global; any answer but yes changes nothing.
    if (gMsgAnswer != kMsgYes) return;
    gDirty = true;
    const int kc = keyColumn();
    for (int r = vsCc->FixedRows(); r < vsCc->Rows(); ++r) {
        // Serial number 27 becomes key 90027. Existing keys are replaced too, unlike the automatic
        // keys in load, and reach the index when the chooser closes.
        vsCc->setTextMatrix(r, kc, QStringLiteral("9") + PadZeros(vsCc->TextMatrix(r, kColSiduri).trimmed(), 4));
        markChanged(r);
    }
}

void frmChooseCust::markChanged(int row) { vsCc->setRowData(row, true); }
// An empty QVariant converts to false, so rows cleared by load count as unchanged.
bool frmChooseCust::isChanged(int row) const { return vsCc->RowData(row).toBool(); }

// ---- Sorting by a column -------------------------------------------------------

void frmChooseCust::onBeforeSort(int col) {
    if (kfula_ || !hasDataRows()) return;
    // Remembered in a global, so a later chooser opens in the same order unless its caller sets
    // another column. Columns outside the range are stored as 0.
    gChooseSortCol = (col >= kColShamLakoha && col <= kColTown) ? col : 0;
}

void frmChooseCust::onAfterSort(int col) {
    if (kfula_ || !hasDataRows()) return;
    // Sorting moves the rows, so the old search position and the half-typed prefix no longer fit
    // them.
    gSearchStartRow = 1;
    typed_.clear();
    const int first = vsCc->FixedRows();
    vsCc->setTopRow(first);
    vsCc->Select(first, (col >= kColShamLakoha && col <= kColTown) ? col : 0);
    vsCc->setFocus();
}

// ---- Click -----------------------------------------------------------------

void frmChooseCust::GridClick() {
    // Cleared on each click, so a value from an earlier pick cannot remain when this one does not
    // set it.
    gMismachMemuhshav = 0;
    // In key editing a click just moves the cursor to the key column; no account is picked and the
    // chooser stays open.
    if (kfula_) {
        vsCc->setCol(kColMaftehKfula);
        return;
    }
    const int row = vsCc->Row();
    if (row < vsCc->FixedRows() || row <= 0) return;
    const std::int32_t n = std::int32_t(Val(vsCc->TextMatrix(row, kColSiduri)));
    if (gChoosePickMode == 1) {
        // Number and record are both in the globals before the window closes, so the caller can
        // use them as soon as ShowChooser returns.
        gLkhRecNo = n;
        gChosenLakoach = n;
        OpenFileLkh();
        gLkhFile.read(n, gRecLkh);
        // Becomes 1 when the option is on and the account itself is marked "1"; either one missing
        // gives 0.
        gMismachMemuhshav = (OptionOn(gRecHgdrWin, HgdrFlag::ComputerisedDocsOn) &&
                             gRecLkh.computerisedDocs.str() == QStringLiteral("1"))
                                ? 1
                                : 0;
        closeByProgram();
        return;
    }
    // The current row can be one that the filter has hidden. It is then not taken as a choice, and
    // the user is offered a new account instead.
    if (vsCc->RowHidden(row)) {
        MsgBoxRequest q;
        q.text = QStringLiteral("האם ברצונך לפתוח ") + gLakoachKindText + QStringLiteral(" ") + QStringLiteral("חדש?");
        q.buttons = MsgButtons::YesNo;
        gMsgAnswer = ShowMsgBox(q);
        if (gMsgAnswer != kMsgYes) return;
        if (frmIL* card = frmIL::current())
            card->AddNewAccount();
        else
            frmIL::ShowNewCard(this);
        return;
    }
    // Read by ShowChooser once the modal run has ended, so it is set before closing.
    openInCard_ = n;
    closeByProgram();
}

// ---- Keys and closing ---------------------------------------------------------

bool frmChooseCust::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F1) {
            ShellShowContextHelp(0, false);
            return true;
        }
        if (k->key() == Qt::Key_F10) {
            closeByProgram();
            return true;
        }
        // Enter is consumed here because a QDialog would otherwise pass it to one of its push
        // buttons.
        if (watched == txtSearch && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            SearchEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmChooseCust::keyPressEvent(QKeyEvent* e) {
    // Handles the keys that reach the dialog itself rather than a filtered child control.
    if (e->key() == Qt::Key_F1) {
        ShellShowContextHelp(0, false);
        return;
    }
    // Esc closes the chooser as F10 does, without a choice.
    if (e->key() == Qt::Key_F10 || e->key() == Qt::Key_Escape) {
        closeByProgram();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmChooseCust::reject() {
    // Closing goes through closeEvent.
    if (closed_) QDialog::reject();
}

void frmChooseCust::closeByProgram() {
    // Set before close(), because closeEvent reads it during that call to tell the program's
    // closing from the user's.
    byProgram_ = true;
    close();
}

void frmChooseCust::closeEvent(QCloseEvent* e) {
    if (!closed_) {
        // Set ahead of the final work, so a second close event cannot write the keys again, and
        // ahead of QDialog::closeEvent, which needs reject() to go through.
        closed_ = true;
        finishClosing(!byProgram_);
    }
    QDialog::closeEvent(e);
    if (gOpenChooser == this) gOpenChooser = nullptr;
}

void frmChooseCust::finishClosing(bool byUser) {
    // A close from the title bar leaves the work and restores the main menus; a close by the
    // program keeps them hidden for the window that goes on.
    if (byUser)
        ShellBackToMainMenu();
    else
        ShellHideMenusForForm();
    // Changed keys are saved whichever way the chooser is closed; there is no way to leave without
    // saving them.
    if (kfula_ && gDirty) writeBackKeys();
    gChooseForKfula = false;
    gChooseFirstKey = 0;
}

void frmChooseCust::writeBackKeys() {
    OpenFileLkh();
    const int kc = keyColumn();
    RecLkh r;
    for (int row = vsCc->FixedRows(); row < vsCc->Rows(); ++row) {
        if (!isChanged(row)) continue;
        const std::int32_t n = std::int32_t(Val(vsCc->TextMatrix(row, kColSiduri)));
        // The number comes from grid text, so one outside the index is skipped and no record
        // beyond its end is written.
        if (n < 1 || n > gLkhCount) continue;
        const QString key = vsCc->TextMatrix(row, kc);
        // Replaces the key alone; r is just the working buffer for the update.
        UpdateRecord(gLkhFile, n, r, [&key](RecLkh& rec) { rec.doubleEntryKey.set(key); });
    }
    // These kinds have no list of their own to bring up to date, so the work ends with the index.
    if (gLakoachKind == kKindWholeIndex || ChooseGridFile(gLakoachKind).isEmpty()) return;
    // The kind's list again from the index, with the keys written.
    Prg1->setMin(0);
    Prg1->setMax(gLkhCount);
    Prg1->show();
    // Runs after the loop because the list is made from the index. If it fails the user is told,
    // and the keys already written stay.
    const PickListWrite lists = WriteChooseGrids(gLakoachKind);
    Prg1->hide();
    if (!lists.ok()) ShowMessage(PickListsNotWrittenText(lists, false), QString(), true);
}

} // namespace kem
