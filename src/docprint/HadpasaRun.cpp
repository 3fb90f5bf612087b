// The confirm of the document printing window, the walk over the documents,
// the selection of each document, one copy and its closing block.
#include "docprint/HadpasaRun.h"

#include <algorithm>
#include <cstring>


#include "docprint/HadpasaText.h"
#include "docprint/Letterhead.h"
#include "docprint/SignedPdf.h"
#include "docprint/globals.h"
#include "issuing/globals.h"
#include "issuing/mdlMismachim.h"
#include "journal/Hakzaa.h"
#include "journal/frmRishumHakzaa.h"
#include "masterdata/globals.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/Pictures.h"
#include "printengine/PdfOutput.h"
#include "printengine/ReportAdapters.h"
#include "printengine/TiloPrintEngine.h"
#include "printengine/printglobals.h"
#include "shared/globals.h"
#include "shared/mdlFunctions.h"
#include "shared/runtime.h"
#include "shared/settingsfiles.h"
#include "shell/PublisherSettings.h"
#include "shell/globals.h"
#include "platform/RecordUpdate.h"

namespace kem {
namespace {

// The line that closes every printed document: the program and, as the
// installation names them (publisher.ini), its maker and the maker's
// telephone; a detail not given is left out with its words.
QString CreditLine(const PublisherSettings& maker) {
    QString line = QStringLiteral("*מסמך זה הופק באמצעות תוכנת תבלית");
    const QString name = maker.name.trimmed();
    const QString phone = maker.phone.trimmed();
    // Both details are trimmed first, so one made of blanks only counts as not given and its words
    // are dropped too.
    if (!name.isEmpty()) line += QStringLiteral(" של חברת ") + name;
    if (!phone.isEmpty()) line += QStringLiteral(", טל. ") + phone;
    return line + QStringLiteral("*");
}

// These kinds keep their header in mRecKabalaHead and the others in mRecMismachHead. Reading the
// header, matching the customer, the details test and the original mark all choose by this test,
// so they stay in agreement.
bool IsReceiptKind(int kind) { return kind == kMismachKabala || kind == kMismachKbz || kind == kMismachHafkada; }

// A message of the confirm: the mark, "!", "נא שים לב" and the lines.
void RangeWarning(const QString& line1, const QString& line2) {
    Beep();
    MsgBoxRequest r;
    r.text = QChar(kLrm) + QStringLiteral("!") + QStringLiteral("נא שים לב") + kCrLf + line1 + kCrLf + line2;
    r.title = ProgramTitle();
    ShowMsgBox(r);
}

// yyyymmdd of a "dd/mm/yyyy" box; 0 when it holds no date.
std::int32_t BoxDate(const QString& box) {
    // Turning the parts round makes dates comparable as plain numbers: "05/03/2024" gives
    // 20240305, the same form as gMismachDate.
    return CLngRoundOr0(Val(box.mid(6, 4) + box.mid(3, 2) + box.mid(0, 2)));
}

} // namespace

// Hands the kind to its opening function. A kind not listed sets gMismachPrintKind to 0, which
// cmdIshur_Click takes as the signal to stop before anything is opened or printed.
void SelectMismachKind(int kind) {
    switch (kind) {
    case kMismachIska: OpenMismachIska(); break;
    case kMismachHeshKab: OpenMismachHeshKab(); break;
    case kMismachKabala: OpenMismachKabala(); break;
    case kMismachHesh: OpenMismachHesh(); break;
    case kMismachKbz: OpenMismachKbz(); break;
    case kMismachThIska: OpenMismachThIska(); break;
    case kMismachTzIska: OpenMismachTzIska(); break;
    case kMismachThMas: OpenMismachThMas(); break;
    case kMismachTzMas: OpenMismachTzMas(); break;
    case kMismachHafkada: OpenMismachHafkada(); break;
    case kMismachTM: OpenMismachTM(); break;
    case kMismachShovar: OpenMismachShovarPkHz(); break;
    default: gMismachPrintKind = 0; break;
    }
}

// ---- Allocation numbers -----------------------------------------------------------

void HadpasaWindow::registerAllocation(int kind, std::int32_t invoice, double total, double vat) {
    frmRishumHakzaa::RegisterFor(kind, invoice, total, vat);
}

void AllocationNumbers::load() { register_.load(); }

bool AllocationNumbers::hasRecord(int printKind, std::int32_t number) const {
    return register_.hasRecord(printKind, number);
}

QString AllocationNumbers::numberOf(int printKind, std::int32_t number) const {
    return register_.numberOf(printKind, number);
}

// ---- The run ------------------------------------------------------------------

QString RuleOfWidth(TiloPrintEngine& e, QChar c, float width) {
    // The rule grows one character at a time and is measured in the font set at the moment, so the
    // caller must set the printing font first. It ends at the wanted width or slightly over it;
    // the limit of 2000 characters ends the loop even when the character has no width.
    QString rule(c);
    while (e.gTextWidth(rule) < width && rule.size() < 2000) rule.append(c);
    return rule;
}

HadpasaRun::HadpasaRun(HadpasaWindow& window) : window_(window) {}

TiloPrintEngine& HadpasaRun::e() const { return ReportEngine(); }

// Mode 1 prints the documents themselves; in the other mode the same walk over the documents fills
// the intake report instead.
bool HadpasaRun::documentsMode() const { return gHadpasaMode == 1; }

bool HadpasaRun::signaturePictureExists() const { return FileExists(TikFolder() + QStringLiteral("hatima.gif")); }

// Finds the size of the signature picture and the signer's name for PrintClosingBlock. If the file
// is missing or its size can't be read, the size fields keep the values they had.
void HadpasaRun::LoadSignature() {
    const QString file = TikFolder() + QStringLiteral("hatima.gif");
    if (FileExists(file)) {
        // The picture box sizes itself to the picture: 15 twips to the pixel.
        // Read through the data folder's checks, never by the name.
        const QSize size = ReadPictureFile(StoredName(file)).size();
        if (size.isValid()) {
            // A picture of 200 by 80 pixels becomes 3000 wide and 1200 high in twips.
            mHatimaHeight = float(size.height() * 15);
            mHatimaWidth = float(size.width() * 15);
        }
    }
    mSignerName = gRecHgdrWin.docTexts[0].trimmed() + QChar(' ') + gRecHgdrWin.docTexts[1].trimmed();
}

// Checks the number and customer ranges, sets the job's globals, then starts the run. A range that
// fails shows its warning and returns before the preview is opened or any document is read.
void HadpasaRun::cmdIshur_Click() {
    // The run works from this copy of the window's controls, so it must be taken before any range
    // is read.
    c = window_.controls();
    // 1.
    gIntakeByCustomer = c.chkMiunKlita0 ? 0 : 1;
    // 2.
    mFromMismachNumber = CLngRoundOr0(Val(c.txtFromNumber));
    mToMismachNumber = CLngRoundOr0(Val(c.txtToNumber));
    if (mToMismachNumber < mFromMismachNumber) {
        RangeWarning(QStringLiteral("ממספר מסמך עד מספר מסמך"), QStringLiteral("אסור שהמספר הראשון יהיה גדול מהשני"));
        return;
    }
    // 3.
    if (Val(c.txtToNumberCust) < Val(c.txtFromNumberCust)) {
        RangeWarning(QStringLiteral("ממספר לקוח עד מספר לקוח"), QStringLiteral("אסור שהמספר הראשון יהיה גדול מהשני"));
        return;
    }
    // 4. Only the first number is checked; numbers past the last document are skipped.
    const std::int32_t last = gFirstMismachNumber + gMismachCount - 1;
    // With a first number of 1001 and 50 documents the last is 1050, and a start outside 1001 to
    // 1050 is refused. With no documents the last is one below the first, so no start passes.
    if (mFromMismachNumber < gFirstMismachNumber || mFromMismachNumber > last) {
        RangeWarning(QStringLiteral("מספר מסמך בסוג מסמך נוכחי אפשרי"),
                     QStringLiteral("ממספר ") + QString::number(gFirstMismachNumber) + QStringLiteral(" ") +
                         QStringLiteral("עד מספר ") + QString::number(last));
        return;
    }
    // 5.
    window_.showGridPrintButton();
    // 6.
    gMismachCopies = std::max(1, int(CLngRoundOr0(Val(c.txtOtek))));
    // 7. The marking chosen under the title: "=", "*" or an en dash.
    switch (OptionFlag(gRecHgdrWin, HgdrFlag::TitleMarkingCode).unicode()) {
    case u'1': gTitleRuleChar = 61; break;
    case u'2': gTitleRuleChar = 42; break;
    case u'3': gTitleRuleChar = 150; break;
    default: gTitleRuleChar = 0; break;
    }
    // 8.
    gMismachLayout = (gMismachKind == kMismachKabala || gMismachKind == kMismachKbz) ? 2
                     : gMismachKind == kMismachHafkada                               ? 3
                                                                                      : 1;
    // This must come before the test of gMismachPrintKind below, since an unknown kind is turned
    // into 0 here.
    SelectMismachKind(gMismachKind);
    // 9.
    if (gMismachPrintKind < 1) return;
    // 10.
    if (documentsMode()) {
        OpenPlainPrintPreview();
        // The handler reads gOptZeva each time it is called, so the value assigned on the next
        // line reaches it although it is installed first.
        SetZevaOptionHandler([] { return gOptZeva; });
        gOptZeva = c.optZeva;
        e().fxCurxMaxTur(0);
        e().sDontPrintNumberPage(true);
        // Measuring asks the engine for text widths, so it comes after the preview is opened, and
        // before the run, which prints by these positions.
        measureRulesAndColumns();
    }
    // 11.
    gPrintSemel = true;
    window_.hideNeemanMakor();
    // 12.
    gIntakeOnlyOpen = c.chkOnlyOpen;
    gIntakeNoSummaries = c.chkDontPerut;
    // Only these two kinds get a caption of their own for open sums; for another kind the window
    // keeps the caption it has.
    if (gHadpasaMode == 2 && gIntakeOnlyOpen) {
        if (gMismachKind == kMismachIska)
            window_.setWindowCaption(QStringLiteral("הדפסת דו") + kQ +
                                     QStringLiteral("ח קליטה לחשבונות עסקה (סכומים פתוחים בלבד)"));
        else if (gMismachKind == kMismachKbz)
            window_.setWindowCaption(QStringLiteral("הדפסת דו") + kQ +
                                     QStringLiteral("ח קליטה לקבלות זמניות (סכומים פתוחים בלבד)"));
    }
    // 13.
    if (gHadpasaMode == 2) {
        static const struct {
            const char* name;
            double size;
        } kFonts[] = {{"MS Sans Serif", 8}, {"Miriam", 8}, {"david", 9}, {"narkisim", 9}, {"david", 11}, {"david", 12}};
        const QChar code = OptionFlag(gRecHgdrWin, HgdrFlag::IntakeFontCode);
        // The code is a digit that indexes the table: '4' picks david at 11. A blank or any other
        // character leaves the grid's font alone.
        if (code >= QChar('0') && code <= QChar('5')) {
            const auto& f = kFonts[code.unicode() - u'0'];
            window_.setIntakeGridFont(QString::fromLatin1(f.name), f.size);
        }
    }
    // 14.
    PrintMismachRun();
}

// Measures the rules and column positions once per job. Each width is taken under the style its
// text prints in, so a change of style elsewhere has to be followed here. The column steps depend
// on gMismachKind.
void HadpasaRun::measureRulesAndColumns() {
    TiloPrintEngine& en = e();
    // The heading rule: characters 175 in bold 10 point of style 11.
    SetPrintStyle(11);
    en.sFontbold(true);
    en.sFontSize(10);
    mHeadingRule = RuleOfWidth(en, QChar(0x00AF), 5200);
    mHeadingRuleWidth = en.gTextWidth(mHeadingRule);
    // The due date of a payment row, in the style it prints in.
    SetPrintStyle(33);
    const float dueWidth = en.gTextWidth(QStringLiteral("00/00/0000"));
    // The amount column is as wide as the widest amount or its heading.
    SetPrintStyle(16);
    float w = en.gTextWidth(QStringLiteral("99,999,999.99"));
    SetPrintStyle(12);
    // The column takes the wider of the largest amount and the heading, and the three amount rules
    // below are then built to that same width so that they line up.
    w = std::max(w, en.gTextWidth(QStringLiteral("סכום בשח") + kQ));
    en.sFontbold(true);
    en.sFontSize(10);
    mAmountRule = RuleOfWidth(en, QChar(0x00AF), w);
    mAmountRuleDash = RuleOfWidth(en, QChar(0x2013), w);
    mAmountRuleDouble = RuleOfWidth(en, QChar('='), w);
    // Columns of the payments table.
    gColumnX[0] = en.gtRightMargin();
    if (gMismachKind == kMismachHafkada) {
        // Each step is the distance from the column before, so from the margin the deposit columns
        // stand at 900, 1800, 2700, 3900, 5200 and 8500.
        const float steps[6] = {900, 900, 900, 1200, 1300, 3300};
        for (int i = 1; i < 7; ++i) gColumnX[std::size_t(i)] = gColumnX[std::size_t(i - 1)] + steps[i - 1];
    } else {
        // From the margin these give 700, 1400, 2100, 3000 and 4100. If the due date measures
        // 1000, column 5 moves from 4100 to 3000 + 1000 + 200 = 4200.
        const float steps[5] = {700, 700, 700, 900, 1100};
        for (int i = 1; i < 6; ++i) gColumnX[std::size_t(i)] = gColumnX[std::size_t(i - 1)] + steps[i - 1];
        // The details start clear of the widest due date the style prints.
        gColumnX[5] = std::max(gColumnX[5], gColumnX[4] + dueWidth + 200);
        // 3534 is the 2400 and 1134 that PrintMismachLineHeadings adds to the rule width, so the
        // amounts of payments and of lines fall in one column.
        gColumnX[6] = mHeadingRuleWidth + 3534;
    }
    mAmountX = mHeadingRuleWidth + 3534;
    mDetailsX = 2400;
}

// Walks the document numbers in order. Each one passes the header, customer and details tests,
// then either prints its copies or adds its rows to the intake report, and endJob closes the job.
// The state of the previous document is reset at the top of the loop.
void HadpasaRun::PrintMismachRun() {
    mPrintedNumbers.clear();
    gPdfOriginalPages = 0;
    gPdfDocumentName.clear();
    mAllocations.load();
    mCreditMaker = ReadPublisherSettings();
    OpenFileLkh();
    // 1..3 (the intake report's own start comes with the report).
    ReadMismachRanges();
    if (!documentsMode()) {
        // The report lists a document once, whatever number of copies was typed in the window.
        gMismachCopies = 1;
        IntakeStart();
    }
    // 4.
    const std::int32_t last = lastNumberOfWalk();
    // The counter is 64 bits wide so that it can step past the last 32-bit number without
    // overflowing, which would keep the loop from ending.
    for (std::int64_t n = mFromMismachNumber; n <= last; ++n) {
        mMismachNumber = std::int32_t(n);
        mLineGross = mLineNet = 0;
        mDocRowsListed = 0;
        if (gMismachPrintKind == 2 || gMismachPrintKind == 8) gMismachLineCount = gMismachLineCountSaved;
        gPaymentRows = false;
        mPaymentHeadingsDone = false;
        // The selection methods only ever clear this flag, so it has to be set again for each
        // number.
        mMismachSelected = true;
        if (!documentsMode()) {
            window_.setProgress(mMismachNumber - mFromMismachNumber);
            if (IntakeOpenOnlySkip()) continue;
        }
        // The order matters: this call fills the header and gMismachDate, MatchMismachCustomer
        // takes the customer from that header, and the details test searches the texts read here.
        ReadMismachHeadForPrint();
        if (!mMismachSelected) continue;
        MatchMismachCustomer();
        if (!mMismachSelected || !DetailsTestPasses()) continue;
        // Both steps come before the copies: a number registered now is printed on them, and the
        // mark goes to the file. gPrintingOriginal stays true in memory, so the first copy still
        // prints as the original.
        if (gPrintingOriginal && documentsMode()) {
            OfferAllocationNumber();
            WriteOriginalMark();
        }
        // Only documents that passed the tests are listed. The PDF name and the signing in endJob
        // rely on this list and not on the range that was typed.
        mPrintedNumbers.append(mMismachNumber);
        mPrintedCustomer = gDocLakoach;
        mPrintedConsent = gRecLkh.computerisedDocs.at(0) == QChar('1');
        for (gCopyNumber = 1; gCopyNumber <= gMismachCopies; ++gCopyNumber) {
            PrintOneCopy();
            // The job's first copy is the original that a signed PDF holds.
            if (documentsMode() && gPdfOriginalPages == 0) gPdfOriginalPages = e().PageEndCount;
        }
    }
    // The job's PDF is proposed under the name of its document, or of its kind and numbers.
    if (documentsMode() && !mPrintedNumbers.isEmpty()) {
        // Several documents are named by kind and by the first and last numbers printed: a kind of
        // 5 with 101 to 104 printed gives 5_101-104.pdf, even when 100 to 110 was asked for.
        if (mPrintedNumbers.size() == 1)
            gPdfDocumentName = DocumentPdfName(mPrintedCustomer, gMismachKind, mPrintedNumbers.front());
        else
            gPdfDocumentName = QString::number(gMismachKind) + QChar('_') + QString::number(mPrintedNumbers.front()) +
                               QChar('-') + QString::number(mPrintedNumbers.back()) + QStringLiteral(".pdf");
    }
    // 5.
    endJob();
}

// Closes the job in a fixed order: the last page or the report's closing rows, the signed PDF when
// one is due, the return to the window, and last the mail.
void HadpasaRun::endJob() {
    bool mail = false;
    if (documentsMode()) {
        e().printLastPage();
        // Cleared before the signing, so a value other than 0 at the mail step below was set in
        // the course of this job.
        gMismachMemuhshav = 0;
        // A computerised document: only the one just issued and printed in this run.
        const int kind = gMismachKind;
        // The customer's consent kept in mPrintedConsent is that of the last document printed; the
        // test for exactly one printed number makes it the consent of that document.
        if (OptionOn(gRecHgdrWin, HgdrFlag::ComputerisedDocsOn) && gJustIssued &&
            (kind == kMismachHeshKab || kind == kMismachKbz) && mPrintedNumbers.size() == 1 && mPrintedConsent) {
            // When signing fails the window is unloaded and the job ends here, without runEnded
            // and without mail.
            if (!ProduceAndSignPdf(mPrintedNumbers.front(), mPrintedCustomer)) {
                window_.unloadWindow();
                return;
            }
            mail = mFromMismachNumber == mToMismachNumber;
        }
    }
    if (!documentsMode()) IntakeEnd();
    // A print started from the intake report goes back to mode 2 and leaves early, so runEnded
    // isn't called for it.
    if (gReprintFromIntake) {
        gReprintFromIntake = false;
        gHadpasaMode = 2;
        gSignedPdfMode = 0;
        return;
    }
    window_.runEnded();
    if (mail && gMismachMemuhshav) HandOffToMail(mPrintedCustomer, gMismachKind, mPrintedNumbers.front());
    gMismachMemuhshav = 0;
    gSignedPdfMode = 0;
}

std::int32_t HadpasaRun::lastNumberOfWalk() const {
    // The sum is made in 64 bits so that it can't overflow. A typed end of 2000 with a last
    // document of 1050 ends the walk at 1050.
    const std::int64_t lastDocument = std::int64_t(gFirstMismachNumber) + gMismachCount - 1;
    return std::int32_t(std::min<std::int64_t>(mToMismachNumber, lastDocument));
}

// ---- Selection ------------------------------------------------------------------

void HadpasaRun::ReadMismachRanges() {
    // Empty boxes become 0 or an empty text, which the tests below take as no limit. For numbers
    // and dates one missing bound lifts the whole range.
    mFromCustomer = int(CLngRoundOr0(Val(c.txtFromNumberCust)));
    mToCustomer = int(CLngRoundOr0(Val(c.txtToNumberCust)));
    mFromCustomerName = c.txtFromNameCust.trimmed();
    mToCustomerName = c.txtToNameCust.trimmed();
    mFromDate = BoxDate(c.mskFromDate);
    mToDate = BoxDate(c.mskToDate);
}

// Reads the header of mMismachNumber and decides by its date whether the document stays selected.
// It also sets the globals for date, structure and original that the later steps use, so it must
// run first for each document.
void HadpasaRun::ReadMismachHeadForPrint() {
    // 1.
    gPrintingOriginal = false;
    gVariousCustomers = false;
    gExecutionDebtor = false;
    // 2. Receipt-type kinds keep their headers in the receipt-type file; a
    // number past the last record reads as an empty header.
    mHeadRecord = mMismachNumber - gFirstMismachNumber + 1;
    // Both records are cleared first; without this a number that isn't read would show the header
    // of the document before it.
    std::memset(static_cast<void*>(&mRecMismachHead), 0, sizeof mRecMismachHead);
    std::memset(static_cast<void*>(&mRecKabalaHead), 0, sizeof mRecKabalaHead);
    const bool receipt = IsReceiptKind(gMismachKind);
    if (mHeadRecord >= 1) {
        if (receipt)
            gKabalaHeadFile.read(mHeadRecord, mRecKabalaHead);
        else
            gMismachHeadFile.read(mHeadRecord, mRecMismachHead);
    }
    // Both layouts share their first 128 bytes.
    const RecMismachHead& h = receipt ? reinterpret_cast<const RecMismachHead&>(mRecKabalaHead) : mRecMismachHead;
    // 3.
    const QString date = h.Date.str();
    // The stored date is eight digits, day first: "05032024" becomes 05/03/2024 for printing and
    // 20240305 for comparing.
    mMismachDateText = date.mid(0, 2) + QChar('/') + date.mid(2, 2) + QChar('/') + date.mid(4, 4);
    gMismachDate = CLngRoundOr0(Val(date.mid(4, 4) + date.mid(2, 2) + date.mid(0, 2)));
    // 4.
    const QChar structure = h.Structure.at(0);
    gVariousCustomers = structure == QChar(kStructureVarious);
    gExecutionDebtor = structure == QChar(kStructureExecution);
    // 5.
    if (gMismachDate == 0) {
        // An empty header has no date, so numbers without a document are dropped here.
        mMismachSelected = false;
        return;
    }
    // 6.
    if (!(mFromDate < 1 || mToDate < 1 || (mFromDate <= gMismachDate && gMismachDate <= mToDate) || gJustIssued)) {
        mMismachSelected = false;
        return;
    }
    // 7.
    if (documentsMode() && h.PrintedOriginal.at(0) != QChar('1')) gPrintingOriginal = true;
    // 8.
    mAvur1 = h.ForText1.trimmed();
    mAvur2 = h.ForText2.trimmed();
    mExecutionCase = h.ExecCaseNo.trimmed();
}

// Loads the customer of the current header into gRecLkh and tests it against the ranges of number,
// cut and name. A document just issued passes all three, but its customer is still read because
// the printing needs it.
void HadpasaRun::MatchMismachCustomer() {
    const RecMismachHead& h = IsReceiptKind(gMismachKind) ? reinterpret_cast<const RecMismachHead&>(mRecKabalaHead)
                                                          : mRecMismachHead;
    // 1.
    gLkhRecNo = h.Customer;
    // 2.
    if (!(mFromCustomer <= 0 || mToCustomer <= 0 || (mFromCustomer <= gLkhRecNo && gLkhRecNo <= mToCustomer) ||
          gJustIssued)) {
        mMismachSelected = false;
        return;
    }
    // 3. A number outside the customer index reads as an empty account.
    if (gLkhRecNo >= 1 && gLkhRecNo <= gLkhCount)
        gLkhFile.read(gLkhRecNo, gRecLkh);
    else
        std::memset(static_cast<void*>(&gRecLkh), 0, sizeof gRecLkh);
    gDocLakoach = int(gLkhRecNo);
    mCustomerCut = gRecLkh.cut;
    // 4.
    const double fromCut = Val(c.txtFromHatach), toCut = Val(c.txtToHatach);
    // The cut range applies only when both bounds are above 0, and both ends belong to it: from 10
    // to 20 keeps 10 and 20 and drops 21.
    if (fromCut > 0 && toCut > 0 && !gJustIssued && (fromCut > mCustomerCut || toCut < mCustomerCut)) {
        mMismachSelected = false;
        return;
    }
    // 5.
    mCustomerCode = gRecLkh.code.trimmed();
    mCustomerName = gRecLkh.name.trimmed();
    if (documentsMode()) {
        mCustomerAddress1 = gRecLkh.street.trimmed() + QChar(' ') + gRecLkh.houseNumber.str();
        mCustomerAddress2 = gRecLkh.town.trimmed() + QChar(' ') + gRecLkh.zip.str();
    }
    // 6. Each bound compares as many characters as it and the name both have.
    if (gJustIssued || (mFromCustomerName.isEmpty() && mToCustomerName.isEmpty())) return;
    // With bounds "B" and "CAT", the name "CATHY" is cut to "CAT" and stays in, and so does "CA",
    // compared on two characters. An empty bound compares nothing with nothing, which is equal, so
    // it sets no limit.
    auto head = [this](const QString& bound) {
        const qsizetype n = std::min(bound.size(), mCustomerName.size());
        return std::pair{mCustomerName.left(n), bound.left(n)};
    };
    const auto [nameFrom, from] = head(mFromCustomerName);
    const auto [nameTo, to] = head(mToCustomerName);
    if (QString::compare(nameFrom, from) < 0 || QString::compare(nameTo, to) > 0) mMismachSelected = false;
}

bool HadpasaRun::DetailsTestPasses() const {
    // The document just saved always prints, whatever was left in the box.
    const QString term = c.txtPratiMismach.trimmed();
    if (term.isEmpty() || gJustIssued) return true;
    // Receipt kinds are searched in their second text and the others in their first. The match is
    // a plain substring with case respected.
    const QString& searched = IsReceiptKind(gMismachKind) ? mAvur2 : mAvur1;
    return searched.contains(term, Qt::CaseSensitive);
}

// Offers to register an allocation number for an invoice that has none yet. It sums the invoice's
// lines, asks HakzaaNeeded whether a number is called for, then asks the user, and registers only
// on a yes.
void HadpasaRun::OfferAllocationNumber() {
    const int pk = gMismachPrintKind;
    if (!AllocationNumbers::IsInvoiceKind(pk) || !mAllocations.numberOf(pk, mMismachNumber).isEmpty()) return;
    // The invoice's sums, of its lines that carry amounts.
    const RecMismachHead& h = mRecMismachHead;
    double net = 0, gross = 0;
    RecMismachLine l;
    // The lines of a document stand together in the file from FirstLine, so the first line with
    // another number ends the sum. A FirstLine of 0 reads nothing and leaves both sums at 0.
    for (std::int32_t r = h.FirstLine; r >= 1 && r <= gMismachLineCount; ++r) {
        gMismachLineFile.read(r, l);
        if (l.Number != mMismachNumber) break;
        // Lines with these codes are passed over without ending the walk, as lines with amounts
        // may follow them.
        if (l.IncomeCode == 98 || l.IncomeCode == 99 || l.IncomeCode == 888) continue;
        net += l.SumNet;
        gross += l.SumGross;
    }
    const QDate date = QDate::fromString(QString::number(gMismachDate), QStringLiteral("yyyyMMdd"));
    if (!HakzaaNeeded(AllocationNumbers::IsInvoiceKind(pk), date, net, gross - net)) return;
    if (!AskToRegisterHakzaa(mMismachNumber, date, net)) return;
    // The tax is the difference of the two sums: gross 11700 and net 10000 register 11700 with
    // 1700.
    window_.registerAllocation(pk, mMismachNumber, gross, gross - net);
    // The copies print what was registered.
    mAllocations.load();
}

void HadpasaRun::WriteOriginalMark() {
    if (mHeadRecord < 1) return;
    // Only the mark changes: the header is read again under its file's lock,
    // so that what another station wrote into it since it was read for
    // printing (a transaction account closed, a temporary receipt redeemed)
    // stays.
    const auto mark = [this](RecordFile& headers, auto& shown) {
        // The changed record also lands in shown, the header this run prints from, so the copies
        // work with what the file now holds.
        UpdateRecord(headers, mHeadRecord, shown, [](auto& h) { h.PrintedOriginal.set(QStringLiteral("1")); });
    };
    if (IsReceiptKind(gMismachKind))
        mark(gKabalaHeadFile, mRecKabalaHead);
    else
        mark(gMismachHeadFile, mRecMismachHead);
}

// ---- One copy -------------------------------------------------------------------

void HadpasaRun::PrintOneCopy() {
    TiloPrintEngine& en = e();
    // 1.
    mBottomRemarksFound = false;
    // These counters belong to one copy. If the page number weren't reset, the second copy would
    // go on from the first one's pages.
    mChequeCount = 0;
    mPageNumber = 0;
    mClosingPage = false;
    // 2. Every copy starts on a fresh page.
    if (documentsMode()) {
        en.sDontPrintNumberPage(true);
        // A page is ended only if something stands below the top margin, so that the job doesn't
        // open with an empty page.
        if (en.gCurrentY() > en.gtTopMargin()) en.printPage();
    }
    // 3.
    if (gMismachKind == kMismachHeshKab || gMismachKind == kMismachShovar) gMismachLineCount = gMismachLineCountSaved;
    // 4.
    if (documentsMode()) {
        // Only copy 1 can be the original. This has to come before the symbol and colour choices
        // below, which depend on it.
        if (gCopyNumber > 1) gPrintingOriginal = false;
        gPrintBlackWhite = false;
        gMismachPart = 1;
        gPrintSemel = true;
        // With option 0 the symbol is left out on copies that aren't the original, unless
        // chkNeemanMakor is set.
        if (c.optSemel == 0 && !gPrintingOriginal && !c.chkNeemanMakor) gPrintSemel = false;
        // Option 2 prints every copy in black and white; option 0 does so only for copies that
        // aren't the original.
        if (c.optZeva == 2 || (c.optZeva == 0 && !gPrintingOriginal)) gPrintBlackWhite = true;
        PrintLetterhead();
        PrintMismachHeader(0);
        const int pk = gMismachPrintKind;
        // For print kind 7 the first copy gets no payment headings at this point, only the later
        // copies do. Kinds 3 and 5 get none here on any copy.
        if (pk == 7) {
            if (gCopyNumber > 1) PrintMismachPaymentHeadings();
        } else if (pk != 3 && pk != 5) {
            PrintMismachLineHeadings();
        }
    }
    // 5..7.
    if (!documentsMode()) IntakeOpeningRow();
    // The body runs in both modes; in the report it stands between the opening row and the
    // document's end.
    PrintMismachBody();
    if (!documentsMode()) IntakeDocumentEnd();
    // 8.
    if (documentsMode()) PrintClosingBlock();
}

// Chooses one of three letterheads: preprinted paper, where only the Y is moved down, then the
// logo_l picture if the file exists, and otherwise the text. For the paper, a setting of "4" puts
// the Y at 4 * 567 = 2268.
void HadpasaRun::PrintLetterhead() {
    TiloPrintEngine& en = e();
    if (gRecHagdarotKll.letterhead825.at(0) == QChar('1')) {
        // The letterhead is printed on the paper already.
        en.sCurrentY(float(Val(gRecHagdarotKll.letterhead826.str()) * 567.0));
    } else if (FileExists(TikFolder() + QStringLiteral("logo_l"))) {
        // gProgramFolder is changed only for the call that prints the picture and must be put back
        // right after it, since it is shared by the whole program.
        gProgramFolder = QStringLiteral("kem_win\\") + gTikNumber;
        PrintLetterheadPicture();
        gProgramFolder = QStringLiteral("kem_win");
    } else {
        PrintLetterheadText(gPrintSemel, QStringLiteral("\\kem_win\\") + gTikNumber + QChar('\\'));
    }
}

// Prints the foot of a copy's last page: confirmation texts, credit line, signature, allocation
// number and page number. Positions are counted from the footer line and not from where the body
// ended, so the body must leave this space free.
void HadpasaRun::PrintClosingBlock() {
    TiloPrintEngine& en = e();
    const int pk = gMismachPrintKind;
    auto plainFont = [&en](const char* name, float size) {
        en.sFontName(QString::fromLatin1(name));
        en.sFontSize(size);
        en.sFontbold(false);
        en.sForeColor(0);
    };
    // 1.
    en.sCurrentY(en.gCurrentYofPageNumber() - 567);
    // 2.
    if (pk == 8) {
        plainFont("david", 12);
        en.centerIT(QStringLiteral("הריני לאשר בחתימתי את קבלת הסכום הנ") + kQ + QStringLiteral("ל"), 2);
        en.sCurrentY(en.gCurrentY() + 100);
    }
    // 3.
    if (pk == 6) {
        plainFont("miriam", 8);
        en.sCurrentX(850.5f);
        en.printText(QStringLiteral("תאריך יציאה: _____________  שעת יציאה: ___________  שם המקבל: "
                                    "_____________________  חתימת המקבל: ______________"),
                     1);
        en.sCurrentY(en.gCurrentY() + 300);
    }
    // 4.
    plainFont("miriam", 8);
    en.RightIT(CreditLine(mCreditMaker), 1);
    // 5.
    const QString hatima = TikFolder() + QStringLiteral("hatima.gif");
    // Print kind 8 is signed by hand even when a signature picture exists, and also gets a line
    // for the signer's name.
    if (pk == 8 || !FileExists(hatima)) {
        if (pk == 6) {
            en.JumpToNextLine();
        } else {
            plainFont("david", 12);
            en.LeftIT(QStringLiteral("חתימה  _______________________"), 2);
        }
        if (pk == 8) {
            en.sCurrentX(en.gtRightMargin() + en.gPrWidth_Net() - 3000);
            en.printText(QStringLiteral("שם החותם:"), 2);
        }
    } else {
        // Moving up by the picture's height puts its lower edge where the text stood. The height
        // comes from LoadSignature, so that has to run before a copy is closed.
        en.sCurrentY(en.gCurrentY() - mHatimaHeight);
        en.printPicture(hatima, 3, 0);
        en.sCurrentY(en.gCurrentYofPageNumber() - 567);
        SetPrintStyle(21);
        // A name narrower than the picture is centred under it, between right - mHatimaWidth and
        // right. A wider one wouldn't fit that strip, so it is aligned as a line of its own.
        if (en.gTextWidth(mSignerName) >= mHatimaWidth) {
            en.LeftIT(mSignerName, 2);
        } else {
            const float right = en.gScaleWidth() - en.gtLeftMargin();
            en.SpecialCenter(right - mHatimaWidth, right, mSignerName, 2, 0.0f, 0, 0);
        }
    }
    // 6.
    const QString allocation = mAllocations.numberOf(pk, mMismachNumber);
    if (!allocation.isEmpty()) {
        // The number goes to the position kept in gHakzaaLineY and not below the signature, so the
        // Y left by the steps above has no effect on it.
        en.sCurrentY(gHakzaaLineY);
        en.sFontSize(14);
        en.sFontbold(true);
        en.centerIT(QStringLiteral("מספר הקצאה שנתקבל מרשות המיסים לחשבונית - ") + allocation, 2);
    }
    // 7. A copy that fits on one page carries no page number.
    mClosingPage = true;
    // mPageNumber is above 0 only if a page break printed a footer earlier in this copy. A copy of
    // two pages thus shows -1- with ../2 on the first and -2- alone here.
    if (mPageNumber > 0) PrintMismachPageFooter();
    en.stAfterPage(false);
    en.printPage();
}

} // namespace kem
