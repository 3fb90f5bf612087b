// The body of a printed document: the lines table with its totals, the
// payments table of receipt-type documents and of the receipt or payment part
// of tax invoice/receipts and payment vouchers, and the remarks at the
// bottom. The sections walk the document's line records with gLineRecord.
#include "docprint/HadpasaRun.h"
#include "docprint/HadpasaText.h"
#include "docprint/globals.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "platform/FileSystem.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "shared/amounts.h"
#include "shared/globals.h"

namespace kem {
namespace {

// These kinds print two parts in one run: the lines from the mismach files, then the payments from
// the kabala files. gMismachPart tells ReadMismachLine which part is being walked.
bool TwoPartKind(int printKind) { return printKind == 2 || printKind == 8; }
// These kinds have payments only, so their head and lines come from the kabala records from the
// start.
bool PaymentsKind(int printKind) { return printKind == 3 || printKind == 5 || printKind == 7; }

QString CardCompanyName(int code) {
    switch (code) {
    case 2: return QStringLiteral("כאל");
    case 3: return QStringLiteral("דיינרס");
    case 4: return QStringLiteral("א.אקספרס");
    case 6: return QStringLiteral("לאומי כרד");
    default: return QStringLiteral("ישראכרט");
    }
}

// Code 2 and unknown codes alike fall to the default name.
QString CreditDealName(int code) {
    switch (code) {
    case 1: return QStringLiteral("רגיל");
    case 3: return QStringLiteral("קרדיט");
    default: return QStringLiteral("תשלומים");
    }
}

} // namespace

// Runs the sections in order over shared state: each walk moves gLineRecord, and ReadMismachLine
// leaves the current line in members and globals. Outside documentsMode() the same walk passes
// each line to IntakeLine or IntakePayment instead of printing, and the method returns before the
// second part and the remarks.
void HadpasaRun::PrintMismachBody() {
    const int pk = gMismachPrintKind;
    // 1. The walk starts before the document's first line.
    const std::int32_t firstLine = PaymentsKind(pk) ? mRecKabalaHead.FirstLine : mRecMismachHead.FirstLine;
    // One less than the first line, because the walks increment before they read. A first line of
    // 41 gives 40; a first line of 0 gives -1, and the walk ends without reading.
    gLineRecord = firstLine - 1;
    mSectionStartRecord = gLineRecord;
    // The payments part overwrites mSectionStartRecord, so the start of the lines is kept
    // separately for PrintBottomRemarks.
    if (TwoPartKind(pk)) mLinesStartRecord = gLineRecord;
    // 2.
    mDocGross = gDocVat = mDocNet = 0;
    mExemptLinesFound = mVatLinesPrinted = false;
    // 3.
    if (PaymentsKind(pk)) {
        gKabalaLineCount = gMismachLineCount;
        // For kind 7 the flag keeps its value, so headings already printed are not repeated by
        // this call.
        if (pk != 7) mPaymentHeadingsDone = false;
        PrintMismachPayments();
    } else {
        PrintMismachLines();
        if (documentsMode()) PrintMismachTotals();
    }
    // 4.
    if (!documentsMode()) return;
    // 5. The receipt part of a tax invoice/receipt, the payment part of a payment voucher.
    if (TwoPartKind(pk)) {
        // Must be set before the payments are walked: it switches ReadMismachLine from
        // gMismachLineFile to gKabalaLineFile.
        gMismachPart = 2;
        // Clearing the head leaves FirstLine 0 when no record is read below. gLineRecord then
        // becomes -1 and PrintMismachPayments returns at once, rather than walking from an earlier
        // document's head.
        std::memset(static_cast<void*>(&mRecKabalaHead), 0, sizeof mRecKabalaHead);
        // The receipt's record is found by its distance from the first number: with a first number
        // of 1001, document 1005 reads record 5.
        const std::int32_t part = mMismachNumber - gFirstMismachNumber + 1;
        if (part >= 1) gKabalaHeadFile.read(part, mRecKabalaHead);
        NewMismachPageIfNeeded(pageReserve());
        SetPrintStyle(13);
        e().RightIT(pk == 2 ? QStringLiteral("נתקבל") : QStringLiteral("שולם"), 2);
        gLineRecord = mRecKabalaHead.FirstLine - 1;
        mSectionStartRecord = gLineRecord;
        // The payments are totalled on their own; the lines part has printed its total by now.
        mDocGross = 0;
        mPaymentHeadingsDone = false;
        PrintMismachPayments();
    }
    // 6, 7.
    if (mBottomRemarksFound) PrintBottomRemarks();
    if (gMismachRemarksPresent) PrintFixedRemarks();
}

// Reads the record at gLineRecord and spreads it over the members and globals the printing loops
// use. mLinesEnded starts true and is cleared only when the record carries this document's number,
// so the first foreign record ends the walk. Callers check the range of gLineRecord beforehand and
// mLinesEnded afterwards.
void HadpasaRun::ReadMismachLine() {
    const int pk = gMismachPrintKind;
    mLinesEnded = true;
    mLineIsCash = false;
    const bool payments = PaymentsKind(pk) || (TwoPartKind(pk) && gMismachPart == 2);
    if (payments) {
        gKabalaLineFile.read(gLineRecord, mRecKabalaLine);
        if (mRecKabalaLine.Number != mMismachNumber) return;
        mLinesEnded = false;
        const RecKabalaLine& l = mRecKabalaLine;
        const QString cheque = l.Cheque.str();
        // An asterisk at the start of the cheque field marks cash. Such a line only adds to
        // gCashAmount, which is why a walk over payments must reset that sum first, and it leaves
        // gPaymentRows untouched.
        if (AmountReachesTolerance(l.Amount) && cheque.startsWith(QChar('*'))) {
            // Every cash line of the section counts, whatever their number.
            mLineIsCash = true;
            gCashAmount += l.Amount;
            mLineGross = l.Amount;
        } else if (!AmountReachesTolerance(l.Amount)) {
            // Only the amount is set here; the gPay fields still hold an earlier line's values, so
            // the printing loop skips such a line.
            mLineGross = 0;
        } else {
            mLineGross = l.Amount;
            // Set by the first payment that is not cash; it makes PrintMismachPayments print the
            // headings and the total.
            gPaymentRows = true;
            gPrintLineText = l.Details.str();
            while (gPrintLineText.endsWith(QChar(' '))) gPrintLineText.chop(1);
            gPayCheque = cheque;
            gPayBank = l.Bank;
            gPayBranch = l.Branch;
            gPayAccount = l.Account.trimmed();
            gPayDueDate = l.DueDate.str();
            if (PaymentsKind(pk)) gCurKod = l.LineKind;
        }
        return;
    }
    gMismachLineFile.read(gLineRecord, mRecMismachLine);
    if (mRecMismachLine.Number != mMismachNumber) return;
    mLinesEnded = false;
    const RecMismachLine& l = mRecMismachLine;
    // Cleared during the lines part, so the payments part starts without rows.
    if (TwoPartKind(pk)) gPaymentRows = false;
    gCurKod = l.IncomeCode;
    // In two-part kinds these codes carry text only. With both sums 0 they never count as exempt
    // lines and add nothing to the totals.
    if (TwoPartKind(pk) && (gCurKod == 99 || gCurKod == 888)) {
        mLineGross = mLineNet = 0;
    } else {
        mLineGross = l.SumGross;
        mLineNet = l.SumNet;
    }
    gPratimCode = l.PratimCode;
    gPrintLineText = l.Details.str();
    while (gPrintLineText.endsWith(QChar(' '))) gPrintLineText.chop(1);
    // Only noted here; PrintBottomRemarks walks the lines again to print them.
    if (gCurKod == 98) mBottomRemarksFound = true;
}

// First of two possible walks over the lines. It prints the lines with VAT and sums them, and only
// flags the exempt ones, which PrintMismachTotals prints below the VAT totals.
void HadpasaRun::PrintMismachLines() {
    TiloPrintEngine& en = e();
    gCashAmount = 0;
    for (;;) {
        ++gLineRecord;
        if (gLineRecord <= 0 || gLineRecord > gMismachLineCount) break;
        ReadMismachLine();
        if (mLinesEnded) break;
        if (!documentsMode()) {
            IntakeLine();
            continue;
        }
        // Code 98 is left to PrintBottomRemarks, code 888 to the exempt part of
        // PrintMismachTotals.
        if (gCurKod == 98 || gCurKod == 888) continue;
        // A line whose two sums are equal and not 0 is exempt of VAT: it waits for the exempt part.
        if (!(mLineNet == 0.0 || mLineNet != mLineGross)) {
            mExemptLinesFound = true;
            continue;
        }
        NewMismachPageIfNeeded(pageReserve());
        SetPrintStyle(16);
        en.sCurrentX(mDetailsX);
        en.printText(gPrintLineText, 1);
        // Code 99 prints its text without an amount. It leaves before mVatLinesPrinted is set, so
        // text lines alone bring up no VAT totals.
        if (gCurKod == 99) {
            mLineGross = mLineNet = 0;
            en.JumpToNextLine();
            continue;
        }
        en.sCurrentX(mAmountX);
        en.printText(AmountText(mLineNet), 2);
        // The VAT is the difference between the stored sums, not computed from a rate; the rate
        // shown in the totals is worked out from these sums.
        mLineVat = mLineGross - mLineNet;
        mDocGross += mLineGross;
        mDocNet += mLineNet;
        gDocVat += mLineVat;
        mVatLinesPrinted = true;
    }
}

void HadpasaRun::PrintMismachTotals() {
    TiloPrintEngine& en = e();
    auto rule = [&en, this](const QString& r) {
        en.sCurrentX(mAmountX);
        en.sFontSize(10);
        en.sFontbold(true);
        en.sForeColor(0);
        en.printText(r, 2);
    };
    // The amount at the amount column, its label to the right of it.
    auto amountLine = [&en, this](double amount, const QString& label) {
        en.sCurrentX(mAmountX);
        en.printText(AmountText(amount), 1);
        if (label.isEmpty()) {
            en.JumpToNextLine();
            return;
        }
        en.sCurrentX(mAmountX - 400 - en.gTextWidth(label));
        en.printText(label, 2);
    };
    // 1. The lines with VAT.
    if (mVatLinesPrinted && (mDocGross != 0.0 || !mExemptLinesFound || mDocNet != 0.0)) {
        NewMismachPageIfNeeded(1700);
        rule(mAmountRuleDash);
        SetPrintStyle(17);
        amountLine(mDocNet, QStringLiteral("סה") + kQ + QStringLiteral("כ ללא מע") + kQ + QStringLiteral("מ"));
        // Net 100 and gross 118 give (118 - 100) / 100 * 100 = 18. A net below the tolerance gives
        // 0 instead of a division by zero.
        const double rate = AmountReachesTolerance(mDocNet) ? (mDocGross - mDocNet) / mDocNet * 100.0 : 0.0;
        SetPrintStyle(23);
        amountLine(gDocVat, Format(rate, QStringLiteral("##.0")) + QStringLiteral("%") + QChar(' ') + QChar(kLrm) +
                                QStringLiteral("מע") + kQ + QStringLiteral("מ"));
        rule(mAmountRuleDash);
        SetPrintStyle(24);
        amountLine(mDocGross, QStringLiteral("סה") + kQ + QStringLiteral("כ כולל מע") + kQ + QStringLiteral("מ"));
    }
    // 2. The exempt lines, walked again.
    if (mExemptLinesFound) {
        // Back to the start of the lines. mSectionStartRecord still points there, because the
        // payments part moves it only after the totals are printed.
        gLineRecord = mSectionStartRecord;
        en.sFontSize(14);
        en.sFontbold(true);
        en.sCurrentX(mDetailsX);
        en.printText(QStringLiteral("סכומים פטורים ממע") + kQ + QStringLiteral("מ:"), 2);
        for (;;) {
            ++gLineRecord;
            if (gLineRecord <= 0 || gLineRecord > gMismachLineCount) break;
            ReadMismachLine();
            if (mLinesEnded) break;
            // These lines print whatever their sums, in their place among the exempt lines.
            if (gCurKod == 888) {
                SetPrintStyle(16);
                en.sCurrentX(mDetailsX);
                en.printText(gPrintLineText, 2);
            } else if (mLineNet != 0.0 && mLineNet == mLineGross) {
                SetPrintStyle(16);
                en.sCurrentX(mDetailsX);
                en.printText(gPrintLineText, 1);
                // Text only, even though its sums are equal and not 0: the amount is neither
                // printed nor added.
                if (gCurKod == 99) {
                    en.JumpToNextLine();
                } else {
                    en.sCurrentX(mAmountX);
                    en.printText(AmountText(mLineGross), 2);
                    // Added on top of the gross of the lines with VAT, so the closing total covers
                    // both: 118 with VAT and 50 exempt give 168.
                    mDocGross += mLineGross;
                }
            }
        }
        rule(mAmountRuleDash);
        SetPrintStyle(24);
        QString label;
        switch (gMismachPrintKind) {
        case 1: label = QStringLiteral("סה") + kQ + QStringLiteral("כ חשבון העסקה"); break;
        case 2:
        case 4: label = QStringLiteral("סה") + kQ + QStringLiteral("כ החשבונית"); break;
        case 10:
        case 12: label = QStringLiteral("סה") + kQ + QStringLiteral("כ תעודת החיוב"); break;
        case 11:
        case 13: label = QStringLiteral("סה") + kQ + QStringLiteral("כ תעודת הזיכוי"); break;
        // An empty label makes amountLine print the amount alone and end the row.
        default: break;
        }
        amountLine(mDocGross, label);
    }
    // 3.
    rule(mAmountRuleDouble);
}

// Walks the payments once: other means are printed row by row, while cash is gathered by
// ReadMismachLine and printed as a single amount after them. The caller sets gLineRecord,
// mDocGross and mPaymentHeadingsDone beforehand.
void HadpasaRun::PrintMismachPayments() {
    TiloPrintEngine& en = e();
    const int pk = gMismachPrintKind;
    // 1.
    gCashAmount = 0;
    // In the second part of a two-part kind the walk is bounded by the kabala line count; for the
    // payment kinds gMismachLineCount is the bound.
    const std::int32_t limit = (TwoPartKind(pk) && gMismachPart == 2) ? gKabalaLineCount : gMismachLineCount;
    // 2.
    if (gLineRecord + 1 <= 0) return;
    RecKabalaLine ahead{};
    gKabalaLineFile.read(gLineRecord + 1, ahead);
    // If the next record is not this document's, the walk starts one record earlier. With
    // gLineRecord 40 and a foreign record 41, it steps back to 39 and the loop reads 40 first.
    if (ahead.Number != mMismachNumber) --gLineRecord;
    // 3.
    for (;;) {
        ++gLineRecord;
        if (gLineRecord <= 0 || gLineRecord > limit) break;
        ReadMismachLine();
        if (mLinesEnded) break;
        if (!documentsMode()) {
            IntakePayment();
            continue;
        }
        // Headings wait for the first payment that is not cash, so a section of cash alone gets
        // none.
        if (gPaymentRows && !mPaymentHeadingsDone) {
            PrintMismachPaymentHeadings();
            mPaymentHeadingsDone = true;
        }
        if (mLineIsCash || !AmountReachesTolerance(mRecKabalaLine.Amount)) continue;
        NewMismachPageIfNeeded(pageReserve());
        SetPrintStyle(33);
        auto at = [&en](int col, const QString& text, std::int32_t entr = 1) {
            en.sCurrentX(gColumnX[std::size_t(col)]);
            en.printText(text, entr);
        };
        // The tax withheld has no cheque, bank, branch or account: its
        // details ("מס במקור") name it.
        if (!IsWithholdingLine(mRecKabalaLine)) {
            switch (mRecKabalaLine.PaymentType) {
            case kPaymentCreditCard:
                // On a credit card line the bank field holds the card company's code and the
                // branch field the kind of deal.
                at(0, QStringLiteral("כ.אשראי - ") + CardCompanyName(gPayBank) + QStringLiteral(" - ") +
                          CreditDealName(gPayBranch));
                break;
            case kPaymentBankTransfer: at(0, QStringLiteral("אמצעי תשלום-העברה בנקאית")); break;
            case kPaymentPurchaseVouchers: at(0, QStringLiteral("אמצעי תשלום-תווי קניה")); break;
            case kPaymentExchangeCoupon: at(0, QStringLiteral("אמצעי תשלום-תלוש החלפה")); break;
            case kPaymentPromissoryNote: at(0, QStringLiteral("אמצעי תשלום-שטר")); break;
            case kPaymentCash:
                // Cash has no cheque, bank, branch or account: its means is named
                // as the other means are, not shown as zeros and "מזומנים".
                at(0, QStringLiteral("אמצעי תשלום-מזומן"));
                break;
            default:
                at(0, gPayCheque);
                at(1, Format(gPayBank, QStringLiteral("#0")));
                at(2, Format(gPayBranch, QStringLiteral("##0")));
                at(3, gPayAccount);
                break;
            }
        }
        at(4, gPayDueDate.mid(0, 2) + QChar('/') + gPayDueDate.mid(2, 2) + QChar('/') + gPayDueDate.mid(4, 4));
        if (pk == 7) {
            // The font is changed by hand for the details column only, so name and size are put
            // back for what follows.
            const QString keptName = en.gFontName();
            const float keptSize = en.gFontSize();
            en.sFontName(QStringLiteral("miriam"));
            en.sFontSize(9);
            at(5, gPrintLineText);
            en.sFontName(keptName);
            en.sFontSize(keptSize);
        } else {
            SetPrintStyle(34);
            at(5, gPrintLineText);
        }
        SetPrintStyle(33);
        at(6, AmountText(mLineGross), 2);
        mDocGross += mLineGross;
        // Counts cheques only, for the label of the kind 7 total; the other means add to the
        // amount but not to this number.
        if (mRecKabalaLine.PaymentType == kPaymentCheque) ++mChequeCount;
    }
    if (!documentsMode()) return;
    // 5.1. The cash of the section.
    auto labelAt6 = [&en](const QString& label, std::int32_t entr) {
        en.sCurrentX(gColumnX[6] - 400 - en.gTextWidth(label));
        en.printText(label, entr);
    };
    // Cash joins the sum only here, before the total is printed: cheques of 300 and cash of 200
    // give a total of 500.
    if (gCashAmount > 0) {
        NewMismachPageIfNeeded(1300);
        if (!gPaymentRows) {
            en.JumpToNextLine();
            SetPrintStyle(13);
        }
        if (pk == 7 && gExpenseVoucher) {
            en.sFontName(QStringLiteral("david"));
            en.sFontSize(12);
            en.sFontbold(false);
            en.sFontunderline(false);
            en.sCurrentX(en.gtRightMargin() + 2000);
            en.printText(QStringLiteral("חייבנו את חשבונכם בגין המזומנים הנקובים להלן:"), 2);
            en.JumpToNextLine();
            en.sFontunderline(true);
            labelAt6(QStringLiteral("הוצאת מזומנים"), 1);
        } else {
            labelAt6(pk == 7 ? QStringLiteral("מזומנים") : pk == 8 ? QStringLiteral("שולם במזומן")
                                                                   : QStringLiteral("נתקבל במזומן"),
                     1);
        }
        en.sCurrentX(gColumnX[6]);
        en.printText(AmountText(gCashAmount), 2);
        mDocGross += gCashAmount;
    }
    // 5.2. The total.
    if (!gPaymentRows) return;
    auto rule = [&en](const QString& r) {
        en.sCurrentX(gColumnX[6]);
        en.sFontSize(10);
        en.sFontbold(true);
        en.sForeColor(0);
        en.printText(r, 2);
    };
    rule(mAmountRuleDash);
    SetPrintStyle(18);
    en.sCurrentX(gColumnX[6]);
    en.printText(AmountText(mDocGross), 1);
    if (pk == 7) {
        if (gHafkadaKind == 2) {
            en.JumpToNextLine();
        } else {
            if (mChequeCount > 0) {
                en.sFontunderline(true);
                en.RightIT(QStringLiteral("סה") + kQ + QStringLiteral("כ ") + QString::number(mChequeCount) +
                               QStringLiteral(" ") + QStringLiteral("שיקים"),
                           1);
                en.sFontunderline(false);
            }
            labelAt6(QStringLiteral("סה") + kQ + QStringLiteral("כ"), 2);
        }
    } else if (pk == 8) {
        labelAt6(QStringLiteral("סה") + kQ + QStringLiteral("כ שולם"), 2);
    } else {
        labelAt6(QStringLiteral("סה") + kQ + QStringLiteral("כ נתקבל"), 2);
    }
    rule(mAmountRuleDouble);
}

// A separate reader is needed because gMismachPart is already 2 in two-part kinds, where
// ReadMismachLine would read the payment file. This one stays with gMismachLineFile and leaves the
// sums and payment fields alone.
void HadpasaRun::ReadBottomRemarkLine() {
    mLinesEnded = true;
    gMismachLineFile.read(gLineRecord, mRecMismachLine);
    if (mRecMismachLine.Number != mMismachNumber) return;
    mLinesEnded = false;
    gCurKod = mRecMismachLine.IncomeCode;
    if (gCurKod == 98) {
        gPrintLineText = mRecMismachLine.Details.str();
        while (gPrintLineText.endsWith(QChar(' '))) gPrintLineText.chop(1);
    }
}

void HadpasaRun::PrintBottomRemarks() {
    TiloPrintEngine& en = e();
    // 1.
    PrintEmptyLines(std::int16_t(FlagValue(HgdrFlag::BlankLinesBeforeRemarks98)), 0);
    // 2. The remarks lie in the lines part.
    std::int32_t limit = gMismachLineCount;
    // After the payments part mSectionStartRecord points into the kabala lines, so two-part kinds
    // use the start and the count kept for the lines part.
    if (TwoPartKind(gMismachPrintKind)) {
        limit = gMismachLineCountSaved;
        gLineRecord = mLinesStartRecord;
    } else {
        gLineRecord = mSectionStartRecord;
    }
    // 3..5. Notes under a repaid transaction account line up under its text.
    bool repayment = false;
    const QString repaid = QStringLiteral("פרעון עסקה");
    for (;;) {
        ++gLineRecord;
        if (gLineRecord <= 0 || gLineRecord > limit) break;
        ReadBottomRemarkLine();
        if (mLinesEnded) break;
        if (gCurKod != 98) continue;
        NewMismachPageIfNeeded(700);
        SetPrintStyle(19);
        // Once such a heading is seen, the flag stays set for the rest of the remarks.
        if (gPrintLineText.left(10) == repaid) repayment = true;
        // The heading has 10 characters, so 11 blanks stand for it and the space after it. The
        // blanks are replaced by the measured width of those words, because blanks and letters
        // need not be equally wide in the font.
        if (repayment && gPrintLineText.left(11) == QString(11, QChar(' '))) {
            en.sCurrentX(en.gtRightMargin() + en.gTextWidth(repaid + QChar(' ')));
            en.printText(gPrintLineText.trimmed(), 2);
        } else {
            en.sCurrentX(en.gtRightMargin());
            en.printText(gPrintLineText, 2);
        }
    }
}

void HadpasaRun::PrintFixedRemarks() {
    TiloPrintEngine& en = e();
    PrintEmptyLines(std::int16_t(FlagValue(HgdrFlag::BlankLinesBeforeFixedRemarks)), 0);
    SetPrintStyle(20);
    OpenFileHms();
    // The record number is the document kind gMismachKind, not the print kind used elsewhere in
    // the body.
    gHmsFile.read(gMismachKind, gRecHms);
    for (const auto& line : gRecHms.remarks) {
        const QString t = line.trimmed();
        // Blank remarks are dropped and leave no gap on the page.
        if (t.isEmpty()) continue;
        NewMismachPageIfNeeded(pageReserve());
        en.sCurrentX(en.gtRightMargin());
        en.printText(t, 2);
    }
}

} // namespace kem
