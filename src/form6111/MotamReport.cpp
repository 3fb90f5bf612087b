/*
 * Prints the reconciliation report from the lines file and the year settings through the shared
 * print engine. A run copies all records, scans them for what is present, measures its rules, and
 * then prints the heading, the book result, the adjustment blocks, and the information lines,
 * notes and signature where they apply. The running result is kept in the global gMotamAdjusted,
 * which starts at the book profit and is changed by each block in printing order. Font, position
 * and column are state of the engine, so each step sets them again before it prints or measures.
 */
#include "form6111/MotamReport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "form6111/MotamFile.h"
#include "form6111/MotamGrid.h"
#include "form6111/MotamSettings.h"
#include "form6111/globals.h"
#include "platform/Controls.h"
#include "platform/Interaction.h"
#include "platform/cp1255.h"
#include "printengine/ReportAdapters.h"
#include "printengine/RuleLayout.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/frmTiloPP1RTL.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"

namespace kem {
namespace {

const QChar kEnDash(0x2013);
const QChar kMacron(0x00AF);
constexpr float kTextX = 350, kCaptionX = 1000, kLineX = 6500, kTotalX = 8200;
const QString kCrLf = QStringLiteral("\r\n");

TiloPrintEngine& E() { return ReportEngine(); }

// ---- Engine shorthands ----------------------------------------------------------
void Column(int col) { E().sTurExcel(col, false, 0, 0, 0); }
void At(float x) { E().sCurrentX(x); }
// An entr of 2 ends the line and 1 stays on it. An empty text with 2 still moves down, so a caller
// can leave an amount out without the next line printing over this one.
void Text(const QString& t, std::int32_t entr) {
    if (t.isEmpty() && entr == 2) E().JumpToNextLine();
    else E().printText(t, entr);
}
// Sets every font attribute, since styles set earlier would otherwise carry over. The rules are
// measured and printed under this same font, which keeps their lengths right.
void PlainFont(float size) {
    E().sFontName(QStringLiteral("david"));
    E().sFontSize(size);
    E().sFontbold(false);
    E().sFontitalic(false);
    E().sFontunderline(false);
}
void EqualsRule() {
    std::int32_t entr = 2, kind = 2;
    E().fxPrintingChars(0, 0, std::int16_t('='), 0, entr, kind);
}

// The sign is dropped here, so the caller must show it, by parentheses or by the block the amount
// stands in.
QString Plain(double v) { return Format(std::fabs(v), QStringLiteral("#,###")); }
void Paren(double v, std::int32_t entr) {
    BackByParen();
    Text(QStringLiteral("(") + Plain(v) + QStringLiteral(")"), entr);
}
// One en dash for 0, centred under the reference text's width.
void Dash(const QString& reference, std::int32_t entr) {
    // The width is taken in the font current at the call. A reference 600 wide puts the dash at
    // 8200 + 300 - 120 = 8380.
    const float w = E().gTextWidth(reference);
    At(kTotalX + w / 2 - 120);
    Text(QString(kEnDash), entr);
}
// Plain above 0, in parentheses below; 0 as `zero` says.
enum class Zero { Nothing, Paren, Dash };
// By default a zero prints nothing, but with entr 2 it still ends the line.
void Amount(double v, std::int32_t entr, Zero zero = Zero::Nothing, const QString& reference = QString()) {
    if (v > 0) Text(Plain(v), entr);
    else if (v < 0) Paren(v, entr);
    else if (zero == Zero::Paren) Paren(v, entr);
    else if (zero == Zero::Dash) Dash(reference, entr);
    else if (entr == 2) E().JumpToNextLine();
}

// The shortest run of `c` at least `target` wide in the current font.
QString RuleOf(QChar c, float target) {
    QString rule;
    // The step limit ends the loop even if the engine reports no growing width. A target of 0
    // gives an empty rule.
    for (int i = 0; i < kMaxRuleSteps && E().gTextWidth(rule) < target; ++i) rule += c;
    return rule;
}

// A text may end in a control character that places its continuation: # puts it on the same line,
// @ on the next. Other endings, and an empty text, give a null QChar.
QChar Mark(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    const QChar c = t.back();
    return c == QChar('#') || c == QChar('@') ? c : QChar();
}
QString WithoutMark(const QString& text) {
    const QString t = text.trimmed();
    return Mark(t).isNull() ? t : t.left(t.size() - 1).trimmed();
}

// One run of the report.
class Run {
public:
    explicit Run(std::int16_t noFinish) : noFinish_(noFinish) {}
    void go();

private:
    QChar flag(int n) const { return MotamFlag(gRecHgdrWin, n); }
    int flagValue(int n) const { return MotamFlagValue(gRecHgdrWin, n); }
    void emptyLines(int n) { PrintEmptyLines(std::int16_t(flagValue(n)), 0); }
    // Record numbers count from 1 as in the file, so recs_ must be filled before this or any
    // method built on it is called.
    const RecMtn& rec(int n) const { return recs_[std::size_t(n - 1)]; }
    bool printAlways(int n) const { return rec(n).PrintAlways[0].at(0) == QChar('1'); }
    bool printAlways2(int n) const { return rec(n).PrintAlways[1].at(0) == QChar('1'); }
    // Only a refused amount fails. Zero amounts count as taken, so a line printed because of its
    // mark needs no special case.
    bool taken(int n) const { return MotamFirstTake(n, rec(n).Amount, gShnatMasNum) != MotamTake::Refused; }

