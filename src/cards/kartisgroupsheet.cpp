/*
 * Writes ledger cards as rows of a work grid, then turns the grid into tab-separated text and a
 * workbook. card() clears the global running totals, appends the headings and the lines, and
 * closes with the totals, the breakdown by counter account and the tax withheld. Rows are only
 * ever appended, so successive calls of card() stack the cards in the order given. clipText() and
 * fillBook() read the grid as it then stands and belong after the last card. The totals are
 * globals, so cards must be written one at a time.
 */
#include "cards/kartisgroupsheet.h"

#include <cmath>

#include <QColor>

#include "cards/KartisGrid.h"
#include "cards/globals.h"
#include "cards/kartisyear.h"
#include "platform/Spreadsheet.h"
#include "platform/VsGridModel.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/prevyear.h"
#include "shared/runtime.h"
#include "shared/sidemark.h"

namespace kem {

// The year and the grid are held by reference and must outlive this object. The grid is widened
// when it has too few columns but never narrowed, so clipText() goes by columns() and not by the
// grid's own width.
KartisGroupSheet::KartisGroupSheet(const KartisGroupChoice& choice, const KartisYear& year, bool trust,
                                   VsGridModel& grid)
    : choice_(choice), year_(year), trust_(trust), grid_(grid), caption_(KartisGroupPeriodCaption(choice)) {
    if (grid_.cols() < columns()) grid_.setCols(columns());
}

// Appends one row and returns its index: a grid of 5 rows grows to 6 and the answer is 5. Calling
// it without using the result leaves a blank row.
int KartisGroupSheet::row() {
    grid_.setRows(grid_.rows() + 1);
    return grid_.rows() - 1;
}

void KartisGroupSheet::set(int r, int c, const QString& text) { grid_.setText(r, c, text); }

// Takes five rows: a blank one, the account line, two heading rows and another blank one. In a
// grid that held one row, the account line is row 2 and the first ledger line row 6.
void KartisGroupSheet::header(const KartisGroupCard& card) {
    row();
    const RecLkh& rec = card.rec;
    set(row(), 1, KartisAccountLine(KartisGroupOf(choice_.group).lakoachKind, card.account, rec));
    int r = row();
    const char16_t* const first[5] = {u"מספר", u"חשבון", u"חודש", u"תאריך", u"מספר"};
    for (int i = 0; i < 5; ++i) set(r, i + 1, QString::fromUtf16(first[i]));
    if (trust_) {
        for (int c : {7, 8}) set(r, c, QStringLiteral("הוצ' לקוח"));
        for (int c : {9, 10}) set(r, c, QStringLiteral("פקדונות"));
        for (int c : {11, 12}) set(r, c, QStringLiteral("שכ'ט"));
    }
    r = row();
    set(r, 0, QStringLiteral("ט/מ"));
    const char16_t* const second[6] = {u"תנועה", u"נגדי", u"קליטה", u"ערך", u"אסמכתא", u"פרטים"};
    for (int i = 0; i < 6; ++i) set(r, i + 1, QString::fromUtf16(second[i]));
    if (trust_) {
        for (int c : {7, 9, 11}) set(r, c, QStringLiteral("חובה"));
        for (int c : {8, 10, 12}) set(r, c, QStringLiteral("זכות"));
        set(r, 13, QStringLiteral("יתרה"));
    } else {
        set(r, 7, QStringLiteral("חובה"));
        set(r, 8, QStringLiteral("זכות"));
        set(r, 9, QStringLiteral("יתרה"));
    }
    row();
}

// Appends the line as one row. Column 0 holds the mark, 1 to 6 describe the movement, and the
// amounts start at 7, matching the columns written by header().
void KartisGroupSheet::line(const KartisLine& l) {
    const bool document = l.mark == QStringLiteral("מ");
    const int r = row();
    set(r, 0, l.mark);
    set(r, 1, QString::number(l.number));
    set(r, 2, l.accountCode);
    set(r, 3, document ? PadZeros(qint64(l.entryMonth), 2) : QString::number(l.entryMonth));
    set(r, 4, l.ScreenDate());
    set(r, 5, l.reference.trimmed());
    set(r, 6, document && l.docKind == 10 && !l.charge ? QStringLiteral("חש/קב שנפרעה מקב' זמנית")
                                                        : l.details.trimmed());
    // The totals must take in the line before the balance is read, since the row shows the balance
    // after this movement.
    AddKartisLineToTotals(l, year_.rules());
    const QString amount = AmountText(l.amount);
    if (!trust_) {
        // No side (a delivery note): a row with no amount.
        if (l.debit()) set(r, 7, amount);
        if (l.credit()) set(r, 8, amount);
        const double balance = gKartisDebitTotal - gKartisCreditTotal;
        set(r, 9, AmountText(std::fabs(balance)));
        gKartisLineMark = KartisBalanceSide(balance);
        set(r, 10, gKartisLineMark);
        return;
    }
    const KartisRules& rules = year_.rules();
    // Here a pair is two grid columns, debit first and credit next to it: 7 and 8 for hotzLakoach,
    // 9 and 10 for pikadon, 11 and 12 for other accounts. The tests for 0 keep an account missing
    // from the year from matching a line without a counter account.
    int pair = 11;
    if (rules.hotzLakoach != 0 && l.account == rules.hotzLakoach) pair = 7;
    else if (rules.pikadon != 0 && l.account == rules.pikadon) pair = 9;
    if (l.debit()) set(r, pair, amount);
    if (l.credit()) set(r, pair + 1, amount);
    const double balance = KartisTotalsBalance(true);
    set(r, 13, AmountText(std::fabs(balance)));
    gKartisLineMark = KartisBalanceSide(balance);
    set(r, 14, gKartisLineMark);
}

// Reads the totals left by line(), so it belongs after the last line and before the next card
// clears them. The regular layout takes three rows, the trust layout five.
void KartisGroupSheet::totals() {
    const QString dashes(12, QChar(0x2013));
    const QString rule(10, QChar('='));
    if (!trust_) {
        int r = row();
        for (int c = 7; c <= 9; ++c) set(r, c, dashes);
        r = row();
        set(r, 6, caption_);
        set(r, 7, AmountText(gKartisDebitTotal));
        set(r, 8, AmountText(gKartisCreditTotal));
        const double net = gKartisDebitTotal - gKartisCreditTotal;
        set(r, 9, AmountText(net));
        gKartisSideMark = KartisBalanceSide(net);
        set(r, 10, gKartisSideMark);
        r = row();
        for (int c = 7; c <= 9; ++c) set(r, c, rule);
        return;
    }
    const double debit[3] = {gHotzDebit, gPikadonDebit, gOtherDebit};
    const double credit[3] = {gHotzCredit, gPikadonCredit, gOtherCredit};
    int r = row();
    for (int c = 7; c <= 12; ++c) set(r, c, dashes);
    r = row();
    set(r, 6, QStringLiteral("סה\"כ תנועות בחובה"));
    // Debits go to columns 7, 9 and 11; the credits two statements on go to 8, 10 and 12.
    for (int i = 0; i < 3; ++i) set(r, 7 + 2 * i, AmountText(debit[i]));
    r = row();
    set(r, 6, QStringLiteral("סה\"כ תנועות בזכות"));
    for (int i = 0; i < 3; ++i) set(r, 8 + 2 * i, AmountText(credit[i]));
    r = row();
    for (int c = 7; c <= 12; ++c) set(r, c, rule);
    r = row();
    set(r, 6, QStringLiteral("יתרות נטו"));
    // The net amount stands without a sign on the side that outweighs the other. For the middle
    // pair, debits of 500 and credits of 800 give -300, so 300 is written in column 7 + 2 + 1 =
    // 10.
    for (int i = 0; i < 3; ++i) {
        const double net = debit[i] - credit[i];
        set(r, 7 + 2 * i + (net >= 0 ? 0 : 1), AmountText(std::fabs(net)));
    }
}

// Lists the balances by counter account. The amount and side columns are those of the running
// balance in line(), so the figures stand beneath it.
void KartisGroupSheet::breakdown() {
    const int nameCol = trust_ ? 9 : 6, amountCol = trust_ ? 13 : 9, sideCol = trust_ ? 14 : 10;
    int r = row();
    gKartisByAccountSum = 0;
    set(r, nameCol, QStringLiteral("פרוט היתרה כולל מע\"מ לפי חשבון נגדי"));
    const std::int32_t count = year_.rules().indCount();
    for (std::int32_t k = 1; k <= count && std::size_t(k) < gKartisBalances.size(); ++k) {
        const double net = gKartisBalances[std::size_t(k)];
        // Balances that round to zero get no row. The check comes before row(), as a later one
        // would leave a blank row behind.
        if (RoundAmount2(net) == 0) continue;
        r = row();
        // Summed with its sign, though the row shows the absolute value; the side of the sum is
        // worked out from the signed result.
        gKartisByAccountSum += net;
        set(r, nameCol, year_.AccountName(k));
        set(r, amountCol, AmountText(std::fabs(net)));
        set(r, sideCol, SideMarkText(net > 0));
    }
    set(row(), amountCol, QString(12, QChar(0x2013)));
    r = row();
    set(r, nameCol, caption_);
    set(r, amountCol, AmountText(std::fabs(gKartisByAccountSum)));
    gKartisSideMark = KartisBalanceSide(gKartisByAccountSum);
    set(r, sideCol, gKartisSideMark);
    set(row(), amountCol, QString(10, QChar('=')));
}

// A card without withholding records adds no rows at all, not even the heading.
void KartisGroupSheet::withholding(const KartisGroupCard& card) {
    if (card.withholding.empty()) return;
    // Regular layout: the description in the details column, the amounts
    // under debit and credit; trust layout: under the fees pair.
    const int titleCol = trust_ ? 8 : 6, grossCol = trust_ ? 11 : 7, taxCol = trust_ ? 12 : 8;
    int r = row();
    set(r, titleCol, QStringLiteral("פרוט מס במקור שנוכה על ידי הלקוח"));
    set(r, grossCol, QStringLiteral("ברוטו"));
    set(r, taxCol, QStringLiteral("מס במקור"));
    double gross = 0, tax = 0;
    const QString gap(5, QChar(' '));
    for (const KartisWithholding& w : card.withholding) {
        r = row();
        set(r, 6, QStringLiteral("מס' תנועה בקליטת מס במקור: ") + PadZeros(qint64(w.number), 4) + gap +
                      QStringLiteral("חודש הקליטה: ") + PadZeros(qint64(w.month), 2) + gap +
                      QStringLiteral("תאריך: ") + w.date.left(2) + QLatin1Char('/') + w.date.mid(2, 2) +
                      QLatin1Char('/') + w.date.right(4));
        set(r, grossCol, AmountText(w.gross));
        set(r, taxCol, AmountText(w.tax));
        gross += w.gross;
        tax += w.tax;
    }
    // A total appears from two records on; for one record it would repeat the row above.
    if (card.withholding.size() > 1) {
        r = row();
        set(r, titleCol, QStringLiteral("סך הכל מס במקור"));
        set(r, grossCol, AmountText(gross));
        set(r, taxCol, AmountText(tax));
    }
}

// The grid is not emptied here, only the totals are, so the new card follows those already
// written.
void KartisGroupSheet::card(const KartisGroupCard& card) {
    ClearKartisTotals(year_.rules().indCount());
    gKartisRowMark = QStringLiteral(" ");
    gKartisBalance = 0;
    gKartisSideMark = QStringLiteral(" ");
    header(card);
    for (const KartisLine& l : card.lines) line(l);
    totals();
    breakdown();
    withholding(card);
}

// Separators stand between cells and between rows, with none at the end. Two rows in the regular
// layout give ten tabs each and a single CR; empty cells still count, which keeps later cells in
// their columns.
QString KartisGroupSheet::clipText() const {
    QString out;
    for (int r = 0; r < grid_.rows(); ++r) {
        if (r > 0) out += QLatin1Char('\r');
        for (int c = 0; c < columns(); ++c) {
            if (c > 0) out += QLatin1Char('\t');
            out += grid_.text(r, c);
        }
    }
    return out;
}

// Grid column c becomes sheet column c + 1, so grid column 7 is H. The order matters: the title
// and captions go in after the paste, which would otherwise overwrite them, and after the fitting,
// so the long title does not widen column A. The two fixed widths also have to follow the fitting.
void KartisGroupSheet::fillBook(SpreadsheetBook& book) const {
    book.setRightToLeft(true);
    book.PasteText(clipText());
    book.AutoFitColumns();
    book.setColumnWidth(2, 8);  // B
    book.setColumnWidth(10, 8); // J
    book.setValue(1, 1, gTikName + QStringLiteral(" ") + QStringLiteral("שנת ") + gShnatMas + QStringLiteral(" ") +
                            QStringLiteral("כרטסת חשבונות"));
    book.setFont(1, 1, true, true, QColor(255, 0, 0));
    const char16_t* const captions[4] = {u"הוצאות לקוח", u"פקדונות", u"שכר טרחה", u"יתרה כללית"};
    for (int i = 0; i < 4; ++i) {
        // Gives columns 8, 10, 12 and 14, which are H, J, L and N, each merged with the column to
        // its right.
        const int c = 8 + 2 * i;
        book.merge(2, c, 2, c + 1);
        if (trust_) book.setValue(2, c, QString::fromUtf16(captions[i]));
        book.setCentred(2, c, 2, c + 1);
    }
}

} // namespace kem
