// The column headings of a printed document and its pages: the page break
// with the letterhead, header and headings again, and the page number with
// the continuation mark at the foot of a page.
#include "docprint/HadpasaRun.h"
#include "docprint/HadpasaText.h"
#include "docprint/globals.h"
#include "issuing/globals.h"
#include "masterdata/globals.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"

namespace kem {

// Prints the details and amount headings with a rule under each, and keeps the X of both columns
// in mDetailsX and mAmountX. The rule strings and mHeadingRuleWidth come from
// measureRulesAndColumns, so that must have run for this job first. PrintOneCopy calls this for
// the first page of a copy and NewMismachPageIfNeeded for each page after a break.
void HadpasaRun::PrintMismachLineHeadings() {
    TiloPrintEngine& en = e();
    const int pk = gMismachPrintKind;
    if (pk == 3 || pk == 5 || pk == 7 || pk == 9 || pk < 1 || pk > 13) return;
    // 1, 2.
    SetPrintStyle(11);
    const QString details = QStringLiteral("פ ר ט י ם");
    // The text is centred over the rule, which starts at 2400: with a rule 5200 wide and a text
    // 1000 wide it starts at (5200 - 1000) / 2 + 2400 = 4500.
    en.sCurrentX((mHeadingRuleWidth - en.gTextWidth(details)) / 2 + 2400);
    en.printText(details, 1);
    en.sCurrentX(mHeadingRuleWidth + 2400 + 1134);
    SetPrintStyle(12);
    en.printText(QStringLiteral("סכום  בש") + kQ + QStringLiteral("ח"), 1);
    en.JumpToNextLine();
    // 3. The rules under the headings, in the font of style 12.
    en.sFontbold(true);
    // Bold at size 10 is what measureRulesAndColumns measured the rules in; another size here
    // would make them miss the widths the columns are built on.
    en.sFontSize(10);
    en.sFontunderline(false);
    en.sFontitalic(false);
    en.sCurrentX(2400);
    mDetailsX = en.gCurrentX();
    en.printText(mHeadingRule, 1);
    en.sCurrentX(mHeadingRuleWidth + 2400 + 1134);
    mAmountX = en.gCurrentX();
    en.printText(mAmountRule, 1);
    // 4.
    en.sFontSize(8);
    en.JumpToNextLine();
}

// Uses the column positions in gColumnX, which measureRulesAndColumns sets differently for
// deposits than for the other kinds. The heading takes two rows, so the columns of one row must
// match those of the other.
void HadpasaRun::PrintMismachPaymentHeadings() {
    TiloPrintEngine& en = e();
    const int pk = gMismachPrintKind;
    auto at = [&en](int col, const QString& text, std::int32_t entr = 1) {
        en.sCurrentX(gColumnX[std::size_t(col)]);
        en.printText(text, entr);
    };
    // 1. The opening text of deposit and expense vouchers.
    if (gMismachKind == kMismachHafkada) {
        en.sFontName(QStringLiteral("david"));
        en.sFontSize(12);
        en.sFontbold(false);
        // For a deposit the account number is taken from the first ten characters of the customer
        // record's mailTown.
        const QString account = QStringLiteral("***") + gRecLkh.mailTown.str().left(10).trimmed() + QStringLiteral("***");
        auto line = [&en](const QString& text) {
            en.sCurrentX(en.gtRightMargin() + 300);
            en.printText(text, 2);
        };
        // Deposit kind 3 has no opening text and falls to the default, though it does have its own
        // heading for column 5 below.
        switch (gHafkadaKind) {
        case 1:
            line(QStringLiteral("הננו מוסרים לכם בזה את השיקים דלקמן שתמורתם נא לזקוף לזכות חשבוננו אצלכם שמספרו ") +
                 account);
            line(QStringLiteral("רשמנו לפנינו כי זיכוי החשבון הינו ארעי ולא נהיה רשאים למשוך על חשבון תמורת השיקים לפני "
                                "גבייתם"));
            en.JumpToNextLine();
            break;
        case 2:
            line(QStringLiteral("הננו מוסרים לכם בזה מזומנים שתמורתם נא לזקוף לזכות חשבוננו אצלכם שמספרו ") + account);
            en.JumpToNextLine();
            break;
        case 4:
            line(QStringLiteral("חייבנו את חשבונכם בגין הסכומים המפורטים להלן:"));
            en.JumpToNextLine();
            break;
        default: break;
        }
    }
    // 2.
    SetPrintStyle(14);
    for (int col = 0; col < 4; ++col) at(col, QStringLiteral("מספר"));
    at(4, QStringLiteral("ז.פ."), 2);
    // 3.
    en.sFontunderline(true);
    at(0, QStringLiteral("השיק"));
    at(1, QStringLiteral("הבנק"));
    at(2, QStringLiteral("סניף"));
    at(3, QStringLiteral("החשבון"));
    at(4, QStringLiteral("השיק"));
    QString heading;
    // Outside print kind 7 the heading only tells a payment voucher from a receipt. Within it, a
    // deposit names the source by gHafkadaKind; a deposit kind other than 1 to 4 leaves the
    // heading empty.
    if (pk != 7)
        heading = gMismachKind == kMismachShovar ? QStringLiteral("פרטי התשלום") : QStringLiteral("פרטי התקבול");
    else if (gMismachKind != kMismachHafkada || gHafkadaKind == 1)
        heading = QStringLiteral("שם מושך השיק");
    else if (gHafkadaKind == 2)
        heading = QStringLiteral("מקור המזומן");
    else if (gHafkadaKind == 3)
        heading = QStringLiteral("שם מושך כרטיס האשראי");
    else if (gHafkadaKind == 4)
        heading = QStringLiteral("מקור הסכום");
    at(5, heading);
    // 4.
    SetPrintStyle(12);
    en.sFontunderline(true);
    at(6, QStringLiteral("סכום בש") + kQ + QStringLiteral("ח"), 2);
    en.sFontunderline(false);
}

// Breaks the page when the current Y has passed the footer line less the reserve. With the footer
// at 15000 and a reserve of 600, a row at 14400 still stays on the page and one at 14401 starts a
// new one.
void HadpasaRun::NewMismachPageIfNeeded(float reserve) {
    TiloPrintEngine& en = e();
    // 1.
    if (float(en.gCurrentYofPageNumber() - reserve) >= en.gCurrentY()) return;
    // 2.
    PrintMismachPageFooter();
    // The footer has to be printed before this call, while the page it belongs to is still the
    // current one.
    en.printPage();
    // 3..5. The new page starts as a copy does.
    PrintLetterhead();
    PrintMismachHeader(1);
    const int pk = gMismachPrintKind;
    if (pk == 3 || pk == 5 || pk == 7)
        PrintMismachPaymentHeadings();
    else
        PrintMismachLineHeadings();
}

void HadpasaRun::PrintMismachPageFooter() {
    TiloPrintEngine& en = e();
    // 1.
    en.sFontName(QStringLiteral("david"));
    en.sFontbold(true);
    en.sFontSize(14);
    en.sForeColor(0);
    en.sCurrentY(en.gCurrentYofPageNumber());
    // 2.
    ++mPageNumber;
    // PrintOneCopy sets mPageNumber to 0, and it is raised just before printing, so the first
    // break of a copy prints -1-. Afterwards it holds the number of footers printed so far.
    en.centerIT(QStringLiteral("-") + QString::number(mPageNumber) + QStringLiteral("-"), 1);
    // 3.
    if (!mClosingPage) {
        // The continuation mark names the page that follows: page 1 shows ../2. PrintClosingBlock
        // sets mClosingPage first, so the last page goes without it.
        en.sCurrentX(en.gPrWidth() - en.gtLeftMargin() - 1000);
        en.printText(QChar(kLrm) + QStringLiteral("../") + QString::number(mPageNumber + 1), 1);
    }
    // 4.
    en.JumpToNextLine();
}

} // namespace kem
