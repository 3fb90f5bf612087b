// The journal grid of frmTakTash: loading the records into rows, the new
// row, the month's totals, the line check before the cursor leaves a row
// and the row save after it left.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>

#include "issuing/records.h"
#include "journal/Hakzaa.h"
#include "journal/JournalHooks.h"
#include "journal/JournalLineCheck.h"
#include "journal/TnaTransfer.h"
#include "journal/frmTakTash.h"
#include "journal/JournalMessages.h"
#include "journal/globals.h"
#include "masterdata/globals.h"
#include "masterdata/indexglobals.h"
#include "platform/Controls.h"
#include "platform/FileError.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "platform/VsGrid.h"
#include "shared/apperrors.h"
#include "shared/globals.h"
#include "shared/journalrun.h"
#include "shared/kltfiles.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/sysaccounts.h"

namespace kem {
namespace {

const QColor kDraftColour(255, 255, 192);
// The mark (row data) of a row not yet written into the journal.
const QVariant kUnsavedRow(true);

// Texts shared by many cells: each row refers to the same string instead of
// a copy of its own, which keeps a large month quick to load.
class CellTexts {
public:
    const QString& small(int n) {
        if (n < 0 || n >= int(small_.size())) {
            scratch_ = QString::number(n);
            return scratch_;
        }
        QString& s = small_[std::size_t(n)];
        if (s.isEmpty()) s = QString::number(n);
        return s;
    }
    // Two characters of a date as they stand ("05", "12").
    const QString& pair(const char* bytes) {
        const unsigned char a = static_cast<unsigned char>(bytes[0]), b = static_cast<unsigned char>(bytes[1]);
        if (a >= '0' && a <= '9' && b >= '0' && b <= '9') {
            QString& s = pairs_[std::size_t((a - '0') * 10 + (b - '0'))];
            if (s.isEmpty()) s = QString(QChar(a)) + QChar(b);
            return s;
        }
        scratch_ = QString::fromLatin1(bytes, 2).replace(QChar(0), QChar(' '));
        return scratch_;
    }
    const QString& year(const char* bytes) {
        if (std::memcmp(bytes, lastYearKey_, 4) != 0 || lastYear_.isEmpty()) {
            std::memcpy(lastYearKey_, bytes, 4);
            lastYear_ = QString::fromLatin1(bytes, 4).replace(QChar(0), QChar(' '));
        }
        return lastYear_;
    }

private:
    std::array<QString, 1000> small_;
    std::array<QString, 100> pairs_;
    char lastYearKey_[4] = {};
    QString lastYear_;
    QString scratch_;
};

struct AccountTexts {
    QString code;
    QString type;
    QString number;
    bool valid = false;
};


} // namespace

// ---- Rows and lines ---------------------------------------------------------------

JournalLine frmTakTash::lineAt(int row) const {
    JournalLine l;
    for (int c = 0; c < kJournalCols; ++c) l[c] = VsT->TextMatrix(row, col(JournalCol(c)));
    l[kJcDbcr] = VsT->TextDisplay(row, col(kJcDbcr)).trimmed();
    return l;
}

void frmTakTash::putLine(int row, const JournalLine& line) {
    for (int c = 0; c < kJournalCols; ++c) VsT->setTextMatrix(row, col(JournalCol(c)), line[c]);
}

void frmTakTash::paintRows(int row1, int row2, const QColor& colour) {
    row1 = std::max(row1, 1);
    row2 = std::min(row2, lastRow());
    if (row1 > row2) return;
    for (int r = row1; r <= row2; ++r) VsT->setRowBackColor(r, colour);
}

void frmTakTash::paintDraftRows() {
    const int from = gridStartsAtMonth() ? gFirstDraftRecord - gMonthFirstRecord + 1 : gFirstDraftRecord;
    paintRows(from, lastRow(), kDraftColour);
}

void frmTakTash::placeCursor(int row, JournalCol c) { VsT->Select(row, col(c)); }

void frmTakTash::focusGrid() {
    if (VsT->isEnabled() && VsT->isVisible()) VsT->setFocus();
}

QString frmTakTash::totalKollelText(int type) const {
    return type >= 1 && type <= 7 ? lblSchoomKollelMam[std::size_t(type)]->text() : QString();
}

QString frmTakTash::totalMamText(int type) const {
    return type >= 1 && type <= 4 ? lblSchoomMam[std::size_t(type)]->text() : QString();
}

// ---- Loading -----------------------------------------------------------------------

void frmTakTash::LoadKltIntoGrid() {
    gGridFirstRecord = gMonthFirstRecord > gMaxTakTashRows ? gMonthFirstRecord : 1;
    const bool fromMonth = gGridFirstRecord == gMonthFirstRecord && gMonthFirstRecord > gMaxTakTashRows;
    const std::int32_t first = gGridFirstRecord, last = gKltCount;
    const bool showProgress = gKltCount > 200;
    Prg1->setVisible(showProgress);
    if (showProgress) {
        Prg1->setMin(0);
        Prg1->setMax(gKltCount);
        Prg1->setValue(0);
    }
    if (last < first) return;

    VsT->setRedraw(false);
    const int base = VsT->Rows();
    // Room for the new row that follows the load.
    VsT->gridModel()->reserveRows(base + int(last - first + 1) + 1);
    VsT->setRows(base + int(last - first + 1));
    fillRowsFromKlt(first, last, base, fromMonth, showProgress);
    VsT->setRedraw(true);
}

void frmTakTash::fillRowsFromKlt(std::int32_t first, std::int32_t last, int row, bool fromMonth, bool showProgress) {
    // Every account's code and type, read once.
    std::vector<AccountTexts> accounts(std::size_t(std::max(gIndCount, 0)) + 1);
    {
        RecordScanner scan(gIndFile, 1, gIndCount);
        while (const RecInd* rec = scan.nextAs<RecInd>()) {
            AccountTexts& a = accounts[std::size_t(scan.number())];
            a.code = rec->key.trimmed();
            a.type = rec->type.str().left(1);
            a.number = QString::number(scan.number());
            const QChar t = rec->type.at(0);
            a.valid = t >= QLatin1Char('1') && t <= QLatin1Char('7');
        }
    }

    CellTexts texts;
    const QString zero = QStringLiteral("0"), one = QStringLiteral("1");
    const QString typeNumbers[8] = {zero, one, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                    QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
    const int cShana = col(kJcShana), cHodesh = col(kJcHodesh), cYom = col(kJcYom), cSoogmam = col(kJcSoogmam),
              cKod = col(kJcKod), cPratim = col(kJcPratim), cAsmachta = col(kJcAsmachta), cLk = col(kJcMisparlk),
              cDbcr = col(kJcDbcr), cKollel = col(kJcSchoomKollelMam), cMam = col(kJcSchoomMam),
              cIndex = col(kJcMisparIndex), cType = col(kJcMisparSoogPeula), cKind = col(kJcSoogMismach),
              cBruto = col(kJcBruto874), cReshooma = col(kJcSoogReshooma);

    RecordScanner scan(gKltFile, first, last);
    while (const RecKlt* stored = scan.nextAs<RecKlt>()) {
        const std::int32_t n = scan.number();
        const RecKlt* rec = stored;
        RecKlt upgraded;
        if (stored->asmachta.isBlank() && !stored->asmachtaOld.isBlank()) {
            MigrateAsmachtaOf(n, upgraded);
            rec = &upgraded;
        }
        const std::int32_t account = rec->misparindex;
        const bool inIndex = account >= 1 && account <= gIndCount;
        const AccountTexts* a = inIndex ? &accounts[std::size_t(account)] : nullptr;

        if (fromMonth && rec->chodesh != gKlitaMonth) {
            Beep();
            JournalTell(QString(QChar(kLrm)) + QStringLiteral("!") + QStringLiteral("נא שים לב") + kCrLf + QStringLiteral("מספר סדורי ") +
                 QString::number(n) + QStringLiteral(" ") + QStringLiteral("אינו מסומן כשייך לחודש קליטה נוכחי"));
        }
        if (!(a && a->valid) && !ShibushShown) {
            ShibushShown = true;
            Beep();
            JournalTell(QStringLiteral("במספר סדורי ") + QString::number(n) + QStringLiteral(" ") + QStringLiteral("חל שיבוש") +
                 kCrLf + QStringLiteral("בהמשך נא תקן את השורה וודא ששאר השורות בחודש קליטה האחרון תקינות"));
        }

        VsT->setTextMatrix(row, 0, QString::number(n));
        VsT->setTextMatrix(row, cShana, texts.year(rec->date.bytes + 4));
        VsT->setTextMatrix(row, cHodesh, texts.pair(rec->date.bytes + 2));
        VsT->setTextMatrix(row, cYom, texts.pair(rec->date.bytes));
        VsT->setTextMatrix(row, cSoogmam, rec->soogmam.bytes[0] == '0' ? zero : one);
        if (a) VsT->setTextMatrix(row, cKod, a->code);
        VsT->setTextMatrix(row, cPratim, rec->pratim.trimmed());
        if (!rec->asmachta.isBlank()) VsT->setTextMatrix(row, cAsmachta, rec->asmachta.trimmed());
        if (rec->misparlk >= 1) VsT->setTextMatrix(row, cLk, texts.small(rec->misparlk));
        if (rec->dbcr.bytes[0] != ' ' && rec->dbcr.bytes[0] != 0)
            VsT->setTextMatrix(row, cDbcr, IsSideMark(rec->dbcr) ? SideMarkText(IsDebitMark(rec->dbcr))
                                                                 : rec->dbcr.trimmed());
        VsT->setTextMatrix(row, cKollel, CellNumber(rec->schoomkollelmam));
        VsT->setTextMatrix(row, cMam, rec->schoommam == 0 ? zero : CellNumber(rec->schoommam));
        VsT->setTextMatrix(row, cIndex, a ? a->number : texts.small(account));
        VsT->setTextMatrix(row, cType, a && a->valid ? typeNumbers[a->type[0].unicode() - '0'] : zero);
        VsT->setTextMatrix(row, cKind, texts.small(rec->soogmismach));
        if (!rec->bruto874.isBlank()) VsT->setTextMatrix(row, cBruto, rec->bruto874.trimmed());
        VsT->setTextMatrix(row, cReshooma, typeNumbers[Pcn874NumberOfLetter(rec->soogreshooma.at(0))]);

        if (showProgress && (n & 0xff) == 0) Prg1->setValue(fromMonth ? n - gGridFirstRecord + 1 : n);
        ++row;
    }
}

void frmTakTash::showRowsOfOtherStations(int savedRow) {
    // The row was appended as record n; the rows above it end at record p.
    // Records between them were appended by other stations since this
    // window read the journal: they are shown in their place, so that each
    // row stays at its record.
    const std::int32_t n = VsT->TextMatrix(savedRow, 0).toInt();
    const std::int32_t p = savedRow > 1 ? VsT->TextMatrix(savedRow - 1, 0).toInt() : gGridFirstRecord - 1;
    if (n <= p + 1 || p < 0) return;
    const int missing = int(n - p - 1);
    const bool redraw = VsT->Redraw();
    VsT->setRedraw(false);
    for (int i = 0; i < missing; ++i) VsT->gridModel()->insertRow(savedRow);
    fillRowsFromKlt(p + 1, n - 1, savedRow, false, false);
    if (p + 1 >= gFirstDraftRecord) paintRows(savedRow, savedRow + missing - 1, kDraftColour);
    // The rows below move down with it; the unsaved ones take the numbers
    // they will get now.
    std::int32_t next = n;
    for (int r = savedRow + missing + 1; r <= lastRow(); ++r)
        if (isUnsavedRow(r)) VsT->setTextMatrix(r, 0, QString::number(++next));
    if (unfinishedRow_ >= savedRow) unfinishedRow_ += missing;
    if (HakzaaNewRow >= savedRow) HakzaaNewRow += missing;
    if (VsT->Row() >= savedRow) {
        // The cursor stays on its row: a move that saves nothing.
        shiftingRows_ = true;
        VsT->Select(VsT->Row() + missing, VsT->Col());
        shiftingRows_ = false;
    }
    VsT->setRedraw(redraw);
}

namespace {

// The date a new row proposes from the row above's day, month and year
// cells: invalid when they hold no date.
QDate ProposedRowDate(const QString& day, const QString& month, const QString& year) {
    const QDate above(int(Val(year)), int(Val(month)), int(Val(day)));
    const int entryMonth = int(Val(gKlitaMonthText)), entryYear = int(Val(gShnatMas));
    const QDate first(entryYear, entryMonth, 1);
    if (!above.isValid() || !first.isValid()) return above;
    // The date of the row above, when it lies in the entry month; else the
    // entry month's date nearest it (a card slip's charge day next month
    // gives the month's last day).
    const QDate last(entryYear, entryMonth, first.daysInMonth());
    return std::clamp(above, first, last);
}

} // namespace

void frmTakTash::AddNewGridRow(bool moveCursor) {
    RowCheckFailed = false;
    const int dataRows = VsT->Rows() - 1;
    const int unsaved = unsavedRowsAtEnd();
    if (dataRows > 1 && unsaved > 1) return; // two unsaved rows exist already

    // The number the row will get when written now; it takes the real one
    // then (other stations may append meanwhile).
    const std::int32_t record = gKltFile.count() + 1 + unsaved;
    const int rowCount = VsT->Rows();
    VsT->setRows(rowCount + 1);
    const int r = rowCount;
    VsT->setRowData(r, kUnsavedRow);
    JournalLine l = BlankJournalLine();
    l[kJcRecord] = QString::number(record);
    l[kJcShana] = gShnatMas;
    l[kJcHodesh] = gKlitaMonthText;
    l[kJcYom] = QStringLiteral("01");
    if (!(VsT->Rows() == gMonthFirstRecord + 1 || gMonthFirstRecord == 0) && r > 1) {
        const QDate above = ProposedRowDate(VsT->TextMatrix(r - 1, col(kJcYom)), VsT->TextMatrix(r - 1, col(kJcHodesh)),
                                            VsT->TextMatrix(r - 1, col(kJcShana)));
        if (above.isValid()) {
            l[kJcShana] = QString::number(above.year());
            l[kJcHodesh] = QStringLiteral("%1").arg(above.month(), 2, 10, QLatin1Char('0'));
            l[kJcYom] = QStringLiteral("%1").arg(above.day(), 2, 10, QLatin1Char('0'));
        }
    }
    putLine(r, l);
    if (VsT->Redraw()) VsT->setTopRow(VsT->TopRow() + 1);
    paintRows(r, r, kDraftColour);
    gChosenIndAccount = 0;
    if (moveCursor) placeCursor(r, kJcYom);
    if (!LoadingForm) FillingGrid = false;
}

void frmTakTash::ShowMonthTotals() {
    for (double& v : monthTotalsKollel_) v = 0;
    for (double& v : monthTotalsMam_) v = 0;
    const int cType = col(kJcMisparSoogPeula), cKollel = col(kJcSchoomKollelMam), cMam = col(kJcSchoomMam);
    const int cKey = col(kJcKod);
    for (int r = monthStartRow(); r <= VsT->Rows() - 2; ++r) {
        const double t = CellValue(VsT->TextMatrix(r, cType));
        if (t == 0 || t >= 8) continue;
        const int type = int(t);
        if (type < 1) continue;
        // The built-in accounts of types 6 and 7 (transaction accounts, the
        // cash box, the tax withheld, cheques paid and the like) hold the
        // documents' money on its way, no private income or expense.
        if (type >= 6 && IsSystemIndexKey(VsT->TextMatrix(r, cKey))) continue;
        monthTotalsKollel_[type] += CellValue(VsT->TextMatrix(r, cKollel));
        if (type < 5) monthTotalsMam_[type] += CellValue(VsT->TextMatrix(r, cMam));
    }
    for (int i = 1; i <= 7; ++i)
        lblSchoomKollelMam[std::size_t(i)]->setText(AmountText(monthTotalsKollel_[i]));
    for (int i = 1; i <= 4; ++i)
        lblSchoomMam[std::size_t(i)]->setText(AmountText(monthTotalsMam_[i]));
}

// ---- The line check ----------------------------------------------------------------

void frmTakTash::CheckKltRow(int rowToCheck) {
    RowCheckFailed = false;
    JournalLine line = lineAt(rowToCheck);
    LineCheckContext ctx;
    // Recognised as the user's unfinished new row only while the grid shows
    // the journal from its first record.
    ctx.unsavedNewRow = rowToCheck == lastRow() && isUnsavedRow(rowToCheck) && !gridStartsAtMonth();
    ctx.draft = isUnsavedRow(rowToCheck) || line.record() >= gFirstDraftRecord;
    ctx.skipDateChecks = SkipDateChecks;
    if (!ctx.draft) {
        // A permanent record takes its amount only in entry month 1 and
        // keeps its VAT.
        RecKlt stored;
        gKltFile.read(line.record(), stored);
        ctx.amountsWritten = stored.chodesh == 1;
        ctx.keptAmount = stored.schoomkollelmam;
    }
    const LineCheckResult result = CheckKltLine(line, ctx);
    for (JournalCol c : {kJcYom, kJcHodesh})
        if (VsT->TextMatrix(rowToCheck, col(c)) != line[c]) VsT->setTextMatrix(rowToCheck, col(c), line[c]);
    SkipDateChecks = ctx.skipDateChecks;
    if (result.failed) {
        FillingGrid = true;
        placeCursor(rowToCheck, JournalCol(result.faultCol));
        RowCheckFailed = true;
        focusGrid();
        FillingGrid = false;
        if (result.incompleteNewRow) {
            // Refused once without a word; leaving it again drops what was
            // typed in it, in sight of the user.
            gDirty = false;
            unfinishedRow_ = rowToCheck;
        }
        return;
    }
    if (result.dateConfirmed) FillingGrid = true;
}

void frmTakTash::dropUnfinishedRow(int row) {
    unfinishedRow_ = -1;
    if (row < 1 || row >= VsT->Rows() || row != lastRow()) return;
    if (!isUnsavedRow(row)) return;
    JournalLine blank = BlankJournalLine();
    for (JournalCol c : {kJcRecord, kJcShana, kJcHodesh, kJcYom}) blank[c] = VsT->TextMatrix(row, col(c));
    putLine(row, blank);
}

// ---- The row save --------------------------------------------------------------------
//
// Several stations may type into one journal at the same time. A row that
// is not yet in the journal carries the mark kUnsavedRow; it takes its
// record number only when it is written, as the next record of the file at
// that moment (under the file's lock), and then shows that number. Every
// other row holds a record this window loaded or wrote, and writes only
// that record; a record another station appended is never written here.

namespace {

// The type of an index account (IndAccountType); 0 for none.
int AccountTypeOf(std::int16_t account) {
    if (account < 1 || account > gIndCount) return 0;
    RecInd r{};
    gIndFile.read(account, r);
    return int(Val(r.type.str()));
}

} // namespace

bool frmTakTash::isUnsavedRow(int row) const { return row >= 1 && row < VsT->Rows() && VsT->RowData(row).isValid(); }

int frmTakTash::unsavedRowsAtEnd() const {
    int n = 0;
    for (int r = lastRow(); r >= 1 && isUnsavedRow(r); --r) ++n;
    return n;
}

std::int32_t frmTakTash::writeRow(int row, const QString* allocation) {
    const JournalLine line = lineAt(row);
    const bool fresh = isUnsavedRow(row);
    std::int32_t n = fresh ? 0 : line.record();
    {
        RecordFileLock lock(gKltFile);
        if (fresh) {
            gRecKlt = RecKlt{};
        } else {
            gKltFile.read(n, gRecKlt);
        }
        PutLineIntoRecord(line, !fresh && n < gFirstDraftRecord, gToMonth, gRecKlt);
        if (allocation) gRecKlt.misparHakzaa.set(*allocation);
        if (fresh) {
            // A run of several lines left unfinished is finished before the
            // line, its lines shown as those of other stations are (not
            // inside a transfer, which counts the lines it meets); one that
            // is not to be finished here reached the journal's count now:
            // this line is not one of its own.
            if (TransferRunning) NoteJournalRunReached();
            else if (const std::optional<RunProgress> p = FinishOrNoteJournalRun(); p && p->run == stoppedRun_)
                clearStoppedRun();
            n = gKltFile.append(gRecKlt);
            // The row is that record from now on: a step after the append
            // that fails leaves it to be written again there, never appended
            // twice.
            VsT->setRowData(row, QVariant());
            VsT->setTextMatrix(row, 0, QString::number(n));
        } else {
            gKltFile.write(n, gRecKlt);
        }
    }
    gKltCount = gKltFile.count();
    if (fresh) showRowsOfOtherStations(row);
    // Saved once it is on the disk (the row keeps its record, so that the
    // save after a flush that failed writes it there again); a transfer
    // and an entry of several lines flush them once, at their end.
    if (!TransferRunning && !SavingEntryLines) gKltFile.sync();
    return n;
}

void frmTakTash::SaveKltRow(int oldRow, int oldCol, int newRow, int newCol) {
    if (!gDirty || newRow == oldRow || oldRow < 1 || oldRow >= VsT->Rows()) return;
    const JournalLine line = lineAt(oldRow);
    const bool fresh = isUnsavedRow(oldRow);
    const std::int32_t n = line.record();
    if (!fresh && n < 1) return;

    if (!fresh && n < gFirstDraftRecord) {
        writeRow(oldRow, nullptr);
        if (!TransferRunning && HakzaaNeededForLine(gRecKlt, AccountTypeOf(gRecKlt.misparindex), false)) {
            HakzaaOldRow = oldRow;
            HakzaaNewRow = newRow;
            showHakzaaFrame(gRecKlt);
        }
    } else {
        // The record as it would be written, for the allocation-number rule.
        RecKlt rec{};
        if (!fresh) gKltFile.read(n, rec);
        PutLineIntoRecord(line, false, gToMonth, rec);
        if (!TransferRunning && HakzaaNeededForLine(rec, AccountTypeOf(rec.misparindex), fresh)) {
            HakzaaOldRow = oldRow;
            HakzaaNewRow = newRow;
            showHakzaaFrame(rec);
            return; // the frame's buttons finish the save
        }
        // A line of an invoice has its number in the register alone (the
        // PCN874 file reads it there); a new line carries none of its own.
        QString allocation;
        if (fresh) allocation = QString(30, QLatin1Char('0'));
        writeRow(oldRow, fresh ? &allocation : nullptr);
        if (!TransferRunning) ShowMonthTotals();
    }
    gDirty = false;
}

namespace {

// A row whose write failed, in the window's words: what failed, that the
// row was not saved, and `after` (what becomes of it).
QString RowNotSavedText(const FileError& e, const QString& after) {
    return SaveFailedMessage(QStringLiteral("ארעה שגיאה בשמירת השורה ולכן השורה לא נשמרה ביומן"), e, after);
}

} // namespace

bool frmTakTash::saveRowOrTell(int oldRow, int oldCol, int newRow, int newCol) {
    try {
        SaveKltRow(oldRow, oldCol, newRow, newCol);
        return true;
    } catch (const FileError& e) {
        JournalTell(RowNotSavedText(e, RowKeptText()));
        return false;
    }
}

bool frmTakTash::keepOpenForUnsavedRow(const FileError& e) {
    if (JournalAsk(RowNotSavedText(e, KeepOpenForRowQuestion()))) return true;
    gDirty = false;
    return false;
}

void frmTakTash::showHakzaaFrame(const RecKlt& rec) {
    const QRect g = VsT->geometry();
    const int w = g.width() - TwipsToPixels(10), h = g.height() - TwipsToPixels(300);
    Fra4->setGeometry(g.x() + (g.width() - w) / 2, g.y(), w, std::max(h, TwipsToPixels(1800)));
    const int fw = Fra4->width();
    lblHakzaa->setGeometry(TwipsToPixels(240), TwipsToPixels(480), fw - TwipsToPixels(480), TwipsToPixels(600));
    txtMisparHakzaa->setGeometry((fw - TwipsToPixels(4200)) / 2, TwipsToPixels(1140), TwipsToPixels(4200),
                                 TwipsToPixels(330));
    cmdIshoorMisparHakzaa->setGeometry(fw / 2 + TwipsToPixels(120), TwipsToPixels(1650), TwipsToPixels(1200),
                                       TwipsToPixels(375));
    cmdBitulMisparHakzaa->setGeometry(fw / 2 - TwipsToPixels(1320), TwipsToPixels(1650), TwipsToPixels(1200),
                                      TwipsToPixels(375));
    // A line of an invoice shows, and its confirmation registers, the
    // number of its invoice in the register; any other line its own.
    HakzaaInvoiceKindPending = 0;
    HakzaaInvoicePending = 0;
    HakzaaRegister reg;
    const std::optional<std::int32_t> invoice =
        HakzaaInvoiceKind(rec.soogmismach) ? HkzInvoiceNumber(rec.asmachta.trimmed()) : std::nullopt;
    if (invoice) {
        HakzaaInvoiceKindPending = rec.soogmismach;
        HakzaaInvoicePending = *invoice;
        reg.load();
    }
    // What the PCN874 file would carry for the line.
    txtMisparHakzaa->setText(
        HakzaaOfLine(rec.misparHakzaa.trimmedBytes(), rec.soogmismach, rec.asmachta.trimmedBytes(), reg));
    VsT->setEnabled(false);
    Fra4->show();
    Fra4->raise();
    txtMisparHakzaa->setFocus();
}

bool frmTakTash::finishHakzaa(bool store, bool closing) {
    const QString typed = txtMisparHakzaa->text().trimmed();
    if (store && !HakzaaNumberOk(typed)) {
        Beep();
        JournalTell(HakzaaNumberRefusal());
        txtMisparHakzaa->setFocus();
        return false;
    }
    // The row is written as it stands (the grid is disabled while the frame
    // is shown); cancelling keeps the allocation number the record had. The
    // number confirmed for an invoice's line goes into the register, the
    // line keeping no copy of it. A write that fails keeps the frame for
    // another try, or, on closing, asks whether to give the row up.
    const bool ofInvoice = HakzaaInvoiceKindPending != 0;
    try {
        if (store && ofInvoice) RegisterLineAllocation(typed);
        const QString none(30, QLatin1Char('0'));
        const QString* own = !store ? nullptr : ofInvoice ? &none : &typed;
        if (HakzaaOldRow >= 1 && HakzaaOldRow < VsT->Rows()) writeRow(HakzaaOldRow, own);
    } catch (const FileError& e) {
        if (!closing) {
            JournalTell(RowNotSavedText(e, QStringLiteral("השורה נשארה כפי שרשמת אותה; לשמירתה אשר או בטל שוב")));
            txtMisparHakzaa->setFocus();
            return false;
        }
        if (keepOpenForUnsavedRow(e)) return false;
    }
    ShowMonthTotals();
    gDirty = false;
    Fra4->hide();
    VsT->setEnabled(true);
    if (HakzaaNewRow >= 1 && HakzaaNewRow < VsT->Rows() && VsT->Row() != HakzaaNewRow) {
        FillingGrid = true;
        VsT->setRow(HakzaaNewRow);
        FillingGrid = false;
    }
    focusGrid();
    return true;
}

void frmTakTash::RegisterLineAllocation(const QString& typed) {
    HakzaaRegister reg;
    reg.load();
    const int kind = HakzaaInvoiceKindPending;
    const std::int32_t invoice = HakzaaInvoicePending;
    // The amounts of its entry stay; a new entry takes the line's.
    const JournalLine line = lineAt(HakzaaOldRow);
    QString total = Format(line.value(kJcSchoomKollelMam), QStringLiteral("0.00"));
    QString vat = Format(line.value(kJcSchoomMam), QStringLiteral("0.00"));
    if (const std::int32_t r = reg.recordOf(kind, invoice)) {
        RecHkz entry{};
        gHkzFile.read(r, entry);
        total = entry.totalText.trimmed();
        vat = entry.vatText.trimmed();
    }
    SaveHkzEntry(kind, invoice, total, vat, typed);
}

void frmTakTash::cmdIshoorMisparHakzaaClick() { finishHakzaa(true); }

void frmTakTash::cmdBitulMisparHakzaaClick() { finishHakzaa(false); }

// ---- Grid events ---------------------------------------------------------------------

void frmTakTash::onBeforeEdit(int row, int c, bool& cancel) {
    if (!lstHodeshKlita->isHidden()) {
        cancel = true;
        return;
    }
    const std::int32_t record = std::int32_t(Val(VsT->TextMatrix(row, 0)));
    const bool permanent = record < gFirstDraftRecord;
    if (permanent) {
        static const JournalCol kOpen[] = {kJcPratim, kJcAsmachta, kJcSoogReshooma, kJcMisparlk, kJcDbcr,
                                           kJcShana,  kJcHodesh,   kJcYom,          kJcBruto874};
        bool open = false;
        for (JournalCol k : kOpen) open = open || c == col(k);
        // The amount and the code of a permanent movement are written back
        // only for entry month 1; elsewhere they cannot be changed.
        if (!open && (c == col(kJcSchoomKollelMam) || c == col(kJcKod))) {
            RecKlt rec;
            gKltFile.read(record, rec);
            open = rec.chodesh == 1;
        }
        if (!open) {
            cancel = true;
            return;
        }
    }
    if (c == 0) {
        cancel = true;
    } else if (c == col(kJcSchoomMam) && VsT->ValueMatrix(row, col(kJcSoogmam)) == 0) {
        JournalTell(QStringLiteral("כדי לשנות את סכום המע") + QStringLiteral("\"") + QStringLiteral("מ באופן ידני") + kCrLf +
             QStringLiteral("יש צורך לסמן בסוג מע") + QStringLiteral("\"") + QStringLiteral("מ 'אילוץ'"));
        cancel = true;
        focusGrid();
        placeCursor(row, kJcSoogmam);
    } else {
        int length = 0;
        if (c == col(kJcShana)) length = 4;
        else if (c == col(kJcHodesh) || c == col(kJcYom)) length = 2;
        else if (c == col(kJcKod)) length = 8;
        else if (c == col(kJcPratim)) length = 30;
        else if (c == col(kJcAsmachta)) length = 9;
        else if (c == col(kJcMisparlk)) length = 5;
        else if (c == col(kJcSchoomKollelMam) || c == col(kJcSchoomMam)) length = 11;
        else if (c == col(kJcDbcr)) length = 1;
        VsT->setEditMaxLength(length);
    }
    if (!LoadingForm) FillingGrid = false;
}

void frmTakTash::onBeforeRowColChange(int oldRow, int, int newRow, int, bool& cancel) {
    if (shiftingRows_ || FillingGrid || !gDirty || oldRow == newRow || oldRow < 1 || oldRow >= VsT->Rows()) return;
    CheckKltRow(oldRow);
    if (RowCheckFailed) cancel = true;
}

void frmTakTash::onAfterRowColChange(int oldRow, int oldCol, int newRow, int newCol) {
    if (shiftingRows_ || oldRow < 1 || oldRow >= VsT->Rows()) return;
    if (!saveRowOrTell(oldRow, oldCol, newRow, newCol)) {
        // Not saved: the cursor stays on the row, which keeps what was typed.
        VsT->Select(oldRow, oldCol);
        focusGrid();
        return;
    }
    if (oldRow != newRow && oldRow == unfinishedRow_ && !gDirty) dropUnfinishedRow(oldRow);
}


} // namespace kem
