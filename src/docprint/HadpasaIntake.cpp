// The intake report: the heading rows, the rows of each listed document, the
// open-amounts test of transaction accounts and temporary receipts, the
// closing rows, the order and the subtotals per customer.
#include "docprint/HadpasaIntake.h"

#include <algorithm>

#include "docprint/HadpasaRun.h"
#include "docprint/HadpasaText.h"
#include "docprint/globals.h"
#include "issuing/globals.h"
#include "masterdata/globals.h"
#include "platform/Interaction.h"
#include "platform/VsGridModel.h"
#include "shared/amounts.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

const QColor kCyan(192, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);

// A run of n sentinel characters that starts the text of closing-row cells. The length tells the
// groups apart: 1 for totals, 2 for the summary headings, 3 for the rows per code, 4 to 6 for the
// final sums.
QString S(int n) { return QString(n, QChar(kIntakeSentinel)); }
QString Caption(const char16_t* a, const char16_t* b = nullptr) {
    return QString::fromUtf16(a) + kQ + (b ? QString::fromUtf16(b) : QString());
}
QString NumberCell(double v) { return NumberText(v); }

// Key cells drawn in the background's colour, "999999" cells in david 8.
void KeyCells(IntakeRow& r, int c1, int c2, const QString& text) {
    // Both ends of the column range are included, so c1 equal to c2 fills one cell.
    for (int c = c1; c <= c2; ++c) r.cells[std::size_t(c)] = text;
    IntakeCellStyle s;
    s.c1 = c1;
    s.c2 = c2;
    s.fore = kCyan;
    r.styles.push_back(s);
}
void Nines(IntakeRow& r) {
    r.cells[1] = r.cells[2] = QStringLiteral("999999");
    IntakeCellStyle s;
    s.c1 = 1;
    s.c2 = 2;
    s.fore = kCyan;
    s.font = QStringLiteral("david");
    s.size = 8;
    r.styles.push_back(s);
}

} // namespace

// Sets widths, alignment and the three heading rows for the full layout with net, VAT and gross.
// Columns 9 to 12 stay hidden. IntakeStart overwrites some headings for receipt layouts, so this
// has to run before those changes.
void LayOutIntakeGrid(VsGridModel& g) {
    static const int widths[13] = {915, 900, 915, 1005, 2385, 2505, 1200, 1110, 1200, 960, 540, 795, 1395};
    for (int c = 0; c < 13; ++c) {
        g.setColWidth(c, widths[c]);
        g.setColHidden(c, c >= 9);
        if (c <= 8) g.setColAlign(c, CellAlign::RightCenter);
    }
    for (int c = 6; c <= 8; ++c) g.setColFormat(c, kAmountTextMask);
    const QStringList row2 = {QStringLiteral("תאריך"), QStringLiteral("מס' מסמך"), QStringLiteral("מס' לקוח"),
                              QStringLiteral("קוד לקוח"), QStringLiteral("שם לקוח"), QStringLiteral("פרטי המסמך"),
                              Caption(u"ללא מע", u"מ"), Caption(u"המע", u"מ"), Caption(u"כולל מע", u"מ"),
                              QStringLiteral("מספר רשומה"), QStringLiteral("חתך"), QStringLiteral("קבוצה"),
                              QStringLiteral("ללא שימוש")};
    for (int c = 0; c < 13; ++c) g.setText(2, c, row2[c]);
    g.setText(0, 0, QStringLiteral("מספר תיק"));
    g.setText(0, 1, QStringLiteral("במערכת:"));
    g.setText(0, 3, QStringLiteral("שם התיק:"));
    g.setText(0, 6, QStringLiteral("שנת מס:"));
    g.setText(1, 0, QStringLiteral("ממסמך"));
    g.setText(1, 2, QStringLiteral("עד מסמך"));
    for (int c = 6; c <= 8; ++c) g.setText(1, c, QStringLiteral("סכום"));
}

