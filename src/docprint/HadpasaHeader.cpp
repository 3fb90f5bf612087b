// The header block of a printed document: the VAT-dealer caption, the title
// with the number and the original or copy mark, the line kept for the
// allocation number, the customer number line, the date, the customer block
// and the "עבור" lines.
#include "docprint/HadpasaRun.h"
#include "docprint/HadpasaText.h"
#include "docprint/globals.h"
#include "issuing/globals.h"
#include "masterdata/globals.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"
#include "shared/referencetables.h"

namespace kem {
namespace {

// Gives the title words for a print kind, each ending in a space so that the number can be
// appended directly. Kind 7 is left out on purpose: it yields an empty text here, and
// PrintMismachHeader picks its words by account class. An unknown kind also gives an empty text,
// and the title is then the bare number.
QString KindTitleWords(int printKind) {
    switch (printKind) {
    case 1: return QStringLiteral("חשבון עסקה מספר ");
    case 2: return QStringLiteral("חשבונית מס/קבלה מספר ");
    case 3: return QStringLiteral("קבלה זמנית לממסרים דחויים מספר ");
    case 4: return QStringLiteral("חשבונית מס מספר ");
    case 5: return QStringLiteral("קבלה מספר ");
    case 6: return QStringLiteral("תעודת משלוח מספר ");
    case 8: return QStringLiteral("שובר תשלום פקדון/הוצאות לקוח מספר ");
    case 10: return QStringLiteral("תעודת חיוב עסקה מספר ");
    case 11: return QStringLiteral("תעודת זיכוי עסקה מספר ");
    case 12: return QStringLiteral("תעודת חיוב מס מספר ");
    case 13: return QStringLiteral("תעודת זיכוי מס מספר ");
    default: return {};
    }
}

// A dealer or identity number that is printed: nine characters, not all
// zeros or all nines.
bool PrintableId(const QString& id) {
    return id.size() == 9 && id != QLatin1String("000000000") && id != QLatin1String("999999999");
}

} // namespace

// Prints the header from the engine's current position downwards. With continuation 0 it builds
// the title and keeps it in mHeaderTitle; any other value prints the kept title again, so the
// first page of a document must pass 0. The customer block ends in one of three ways: execution
// debtor, various customers, or the ordinary customer, of which only the last prints "עבור" lines.
void HadpasaRun::PrintMismachHeader(int continuation) {
    TiloPrintEngine& en = e();
    const int pk = gMismachPrintKind;
    auto blankLines = [](HgdrFlag flag) { PrintEmptyLines(std::int16_t(FlagValue(flag)), 0); };
    // Sets X before every text, so that the lines of a block start at one column. The calls pass 1
    // for entr where more text may share the line and 2 where the line is finished.
    auto at = [&en](float x, const QString& text, std::int32_t entr, bool noCenter = false) {
        en.sCurrentX(x);
        if (noCenter) en.sDontConsiderForCenter(true);
        en.printText(text, entr);
    };

    // 1. The VAT-dealer caption.
    blankLines(HgdrFlag::BlankLinesBeforeOsekMorshe);
    SetPrintStyle(3);
    const QString caption = gRecHgdrWin.osekCaption[0].trimmed();
    // Any other option character prints no caption, but the blank lines before and after it are
    // still taken.
    switch (OptionFlag(gRecHgdrWin, HgdrFlag::OsekMorsheAlign).unicode()) {
    case u'1': en.RightIT(caption, 2); break;
    case u'2': en.centerIT(caption, 2); break;
    case u'3': en.LeftIT(caption, 2); break;
    default: break;
    }
    blankLines(HgdrFlag::BlankLinesAfterOsekMorshe);

    // 2. The title.
    if (continuation == 0) {
        QString words = KindTitleWords(pk);
        if (pk == 7) {
            // A kind 7 document takes its title from the account class of the current customer's
            // group. The same choice sets gHafkadaKind (1 cheques, 2 cash, 3 credit cards, 4
            // expense) and gExpenseVoucher, so both globals change only on the first page.
            switch (AccountClassOfGroup(gRecLkh.group)) {
            case AccountClass::Bank:
                if (mRecKabalaHead.CashDeposit.at(0) == QChar('1')) {
                    words = QStringLiteral("שובר הפקדת מזומנים מספר ");
                    gHafkadaKind = 2;
                } else {
                    words = QStringLiteral("שובר הפקדת שיקים מספר ");
                    gHafkadaKind = 1;
                }
                gExpenseVoucher = false;
                break;
            case AccountClass::CardCompany:
                words = QStringLiteral("שובר הפקדת כרטיסי אשראי מספר ");
                gHafkadaKind = 3;
                gExpenseVoucher = false;
                break;
            default:
                words = QStringLiteral("שובר הוצאה מספר ");
                gHafkadaKind = 4;
                gExpenseVoucher = true;
                break;
            }
        }
        // Example: kind 4 with number 120 gives "חשבונית מס מספר 120".
        mHeaderTitle = words + QString::number(mMismachNumber);
    }

    // 3. Original or copy; the original asks to be printed before the preview closes.
    const bool original = gPrintingOriginal && gCopyNumber == 1;
    QString mark;
    if (original) {
        mark = QStringLiteral("מ ק ו ר");
        SetPrintStyle(4);
        // For these kinds the message ends in a question whether to leave without printing, and
        // goes with the argument 1; the other kinds get the notice alone, with 0.
        if (pk == 1 || pk == 7 || pk == 10 || pk == 11) {
            en.fxForcePrint(QStringLiteral("נא הדפס את מסמכי העסקה כעת") + kCrLf +
                                QStringLiteral("אחרת לא תוכל להדפיס יותר מסמך מקור") + kCrLf +
                                QStringLiteral("אלא רק נאמן למקור") + kCrLf +
                                QStringLiteral("האם הינך מעונין לצאת בכל אופן ללא הדפסה?"),
                            1);
        } else {
            en.fxForcePrint(QStringLiteral("נא הדפס את המסמכים כעת") + kCrLf +
                                QStringLiteral("אחרת לא תוכל להדפיס יותר מסמך מקור") + kCrLf +
                                QStringLiteral("אלא רק נאמן למקור"),
                            0);
        }
        // The global flag keeps the request from being made again for later pages and documents.
        if (!gCloseAfterPrintAsked) {
            en.sCloseAfterPrintingToPrinter();
            gCloseAfterPrintAsked = true;
        }
    } else {
        mark = QStringLiteral("ה ע ת ק");
        SetPrintStyle(5);
    }
    // 4.
    en.LeftIT(mark, 1);
    // The mark was printed with 1, so the centred title lands on the same line.
    SetPrintStyle(6);
    en.centerIT(mHeaderTitle, 2);
    // 5.
    if (gTitleRuleChar > 0) en.fxPrintingChars(0, 0, std::int16_t(gTitleRuleChar), 0, 1, 2);
    // 6. A line kept free for the allocation number, printed at the end of the copy.
    en.JumpToNextLine();
    // The height must be taken before the optional jump below, because it is the place the
    // allocation number is later printed at.
    gHakzaaLineY = en.gCurrentY();
    // The extra line is spent only when this kind and number have an allocation record; otherwise
    // the header stays one line shorter.
    if (mAllocations.hasRecord(pk, mMismachNumber)) en.JumpToNextLine();
    // 7.
    blankLines(HgdrFlag::BlankLinesAfterTitle);

    // 8. Customer number and code.
    const bool byNumber = OptionOn(gRecHgdrWin, HgdrFlag::PrintCustomerNumber);
    const bool byCode = OptionOn(gRecHgdrWin, HgdrFlag::PrintCustomerCode);
    const bool onOriginal = OptionOn(gRecHgdrWin, HgdrFlag::CustomerIdOnOriginal);
    // Ordinary copies follow the number and code options. The original and true copies print the
    // line only when CustomerIdOnOriginal is on, whatever the other two say. Example: number
    // option on, true copy, CustomerIdOnOriginal off: no line.
    const bool idLine = ((byNumber || byCode) && !c.chkNeemanMakor && !gPrintingOriginal) ||
                        ((c.chkNeemanMakor || gPrintingOriginal) && onOriginal);
    if (idLine) {
        en.sFontName(QStringLiteral("miriam"));
        en.sFontSize(8);
        en.sFontunderline(false);
        en.sFontbold(false);
        const QString code = QStringLiteral("קוד לקוח: ") + gRecLkh.code.trimmed();
        if (byNumber) {
            en.RightIT(QStringLiteral("מספר לקוח: ") + QString::number(gDocLakoach), 1);
            if (byCode) at(en.gCurrentX() + 200, code, 1);
        } else if (byCode) {
            en.RightIT(code, 1);
        }
        // The fee term is printed only as a pair with its parameter, and only after a number or
        // code, whose end position it continues from.
        const QString term = gRecLkh.feeTerm.trimmed(), parameter = gRecLkh.feeParameter.trimmed();
        if ((byNumber || byCode) && !term.isEmpty() && !parameter.isEmpty())
            at(en.gCurrentX() + 200, term + QStringLiteral(": ") + parameter, 1);
        en.sCurrentY(en.gCurrentY() + 100);
    }
    // 9. The true-copy mark.
    if (c.chkNeemanMakor && !original) {
        SetPrintStyle(22);
        en.LeftIT(QStringLiteral("נאמן למקור"), 1);
    }
    // 10. The date; the customer block starts on the same line.
    en.JumpToNextLine();
    // The date's font is set by hand rather than by a print style, so style 7 has to be applied
    // after it for the labels that follow.
    en.sFontName(QStringLiteral("david"));
    en.sFontSize(14);
    en.sFontitalic(false);
    en.sFontunderline(false);
    en.sFontbold(false);
    en.sForeColor(0);
    en.LeftIT(QStringLiteral("תאריך: ") + mMismachDateText, 1);
    SetPrintStyle(7);

    // 11. The customer block.
    const QString execCase =
        mExecutionCase.isEmpty() ? QString() : QStringLiteral("מס' תיק הוצל") + kQ + QStringLiteral("פ: ") + mExecutionCase;
    // Here the payer is the debtor, whose details stand in the two "for" texts, while the customer
    // is the creditor the money is collected for and is printed below.
    if (gExecutionDebtor && (pk == 2 || pk == 3 || pk == 5)) {
        en.RightIT(QStringLiteral("נתקבל מהחייב:"), 1);
        // X is read once, right after the label, and used for both the debtor and the creditor so
        // that they line up.
        const float x = en.gCurrentX() + 100;
        SetPrintStyle(9);
        at(x, mAvur1, 2);
        at(x, mAvur2, 2);
        // Kind 2 keeps the office in the document head, kinds 3 and 5 in the receipt head. An
        // empty or zero office gives no town, and its line is then left out.
        const FixedText<2>& office = pk == 2 ? mRecMismachHead.ExecOffice : mRecKabalaHead.ExecOffice;
        const int officeIndex = int(Val(office.str()));
        const QString town = officeIndex > 0 ? GetExecutionOfficeTown(officeIndex) : QString();
        if (!town.isEmpty())
            at(x, QStringLiteral("(") + QStringLiteral("באמצעות לשכת הוצל") + kQ + QStringLiteral("פ ") + town +
                      QStringLiteral(")"),
               2);
        en.JumpToNextLine();
        SetPrintStyle(7);
        en.RightIT(QStringLiteral("עבור הזוכה:"), 1);
        SetPrintStyle(9);
        at(x, mCustomerName, 1, true);
        if (!execCase.isEmpty()) en.LeftIT(execCase, 1);
        en.JumpToNextLine();
        at(x, mCustomerAddress1, 2, true);
        at(x, mCustomerAddress2, 2, true);
        en.JumpToNextLine();
        return;
    }
    if (gVariousCustomers) {
        // The two "for" lines stand for the customer's name and address.
        const QString label = (pk == 2 || pk == 3 || pk == 5) ? QStringLiteral("נתקבל מ:")
                              : pk == 8                       ? QStringLiteral("שולם ל:")
                                                              : QStringLiteral("לכבוד:");
        en.RightIT(label, 1);
        const float x = en.gCurrentX() + 100;
        SetPrintStyle(9);
        at(x, mAvur1, 2);
        at(x, mAvur2, 2);
        en.JumpToNextLine();
        blankLines(HgdrFlag::BlankLinesAfterAvur);
        return;
    }
    en.RightIT(QStringLiteral("לכבוד:"), 1);
    const float x = en.gCurrentX() + 200;
    SetPrintStyle(9);
    at(x, mCustomerName, 2, true);
    const QString dealer = gRecLkh.dealerNumber.trimmed(), id = gRecLkh.idNumber.trimmed();
    // The dealer number goes first and the identity number is only a substitute. Example: dealer
    // "000000000" with a usable identity number prints the identity number; if neither is
    // printable, the line is dropped.
    if (PrintableId(dealer))
        at(x, QStringLiteral("מספר עוסק מורשה  ") + dealer, 2);
    else if (PrintableId(id))
        at(x, QStringLiteral("מספר זהות  ") + id, 2);
    at(x, mCustomerAddress1, 2, true);
    at(x, mCustomerAddress2, 2, true);
    en.JumpToNextLine();
    // Kind 7 ends after the address, without "עבור" lines or the blank lines after them.
    if (pk == 7) return;
    SetPrintStyle(8);
    en.RightIT(QStringLiteral("עבור:"), 1);
    SetPrintStyle(10);
    // Printed with 1 so that the execution case number can stand at the left of the same line.
    at(x, mAvur1, 1, true);
    if (!execCase.isEmpty()) en.LeftIT(execCase, 1);
    en.JumpToNextLine();
    if (!mAvur2.isEmpty()) at(x, mAvur2, 2);
    en.JumpToNextLine();
    blankLines(HgdrFlag::BlankLinesAfterAvur);
}

} // namespace kem
