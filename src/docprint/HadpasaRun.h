#pragma once
// The print run of the document printing window frmHadpasatMismach. Its
// confirm checks the ranges typed in the window, prepares the print job and
// walks the document numbers of the range: each document that passes the
// selection prints as many copies as asked, each on fresh pages (letterhead,
// header, column headings, body, closing block, page numbers); the first
// copy of a document never printed before is its original, and the header
// record is marked before it prints. In intake mode the same walk fills the
// intake report instead of printing.
//
// The run reads the window's boxes as they stand at the confirm
// (HadpasaControls) and tells the window what to show through HadpasaWindow;
// everything else goes through the print engine and the record files.
#include <array>
#include <cstdint>

#include <QHash>
#include <QString>

#include "docprint/HadpasaIntake.h"
#include "issuing/records.h"
#include "journal/Hakzaa.h"
#include "shell/PublisherSettings.h"

namespace kem {

class TiloPrintEngine;
class VsGridModel;

// The boxes of the window that the run reads.
struct HadpasaControls {
    QString txtFromNumber, txtToNumber;
    QString txtFromNumberCust, txtToNumberCust;
    QString txtFromNameCust, txtToNameCust;
    QString mskFromDate, mskToDate;             // "dd/mm/yyyy"; empty or the bare mask reads 0
    QString txtFromHatach, txtToHatach;
    QString txtPratiMismach;
    QString txtOtek;
    int optZeva = 0;                            // 0 original in colour, 1 all in colour, 2 all black and white
    int optSemel = 0;                           // 0 emblem on the original only, 1 on every copy
    bool chkNeemanMakor = false;
    bool chkOnlyOpen = false;
    bool chkDontPerut = false;
    bool chkMiunKlita0 = true;                  // intake report in running order (else by customer)
};

// What the run asks of the window.
class HadpasaWindow {
public:
    virtual ~HadpasaWindow() = default;
    virtual HadpasaControls controls() const = 0;
    virtual void showGridPrintButton() {}
    virtual void hideNeemanMakor() {}
    virtual void setWindowCaption(const QString& caption) { (void)caption; }
    // The intake report's grid; nullptr outside the window (no report).
    virtual VsGridModel* intakeGrid() { return nullptr; }
    virtual void setIntakeGridFont(const QString& name, double size) { (void)name, (void)size; }
    virtual void showProgress(double max) { (void)max; }
    virtual void setProgress(double value) { (void)value; }
    virtual void hideProgress() {}
    // The intake grid's rows and columns fitted to their contents.
    virtual void fitIntakeGrid() {}
    // The run ended: the window shows its kind choice again, in documents
    // mode with the colour and emblem choices and the preview in front, in
    // intake mode with the report.
    virtual void runEnded() {}
    // A failed signing closes the window.
    virtual void unloadWindow() {}
    // The register of allocation numbers for one invoice, shown modally
    // (frmRishumHakzaa::RegisterFor).
    virtual void registerAllocation(int kind, std::int32_t invoice, double total, double vat);
};

// The allocation numbers that the tax authority gave to invoices, read once
// per run from the year's hkz file. Only tax invoices and tax
// invoice/receipts carry them.
class AllocationNumbers {
public:
    // Reads every record of hkz (opened when closed).
    void load();
    // The document has a record in the file: the header keeps a line free.
    bool hasRecord(int printKind, std::int32_t number) const;
    // The first allocation number given to the document that is not blank;
    // empty when there is none.
    QString numberOf(int printKind, std::int32_t number) const;
    static bool IsInvoiceKind(int printKind) { return HakzaaInvoiceKind(printKind); }
    const HakzaaRegister& entries() const { return register_; }

private:
    HakzaaRegister register_;
};

class HadpasaRun {
public:
    explicit HadpasaRun(HadpasaWindow& window);

    // Part of the window's set-up: the signature picture's size and the
    // signer's name printed beside it.
    void LoadSignature();

    // The confirm button.
    void cmdIshur_Click();
    void PrintMismachRun();

    // ---- Selection ---------------------------------------------------------------
    void ReadMismachRanges();
    // The last number the walk reaches: the typed "to", or the kind's last
    // document when that comes first.
    std::int32_t lastNumberOfWalk() const;
    void ReadMismachHeadForPrint();
    void MatchMismachCustomer();
    bool DetailsTestPasses() const;
    void WriteOriginalMark();
    // Before the original of an invoice that needs an allocation number and
    // has none: says so and offers the register.
    void OfferAllocationNumber();