// Copies the finished report into the grid below its fixed rows and returns the grid row of the
// first closing row, or -1 if there is none. With 3 fixed rows, report row 0 lands in grid row 3.
int WriteIntakeRows(const IntakeReport& report, VsGridModel& g) {
    // Notification is off during the fill; the one styleChanged call at the end announces the
    // whole written range instead of each cell.
    g.setNotify(false);
    const int first = g.fixedRows();
    g.setRows(first + int(report.rows.size()));
    int totals = -1;
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        const IntakeRow& row = report.rows[i];
        const int r = first + int(i);
        for (int c = 0; c < 9; ++c)
            if (!row.cells[std::size_t(c)].isEmpty()) g.setText(r, c, row.cells[std::size_t(c)]);
        if (row.closing && totals < 0) totals = r;
        if (row.extraHeight) g.setRowHeight(r, g.rowHeight(r) + row.extraHeight);
        if (row.merge) g.setRowMerge(r, true);
        // Styles are applied in the order they were added, and each changes only the properties it
        // sets: an invalid colour, a negative flag, size 0 or an empty font leaves what an earlier
        // style put there. A narrow style can therefore follow a wide one and correct part of it.
        for (const IntakeCellStyle& s : row.styles)
            for (int c = s.c1; c <= s.c2; ++c) {
                CellStyle& cs = g.styleForWrite(r, c);
                if (s.fore.isValid()) cs.fore = s.fore;
                if (s.bold >= 0) cs.bold = s.bold;
                if (s.underline >= 0) cs.underline = s.underline;
                if (s.size > 0) cs.fontSize = s.size;
                if (!s.font.isEmpty()) cs.fontName = s.font;
                if (s.align >= 0) cs.align = qint8(s.align);
            }
    }
    g.setNotify(true);
    // An empty report has no range to announce, as the last row would lie above the first.
    if (!report.rows.empty()) g.styleChanged(first, 0, g.rows() - 1, 8);
    return totals;
}

// ---- The run's steps in intake mode ----------------------------------------------------

void HadpasaRun::IntakeStart() {
    // Cleared before the grid is looked for, so the report starts empty even when the window has
    // no grid.
    mIntake.clear();
    VsGridModel* g = window_.intakeGrid();
    if (!g) return;
    // 1.3. Receipt-type layouts show one amount.
    LayOutIntakeGrid(*g);
    // The net and VAT columns are hidden, not removed, so column 8 remains the gross amount in
    // every layout and the row code needs no other column numbers.
    if (gMismachLayout == 2 || gMismachLayout == 3) {
        g->setColHidden(6, true);
        g->setColHidden(7, true);
        g->setText(2, 8, QStringLiteral("סכום"));
        g->setText(1, 8, QStringLiteral("ש.מ. ") + gShnatMas);
    }
    if (gMismachLayout == 3) {
        g->setText(2, 2, QStringLiteral("מס' בנק"));
        g->setText(2, 3, QStringLiteral("קוד בנק"));
        g->setText(2, 4, QStringLiteral("שם הבנק/הלקוח"));
        g->setText(2, 5, QStringLiteral("מספר חשבון הבנק"));
    }
    if (gMismachLayout == 2 && gPerutMale) g->setText(2, 5, QStringLiteral("פרטים וזמן פרעון"));
    // 1.5, 1.7, 1.8.
    g->setText(1, 1, QString::number(qint64(Val(c.txtFromNumber))));
    g->setText(1, 3, QString::number(qint64(Val(c.txtToNumber))));
    g->setText(1, 4, QStringLiteral("מתאריך ") + c.mskFromDate + QStringLiteral(" ") + QStringLiteral("עד ") + c.mskToDate);
    // One given name is enough to show the range by name; the range by number appears only when
    // both names are empty.
    if (!mFromCustomerName.isEmpty() || !mToCustomerName.isEmpty())
        g->setText(1, 5, QStringLiteral("משם לקוח ") + mFromCustomerName + QStringLiteral(" ") + QStringLiteral("עד ") +
                             mToCustomerName);
    else
        g->setText(1, 5, (gMismachLayout == 3 ? QStringLiteral("ממספר בנק ") : QStringLiteral("ממספר לקוח ")) +
                             QString::number(mFromCustomer) + QStringLiteral(" ") + QStringLiteral("עד ") +
                             QString::number(mToCustomer));
    g->setText(0, 2, gTikFolderNumber);
    g->setText(0, 4, gTikName);
    g->setText(0, 7, gShnatMas);
    // 1.9.
    window_.showProgress(lastNumberOfWalk() - mFromMismachNumber + 1);
}

