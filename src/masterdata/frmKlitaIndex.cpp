/*
 * Runs the editing grid for the index of income and expense accounts, one grid row per account,
 * backed by gIndFile. A row is written when the cursor leaves it or the window closes: the move is
 * first checked for a repeated code, then the cells are gathered into an IndexRow and merged into
 * the stored record. gDirty says that something typed is still unwritten, loadCount_ separates
 * accounts present at opening from later ones, and newRows_ holds grid rows not yet in the file.
 * The free functions at the top hold the rules on types, report groups, VAT rates and 6111 codes
 * without touching the grid. A refused value or failed write is told to the user and the cursor is
 * kept on, or sent back to, the cell concerned.
 */
#include "masterdata/frmKlitaIndex.h"

#include <optional>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "masterdata/FormSupport.h"
#include "masterdata/MasterDataLink.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VbKeys.h"
#include "platform/VsGrid.h"
#include "platform/WindowLook.h"
#include "shared/apperrors.h"
#include "shared/globals.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "platform/RecordUpdate.h"

namespace kem {

namespace {

const QChar kMarkLtr(0x200E); // character 253 of code page 1255

// The same rule is applied three times: when the advances cell is opened, when the type cell is
// left within the row, and at the save.
bool TypeTakesAdvances(int type) { return type == 1 || type == 5; }

// A group of the commercial layout's list (a blank reads as 0, no group).
bool IsReportGroup(const QString& group) {
    const double g = Val(group);
    return (g >= 1 && g <= 5) || g == 9;
}

// The answer goes to gMsgAnswer even for a plain notice, so an earlier answer kept there is lost
// after this call.
void ShowRightAligned(const QString& text, const QString& title) {
    MsgBoxRequest r;
    r.text = text;
    r.title = title;
    gMsgAnswer = ShowMsgBox(r);
}

} // namespace

// ---- Rules of the editor -----------------------------------------------------

QString ReportGroupOfType(const QString& type) {
    // A type outside 1 to 8 gives a null string, which both callers take as "leave the group
    // alone".
    const QString t = type.trimmed();
    if (t == QStringLiteral("1")) return QStringLiteral("1");
    if (t == QStringLiteral("2")) return QStringLiteral("3");
    if (t == QStringLiteral("5")) return QStringLiteral("5");
    if (t == QStringLiteral("3") || t == QStringLiteral("4") || t == QStringLiteral("6") || t == QStringLiteral("7") ||
        t == QStringLiteral("8"))
        return QStringLiteral("9");
    return QString();
}

// Fills in a group only when the present one is not 1 to 5 or 9. An account of type 2 with a blank
// group gets group 3; one of type 2 with group 4 is left as it is. True means rec was changed and
// needs writing, so the caller writes no untouched records.
bool RepairReportGroup(RecInd& rec) {
    if (IsReportGroup(rec.reportGroup.str())) return false;
    const QString group = ReportGroupOfType(rec.type.str());
    if (group.isEmpty() || group == rec.reportGroup.str()) return false;
    rec.reportGroup.set(group);
    return true;
}

// Keeps a group the user chose apart from the type. Going from type 1 to type 2, group 1 was the
// one that followed from the old type, so it becomes 3; group 4 did not follow from it and stays
// 4. An invalid group is replaced, and a new type that has no group of its own changes nothing.
QString ReportGroupAfterTypeChange(const QString& oldType, const QString& newType, const QString& group) {
    const QString follows = ReportGroupOfType(newType);
    if (follows.isEmpty()) return group;
    if (!IsReportGroup(group) || group.trimmed() == ReportGroupOfType(oldType)) return follows;
    return group;
}

// Corrects only a rate of exactly 17, and only in the two years where the message says the program
// itself applies 17% from a date within the year. In 2012 a typed 17 comes back as 16.00 and in
// 2015 as 18.00; in other years it stands.
VatRateCorrection CheckTypedVatRate(int taxYear, double rate) {
    VatRateCorrection c;
    if (rate != 17) return c;
    if (taxYear == 2012) {
        c.corrected = true;
        c.text = QStringLiteral("16.00");
        c.message = QStringLiteral("% המע'מ צריך להיות 16\n"
                                   "בקשר ל 17% מע'מ החל מ 1.9 התוכנה כבר תחשב את המע'מ בהתאם");
    } else if (taxYear == 2015) {
        c.corrected = true;
        c.text = QStringLiteral("18.00");
        c.message = QStringLiteral("% המע'מ צריך להיות 18\n"
                                   "בקשר ל 17% מע'מ החל מ 1.10 התוכנה כבר תחשב את המע'מ בהתאם");
    }
    return c;
}

// Tells whether a 6111 code lies in the ranges accepted for the row's type. Code 5200 fits types 1
// and 5 through 5110 to 5290 but not type 2, while 5510 and 5810 fit all three. Other types have
// no ranges here, so any code passes.
bool Kod6111FitsType(int type, int code) {
    const auto in = [code](int a, int b) { return code >= a && code <= b; };
    if (type == 2) return in(1305, 5099) || in(5310, 5390) || code == 5510 || code == 5810;
    if (type == 1 || type == 5) return in(1010, 1099) || in(5110, 5290) || code == 5510 || code == 5810;
    return true;
}

// Wording for a refusal by Kod6111FitsType. That can only happen for types 1, 2 and 5, so
// everything other than 2 can be worded as income.
QString Kod6111MismatchMessage(int type) {
    const bool expense = type == 2;
    return QString(kMarkLtr) + QStringLiteral("!") + QStringLiteral("נא שים לב") + QStringLiteral("\n") +
           (expense ? QStringLiteral("לחצת על קוד בטופס 6111 בקבוצה שאינה הוצאות")
                    : QStringLiteral("לחצת על קוד בטופס 6111 בקבוצה שאינה הכנסות")) +
           QStringLiteral("\n") + QString(kMarkLtr) + QStringLiteral(".") +
           (expense ? QStringLiteral("בעוד שבשורה בה הינך נמצא כעת הקוד שייך להוצאות")
                    : QStringLiteral("בעוד שבשורה בה הינך נמצא כעת הקוד שייך להכנסות"));
}

QString DuplicateCodeMessage(const QString& rowNumber, const QString& otherNumber) {
    return QStringLiteral("קוד להכנסה/הוצאה שרשמת בשורה ") + rowNumber.trimmed() + QStringLiteral("\n") +
           QStringLiteral("קיים כבר באינדכס בשורה ") + otherNumber.trimmed() + QStringLiteral("\n") +
           QStringLiteral("נא רשום קוד אחר");
}

QString RowWithoutCodeQuestion(const QString& rowNumber) {
    return QStringLiteral("בשורה ") + rowNumber.trimmed() + QStringLiteral(" נרשמו פרטים ללא קוד להכנסה/הוצאה") +
           QStringLiteral("\n") + QStringLiteral("שורה ללא קוד אינה נשמרת באינדכס, ובסגירת החלון מה שנרשם בה יאבד") +
           QStringLiteral("\n") + QString(kMarkLtr) + QStringLiteral("?") +
           QStringLiteral("האם לסגור את החלון בלי לשמור את השורה");
}

QString AdvancesOnlyMessage() {
    return QStringLiteral("סימון אם ההכנסה חייבת במקדמות\nתקף רק לסוג פעולה 1 או 5 של הכנסות");
}

// Writes one grid row and returns the advances mark as stored, which may differ from the one
// passed in: a ticked mark on type 2 is written as 0 and false is returned. The row is also an
// output, as a new account gets its final number in row.record.
bool SaveIndexRow(IndexRow& row, std::int32_t loadCount) {
    // A new account takes its number at the write, under the lock that
    // every append to the index takes.
    RecordFileLock lock(gIndFile);
    // The number shown in the grid was only an estimate. If the row showed 41 and the file has
    // meanwhile grown to 41 records, the account is written as 42.
    if (row.added) row.record = gIndFile.count() + 1;
    const std::int32_t n = row.record;
    // Record numbers start at 1, so a row with no usable number is not written and gDirty stays
    // set.
    if (n < 1) return false;
    row.added = false;
    const QString type = row.type.trimmed().left(1);
    const bool advances = row.advances && TypeTakesAdvances(int(Val(type)));
    // The row's fields over the account as stored (an empty record beyond
    // the end); InitIndexRecord works on gRecInd, the record changed here.
    UpdateRecord(gIndFile, n, gRecInd, [&](RecInd& r) {
        r.type.set(type);
        r.key.set(row.code);
        r.name.set(row.name);
        r.vatRate = float(Val(row.vat));
        r.percent.set(row.coefficient);
        r.advancesFlag.set(advances ? QStringLiteral("1") : QStringLiteral("0"));
        r.code6111 = CIntRound(Val(row.kod6111)).value_or(0);
        // True for accounts added since the window loaded, on later saves as well as the first.
        // The group is set after this call so that the row's own group is the one that ends up in
        // the record.
        if (n > loadCount) InitIndexRecord();
        r.reportGroup.set(row.group);
    });
    // Reached only when the write did not throw, so a failed save leaves gDirty set and the row
    // still counts as unsaved.
    gIndCount = gIndFile.count();
    gDirty = false;
    return advances;
}

// Changes the 6111 code alone, for an account that already has a record. gDirty is left as it was,
// so other edits pending in the row are still saved when the row is left.
void SaveKod6111(std::int32_t n, std::int16_t code, std::int32_t loadCount) {
    UpdateRecord(gIndFile, n, gRecInd, [&](RecInd& r) {
        r.code6111 = code;
        if (n > loadCount) InitIndexRecord();
    });
}

// ---- The window --------------------------------------------------------------

frmKlitaIndex::frmKlitaIndex(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmKlitaIndex"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    SetTitleButtons(this, false, false);
    setWindowTitle(QStringLiteral("קליטת אינדכס הכנסות והוצאות"));

    setupIndexControls(this);
    VsI->setEditable(GridEditable::KeyboardMouse);
    cmdPrint->setProperty("tag", QStringLiteral("dontresize"));
    // At the top left of the main window's client area.
    resize(TwipsToPixels(11790), TwipsToPixels(5340));
    move(0, 0);

    connect(VsI, &VsGrid::BeforeEdit, this, &frmKlitaIndex::onBeforeEdit);
    connect(VsI, &VsGrid::AfterEdit, this, &frmKlitaIndex::onAfterEdit);
    connect(VsI, &VsGrid::BeforeRowColChange, this, &frmKlitaIndex::onBeforeRowColChange);
    connect(VsI, &VsGrid::AfterRowColChange, this, &frmKlitaIndex::onAfterRowColChange);
    connect(VsI, &VsGrid::KeyPress, this, [this](int& key) {
        if (key != kKeyReturn) return;
        // Zeroing the key keeps the grid from acting on Enter itself, since EnterStep decides
        // where the cursor goes.
        key = 0;
        EnterStep();
    });
    connect(VsI, &VsGrid::KeyPressEdit, this, [this](int, int, int& key) {
        if (key != kKeyReturn) {
            // Marked at the first keystroke and not only in onAfterEdit, because closeEvent looks
            // at gDirty before it finishes an open edit. Without this, closing in the middle of
            // the first edit would skip the save.
            gDirty = true;
            return;
        }
        key = 0;
        EnterStep();
    });
    connect(VsI, &VsGrid::ChangeEdit, this, [this] {
        if (VsI->Col() == kIndColGroup) gDirty = true;
    });
    connect(VsI, &VsGrid::DblClick, this, [this] { PickKod6111(); });

    // The filter sits on the application because key presses go to whichever child has the focus,
    // such as a cell's editor; eventFilter then narrows them to this window.
    qApp->installEventFilter(this);
    load();
}

frmKlitaIndex::~frmKlitaIndex() { qApp->removeEventFilter(this); }

// The window deletes itself on closing, so the returned pointer must not be used after that.
frmKlitaIndex* frmKlitaIndex::Open() {
    auto* w = new frmKlitaIndex;
    ShellShowChildWindow(w);
    return w;
}

void frmKlitaIndex::load() {
    rowCheck_ = false;
    OpenFileTofes6111();

    static const int widths[] = {540, 1860, 1275, 2940, 570, 1050, 1095, 570, 1095};
    setupIndexView(this, 9, widths);

    // Stays fixed while the window is open, although gIndCount grows with each append; the save
    // functions compare record numbers with it.
    loadCount_ = gIndCount;
    VsI->setRedraw(false);
    newRows_.clear();
    if (gIndCount < 1) {
        addNewRow();
    } else {
        // A report group repaired is written as the row is shown; after a
        // write that failed the rows show what the index holds, and the
        // next opening repairs them.
        std::optional<FileError> failed;
        // Counts the accounts shown unrepaired. After the first failed write no further one is
        // tried: if three accounts need repair and the second write fails, the first is shown
        // repaired and this ends at 2.
        std::int32_t notRepaired = 0;
        RecordScanner scan(gIndFile, 1, gIndCount);
        while (const RecInd* stored = scan.nextAs<RecInd>()) {
            // Work is done on a copy so that the stored values are still at hand to show if the
            // write fails.
            RecInd rec = *stored;
            if (RepairReportGroup(rec)) {
                if (failed) {
                    rec = *stored;
                    ++notRepaired;
                } else {
                    try {
                        gIndFile.write(scan.number(), rec);
                    } catch (const FileError& e) {
                        failed = e;
                        rec = *stored;
                        ++notRepaired;
                    }
                }
            }
            AddIndexRow(VsI, rec, scan.number());
        }
        // Told once, after the loop, so that a failing file does not bring up a message for each
        // account.
        if (failed) {
            Beep();
            ShowRightAligned(SaveFailedMessage(QStringLiteral("ארעה שגיאה ברישום קבוצות הדוח של החשבונות באינדכס"),
                                               *failed,
                                               QString::number(notRepaired) +
                                                   QStringLiteral(" חשבונות מוצגים כפי שהם רשומים באינדכס, ללא "
                                                                  "קבוצת דוח; הקבוצות יירשמו בפתיחה הבאה של "
                                                                  "החלון")),
                             ProgramTitle());
        }
    }
    VsI->setRedraw(true);
    VsI->Select(kIndFixedRows, kIndColType);
    SetKeyboardHebrew();
}

int frmKlitaIndex::dataRows() const { return VsI->Rows() - kIndFixedRows; }

// Gives the new row a provisional number above both the grid's rows and the file's records. With
// 10 accounts in the file and an unsaved 11th in the grid, the next row is 12; the file's count
// alone would give 11 twice. newRows_ keeps grid row indexes, so it relies on rows being added at
// the end and not removed or sorted.
void frmKlitaIndex::addNewRow() {
    AddNewIndexRow(VsI, std::max(dataRows(), gIndFile.count()) + 1);
    newRows_.insert(VsI->Rows() - 1);
}

// Takes the cells as they stand, without checks; trimming and conversion are left to SaveIndexRow.
// For a row in newRows_ the record number is still the provisional one.
IndexRow frmKlitaIndex::rowAt(int row) const {
    IndexRow r;
    r.record = std::int32_t(Val(VsI->TextMatrix(row, kIndColRecord)));
    r.type = VsI->TextMatrix(row, kIndColType);
    r.code = VsI->TextMatrix(row, kIndColCode);
    r.name = VsI->TextMatrix(row, kIndColName);
    r.vat = VsI->TextMatrix(row, kIndColVat);
    r.coefficient = VsI->TextMatrix(row, kIndColCoefficient);
    r.advances = IndexAdvances(VsI, row);
    r.kod6111 = VsI->TextMatrix(row, kIndColKod6111);
    r.group = VsI->TextMatrix(row, kIndColGroup);
    r.added = newRows_.contains(row);
    return r;
}

// Compares the trimmed code with every other row of the grid. On a match it shows both row
// numbers, puts the cursor back in the code cell and returns false, which the callers use to stop
// the move or the close.
bool frmKlitaIndex::duplicateCheck(int row) {
    const QString number = VsI->TextMatrix(row, kIndColRecord);
    const QString code = VsI->TextMatrix(row, kIndColCode).trimmed();
    for (int r = kIndFixedRows; r < VsI->Rows(); ++r) {
        const QString other = VsI->TextMatrix(r, kIndColRecord);
        if (r == row || VsI->TextMatrix(r, kIndColCode).trimmed() != code) continue;
        Beep();
        ShowRightAligned(DuplicateCodeMessage(number, other), ProgramTitle());
        VsI->Select(row, kIndColCode);
        VsI->setFocus();
        rowCheck_ = true;
        return false;
    }
    rowCheck_ = false;
    return true;
}

// A row without a code is silently not written; closeEvent asks about such rows through
// rowWithoutCode. A FileError passes through to the caller before the row leaves newRows_, so a
// new account whose write failed is still treated as new on the next try.
void frmKlitaIndex::saveRow(int row) {
    IndexRow r = rowAt(row);
    if (r.code.trimmed().isEmpty()) return;
    // Shows what was stored, so a mark dropped for the row's type disappears from the grid too.
    SetIndexAdvances(VsI, row, SaveIndexRow(r, loadCount_));
    if (newRows_.remove(row)) VsI->setTextMatrix(row, kIndColRecord, QString::number(r.record));
}

// Decides whether a cell may be opened and how much can be typed in it. The old type and 6111 code
// are remembered here because onAfterEdit needs them once the cell already holds the new text.
void frmKlitaIndex::onBeforeEdit(int row, int col, bool& cancel) {
    if (gIndPrintMode || col == kIndColRecord) {
        cancel = true;
        return;
    }
    switch (col) {
    case kIndColCode: VsI->setEditMaxLength(8); break;
    case kIndColName: VsI->setEditMaxLength(30); break;
    case kIndColVat: VsI->setEditMaxLength(5); break;
    case kIndColCoefficient: VsI->setEditMaxLength(4); break;
    case kIndColKod6111:
        kod6111BeforeEdit_ = VsI->TextMatrix(row, col);
        VsI->setEditMaxLength(4);
        break;
    case kIndColType:
        typeBeforeEdit_ = VsI->TextMatrix(row, col);
        VsI->setEditMaxLength(0);
        break;
    case kIndColAdvances:
        if (!TypeTakesAdvances(int(Val(VsI->TextMatrix(row, kIndColType))))) {
            Beep();
            ShowRightAligned(AdvancesOnlyMessage(), ProgramTitle());
            cancel = true;
        }
        break;
    default: VsI->setEditMaxLength(0); break;
    }
}

// Completes or corrects what was typed, according to the column. The type brings the report group
// along, the 6111 code may be refused and restored, and the VAT rate is reformatted and possibly
// corrected.
void frmKlitaIndex::onAfterEdit(int row, int col) {
    gDirty = true;
    // "בחר סוג פעולה" is the list's prompt, not a type: the row keeps its own.
    if (col == kIndColType) {
        if (int(Val(VsI->TextMatrix(row, col))) == 0) {
            const QString kept = typeBeforeEdit_.trimmed();
            // If the type before the edit was not a real one either, the row falls back to type 1,
            // so the prompt never stays as the type.
            VsI->setTextMatrix(row, col, int(Val(kept)) >= 1 ? kept : QStringLiteral("1"));
            return;
        }
        // An expense or an asset does not stay in the sales group of the row's
        // first type.
        VsI->setTextMatrix(row, kIndColGroup,
                           ReportGroupAfterTypeChange(typeBeforeEdit_, VsI->TextMatrix(row, col),
                                                      VsI->TextMatrix(row, kIndColGroup)));
        return;
    }
    if (col == kIndColKod6111) {
        checkTypedKod6111(row, col);
        return;
    }
    if (col != kIndColVat) return;
    // The rate as the column shows every rate, whatever was typed.
    const double rate = Val(VsI->TextMatrix(row, col));
    VsI->setTextMatrix(row, col, IndVatText(rate));
    const VatRateCorrection c = CheckTypedVatRate(gShnatMasNum, rate);
    if (!c.corrected) return;
    Beep();
    ShowRightAligned(c.message, QString());
    VsI->setTextMatrix(row, col, c.text);
    // Tells EnterStep, which is waiting for FinishEditing to return, not to go on to the next
    // cell.
    vatCorrected_ = true;
    // The cell stays the current one, also when the edit ended by a move.
    if (VsI->Row() != row || VsI->Col() != col)
        QTimer::singleShot(0, this, [this, row, col] {
            if (row < VsI->Rows()) VsI->Select(row, col);
        });
}

// Asks the hook whether the typed 6111 code is acceptable; an empty message means yes. With no
// hook set, or a value outside 1 to 9999 such as a blank cell, nothing is checked.
void frmKlitaIndex::checkTypedKod6111(int row, int col) {
    const auto& refusal = GetIndexWindowHooks().Kod6111Refusal;
    const double v = Val(VsI->TextMatrix(row, col));
    if (!refusal || v < 1 || v > 9999) return;
    const QString message = refusal(int(v));
    if (message.isEmpty()) return;
    Beep();
    ShowRightAligned(message, ProgramTitle());
    VsI->setTextMatrix(row, col, kod6111BeforeEdit_);
    vatCorrected_ = true; // Enter stays in the cell, as after a corrected rate
    if (VsI->Row() != row || VsI->Col() != col)
        QTimer::singleShot(0, this, [this, row, col] {
            if (row < VsI->Rows()) VsI->Select(row, col);
        });
}

// Finds the first row whose details would be lost on closing because it has no code, or -1 if
// there is none.
int frmKlitaIndex::rowWithoutCode() const {
    for (int r = kIndFixedRows; r < VsI->Rows(); ++r) {
        if (!VsI->TextMatrix(r, kIndColCode).trimmed().isEmpty()) continue;
        const QString name = VsI->TextMatrix(r, kIndColName).trimmed();
        if (newRows_.contains(r)) {
            // Only these three cells show that something was entered in a new row. A type, rate or
            // group alone does not count, so the empty row that Enter adds at the end raises no
            // question.
            if (!name.isEmpty() || !VsI->TextMatrix(r, kIndColCoefficient).trimmed().isEmpty() ||
                Val(VsI->TextMatrix(r, kIndColKod6111)) != 0)
                return r;
            continue;
        }
        // An account of the file whose code was cleared, or typed over
        // without one.
        const std::int32_t n = std::int32_t(Val(VsI->TextMatrix(r, kIndColRecord)));
        if (n < 1 || n > gIndFile.count()) continue;
        RecInd stored;
        try {
            gIndFile.read(n, stored);
        } catch (const FileError&) {
            return r; // not known to be kept: the user is asked
        }
        // An account stored without a code and under the same name passes; a code that was
        // cleared, or a changed name, is reported.
        if (!stored.key.trimmed().isEmpty() || stored.name.trimmed() != name) return r;
    }
    return -1;
}

// Guards the move before it happens. Leaving a row is cancelled when its code is repeated; moving
// within the row from the type cell clears an advances mark the new type does not take. On a
// change of row the mark is not cleared here, as SaveIndexRow drops it.
void frmKlitaIndex::onBeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel) {
    if (oldRow < kIndFixedRows || oldRow >= VsI->Rows()) return;
    if (newRow != oldRow) {
        if (!duplicateCheck(oldRow)) cancel = true;
        return;
    }
    if (oldCol == kIndColType && newCol != kIndColType && IndexAdvances(VsI, oldRow) &&
        !TypeTakesAdvances(int(Val(VsI->TextMatrix(oldRow, kIndColType))))) {
        SetIndexAdvances(VsI, oldRow, false);
        gDirty = true;
    }
}

