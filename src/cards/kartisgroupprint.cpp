/*
 * Prints the ledger cards of a run through the shared report engine, in a regular layout or a
 * wider landscape trust layout. The caller runs begin(), then card() for the cards of the run,
 * then end(). card() clears the running totals, which are globals, prints the headings and sends
 * the lines through line(), which adds a line to the totals before its balance is printed.
 * totals() reads those globals back and breakdown() lists gKartisBalances by counter account, so
 * the cards must be printed one after another. Rows that run onto a new page get the headings
 * again through pageCheck().
 */
#include "cards/kartisgroupprint.h"

#include <cmath>

#include "cards/KartisGrid.h"
#include "cards/globals.h"
#include "cards/kartisyear.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/prevyear.h"
#include "shared/runtime.h"
#include "shared/sidemark.h"

namespace kem {

namespace {

constexpr std::int32_t kGreen = 0x008000; // RGB(0, 128, 0)

} // namespace

// The choice is copied, but the year is held by reference and must outlive the printer.
KartisGroupPrinter::KartisGroupPrinter(const KartisGroupChoice& choice, const KartisYear& year, bool trust)
    : choice_(choice), year_(year), trust_(trust), title_(KartisGroupTitle(choice)),
      caption_(KartisGroupPeriodCaption(choice)) {
    static const float regular[11] = {300, 600, 600, 600, 1100, 700, 3000, 1000, 1000, 1000, 0};
    static const float wide[11] = {300, 600, 600, 600, 1100, 850, 3500, 1400, 1400, 1400, 1200};
    for (int i = 1; i <= 11; ++i) colWidth_[i] = (trust ? wide : regular)[i - 1];
    colX_[1] = trust ? 850.5f : 300.0f;
    const int last = trust ? 11 : 10;
    const float gap = trust ? 100.0f : 50.0f;
    // A column starts where the one before it starts, plus that one's width and the gap. Column 2
    // lands at 300 + 300 + 50 = 650 in the regular layout and at 850.5 + 300 + 100 = 1250.5 in the
    // trust layout. Column 11 keeps X 0 in the regular layout, so that layout must not print
    // there.
    for (int i = 2; i <= last; ++i) colX_[i] = colX_[i - 1] + colWidth_[i - 1] + gap;
}

TiloPrintEngine& KartisGroupPrinter::e() const { return ReportEngine(); }

// The cells of a row are printed one by one at their own X; the last one passes endLine to close
// the row.
void KartisGroupPrinter::at(float x, const QString& text, bool endLine) {
    e().sCurrentX(x);
    e().printText(text, endLine ? 2 : 1);
}

void KartisGroupPrinter::begin() {
    headerPrinted_ = false;
    OpenPrintPreview();
    if (!trust_) e().sFontName(QStringLiteral("david"));
    else e().stPrinterLandscape(true);
    e().fxCurxMaxTur(0);
}

void KartisGroupPrinter::end() {
    if (trust_) e().fxHscrollValue(2);
    e().printLastPage();
    // Cleared here as in begin(), so the first card of a further job prints the report header
    // again.
    headerPrinted_ = false;
}

void KartisGroupPrinter::reportHeader() {
    if (trust_) e().stPrinterLandscape(true);
    PrintReportHeader(2, title_, false);
    e().sFontbold(false);
    e().sFontunderline(false);
}

// Must run only while card() is at work, because cardHeader() reads the account through card_.
// Bold and underline are switched off afterwards so that the rows following the headings print
// plain.
void KartisGroupPrinter::pageCheck() {
    NewPageIfNeeded(0.0f);
    if (!e().gtAfterPage()) return;
    reportHeader();
    cardHeader();
    e().sFontbold(false);
    e().sFontunderline(false);
}

void KartisGroupPrinter::cardHeader() {
    // Asks for 1200 of free height before anything is printed, so that the account line and the
    // two heading rows are not split between pages.
    NewPageIfNeeded(1200.0f);
    if (e().gtAfterPage()) reportHeader();
    e().sFontSize(trust_ ? 12 : 10);
    e().sForeColor(kGreen);
    e().sFontunderline(true);
    e().sFontbold(false);
    const RecLkh& rec = card_->rec;
    const QString lineText = KartisAccountLine(KartisGroupOf(choice_.group).lakoachKind, card_->account, rec);
    if (!trust_) e().sFontbold(true);
    e().centerIT(lineText, 2);
    e().sFontbold(false);

    e().sForeColor(kGreen);
    at(colX_[2], QStringLiteral("מספר"));
    at(colX_[3], QStringLiteral("חשבון"));
    at(colX_[4], QStringLiteral("חודש"));
    at(colX_[5], QStringLiteral("תאריך"));
    if (trust_) {
        at(colX_[6], QStringLiteral("מספר"));
        at(colX_[8], QStringLiteral("הוצאות לקוח"));
        at(colX_[9] + 300, QStringLiteral("פקדונות"));
        at(colX_[10], QStringLiteral("שכר טרחה"), true);
    } else {
        at(colX_[6], QStringLiteral("מספר"), true);
    }
    e().sFontunderline(true);
    at(colX_[1], QStringLiteral("ט/מ"));
    const char16_t* const second[6] = {u"תנועה", u"נגדי", u"קליטה", u"ערך", u"אסמכתא", u"פרטים"};
    for (int i = 0; i < 6; ++i) at(colX_[i + 2], QString::fromUtf16(second[i]));
    if (trust_) {
        const QString both = QStringLiteral("חובה    זכות");
        at(colX_[8], both);
        at(colX_[9], both);
        at(colX_[10], both);
        at(colX_[11], QStringLiteral("יתרה"));
    } else {
        at(colX_[8], QStringLiteral("חובה"));
        at(colX_[9], QStringLiteral("זכות"));
        at(colX_[10], QStringLiteral("יתרה"));
    }
    // Black and the size of the body rows are restored here; otherwise the lines would take on the
    // green and the larger size of the headings.
    e().sForeColor(0);
    e().sFontunderline(false);
    e().JumpToNextLine();
    e().sFontSize(trust_ ? 10 : 9);
}

// Font settings are made anew for the line, since the one before may have left the smaller amount
// size behind.
void KartisGroupPrinter::line(const KartisLine& l) {
    e().sFontbold(false);
    e().sFontunderline(false);
    e().sFontSize(trust_ ? 10 : 9);
    const bool document = l.mark == QStringLiteral("מ");
    if (document && (e().gtAfterPage() || !headerPrinted_)) {
        PrintReportHeader(2, title_, false);
        cardHeader();
        headerPrinted_ = true;
        e().sFontbold(false);
        e().sFontunderline(false);
    }
    gKartisRowMark = l.mark;
    at(colX_[1], l.mark);
    at(colX_[2], QString::number(l.number));
    at(colX_[3], l.accountCode);
    // The month of a journal line stands 100 further along than that of a document line, so the
    // two kinds can be told apart in the column.
    at(colX_[4] + (document ? 0 : 100), PadZeros(qint64(l.entryMonth), 2));
    at(colX_[5], l.ScreenDate());
    at(colX_[6], l.reference.trimmed());
    QString details = l.details.trimmed();
    // Replaces the stored details in both layouts. The automatic charge line is excepted and keeps
    // its own text.
    if (document && l.docKind == 10 && !l.charge) details = QStringLiteral("חש/קב שנפרעה מקב' זמנית");
    at(colX_[7], details);
    // Has to come before amountAndBalance(), which prints the balance including this line.
    AddKartisLineToTotals(l, year_.rules());
    amountAndBalance(l);
    // Checked after the row is complete, so the headings of a new page come between two lines and
    // not inside one.
    pageCheck();
}

void KartisGroupPrinter::amountAndBalance(const KartisLine& l) {
    const QString amount = AmountText(l.amount);
    if (!trust_) {
        if (l.debit()) at(colX_[8], amount);
        if (l.credit()) at(colX_[9], amount);
        const double balance = gKartisDebitTotal - gKartisCreditTotal;
        at(colX_[10], AmountText(std::fabs(balance)));
        gKartisLineMark = KartisBalanceSide(balance);
        at(colX_[10] + 1200, gKartisLineMark, true);
        return;
    }
    // The automatic charge line keeps the size 10 that line() set; other trust lines have their
    // amounts in the smaller size.
    if (!l.charge) e().sFontSize(amountFontSize_);
    const KartisRules& rules = year_.rules();
    int pair = 10;
    // An account number of 0 means the year has no such account. Without the test for 0, a line
    // whose own counter account is 0 would match it and land in the wrong pair.
    if (rules.hotzLakoach != 0 && l.account == rules.hotzLakoach) pair = 8;
    else if (rules.pikadon != 0 && l.account == rules.pikadon) pair = 9;
    if (l.debit()) at(colX_[pair], amount);
    else if (l.credit()) at(colX_[pair] + creditOffset_, amount);
    const double balance = KartisTotalsBalance(true);
    at(colX_[11], AmountText(std::fabs(balance)));
    gKartisLineMark = KartisBalanceSide(balance);
    at(colX_[11] + 1200, gKartisLineMark, true);
}

void KartisGroupPrinter::totals() {
    const QString dashes(trust_ ? 15 : 12, QChar(0x2013));
    if (!trust_) {
        at(colX_[8], dashes);
        at(colX_[9], dashes);
        at(colX_[10], dashes, true);
        // The caption ends 200 before the debit column whatever its length: a measured width of
        // 900 makes it start at 7550 - 200 - 900 = 6450.
        at(colX_[8] - 200 - e().gTextWidth(caption_), caption_);
        at(colX_[8], AmountText(gKartisDebitTotal));
        at(colX_[9], AmountText(gKartisCreditTotal));
        const double net = gKartisDebitTotal - gKartisCreditTotal;
        at(colX_[10], AmountText(net));
        gKartisSideMark = KartisBalanceSide(net);
        at(colX_[10] + 1200, gKartisSideMark, true);
        const QString rule(10, QChar('='));
        at(colX_[8], rule);
        at(colX_[9], rule);
        at(colX_[10], rule, true);
        return;
    }
    const double debit[3] = {gHotzDebit, gPikadonDebit, gOtherDebit};
    const double credit[3] = {gHotzCredit, gPikadonCredit, gOtherCredit};
    e().sFontSize(amountFontSize_);
    for (int i = 0; i < 3; ++i) at(colX_[8 + i], dashes, i == 2);
    e().sFontSize(amountFontSize_);
    at(colX_[8] - 1500, QStringLiteral("סה\"כ תנועות בחובה"));
    for (int i = 0; i < 3; ++i) at(colX_[8 + i], AmountText(debit[i]), i == 2);
    e().sFontSize(amountFontSize_);
    at(colX_[8] - 1500, QStringLiteral("סה\"כ תנועות בזכות"));
    for (int i = 0; i < 3; ++i) at(colX_[8 + i] + creditOffset_, AmountText(credit[i]), i == 2);
    const QString rule(15, QChar('='));
    for (int i = 0; i < 3; ++i) at(colX_[8 + i], rule, i == 2);
    e().sFontSize(amountFontSize_);
    at(colX_[8] - 1500, QStringLiteral("יתרות נטו"));
    for (int i = 0; i < 3; ++i) {
        const double net = debit[i] - credit[i];
        // The sign is shown by position: debits of 500 against credits of 800 give -300, printed
        // as 300 in the credit place of the pair.
        at(colX_[8 + i] + (net >= 0 ? 0 : creditOffset_), AmountText(std::fabs(net)), i == 2);
    }
}

void KartisGroupPrinter::breakdown() {
    const float nameX = trust_ ? colX_[9] - 600 : colX_[8] - 600;
    const float amountX = trust_ ? colX_[11] : colX_[10];
    e().sFontSize(10);
    e().sFontunderline(true);
    at(trust_ ? colX_[9] + 400 : colX_[8] - 600, QStringLiteral("פרוט היתרה כולל מע\"מ לפי חשבון נגדי"));
    e().sFontunderline(false);
    e().JumpToNextLine();
    gKartisByAccountSum = 0;
    const std::int32_t count = year_.rules().indCount();
    // Accounts count from 1. The second condition keeps the index inside the vector should it be
    // shorter than the year's index.
    for (std::int32_t k = 1; k <= count && std::size_t(k) < gKartisBalances.size(); ++k) {
        const double net = gKartisBalances[std::size_t(k)];
        // A balance that rounds to zero is left out of both the list and the sum below it.
        if (RoundAmount2(net) == 0) continue;
        // Set for each row, because a page break in pageCheck() leaves the size that cardHeader()
        // ends with.
        e().sFontSize(amountFontSize_);
        gKartisByAccountSum += net;
        at(nameX, year_.AccountName(k));
        at(amountX, AmountText(std::fabs(net)));
        gKartisSideMark = SideMarkText(net > 0);
        at(amountX + 1200, gKartisSideMark, true);
        pageCheck();
    }
    e().sFontSize(amountFontSize_);
    at(amountX, QString(12, QChar(0x2013)), true);
    at(amountX - 200 - e().gTextWidth(caption_), caption_);
    at(amountX, AmountText(std::fabs(gKartisByAccountSum)));
    gKartisSideMark = KartisBalanceSide(gKartisByAccountSum);
    at(amountX + 1200, gKartisSideMark, true);
    at(amountX, QString(12, QChar('=')), true);
}

void KartisGroupPrinter::withholding(const KartisGroupCard& card) {
    if (card.withholding.empty()) return;
    e().JumpToNextLine();
    pageCheck();
    e().sFontbold(true);
    e().sFontunderline(true);
    at(colX_[7], QStringLiteral("פרוט מס במקור שנוכה על ידי הלקוח"));
    at(colX_[9], QStringLiteral("ברוטו"));
    at(colX_[10], QStringLiteral("מס במקור"), true);
    e().sFontbold(false);
    e().sFontunderline(false);
    double gross = 0, tax = 0;
    const QString gap(5, QChar(' '));
    for (const KartisWithholding& w : card.withholding) {
        pageCheck();
        // The date is cut from its stored digits: "05032024" prints as 05/03/2024.
        at(colX_[5], QStringLiteral("מס' תנועה בקליטת מס במקור: ") + PadZeros(qint64(w.number), 4) + gap +
                         QStringLiteral("חודש הקליטה: ") + PadZeros(qint64(w.month), 2) + gap +
                         QStringLiteral("תאריך: ") + w.date.left(2) + QLatin1Char('/') + w.date.mid(2, 2) +
                         QLatin1Char('/') + w.date.right(4));
        at(colX_[9], AmountText(w.gross));
        at(colX_[10], AmountText(w.tax), true);
        gross += w.gross;
        tax += w.tax;
    }
    // With a single record the total would only repeat the row above, so it is printed from two
    // records on.
    if (card.withholding.size() > 1) {
        e().sFontbold(true);
        at(colX_[8] - 500, QStringLiteral("סך הכל מס במקור"));
        at(colX_[9], AmountText(gross));
        at(colX_[10], AmountText(tax), true);
        e().sFontbold(false);
        e().JumpToNextLine();
        pageCheck();
    }
}

void KartisGroupPrinter::card(const KartisGroupCard& card) {
    // Borrowed for the length of this call so that headings repeated on later pages can name the
    // account; reset to null at the end.
    card_ = &card;
    // Must precede the first line, or the balance would carry on from the card before.
    ClearKartisTotals(year_.rules().indCount());
    gKartisRowMark = QStringLiteral(" ");
    gKartisBalance = 0;
    gKartisSideMark = QStringLiteral(" ");
    // A further card normally continues on the page where the last one ended, with its own
    // headings but no new report header.
    if (e().gtAfterPage() || !headerPrinted_) {
        PrintReportHeader(2, title_, false);
        headerPrinted_ = true;
    }
    cardHeader();
    for (const KartisLine& l : card.lines) line(l);
    totals();
    breakdown();
    withholding(card);
    card_ = nullptr;
}

} // namespace kem