// Tells whether the current document is to be left out of a report of open documents. It is not a
// pure test: a document found to have nothing open is marked closed in its head file.
bool HadpasaRun::IntakeOpenOnlySkip() {
    if (!gIntakeOnlyOpen) return false;
    // Records follow the document numbers from gFirstMismachNumber on: with a first number of
    // 1001, document 1003 is record 3. A number below the first gives no valid record and is not
    // skipped.
    const std::int32_t record = mMismachNumber - gFirstMismachNumber + 1;
    if (record < 1) return false;
    if (gMismachKind == kMismachIska) {
        RecMismachHead h{};
        gMismachHeadFile.read(record, h);
        if (h.Closed.at(0) == QChar('1')) return true;
        RecMismachLine l{};
        // The lines of a document are read in sequence from FirstLine; the first line with another
        // number ends the document, and the line count guards the end of the file.
        for (std::int32_t n = h.FirstLine; n >= 1 && n <= gMismachLineCount; ++n) {
            gMismachLineFile.read(n, l);
            if (l.Number != mMismachNumber) break;
            // One line is enough to keep the document: not marked paid, and with a remainder that
            // reaches the tolerance, so a rounding difference does not hold it open.
            if (l.Paid.at(0) != QChar('1') && AmountReachesTolerance(l.SumGross - l.PaidSoFar)) {
                // This is the counter that IntakeLine and IntakePayment raise and
                // IntakeDocumentEnd compares with 1 to decide on a total row.
                mDocRowsListed = 1;
                return false;
            }
        }
        // Nothing of it is open any more: marked closed, not listed.
        UpdateRecord(gMismachHeadFile, record, h, [](RecMismachHead& r) { r.Closed.set(QStringLiteral("1")); });
        // With the mark stored, the next run of this kind leaves at the Closed test above without
        // reading the lines.
        return true;
    }
    if (gMismachKind == kMismachKbz) {
        RecKabalaHead h{};
        gKabalaHeadFile.read(record, h);
        if (h.Closed.at(0) == QChar('1')) return true;
        RecKabalaLine l{};
        for (std::int32_t n = h.FirstLine; n >= 1 && n <= gKabalaLineCount; ++n) {
            gKabalaLineFile.read(n, l);
            if (l.Number != mMismachNumber) break;
            // For temporary receipts a line is open until it is redeemed; its amount plays no
            // part.
            if (l.Redeemed.at(0) != QChar('1')) {
                mDocRowsListed = 1;
                return false;
            }
        }
        UpdateRecord(gKabalaHeadFile, record, h, [](RecKabalaHead& r) { r.Closed.set(QStringLiteral("1")); });
        return true;
    }
    // Kinds without an open state are listed whatever the option says.
    return false;
}

// Fills what the rows of a document share. Besides the visible cells it sets number and customer,
// the keys by which PrintDohKlita sorts and groups, so document rows must start from here.
IntakeRow HadpasaRun::IntakeIdentityRow() const {
    IntakeRow r;
    r.cells[0] = mMismachDateText;
    r.cells[1] = QString::number(mMismachNumber);
    r.cells[2] = QString::number(gLkhRecNo);
    r.cells[3] = mCustomerCode;
    r.number = mMismachNumber;
    r.customer = int(gLkhRecNo);
    return r;
}