    // ---- Sections of a printed document ----------------------------------------------
    void PrintOneCopy();
    void PrintLetterhead();
    void PrintMismachHeader(int continuation);
    void PrintMismachLineHeadings();
    void PrintMismachPaymentHeadings();
    void NewMismachPageIfNeeded(float reserve);
    void PrintMismachPageFooter();
    void PrintMismachBody();
    void ReadMismachLine();
    void PrintMismachLines();
    void PrintMismachTotals();
    void PrintMismachPayments();
    void PrintBottomRemarks();
    void ReadBottomRemarkLine();
    void PrintFixedRemarks();
    void PrintClosingBlock();

    // ---- The intake report -----------------------------------------------------------
    void IntakeStart();
    bool IntakeOpenOnlySkip();
    void IntakeOpeningRow();
    void IntakeLine();
    void IntakePayment();
    void IntakeDocumentEnd();
    void FillIntakeRowAmounts(IntakeRow& row) const;
    void PrintDohKlita();
    void IntakeEnd();

    // ---- State of the run (the window's variables) ---------------------------------------
    HadpasaControls c;
    std::int32_t mFromMismachNumber = 0, mToMismachNumber = 0;
    std::int32_t mMismachNumber = 0;
    bool mMismachSelected = false;

    // Selection.
    int mFromCustomer = 0, mToCustomer = 0;
    QString mFromCustomerName, mToCustomerName;
    std::int32_t mFromDate = 0, mToDate = 0;
    QString mMismachDateText;
    QString mAvur1, mAvur2;
    QString mExecutionCase;
    QString mCustomerCode, mCustomerName;
    int mCustomerCut = 0;
    QString mCustomerAddress1, mCustomerAddress2;
    RecMismachHead mRecMismachHead{};
    RecKabalaHead mRecKabalaHead{};
    std::int32_t mHeadRecord = 0;          // record number the header was read from

    // Rules and columns, measured once per confirm.
    QString mHeadingRule;
    float mHeadingRuleWidth = 0;
    QString mAmountRule, mAmountRuleDash, mAmountRuleDouble;
    float mDetailsX = 2400;
    float mAmountX = 0;

    // Per document and per copy.
    bool mPaymentHeadingsDone = false;
    bool mBottomRemarksFound = false;
    int mChequeCount = 0;
    int mPageNumber = 0;
    bool mClosingPage = false;
    QString mHeaderTitle;

    PublisherSettings mCreditMaker;        // the maker's name and telephone in the credit line

    // Signature picture (window set-up).
    float mHatimaHeight = 0, mHatimaWidth = 0;
    QString mSignerName;

    // Lines and totals of the section being printed.
    double mLineGross = 0, mLineNet = 0, mLineVat = 0;
    int mDocRowsListed = 0;
    std::int32_t mSectionStartRecord = 0;
    std::int32_t mLinesStartRecord = 0;
    bool mLinesEnded = false;
    double mDocGross = 0, mDocNet = 0;
    bool mVatLinesPrinted = false;
    bool mExemptLinesFound = false;
    RecMismachLine mRecMismachLine{};
    RecKabalaLine mRecKabalaLine{};
    bool mLineIsCash = false;              // the payment line read last is a cash line

    AllocationNumbers mAllocations;
    IntakeReport mIntake;
    int mIntakeFirstRow = -1;              // grid row of the intake report's totals row

    // Documents printed (or listed) by the last run, in the order printed.
    QList<std::int32_t> mPrintedNumbers;
    int mPrintedCustomer = 0;              // customer of the document printed last
    bool mPrintedConsent = false;          // that customer takes computerised documents

private:
    TiloPrintEngine& e() const;
    bool documentsMode() const;
    bool signaturePictureExists() const;
    float pageReserve() const { return signaturePictureExists() ? 1980.0f : 700.0f; }
    void measureRulesAndColumns();
    void endJob();
    IntakeRow IntakeIdentityRow() const;

    HadpasaWindow& window_;
};

// Selects and opens document kind `kind` (MismachKind 1..12) through its
// selector; any other kind leaves gMismachPrintKind 0.
void SelectMismachKind(int kind);

// Rule strings: the shortest run of the character whose printed width in
// the engine's current font reaches the width (at most 2000 characters).
QString RuleOfWidth(TiloPrintEngine& e, QChar c, float width);

} // namespace kem