// Saving waits until the move has been accepted, so a row with a repeated code has already been
// stopped in onBeforeRowColChange.
void frmKlitaIndex::onAfterRowColChange(int oldRow, int oldCol, int newRow, int) {
    if (!gDirty || oldRow < kIndFixedRows || oldRow >= VsI->Rows() || oldRow == newRow) return;
    if (!saveRowOrTell(oldRow)) VsI->Select(oldRow, oldCol); // the cursor stays on the row not saved
}

// Returns true when saveRow ended without a file error, including for a row without a code, which
// it skips. While closing, a false return has two meanings that gDirty tells apart: still set, the
// window must stay open; cleared, the user agreed to close without the row.
bool frmKlitaIndex::saveRowOrTell(int row, bool closing) {
    try {
        saveRow(row);
        return true;
    } catch (const FileError& e) {
        if (!TellRowNotSaved(QStringLiteral("ארעה שגיאה בשמירת החשבון ולכן החשבון לא נשמר באינדכס"), e, closing) &&
            closing)
            gDirty = false; // closed without it, as the question said
        return false;
    }
}

// Enter finishes the open edit and goes one cell on, up to the group column, then to the type cell
// of the next row. On the last row a new one is added first so that there is somewhere to go.
void frmKlitaIndex::EnterStep() {
    if (VsI->IsEditing()) {
        // Cleared before FinishEditing so that a mark found afterwards comes from this edit and
        // not from an earlier one that ended by mouse.
        vatCorrected_ = false;
        if (!VsI->FinishEditing()) return;
        if (vatCorrected_) { // the corrected rate stays current
            vatCorrected_ = false;
            return;
        }
    }
    const int r = VsI->Row(), c = VsI->Col();
    if (r < kIndFixedRows) return;
    if (c < kIndColGroup) {
        VsI->Select(r, c + 1);
        return;
    }
    if (r == VsI->Rows() - 1) addNewRow();
    VsI->Select(r + 1, kIndColType);
}