    void stop(const QString& text);
    void scan();
    void rules();
    void header();
    void columnHeading();
    void details(int n);
    void line(int n, int count, bool withAmount);
    void blockTotal(int record, double total, int kind);
    void caption(const QString& t1, const QString& t2, float x, double amount);
    void resultLine(int record, double amount, int textStyle, int amountStyle);
    void shortForm();
    void blocks();
    void information();
    void notes();
    void signature();

    std::int16_t noFinish_;
    std::vector<RecMtn> recs_;
    double book_ = 0;
    double carried_ = 0;
    int addCount_ = 0, lessCount_ = 0, inflCount_ = 0;
    // Sums of the scan, used to size the rules. The totals that are printed are summed again in
    // blocks(), where refused amounts are left out.
    double addTotal_ = 0, lessTotal_ = 0, inflTotal_ = 0;
    bool hasAdd_ = false, hasLess_ = false, hasInfl_ = false, hasInfo_ = false, hasAfterLaw_ = false,
         hasNotes_ = false;
    double maxAbs_ = 0;
    QString label1_, label2_;
    QString lineRule_, totalRule_, closingRule_;
};

// Reports the reason and closes the preview if one is open. It does not end the run, so go() must
// return right after it.
void Run::stop(const QString& text) {
    Beep();
    MsgBoxRequest r;
    r.text = text;
    gMsgAnswer = ShowMsgBox(r);
    if (frmTiloPP1RTL* preview = PrintPreviewWindow()) preview->ClosePrintpreview();
}

void Run::scan() {
    for (int n = 1; n <= 12; ++n)
        if (rec(n).SecondAmount[0] != 0) hasAfterLaw_ = true;
    // Notes run only when a note row holds something to print.
    for (int n = 14; n <= kMtnSecondRecords; ++n) {
        const RecMtn& r = rec(n);
        if (!r.SecondText[0].isBlank() || !r.SecondText[1].isBlank() || r.SecondAmount[0] != 0 ||
            r.SecondText[2].trimmed().size() > 2)
            hasNotes_ = true;
    }
    // The settings must be read before the book profit, the carried loss and the print flags are
    // taken from gRecHgdrWin, so the scan comes before everything that prints.
    ReadHagdarotRecord();
    book_ = gRecHgdrWin.netProfit;
    gMotamBookProfit = book_;
    carried_ = MotamCarriedAmount(gRecHgdrWin);
    for (int n = 1; n <= kMtnRecords; ++n) {
        const RecMtn& r = rec(n);
        // A record takes part when it has an amount or its print-always mark is set. Marked zero
        // lines are counted too, because they are printed and so decide whether a block needs its
        // own total.
        if (!printAlways(n) && r.Amount == 0) continue;
        maxAbs_ = std::max(maxAbs_, std::fabs(double(r.Amount)));
        if (n >= 3 && n <= 40) {
            hasAdd_ = true;
            ++addCount_;
            addTotal_ += r.Amount;
        } else if (n >= 43 && n <= 80) {
            hasLess_ = true;
            ++lessCount_;
            // Deductions are stored negative and summed here by size, while the inflation block
            // below keeps its signs.
            lessTotal_ += std::fabs(double(r.Amount));
        } else if (n >= 83 && n <= 110) {
            hasInfl_ = true;
            ++inflCount_;
            inflTotal_ += r.Amount;
        } else if (n >= 113 && n <= 121 && r.Amount != 0) {
            hasInfo_ = true;
        }
    }
}

// Each rule gets as long as the widest amount that can stand above it. The width is measured in
// the style of the amounts, and only then is the font switched to the one the rule is printed in;
// swapping these steps would give a wrong length.
void Run::rules() {
    const double line = std::max({maxAbs_, std::fabs(addTotal_), std::fabs(lessTotal_), std::fabs(inflTotal_)});
    const QString mask1 = AmountMask(line) > 0 ? gAmountMask : QString();
    const double running = std::max({std::fabs(book_), std::fabs(book_ + addTotal_),
                                     std::fabs(book_ + addTotal_ + lessTotal_),
                                     std::fabs(book_ + addTotal_ + lessTotal_ + inflTotal_)});
    const QString mask2 = AmountMask(running) > 0 ? gAmountMask : QString();

    SetPrintStyle(104);
    float target = E().gTextWidth(mask1);
    PlainFont(10);
    lineRule_ = RuleOf(kEnDash, target);

    // Takes the larger of the two styles used for results. The size array counts from 0, so
    // entries 128 and 104 belong to styles 129 and 105.
    SetPrintStyle(gRecHgdrWin.fontSize[128] > gRecHgdrWin.fontSize[104] ? 129 : 105);
    target = E().gTextWidth(mask2);
    // With no mask there is no width to match, so the shekel sign sets the length and the rule
    // does not vanish.
    if (target == 0) {
        SetPrintStyle(10);
        target = E().gTextWidth(gShekelSign);
    }
    PlainFont(10);
    totalRule_ = RuleOf(kEnDash, target);
    PlainFont(8);
    closingRule_ = RuleOf(QChar('='), target);
}

} // namespace

QString MotamTikNumber() {
    // A number that is empty or evaluates to zero counts as absent. The number of the file itself
    // comes first, then the one in the settings, and the result is empty when both are absent.
    const auto number = [](const QString& n) { return n.isEmpty() || Val(n) == 0 ? QString() : n; };
    const QString own = number(gRecHkm.TikMasHachnasa.trimmed());
    return own.isEmpty() ? number(gRecHgdrWin.f6111Num[1].trimmed()) : own;
}

namespace {

// Also called by information() and notes() after a page break, so it must not depend on where in
// the report it is printed.
void Run::header() {
    PrintEmptyLines(std::int16_t(flagValue(43)), 0);
    const auto centred = [](const QString& t) {
        E().sTurExcel(1, true, 1, 3, 2);
        E().centerIT(t, 2);
    };
    SetPrintStyle(1);
    centred(gTikName);
    ReportSpacingLine();
    SetPrintStyle(2);
    centred(QStringLiteral("תיק מספר ") + MotamTikNumber());
    ReportSpacingLine();
    SetPrintStyle(2);
    centred(QStringLiteral("דוח התאמה לצרכי מס הכנסה"));
    ReportSpacingLine();
    SetPrintStyle(2);
    centred(QStringLiteral("לשנת המס ") + gShnatMas);
    PrintEmptyLines(std::int16_t(flagValue(37)), 1);
}

void Run::columnHeading() {
    SetPrintStyle(10);
    E().sFontunderline(true);
    // The inner amount column gets its sign only when some block has two or more lines, because
    // line() puts the amount of a single line straight into the total column.
    if (addCount_ > 1 || lessCount_ > 1 || inflCount_ > 1) {
        At(kLineX);
        Column(2);
        Text(gShekelSign, 1);
    }
    At(kTotalX);
    Column(3);
    Text(gShekelSign, 2);
}

// The details of a first-section record with their continuation, staying on the line.
void Run::details(int n) {
    const RecMtn& r = rec(n);
    const QString d = r.Details.trimmed();
    const QChar mark = Mark(d);
    if (mark == QChar('#')) {
        Text(WithoutMark(d) + QChar(' ') + r.DetailsMore.trimmed(), 1);
    } else if (mark == QChar('@')) {
        Text(WithoutMark(d), 1);
        // After the jump, position and column have to be set again for the continuation. Without a
        // mark the continuation text is not printed at all.
        E().JumpToNextLine();
        At(kTextX);
        Column(1);
        Text(r.DetailsMore.trimmed(), 1);
    } else {
        Text(d, 1);
    }
}

void Run::line(int n, int count, bool withAmount) {
    At(kTextX);
    Column(1);
    details(n);
    // The only line of a block needs no total below it, so its amount goes into the total column.
    // Without an amount the line is left open at that position for the caller to finish.
    At(count < 2 ? kTotalX : kLineX);
    if (!withAmount) return;
    Column(2);
    // An amount on the wrong side of its block is not printed.
    Text(taken(n) ? Plain(rec(n).Amount) : QString(), 2);
}

void Run::blockTotal(int record, double total, int kind) {
    At(kLineX);
    Column(2);
    PlainFont(10);
    Text(lineRule_, 2);
    SetPrintStyle(104);
    const RecMtn& r = rec(record);
    if (!r.Details.isBlank()) caption(r.Details.trimmed(), r.DetailsMore.trimmed(), kCaptionX, total);
    At(kTotalX);
    Column(3);
    // A negative total appears in parentheses. A zero total is a dash in the inflation block (kind
    // 3) and goes through the parentheses form in the others.
    Amount(total, 2, kind == 3 ? Zero::Dash : Zero::Paren, totalRule_);
}

void Run::caption(const QString& t1, const QString& t2, float x, double amount) {
    At(x);
    Column(1);
    const QChar mark = Mark(t1);
    // The wording function treats values up to zero as profit, hence the reversed sign: an
    // adjusted profit of 500 is passed as -500. Only the first text is chosen this way; the
    // continuation is printed as it stands.
    const QString first = ChooseProfitLossWording(-amount, WithoutMark(t1));
    if (mark == QChar('#')) {
        Text(first + QChar(' ') + t2.trimmed(), 1);
    } else if (mark == QChar('@')) {
        Text(first, 1);
        E().JumpToNextLine();
        At(x);
        Column(1);
        Text(t2.trimmed(), 1);
    } else {
        Text(first, 1);
    }
}

void Run::resultLine(int record, double amount, int textStyle, int amountStyle) {
    QString t1, t2;
    // 140 is a grid row, not a record. Its caption lies in the second section of record 12, and
    // rec(140) would reach beyond the 128 records.
    if (record == 140) {
        t1 = rec(12).SecondText[0].trimmed();
    } else {
        t1 = rec(record).Details.trimmed();
        t2 = rec(record).DetailsMore.trimmed();
    }
    SetPrintStyle(std::int16_t(textStyle));
    caption(t1, t2, kTextX, amount);
    At(kTotalX);
    // Set only after the caption, so that the caption keeps its own style on the shared line.
    SetPrintStyle(std::int16_t(amountStyle));
    Column(3);
    Amount(amount, 2, Zero::Dash, gShekelSign);
}

// Used when nothing adjusts the book result: that result is itself the adjusted one, and its sign
// picks the profit or the loss caption. Zero prints as a dash over the closing rule.
void Run::shortForm() {
    SetPrintStyle(129);
    At(kTotalX);
    EqualsRule();
    At(kTextX);
    Column(1);
    Text((book_ >= 0 ? QStringLiteral("רווח מותאם לצרכי מס הכנסה לשנת המס")
                     : QStringLiteral("הפסד מותאם לצרכי מס הכנסה לשנת המס")) +
             QChar(' ') + gShnatMas,
         1);
    At(kTotalX);
    Column(3);
    if (book_ != 0) {
        Amount(book_, 2);
        At(kTotalX);
        Column(3);
        EqualsRule();
    } else {
        Dash(gShekelSign, 2);
        At(kTotalX);
        Column(3);
        PlainFont(8);
        Text(closingRule_, 2);
    }
}

// Each part adds to gMotamAdjusted before printing its result. With a book profit of 10000,
// additions of 1500, deductions of 500 and carried losses of 4000 in 2010, the subtotal is 11000
// and the result 7000; an after-law line of -1000 then brings it to 6000.
void Run::blocks() {
    double printedAdd = 0, printedLess = 0, printedInfl = 0;
    const bool profit = book_ >= 0;
    if (hasAdd_) {
        SetPrintStyle(101);
        At(kTextX);
        Column(1);
        Text(label1_, 2);
        if (!rec(2).Details.isBlank()) {
            At(kTextX);
            Column(1);
            Text(MotamRightTrimmed(rec(2).Details.str()), 2);
        }
        for (int n = 3; n <= 40; ++n) {
            // A marked record is printed whatever its amount. If that amount is on the wrong side,
            // the line appears without it, and the check below keeps it out of the total.
            if (!printAlways(n) && rec(n).Amount <= 0) continue;
            if (taken(n)) printedAdd += rec(n).Amount;
            emptyLines(35);
            SetPrintStyle(104);
            line(n, addCount_, true);
        }
        // A single line already stands in the total column, so a block total would repeat it.
        if (addCount_ > 1) {
            emptyLines(35);
            SetPrintStyle(104);
            blockTotal(profit ? 124 : 125, printedAdd, 1);
        }
    }
    if (hasLess_) {
        if (addCount_ == 1 && flagValue(35) > 0) E().JumpToNextLine();
        SetPrintStyle(102);
        At(kTextX);
        Column(1);
        Text(label2_, 2);
        if (!rec(42).Details.isBlank()) {
            At(kTextX);
            Column(1);
            Text(rec(42).Details.trimmed(), 2);
        }
        for (int n = 43; n <= 80; ++n) {
            if (!printAlways(n) && rec(n).Amount >= 0) continue;
            if (taken(n)) printedLess += std::fabs(double(rec(n).Amount));
            emptyLines(35);
            SetPrintStyle(104);
            line(n, lessCount_, true);
        }
        if (lessCount_ > 1) {
            emptyLines(35);
            SetPrintStyle(104);
            // Summed as a positive number and handed over negative, so that deductions of 300 and
            // 200 show as (500).
            blockTotal(profit ? 124 : 125, -printedLess, 1);
        }
    }
    // The subtotal is also printed when only a carried loss exists, because the loss is deducted
    // from it further down.
    if (carried_ > 0 || hasAdd_ || hasLess_) {
        gMotamAdjusted += printedAdd - printedLess;
        At(kTotalX);
        Column(3);
        PlainFont(10);
        Text(totalRule_, 2);
        const RecMtn& r = rec(126);
        // The caption can be left out when an inflation block follows, since that block ends with
        // its own result line. The amount is printed either way.
        if (carried_ > 0 || !hasInfl_ || !r.DetailsMore.isBlank()) {
            At(kTextX);
            SetPrintStyle(100);
            if (gShnatMasNum > kMotamInflationLastYear) {
                // With a carried loss this is only the result of the year itself; the final
                // caption is kept for the line after the deduction. Without one, this line already
                // takes the final caption.
                const QString t = carried_ > 0 ? QStringLiteral("הפסד/רווח שנוצר השנה") : kMotamFinalCaption;
                Column(1);
                Text(ChooseProfitLossWording(-gMotamAdjusted, t), 1);
            } else {
                const QString d = r.Details.trimmed();
                if (Mark(d).isNull()) {
                    Column(1);
                    Text(d, 1);
                } else {
                    caption(d, r.DetailsMore.trimmed(), kTextX, gMotamAdjusted);
                }
            }
        }
        At(kTotalX);
        SetPrintStyle(129);
        Column(3);
        Amount(gMotamAdjusted, 2, Zero::Dash, lineRule_);
    }
    // Reached only for years up to 2007, as go() stops the report when a later year holds such
    // records.
    if (hasInfl_) {
        E().JumpToNextLine();
        SetPrintStyle(103);
        for (int n : {81, 82}) {
            At(kTextX);
            Column(1);
            Text(MotamRightTrimmed(rec(n).Details.str()), 2);
        }
        for (int n = 83; n <= 110; ++n) {
            if (!printAlways(n) && rec(n).Amount == 0) continue;
            printedInfl += rec(n).Amount;
            emptyLines(35);
            At(kTextX);
            SetPrintStyle(104);
            // Printed without its amount, because amounts here have both signs and must show them:
            // 300 and -800 print as 300 and (800), and the total as (500).
            line(n, inflCount_, false);
            Column(2);
            Amount(rec(n).Amount, 2);
        }
        if (inflCount_ > 1) {
            emptyLines(35);
            SetPrintStyle(104);
            blockTotal(127, printedInfl, 3);
        }
        gMotamAdjusted += printedInfl;
        At(kTotalX);
        Column(3);
        PlainFont(10);
        Text(totalRule_, 2);
        SetPrintStyle(105);
        resultLine(128, gMotamAdjusted, 105, 105);
    }
    if (carried_ > 0 && gShnatMasNum > kMotamInflationLastYear) {
        At(kTextX);
        SetPrintStyle(104);
        Column(1);
        Text(MotamCarriedHeading(gRecHgdrWin), 1);
        At(kTotalX);
        Column(3);
        Paren(carried_, 2);
        At(kTotalX);
        PlainFont(10);
        Text(totalRule_, 2);
        At(kTextX);
        SetPrintStyle(105);
        // Deducted before the caption is chosen, since the loss can turn a profit into a loss and
        // the wording must follow the new value.
        gMotamAdjusted -= carried_;
        Column(1);
        Text(ChooseProfitLossWording(-gMotamAdjusted, kMotamFinalCaption), 1);
        At(kTotalX);
        Column(3);
        Amount(gMotamAdjusted, 2, Zero::Dash, lineRule_);
    }
    At(kTotalX);
    SetPrintStyle(104);
    if (hasAfterLaw_) {
        for (int n = 1; n <= 12; ++n) {
            const RecMtn& r = rec(n);
            // A line with neither amount nor mark is skipped, but its third text, if it has one,
            // is still printed alone.
            if (r.SecondAmount[0] == 0 && !printAlways2(n)) {
                if (!r.SecondText[2].isBlank()) {
                    At(kTextX);
                    Column(1);
                    Text(r.SecondText[2].trimmed(), 2);
                }
                continue;
            }
            gMotamAdjusted += r.SecondAmount[0];
            At(kTextX);
            Column(1);
            Text(MotamRightTrimmed(r.SecondText[0].str()) + MotamRightTrimmed(r.SecondText[1].str()), 1);
            At(kTotalX);
            if (r.SecondAmount[0] == 0) {
                E().JumpToNextLine();
            } else {
                Column(3);
                Amount(r.SecondAmount[0], 2);
            }
        }
        At(kTotalX);
        Column(3);
        PlainFont(10);
        Text(totalRule_, 2);
        SetPrintStyle(105);
        // The last result line, with all after-law amounts included. Its caption comes from record
        // 12.
        resultLine(140, gMotamAdjusted, 105, 105);
        At(kTotalX);
    }
    Column(3);
    PlainFont(8);
    Text(closingRule_, 2);
}

void Run::information() {
    // Depending on the setting, the information starts on a new page, which needs the heading
    // again, or follows after a blank line.
    if (flag(47) == QChar('1')) {
        E().printPage();
        header();
    } else {
        E().JumpToNextLine();
    }
    if (printAlways(112)) {
        SetPrintStyle(134);
        At(kTextX);
        Column(1);
        Text(rec(112).Details.trimmed(), 2);
        E().sFontSize(10);
        E().JumpToNextLine();
    }
    for (int n = 113; n <= 121; ++n) {
        if (rec(n).Amount == 0) continue;
        At(kTextX);
        Column(1);
        SetPrintStyle(130);
        details(n);
        At(kTotalX);
        SetPrintStyle(104);
        Column(3);
        // These amounts are for information only and do not change gMotamAdjusted. They are
        // formatted with their own sign instead of parentheses.
        Text(Format(double(rec(n).Amount), QStringLiteral("#,###")), 2);
        At(kTotalX);
        SetPrintStyle(104);
        Column(3);
        EqualsRule();
    }
}

void Run::notes() {
    // Carries over from one note to the next and suppresses the spacing before a plain note. It is
    // set after a # note and when the next note begins with a rule character, so that a drawn rule
    // stays close to the line above it.
    bool noSpacing = false;
    if (flag(48) == QChar('1')) {
        E().printPage();
        header();
    }
    for (int n = 14; n <= kMtnSecondRecords; ++n) {
        const RecMtn& r = rec(n);
        const QString first = r.SecondText[0].trimmed();
        const QString second = r.SecondText[1].trimmed();
        // The text line needs a first text or an amount; a second text alone does not produce one.
        // The third text is handled separately below.
        if (!first.isEmpty() || r.SecondAmount[0] != 0) {
            const QChar mark = Mark(first);
            if (mark == QChar('@')) {
                emptyLines(35);
                SetPrintStyle(130);
                At(kTextX);
                Column(1);
                Text(WithoutMark(first), 1);
                E().JumpToNextLine();
                At(kTextX);
                Column(1);
                Text(second, 1);
            } else if (mark == QChar('#')) {
                noSpacing = true;
                SetPrintStyle(130);
                At(kTextX);
                Column(1);
                Text(WithoutMark(first) + QChar(' ') + second, 1);
            } else if (!first.isEmpty() || !second.isEmpty()) {
                if (!noSpacing) emptyLines(35);
                noSpacing = false;
                SetPrintStyle(130);
                At(kTextX);
                Column(1);
                Text(MotamRightTrimmed(r.SecondText[0].str()) + MotamRightTrimmed(r.SecondText[1].str()), 1);
            }
            At(kTotalX);
            if (r.SecondAmount[0] != 0) {
                SetPrintStyle(130);
                Column(3);
                // Stays on the line, because the jump that follows ends it for notes with and
                // without an amount alike.
                Amount(r.SecondAmount[0], 1);
            }
            E().JumpToNextLine();
            if (n < kMtnSecondRecords) {
                // Read untrimmed, so the rule character must be the very first character of the
                // next note.
                const QString next = rec(n + 1).SecondText[0].str();
                if (!next.isEmpty() && (next[0] == kMacron || next[0] == kEnDash || next[0] == QChar('=')))
                    noSpacing = true;
            }
        }
        const QString third = r.SecondText[2].trimmed();
        if (r.SecondAmount[0] == 0 && third.size() > 2) {
            SetPrintStyle(130);
            At(kTotalX);
            Column(3);
            // A third text starting with a macron is a rule drawn in the total column. It is
            // printed small and bold with slight shifts before and after, to sit between the
            // amounts.
            if (third[0] == kMacron) {
                E().sFontSize(8);
                E().sFontbold(true);
                E().sCurrentY(E().gCurrentY() + 20);
                Text(third, 2);
                E().sCurrentY(E().gCurrentY() + 40);
            } else {
                Text(third, 2);
            }
        }
    }
}

void Run::signature() {
    const QString name = gRecHgdrWin.docTexts[2].trimmed();
    const double height = gRecHgdrWin.motamAmounts[10];
    const double distance = gRecHgdrWin.motamAmounts[11];
    // The name starts at x and the rule at x - 500. As the rule is more than 1000 wider than the
    // name, it extends beyond the name on both sides.
    const float x = float(E().gtRightMargin() + distance * 567);
    // Places the line upwards from the page number's position, not from the last printed text: a
    // height of 3 puts it 3 * 567 = 1701 units above.
    const auto anchor = [height] {
        E().fxProporional_currenty(1);
        E().sCurrentY(float(E().gCurrentYofPageNumber() - height * 567));
    };
    SetPrintStyle(131);
    At(x - 500);
    anchor();
    SetPrintStyle(131);
    // Measured before the font may change below, because the name itself is printed in style 131.
    const float nameWidth = E().gTextWidth(name);
    if (!E().tfYeshPrinter()) {
        E().sFontSize(8);
        E().sFontbold(true);
        E().sFontunderline(false);
        E().sFontitalic(false);
    }
    QString rule;
    for (int i = 0; i < kMaxRuleSteps && E().gTextWidth(rule) <= nameWidth + 1000; ++i) rule += QChar('_');
    if (flag(33) == QChar('2')) anchor();
    At(x - 500);
    Text(rule, 2);
    // The rule may have been printed in another font, so the name's style is set again.
    SetPrintStyle(131);
    if (flag(33) == QChar('2')) E().fxProporional_currenty(1);
    At(x);
    SetPrintStyle(131);
    Text(name, 2);
}

void Run::go() {
    HourglassScope hourglass;
    OpenFileMtn();
    // OpenFileMtn creates a missing file empty, so the length test covers both a missing file and
    // one without lines.
    if (gMtnFile.length() == 0) {
        stop(QString(QChar(kLrm)) + QStringLiteral("!") + QStringLiteral("לתשומת ליבך") + kCrLf +
             QStringLiteral("ביקשת להדפיס דוח התאמה למס הכנסה") + kCrLf +
             QStringLiteral("אולם לא קיימות תנועות לדוח התאמה"));
        return;
    }
    recs_.resize(kMtnRecords);
    // All later steps read this copy, so nothing they do to gMtnFile or gRecMtn changes the report
    // halfway.
    for (int n = 1; n <= kMtnRecords; ++n) gMtnFile.read(n, recs_[std::size_t(n - 1)]);
    scan();
    if (hasInfl_ && gShnatMasNum > kMotamInflationLastYear) {
        const QString lrmDot = QString(QChar(kLrm)) + QStringLiteral(".");
        stop(lrmDot + QStringLiteral("התוכנה מזהה נתונים בקבוצת השפעות חוק התיאומים") + kCrLf + lrmDot +
             QStringLiteral("משנת 2008 ואילך בוטל חוק התיאומים ולכן אין לקלוט תנועות בקבוצה זאת") + kCrLf + lrmDot +
             QStringLiteral("נא למחוק את התנועות בקבוצת השפעות חוק התיאומים ולקלוט בקבוצת נוסף או פחות"));
        return;
    }
    // Needs the amounts found by scan() and must come before the first block, which prints the
    // rules made here.
    rules();
    const bool profit = book_ >= 0;
    // With a book loss the two labels change places, as an addition to profit reduces a loss.
    label1_ = profit ? QStringLiteral("נוסף:") : QStringLiteral("פחות:");
    label2_ = profit ? QStringLiteral("פחות:") : QStringLiteral("נוסף:");

    header();
    columnHeading();
    At(kTextX);
    emptyLines(31);
    emptyLines(35);
    SetPrintStyle(129);
    resultLine(123, book_, 100, 129);
    // Starting value for blocks(), which only adds to it or subtracts from it; a value left by an
    // earlier run must not remain.
    gMotamAdjusted = book_;
    emptyLines(35);
    emptyLines(32);

    const bool nothingAdjusted = !hasAdd_ && !hasLess_ && !hasInfl_ && !hasAfterLaw_;
    if (nothingAdjusted && carried_ == 0) shortForm();
    else blocks();

    if (hasInfo_) information();
    if (hasNotes_) notes();
    if (flag(34) == QChar('1')) {
        PrintEmptyLines(std::int16_t(flagValue(42)), 1);
        signature();
    }
    if (flag(33) != QChar('1')) E().JumpToNextLine();
    // With noFinish equal to 1 the last page is left open and the caller has to finish it.
    if (noFinish_ != 1) E().printLastPage();
}

} // namespace

// Picks one of two wordings, with the loss wording first and the profit wording second. A slash
// swaps single words, so -500 with "net loss/profit for" gives "net profit for"; an ampersand
// separates two complete texts. Text with neither is returned unchanged.
QString ChooseProfitLossWording(double value, const QString& text) {
    // Rounded first, so a value of 0.4 counts as zero, and zero counts as profit.
    const bool profit = RoundHalfEven(value) <= 0;
    if (text.contains(QChar('/'))) {
        const QString s = text.trimmed();
        const qsizetype p = s.indexOf(QChar('/'));
        // The guard matters when the slash comes first: a start position of -1 would make the
        // search begin at the end of the text.
        const qsizetype before = p > 0 ? s.lastIndexOf(QChar(' '), p - 1) : -1;
        qsizetype after = s.indexOf(QChar(' '), p + 1);
        if (after < 0) after = s.size();
        // In "net loss/profit for" the blank is at 3, the slash at 8 and the next blank at 15,
        // giving "loss" from 4 and "profit" from 9. The rest is taken from the blank onwards,
        // which keeps the spacing.
        const QString wordBefore = s.mid(before + 1, p - before - 1);
        const QString wordAfter = s.mid(p + 1, after - p - 1);
        const QString head = before >= 0 ? s.left(before + 1) : QString();
        return head + (profit ? wordAfter : wordBefore) + s.mid(after);
    }
    const qsizetype amp = text.indexOf(QChar('&'));
    if (amp >= 0) return profit ? text.mid(amp + 1).trimmed() : text.left(amp).trimmed();
    return text;
}

void PrintMotamReport(std::int16_t noFinish) {
    // Every call gets a new Run, so counts, sums and presence flags start from zero; scan() only
    // ever raises them.
    Run run(noFinish);
    run.go();
}

} // namespace kem