// Puts the "for" text above the document's rows and sets the document sums to zero. It has to run
// before the first line or payment, or the amounts of the previous document would be carried on.
void HadpasaRun::IntakeOpeningRow() {
    IntakeRow r = IntakeIdentityRow();
    r.cells[4] = QStringLiteral("עבור: ") + mAvur1;
    mIntake.rows.push_back(std::move(r));
    mDocGross = mDocNet = gDocVat = 0;
}

// Adds one document line to the sums and, with full detail, to the rows. Outside the open-only
// mode mLineGross and mLineNet must already hold the line's amounts when this is called; in that
// mode they are worked out here from the unpaid part.
void HadpasaRun::IntakeLine() {
    const RecMismachLine& l = mRecMismachLine;
    const bool open = gIntakeOnlyOpen && gMismachKind == kMismachIska;
    // 4.1.
    if (open) {
        // A zero gross is taken here too, which keeps the division below from dividing by zero.
        if (l.Paid.at(0) == QChar('1') || l.SumGross == 0) {
            mLineGross = mLineNet = 0;
        } else {
            // The net of the unpaid part keeps the line's own ratio. Example: gross 117, net 100,
            // paid 58.5: 58.5 remains, its net is 100 / 117 * 58.5 = 50, and the VAT is 8.5. When
            // gross and net differ by less than the tolerance, the line has no VAT and the
            // remainder is all net.
            mLineGross = l.SumGross - l.PaidSoFar;
            mLineNet = AmountReachesTolerance(l.SumGross - l.SumNet) ? l.SumNet / l.SumGross * mLineGross : mLineGross;
        }
    }
    // 4.2.
    if (gPerutMale) {
        IntakeRow r = IntakeIdentityRow();
        r.cells[4] = mCustomerName;
        r.cells[5] = l.Details.trimmed();
        r.hasAmounts = true;
        if (open) {
            // A settled line keeps its row and details, but its amount cells stay empty.
            if (l.Paid.at(0) != QChar('1') && l.SumGross != 0) {
                r.gross = l.SumGross - l.PaidSoFar;
                r.net = AmountReachesTolerance(l.SumGross - l.SumNet) ? l.SumNet / l.SumGross * r.gross : r.gross;
                r.vat = r.gross - r.net;
                r.cells[6] = NumberCell(r.net);
                r.cells[7] = NumberCell(r.vat);
                r.cells[8] = NumberCell(r.gross);
            }
        } else {
            r.net = l.SumNet;
            r.vat = l.SumGross - l.SumNet;
            r.gross = l.SumGross;
            r.cells[6] = NumberCell(r.net);
            r.cells[7] = NumberCell(r.vat);
            r.cells[8] = NumberCell(r.gross);
        }
        mIntake.rows.push_back(std::move(r));
        ++mDocRowsListed;
    }
    // 4.3, 4.4.
    mLineVat = mLineGross - mLineNet;
    // These sums are what IntakeDocumentEnd shows for the document and adds to the report totals.
    mDocGross += mLineGross;
    mDocNet += mLineNet;
    gDocVat += mLineVat;
    // The summaries take net amounts by code. A line with a code outside 1 to 97 still counts in
    // the document sums but enters neither summary.
    if (l.IncomeCode >= 1 && l.IncomeCode <= 97) mIntake.byIncomeCode[std::size_t(l.IncomeCode)] += mLineNet;
    if (l.PratimCode >= 1 && l.PratimCode <= 97) mIntake.byShortDetails[std::size_t(l.PratimCode)] += mLineNet;
    // The VAT is gathered in one sum and not per code, because the closing rows show it only as a
    // whole.
    mIntake.linesVat += mLineVat;
}