// Lets the user choose a 6111 code for the current row and writes it at once, without waiting for
// the row to be left. The row must already have an account code, since saveRow writes nothing
// without one.
void frmKlitaIndex::PickKod6111() {
    // Cleared first so that a value above 0 after the form has been shown can only be a choice
    // made this time.
    gChosenKod6111 = 0;
    gChosenKod6111Text.clear();
    const int r = VsI->Row();
    if (VsI->Col() != kIndColKod6111 || r < kIndFixedRows || VsI->TextMatrix(r, kIndColCode).trimmed().isEmpty())
        return;
    const int type = int(Val(VsI->TextMatrix(r, kIndColType)));
    if (const auto& show = GetIndexWindowHooks().ShowTofes6111) show();
    if (gChosenKod6111 > 0) {
        if (!Kod6111FitsType(type, gChosenKod6111)) {
            Beep();
            ShowRightAligned(Kod6111MismatchMessage(type), ProgramTitle());
            return;
        }
        VsI->setTextMatrix(r, kIndColKod6111, QString::number(gChosenKod6111));
        // A new account not written yet is written whole, the code with it.
        if (newRows_.contains(r)) saveRow(r);
        else SaveKod6111(rowAt(r).record, std::int16_t(gChosenKod6111), loadCount_);
    }
    ShellHideMenusForForm();
}

