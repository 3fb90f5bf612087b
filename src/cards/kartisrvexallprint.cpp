/*
 * Prints account cards through the shared print engine that e() returns. After begin(), each
 * card() call prints a heading, the movement rows and the totals block, and end() closes the job.
 * The engine's after-page state steers the paging: begin() sets it, and card(), heading() and
 * afterLine() test it to know when the page header is due. card_ points at the caller's card only
 * while card() runs, and heading() and totals() read the account through it.
 */
#include "cards/kartisrvexallprint.h"

#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"

namespace kem {

namespace {

// Red sits in the low byte and blue in the high one, the reverse of the usual web notation.
constexpr std::int32_t kBlue = 0xFF0000;  // RGB(0, 0, 255)
constexpr std::int32_t kGreen = 0x008000; // RGB(0, 128, 0)

} // namespace

RvexAllPrinter::RvexAllPrinter(const RvexAllChoice& choice, const QString& year)
    : choice_(choice), year_(year), period_(RvexAllPeriodCaption(choice, year)),
      totalsCaption_(RvexAllTotalsCaption(choice, year)) {
    // Column 1 at 2000, each next one after the width of the one before and
    // a gap of 100; the mark 300 before column 1.
    static const float widths[9] = {600, 600, 1100, 850, 2900, 600, 280, 1200, 1200};
    x_[1] = 2000;
    // Column 2 falls at 2000 + 600 + 100 = 2700 and column 3 at 3400; the chain ends with column 8
    // at 9630, column 9 at 10930 and column 10 at 12230.
    for (int i = 2; i <= 10; ++i) x_[std::size_t(i)] = x_[std::size_t(i - 1)] + widths[i - 2] + 100;
    x_[0] = 1700;
}

TiloPrintEngine& RvexAllPrinter::e() const { return ReportEngine(); }

void RvexAllPrinter::atX(float x, const QString& text, bool endLine) {
    // Positions are offsets from the right margin, so x_ needs no change when the margin moves.
    e().sCurrentX(e().gtRightMargin() + x);
    e().printText(text, endLine ? 2 : 1);
}

void RvexAllPrinter::at(int col, const QString& text, bool endLine) { atX(x_[std::size_t(col)], text, endLine); }

void RvexAllPrinter::begin() {
    OpenPrintPreview();
    e().sFontName(QStringLiteral("arial"));
    e().sFontSize(9);
    e().sFontbold(false);
    e().stPrinterLandscape(true);
    // The first line printed brings the page header.
    e().stAfterPage(true);
}

void RvexAllPrinter::end() {
    e().fxHscrollValue(2);
    e().printLastPage();
}

void RvexAllPrinter::pageHeader() {
    e().stPrinterLandscape(true);
    PrintReportHeader(2, QString(), false);
    // Sets the row font again after the report header, so that rows do not depend on what the
    // header left behind.
    e().sFontName(QStringLiteral("arial"));
    e().sFontSize(9);
    e().sFontbold(false);
    e().sFontunderline(false);
    e().sForeColor(0);
}

void RvexAllPrinter::heading(bool continued) {
    // Passes 1500 where afterLine() passes 800, so a heading demands more room than a single row
    // does.
    NewPageIfNeeded(1500.0f);
    if (e().gtAfterPage()) pageHeader();
    e().sFontName(QStringLiteral("arial"));
    e().sFontSize(12);
    e().sForeColor(kBlue);
    e().sCurrentY(e().gCurrentY() + 280);
    e().RightIT((continued ? QStringLiteral("המשך כרטיס מס' ") : QStringLiteral("כרטיס מס' ")) +
                    QString::number(card_->account) + QStringLiteral("  ") + card_->name + QString(7, QChar(' ')) +
                    period_,
                2);
    e().fxPrintingChars(0, 0, 150, 0, 2, 1);

    e().sForeColor(kGreen);
    static const char16_t* const first[11] = {u"",      u"מספר", u"חודש",     u"תאריך", u"מספר", u"",
                                              u"מס' לקוח/", u"",  u"סכום",     u"סכום",  u"סכום"};
    static const char16_t* const second[11] = {u"ט",      u"תנועה", u"קליטה",          u"ערך",
                                               u"אסמכתא", u"פרטים", u"ספק",            u"ח/ז",
                                               u"כולל מע\"מ", u"המע\"מ", u"ללא מע\"מ"};
    // Columns without an upper label are skipped, but column 10 is printed in any case because it
    // ends the line.
    for (int c = 0; c <= 10; ++c)
        if (first[c][0] != 0 || c == 10) at(c, QString::fromUtf16(first[c]), c == 10);
    e().sFontunderline(true);
    for (int c = 0; c <= 10; ++c) at(c, QString::fromUtf16(second[c]));
    e().sForeColor(0);
    e().sFontbold(false);
    e().sFontunderline(false);
    // No column of the second label row ends the line, so it is closed here, once the underline is
    // off.
    e().JumpToNextLine();
    e().sFontSize(9);
}

// After a line: a new page when the line reached the page's end, with the
// page header and the account's heading again.
void RvexAllPrinter::afterLine() {
    NewPageIfNeeded(800.0f);
    if (!e().gtAfterPage()) return;
    pageHeader();
    heading(true);
}

void RvexAllPrinter::card(const RvexAllCard& card) {
    // Must be set before heading() and totals() run. It is cleared at the end because the caller
    // may refill or drop the card afterwards.
    card_ = &card;
    // The heading waits for the first line, so a card without lines prints neither heading nor
    // totals.
    bool headed = false;
    for (const RvexAllLine& l : card.lines) {
        if (e().gtAfterPage()) pageHeader();
        if (!headed) {
            heading(false);
            headed = true;
        }
        if (l.draft) at(0, QStringLiteral("ט"));
        at(1, QString::number(l.number));
        at(2, QString::number(l.month));
        at(3, l.date);
        at(4, l.reference);
        at(5, l.details);
        if (l.customer > 0) {
            at(6, QString::number(l.customer));
            at(7, l.side);
        }
        at(8, AmountText(l.amount));
        at(9, AmountText(l.vat));
        // The same difference that RvexAllRun::line adds to period[2], so the column agrees with
        // its total. It is printed last because it ends the row.
        at(10, AmountText(l.amount - l.vat), true);
        afterLine();
    }
    if (headed) totals();
    card_ = nullptr;
}

void RvexAllPrinter::amountRule(const QString& rule) {
    at(8, rule);
    at(9, rule);
    at(10, rule, true);
}

void RvexAllPrinter::totalsLine(const QString& label, const std::array<double, 3>& sums) {
    // Subtracting the text width makes labels of any length stop at the same point, 600 before
    // column 8: a label 2000 wide starts at 9630 - 600 - 2000 = 7030.
    atX(x_[8] - 600 - e().gTextWidth(label), label);
    at(8, AmountText(sums[0]));
    at(9, AmountText(sums[1]));
    at(10, AmountText(sums[2]), true);
}

// The totals block. A page that ends inside it goes on with the account's
// heading, as it does between lines.
void RvexAllPrinter::totals() {
    const RvexAllCard& c = *card_;
    const QString dashes(12, QChar(0x2013));
    amountRule(dashes);
    afterLine();
    totalsLine(totalsCaption_, c.period);
    afterLine();
    // Without an earlier amount, or when the range starts in January, the block goes straight from
    // the period line to the closing rule.
    if (c.earlier[0] != 0 && choice_.fromMonth > 1) {
        // A range starting in month 3 of 2024 is labelled 01/03/2024.
        totalsLine(QStringLiteral("תנועות קודמות מצטברות ליום 01/") + PadZeros(qint64(choice_.fromMonth), 2) +
                       QLatin1Char('/') + year_,
                   c.earlier);
        afterLine();
        amountRule(dashes);
        afterLine();
        // Closing figures are earlier plus period, column by column: 100 before the range and 50
        // within it print 150.
        totalsLine(QStringLiteral("יתרות לסוף חודש ") + MonthName(choice_.toMonth) + QLatin1Char(' ') + year_,
                   {c.period[0] + c.earlier[0], c.period[1] + c.earlier[1], c.period[2] + c.earlier[2]});
        afterLine();
    }
    // No afterLine() follows the closing rule, because a continuation heading would be wrong for a
    // finished account; the next card's heading() checks the room itself.
    amountRule(QString(10, QChar('=')));
}

} // namespace kem