// The receipt counterpart of IntakeLine: a payment has one amount, so only the gross sum grows and
// net and VAT are left alone.
void HadpasaRun::IntakePayment() {
    const RecKabalaLine& l = mRecKabalaLine;
    const bool kbzOpen = gIntakeOnlyOpen && gMismachKind == kMismachKbz;
    const bool closed = l.Redeemed.at(0) == QChar('1');
    // 5.1.
    mLineGross = l.Amount;
    // In the open-only report a redeemed cheque no longer counts, except one whose number starts
    // with an asterisk, which stays in the document sum.
    if (kbzOpen && closed && !l.Cheque.str().startsWith(QChar('*'))) mLineGross = 0;
    // 5.2.
    if (gPerutMale && l.Amount != 0 && !(kbzOpen && closed)) {
        IntakeRow r = IntakeIdentityRow();
        r.cells[4] = mCustomerName;
        if (gMismachLayout == 3) {
            r.cells[5] = l.Details.trimmed();
        } else {
            // The due date is stored as eight characters without separators and is cut 2, 2 and 4:
            // "31122030" becomes "31/12/2030".
            const QString due = l.DueDate.str();
            r.cells[5] = QStringLiteral("שיק ") + l.Cheque.trimmed() + QStringLiteral(" ") + QStringLiteral("בנק ") +
                         QString::number(l.Bank) + QStringLiteral(" ") + QStringLiteral("סניף ") + QString::number(l.Branch) +
                         QStringLiteral(" ") + QStringLiteral("חש' ") + l.Account.trimmed() + QStringLiteral(" ") +
                         QStringLiteral("ז.פ. ") + due.mid(0, 2) + QChar('/') + due.mid(2, 2) + QChar('/') + due.mid(4, 4);
        }
        r.cells[8] = NumberCell(l.Amount);
        r.gross = l.Amount;
        r.hasAmounts = true;
        mIntake.rows.push_back(std::move(r));
        ++mDocRowsListed;
    }
    // 5.3.
    mDocGross += mLineGross;
}

// Writes the sums of the whole document into a row; both forms of IntakeDocumentEnd use it. It
// must be called after the last line or payment and before the next document clears the sums.
void HadpasaRun::FillIntakeRowAmounts(IntakeRow& r) const {
    if (gMismachLayout == 3) {
        // In this layout only the gross is filled. For a bank or card company the details cell
        // shows up to ten characters of mailTown between asterisks; for other accounts the cell
        // stays as the caller left it.
        const AccountClass k = AccountClassOfGroup(gRecLkh.group);
        if (k == AccountClass::Bank || k == AccountClass::CardCompany)
            r.cells[5] = QString(9, QChar(' ')) + QStringLiteral("***") + QString(4, QChar(' ')) +
                         gRecLkh.mailTown.str().left(10).trimmed() + QStringLiteral("***");
        r.cells[8] = NumberCell(mDocGross);
        r.gross = mDocGross;
        return;
    }
    if (!gPerutMale) r.cells[5] = mAvur1;
    // Receipts have no net or VAT of their own, so zeros are set; the two columns are hidden in
    // this layout.
    const bool receipts = gMismachLayout == 2;
    r.net = receipts ? 0 : mDocNet;
    r.vat = receipts ? 0 : gDocVat;
    r.gross = mDocGross;
    r.cells[6] = NumberCell(r.net);
    r.cells[7] = NumberCell(r.vat);
    r.cells[8] = NumberCell(r.gross);
}