void frmKlitaIndex::Print() { PrintIndexGrid(VsI, windowTitle()); }

bool frmKlitaIndex::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) ShellHideMenusForForm();
    return QWidget::event(e);
}

bool frmKlitaIndex::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Keys meant for other windows, message boxes among them, go on untouched.
    if (!w || (w != this && !isAncestorOf(w))) return false;
    return HelpOrCloseKey(this, VbKeyCode(static_cast<QKeyEvent*>(e)));
}

// Closes in a fixed order: finish the open edit, check and save the current row, then ask about
// rows without a code. Any of these steps can keep the window open.
void frmKlitaIndex::closeEvent(QCloseEvent* e) {
    if (closed_) {
        e->accept();
        return;
    }
    if (gDirty) {
        // The current row is completed as leaving it would complete it.
        if (VsI->IsEditing() && !VsI->FinishEditing()) {
            e->ignore();
            return;
        }
        const int r = VsI->Row();
        if (r >= kIndFixedRows && r < VsI->Rows()) {
            if (!duplicateCheck(r) || (!saveRowOrTell(r, true) && gDirty)) {
                e->ignore();
                return;
            }
        }
    }
    // Looked at after the save and regardless of gDirty, because saving another row clears that
    // flag while a row without a code remains unwritten. Only the first such row is named, and a
    // Yes closes the window for all of them.
    if (const int r = rowWithoutCode(); r >= 0) {
        Beep();
        MsgBoxRequest q;
        q.text = RowWithoutCodeQuestion(VsI->TextMatrix(r, kIndColRecord));
        q.title = ProgramTitle();
        q.buttons = MsgButtons::YesNo;
        q.defaultButton = 1;
        gMsgAnswer = ShowMsgBox(q);
        if (gMsgAnswer != kMsgYes) {
            VsI->Select(r, kIndColCode);
            VsI->setFocus();
            e->ignore();
            return;
        }
    }
    // Set before the shell calls, so that a further close event is accepted at the top without
    // repeating the checks.
    closed_ = true;
    ShellSaveFormSize(this);
    ShellBackToMainMenu();
    ShellEnablePicRashi(false);
    gIndFormMode = 0;
    gIndPrintMode = false;
    e->accept();
}

} // namespace kem
