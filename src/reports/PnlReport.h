#pragma once
// The profit and loss report of the window frmHdpRV, apart from its controls:
// the sums per index account and entry month of this year's and last year's
// journal, the column set, the stock, the three layouts (regular, working
// papers, commercial structure) and the closing sections (stored net profit,
// partners' shares, information items, detail lists, remark lines).
//
// The window reads its controls into PnlPrintOptions and calls print(); the
// report drives the print engine (printengine/ReportAdapters.h) and asks
// its questions through the platform's message boxes.
#include <array>
#include <cstdint>
#include <vector>

#include <QString>

#include "platform/RecordFile.h"

namespace kem {

enum class PnlLayout { Regular, WorkingPapers, Commercial };

// The layout the menu asked for (gRvWorkingPapers, gRvStructure).
PnlLayout PnlLayoutFromGlobals();

// The controls of the window as the print button finds them.
struct PnlPrintOptions {
    int fromIndex = 0;            // cboFromMonth: month - 1
    int toIndex = 11;             // cboToMonth
    QString openingStock;         // txtMlaiPtiha
    QString closingStock;         // txtMlaiSgira
    bool compare = false;         // chkHashvaa
    bool changeColumn = false;    // chkTurAhooz
    bool inform = true;           // chkInform
    bool informNewPage = false;   // chkInform_DafHadash
    int spacingRows = 4;          // cboShoorotRevah
    std::array<bool, 4> details{}; // chkP(0..3)
    bool grossPercent = false;    // chkAhoozRevah
    bool bySales = true;          // optP(0); false optP(1)
    QString profitPercent;        // txtP
};

enum class PnlRunResult {
    Printed,          // the job ended and the window closes
    MonthsRefused,    // the end month lies before the start month
    PartnersRefused,  // the partners' section stopped the job
};

class PnlReport {
public:
    // ---- Load (the window's load handler) ------------------------------
    // FindSystemIndexAccounts, the sums of this year's journal and the
    // months of its first and last records; the commercial structure falls
    // back to the regular one (with its message) without a purchases
    // account; the warning about untransferred documents; the stock stored
    // in the month and VAT control; whether last year's journal has data.
    // Needs the journal open and not empty.
    void load(PnlLayout layout);

    PnlLayout layout() const { return layout_; }
    bool commercial() const { return layout_ == PnlLayout::Commercial; }
    bool workingPapers() const { return layout_ == PnlLayout::WorkingPapers; }
    // Last year's journal exists and holds data.
    bool prevJournalHasData() const { return prevJournalHasData_; }
    std::int32_t storedOpeningStock() const { return storedOpening_; }
    std::int32_t storedClosingStock() const { return storedClosing_; }

    // ---- Print (the print button) ---------------------------------------
    PnlRunResult print(const PnlPrintOptions& options);

    // ---- State, with the names the report uses ---------------------------
    std::int32_t IndCount = 0;
    // [a * 13 + m], a = 1..IndCount, m = 1..12.
    std::vector<double> AccountMonthSums;
    std::array<bool, 8> TypeHasMovements{};   // [1..7]
    std::vector<double> AccountSums;          // [1..IndCount]
    std::vector<double> PrevAccountMonthSums; // [a * 13 + m], a = 1..PrevSize
    std::vector<double> PrevAccountSums;      // [1..PrevSize]
    std::int32_t PrevSize = 0;                // max(IndCount, PrevIndCount)
    bool PrevJournalExists = false;           // working papers: last year's journal has data
    RecordFile PrevKltFile;
    RecordFile PrevIndFile;
    std::int32_t PrevKltCount = 0;
    std::int32_t PrevIndCount = 0;
    std::vector<bool> AccountShown;           // [1..IndCount]
    std::array<int, 8> TypeShownCount{};      // [1..7], type 5 under 1
    std::vector<int> AccountGroup;            // [1..IndCount] commercial: 1..5 or 0
    bool HasPurchasesGroup = false;
    std::array<std::int32_t, 6> GroupSums{};  // [1..5]
    std::array<std::int32_t, 6> PrevGroupSums{};
    std::array<bool, 6> GroupPresent{};
    std::int32_t OpeningStock = 0, ClosingStock = 0;
    std::int32_t PrevOpeningStock = 0, PrevClosingStock = 0;
    bool CompareColumn = false, ChangeColumn = false;
    std::array<float, 4> ColumnX{};
    std::array<std::int16_t, 4> ColumnXInt{};
    float RuleWidth = 1000;
    bool PrintInform = false;
    int SpacingRows = 4;
    QString FromMonthName, ToMonthName; // of gFromMonth and gToMonth
    int PageCount = 0;
    float ChangePercent = 0;
    std::int32_t IncomeTotal = 0, ExpenseTotal = 0, NetProfit = 0;
    std::int32_t PrevIncomeTotal = 0, PrevExpenseTotal = 0, PrevNetProfit = 0;
    std::int32_t CapitalGainAssets = 0, CapitalGainOther = 0, CapitalLossAssets = 0, CapitalLossOther = 0;
    std::int32_t PrevCapitalGainAssets = 0, PrevCapitalGainOther = 0, PrevCapitalLossAssets = 0,
                 PrevCapitalLossOther = 0;
    bool HasOtherIncome = false, HasOtherExpenses = false;
    int DetailCount = 0; // n: the last announced detail list of the commercial structure

    double monthSum(std::int32_t account, int month) const { return AccountMonthSums[std::size_t(account) * 13 + month]; }

    // ---- Steps, public for the tests --------------------------------------
    void SumJournalByMonth();
    void SumPrevJournalByMonth();
    void ResetPnlTotals();
    // The column set of the two check boxes.
    void SetColumns(bool compare, bool changeColumn);
    // Commercial structure: the automatic closing stock from a profit
    // percentage (steps of the print); false when the user declined.
    bool AutomaticClosingStock(const QString& percentText, bool bySales);

private:
    // Print steps.
    bool openPrevYear(bool withStock);
    void closePrevYear();
    void storeStock();
    void sumPeriod();
    void countShown();
    void sumGroups();
    void printOpening();
    void printRegularBody();
    void printCommercialBody();
    bool printClosingSections();
    bool printPartners();
    void printInformation();
    void printDetailLists();
    void printRemarks();

    // Print helpers.
    void PrintPnlPageHeader(int kind);
    void PnlNewPageIfNeeded();
    void PrintWpSpacingRows();
    void PrintChangePercent();
    void printRowSpacing();
    void textAt(float x, const QString& text, int entr = 1);
    void amountAt(float x, double value);
    void amount(int column, double value) { amountAt(ColumnX[std::size_t(column)], value); }
    void mark(std::int32_t account, int column);
    void ruleUnder(int column, int code);
    void rule(int code);
    void change(double current, double previous);
    void newLine();
    void captionBeforeAmount(const QString& caption);
    void accountRow(std::int32_t a, std::int32_t& total, std::int32_t& prevTotal);
    QString accountLabel(std::int32_t a) const;
    QString partnerText(int p) const;
    bool partnerTakesPart(int p) const;

    PnlLayout layout_ = PnlLayout::Regular;
    PnlPrintOptions options_;
    bool prevJournalHasData_ = false;
    std::int32_t storedOpening_ = 0, storedClosing_ = 0;
    int kltFirstMonth_ = 0, kltLastMonth_ = 0;
};

} // namespace kem