// Closes a document: with full detail a green total row under its lines, otherwise the single row
// that stands for the whole document. The report totals grow in both cases, whether or not a row
// was added.
void HadpasaRun::IntakeDocumentEnd() {
    if (gPerutMale) {
        // A document with a single counted row gets no total row, as it would only repeat that
        // row.
        if (mDocRowsListed > 1) {
            IntakeRow r = IntakeIdentityRow();
            // The caption must begin with the same characters as totalMark in PrintDohKlita, which
            // recognises total rows by them and keeps them out of the customer subtotal.
            r.cells[4] = QStringLiteral("סה") + kQ + QStringLiteral("כ ") + gMismachTitle + QStringLiteral(" ") +
                         QStringLiteral("מספר ") + QString::number(mMismachNumber);
            FillIntakeRowAmounts(r);
            IntakeCellStyle s;
            s.c1 = 0;
            s.c2 = 8;
            s.fore = kGreen;
            s.bold = 1;
            r.styles.push_back(s);
            mIntake.rows.push_back(std::move(r));
        }
    } else {
        IntakeRow r = IntakeIdentityRow();
        r.cells[4] = mCustomerName;
        r.hasAmounts = true;
        FillIntakeRowAmounts(r);
        mIntake.rows.push_back(std::move(r));
    }
    mIntake.totalNet += mDocNet;
    mIntake.totalVat += gDocVat;
    mIntake.totalGross += mDocGross;
    if (gMismachLayout == 3) {
        // Splits the gross by account class: bank and card company accounts count as deposits, the
        // rest as cash expenses.
        const AccountClass k = AccountClassOfGroup(gRecLkh.group);
        (k == AccountClass::Bank || k == AccountClass::CardCompany ? mIntake.deposits : mIntake.cashExpenses) += mDocGross;
    }
}

// Completes the report in a fixed order: it notes where the document rows end, appends the closing
// rows, sorts only the rows before that mark, and then inserts the customer subtotals. IntakeEnd
// calls it once the documents are gathered; a second call would append the closing rows again.
void HadpasaRun::PrintDohKlita() {
    IntakeReport& rep = mIntake;
    // The returned reference points into the vector and may dangle once another row is appended,
    // so each row is finished before the next one is asked for.
    auto closingRow = [&rep]() -> IntakeRow& {
        rep.rows.emplace_back();
        rep.rows.back().closing = true;
        return rep.rows.back();
    };
    // 1. Totals.
    rep.lastDocRow = rep.rows.size();
    {
        IntakeRow& r = closingRow();
        r.extraHeight = 150;
        KeyCells(r, 0, 0, S(1));
        Nines(r);
        KeyCells(r, 3, 4, S(1));
        r.cells[5] = S(1) + QStringLiteral("   סך הכל");
        r.cells[6] = NumberCell(rep.totalNet);
        r.cells[7] = NumberCell(rep.totalVat);
        r.cells[8] = NumberCell(rep.totalGross);
        // The caption is set in size 14 and the amounts in size 8, both in red; -1 and the empty
        // font leave the property as it is.
        r.styles.push_back({5, 5, kRed, 1, -1, 14, {}, -1});
        r.styles.push_back({6, 8, kRed, 1, -1, 8, {}, -1});
    }
    // 2, 3.
    auto amountRow = [&](double amount, const QString& caption) {
        // A zero amount gets no row. IntakeDocumentEnd fills these two sums only in layout 3, so
        // the rows do not show up in other layouts.
        if (amount == 0) return;
        IntakeRow& r = closingRow();
        r.extraHeight = 150;
        KeyCells(r, 0, 4, S(1));
        r.cells[5] = S(1) + caption;
        r.cells[8] = NumberCell(amount);
    };
    amountRow(rep.deposits, QStringLiteral("סך הכל הפקדות"));
    amountRow(rep.cashExpenses, QStringLiteral("סך הכל הוצאות אחרות מקופה"));
    // 4. The summaries of documents with lines.
    if (gMismachLayout == 1 && !gIntakeNoSummaries) {
        {
            IntakeRow& r = closingRow();
            r.merge = true;
            KeyCells(r, 0, 0, S(2));
            KeyCells(r, 6, 6, S(2));
            Nines(r);
            // The same text goes into each cell of a heading, because merging joins equal
            // neighbours; column 6 holds only sentinels and so keeps the two headings apart.
            for (int c : {3, 4, 5}) r.cells[std::size_t(c)] = S(2) + QStringLiteral("  רכוז לפי סוגי הכנסות");
            for (int c : {7, 8}) r.cells[std::size_t(c)] = S(2) + QStringLiteral("  רכוז לפי פרטים מקוצרים");
            // The order matters: the wide style centres columns 3 to 8, and the next one puts
            // column 6 back to the right.
            r.styles.push_back({3, 8, {}, -1, -1, 0, {}, int(CellAlign::CenterCenter)});
            r.styles.push_back({6, 6, {}, -1, -1, 0, {}, int(CellAlign::RightCenter)});
            r.styles.push_back({3, 5, {}, 1, 1, 8, {}, -1});
            r.styles.push_back({7, 8, {}, 1, 1, 8, {}, -1});
        }
        double incomeTotal = 0, detailsTotal = 0;
        for (int n = 1; n <= 99; ++n) {
            const double income = rep.byIncomeCode[std::size_t(n)], details = rep.byShortDetails[std::size_t(n)];
            // A code gets a row if either summary has an amount for it, so the two lists share
            // rows and one side may be blank.
            if (income == 0 && details == 0) continue;
            IntakeRow& r = closingRow();
            KeyCells(r, 0, 0, S(3));
            KeyCells(r, 6, 6, S(3));
            Nines(r);
            // Bare sentinels keep the income cells filled when the code has only a short-details
            // amount; otherwise they are overwritten below.
            for (int c : {3, 4, 5}) r.cells[std::size_t(c)] = S(3);
            // The record starts out zeroed, so if the file is not open the amounts are still
            // listed, only without names.
            RecKdd kdd{};
            if (gKddFile.isOpen()) gKddFile.read(n, kdd);
            if (income != 0) {
                r.cells[3] = S(3) + QStringLiteral("  ") + kdd.indKey.trimmed();
                r.cells[4] = S(3) + QStringLiteral("  ") + kdd.name.trimmed();
                r.cells[5] = AmountText(income);
                incomeTotal += income;
            }
            if (details != 0) {
                r.cells[7] = S(3) + QStringLiteral("  ") + kdd.shortDetails.trimmed();
                r.cells[8] = AmountText(details);
                detailsTotal += details;
            }
        }
        // Both sides get the same VAT, since it is not split by code. Example: income 1000 and VAT
        // 170 give the rows 1000, 170 and 1170.
        const struct {
            int k;
            QString caption;
            double income, details;
        } totals[] = {
            {4, QStringLiteral("סה") + kQ + QStringLiteral("כ ללא מע") + kQ + QStringLiteral("מ"), incomeTotal, detailsTotal},
            {5, QStringLiteral("סה") + kQ + QStringLiteral("כ מע") + kQ + QStringLiteral("מ"), rep.linesVat, rep.linesVat},
            {6, QStringLiteral("סה") + kQ + QStringLiteral("כ כולל מע") + kQ + QStringLiteral("מ"),
             incomeTotal + rep.linesVat, detailsTotal + rep.linesVat},
        };
        for (const auto& t : totals) {
            IntakeRow& r = closingRow();
            r.merge = true;
            r.styles.push_back({3, 8, kRed, 1, -1, 0, {}, -1});
            for (int c : {3, 4, 6, 7}) r.styles.push_back({c, c, {}, -1, -1, 0, {}, int(CellAlign::LeftCenter)});
            KeyCells(r, 0, 2, S(t.k));
            Nines(r);
            // The caption is repeated in columns 3 and 4 and again in 6 and 7, so that each pair
            // merges into one cell beside its amount.
            for (int c : {3, 4, 6, 7}) r.cells[std::size_t(c)] = S(t.k) + QStringLiteral("  ") + t.caption;
            r.cells[5] = AmountText(t.income);
            r.cells[8] = AmountText(t.details);
        }
    }
    // 6. The documents in the order asked, stable, above the closing rows.
    const bool byCustomer = gIntakeByCustomer == 1;
    // Rows of one document have equal keys, and the stable sort therefore keeps its opening row,
    // lines and total in the order they were added. The range stops at lastDocRow so that the
    // closing rows stay at the end.
    std::stable_sort(rep.rows.begin(), rep.rows.begin() + std::ptrdiff_t(rep.lastDocRow),
                     [byCustomer](const IntakeRow& a, const IntakeRow& b) {
                         return byCustomer ? a.customer < b.customer : a.number < b.number;
                     });
    // The subtotal per customer, in one pass over the sorted rows.
    if (byCustomer && gMismachLayout != 3) {
        // The rows are moved into a new vector, because inserting subtotals into the old one would
        // shift the indexes during the pass.
        std::vector<IntakeRow> out;
        out.reserve(rep.rows.size() + rep.lastDocRow);
        int current = 0, count = 0;
        double net = 0, vat = 0, gross = 0;
        // Ends a customer's group with three rows: a short rule, the sums and a long rule. A
        // customer with a single row gets none, and the call before the first customer does
        // nothing because count is still 0.
        auto close = [&] {
            if (count <= 1) return;
            IntakeRow a, b, d;
            for (IntakeRow* r : {&a, &b, &d}) {
                r->cells[2] = QString::number(current);
                r->customer = current;
            }
            for (int c = 6; c <= 8; ++c) {
                a.cells[std::size_t(c)] = QString(10, QChar(0x2013));
                d.cells[std::size_t(c)] = QString(20, QChar('-'));
            }
            b.cells[4] = QStringLiteral("סה") + kQ + QStringLiteral("כ ללקוח מספר ") + QString::number(current);
            b.cells[6] = NumberCell(net);
            b.cells[7] = NumberCell(vat);
            b.cells[8] = NumberCell(gross);
            out.push_back(std::move(a));
            out.push_back(std::move(b));
            out.push_back(std::move(d));
        };
        const QString totalMark = QStringLiteral("סה") + kQ + QStringLiteral("כ ");
        for (std::size_t i = 0; i < rep.lastDocRow; ++i) {
            IntakeRow& r = rep.rows[i];
            // The count test is needed for the first row: current starts at 0 and must not pass
            // for a customer already begun.
            if (r.customer == current && count > 0) {
                ++count;
                // A document total repeats the amounts of its lines and would count them twice.
                // Example: lines of 60 and 40 with a total row of 100 add up to 100, not 200.
                if (!r.cells[4].startsWith(totalMark)) {
                    net += r.net;
                    vat += r.vat;
                    gross += r.gross;
                }
            } else {
                close();
                current = r.customer;
                count = 1;
                net = r.net;
                vat = r.vat;
                gross = r.gross;
            }
            // The row is moved away here, so its customer and amounts have to be read before this
            // point.
            out.push_back(std::move(r));
        }
        // The last customer has no following row to end the group, so it is closed after the loop.
        close();
        // Taken before the closing rows are added back, so that lastDocRow again marks the end of
        // the document rows, now with the subtotals included.
        const std::size_t docs = out.size();
        for (std::size_t i = rep.lastDocRow; i < rep.rows.size(); ++i) out.push_back(std::move(rep.rows[i]));
        rep.rows = std::move(out);
        rep.lastDocRow = docs;
    }
}

// Ends the run: hides the progress display, completes the report and writes it to the grid.
void HadpasaRun::IntakeEnd() {
    window_.hideProgress();
    VsGridModel* g = window_.intakeGrid();
    // Tested before PrintDohKlita, which adds a totals row even without documents and would make
    // the report look filled.
    if (mIntake.rows.empty()) {
        Beep();
        MsgBoxRequest r;
        r.text = QStringLiteral("אין מסמכים בחתך שהגדרת");
        r.title = ProgramTitle();
        ShowMsgBox(r);
        return;
    }
    PrintDohKlita();
    // Without a grid the report is still completed in mIntake; only the display is left out.
    if (!g) return;
    // The summary rows merge their equal neighbouring cells within the row
    // (their rows are marked; the grid's free merging, set up with the
    // window, merges them across): no column beyond the customer's name
    // merges down, so equal amounts of neighbouring documents stay apart.
    mIntakeFirstRow = WriteIntakeRows(mIntake, *g);
    // Called after the rows are written, so the fit works on the final contents.
    window_.fitIntakeGrid();
}

} // namespace kem
