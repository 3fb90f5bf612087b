#pragma once
// The trial balance as data: one pass over the journal of a range of months
// sums a balance per income and expense account, per customer-index account
// and the two VAT balances; the accounts with a balance become rows with a
// class, sorted and cut into balance-sheet sections with their totals, and
// the grand totals close the list. The window frmHdpMB shows these rows in
// its grid VsMb (CreateM), the export file is written from them, and the
// uniform-structure export reads them.
#include <array>
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

namespace kem {

class ProgressBar;

struct TrialBalanceOptions {
    int fromMonth = 1;
    int toMonth = 12;
    // Movements by the month of their value date, not by entry month.
    bool byValueDate = false;
    // Also the composition rows behind every line.
    bool composition = false;
    // Amounts as "###0.#0" (the uniform-structure export) instead of the
    // plain number form.
    bool exportFormat = false;
    // Names of the first and last month for the title; empty: MonthName.
    QString fromMonthName, toMonthName;
};

enum class TbRowKind {
    Account,      // an income and expense account, a VAT row or a customer-index account
    Caption,      // a section's caption
    Rule,         // 14 en dashes in the amount columns
    SectionTotal, // a section's debit and credit totals
    Balance,      // "יתרה" and the section's balance on its side
    Blank,        // after the last section
    GrandTotal,   // "סה\"כ" and the grand totals
    Difference,   // "הפרש" when the grand totals differ
};

// One row of the trial balance, as the grid's columns 0 to 10 hold it.
struct TbRow {
    TbRowKind kind = TbRowKind::Blank;
    int serial = 0;               // column 0 of account rows
    std::int32_t indAccount = 0;  // column 1: income and expense account
    std::int32_t lkhAccount = 0;  // column 2: customer-index account
    QString code;                 // column 3 (caption rows: the caption)
    QString name;                 // column 4
    QString label;                // column 5: "סה\"כ", "הפרש", "יתרה"
    double debit = 0, credit = 0;  // columns 6 and 7
    bool onDebit = false, onCredit = false; // the columns that hold a figure
    bool plainForm = false;        // section totals and balances: the plain number form always
    int cls = 0;                  // column 10; 0 with classText empty: no class
    QString classText;

    // The text of columns 6 and 7: the figure in the trial balance's amount
    // form ("###0.#0" for the export, else the plain number form), the en
    // dashes of a rule row, empty where the column holds nothing.
    QString debitText(bool exportFormat = false) const { return cellText(onDebit, debit, exportFormat); }
    QString creditText(bool exportFormat = false) const { return cellText(onCredit, credit, exportFormat); }

private:
    QString cellText(bool on, double v, bool exportFormat) const;

public:
};

// One row of the composition grid VsHmb, columns 0 to 9.
using TbCompositionRow = std::array<QString, 10>;

struct TrialBalance {
    // The amounts are written with "###0.#0" (the uniform-structure export).
    bool exportFormat = false;
    std::vector<double> IndBalance; // [1..gIndCount], debit positive
    std::vector<double> LkhBalance; // [1..gLkhCount]
    double VatOnSales = 0, VatOnInputs = 0;
    double TotalDebit = 0, TotalCredit = 0;
    // The totals differ by an agora or more.
    bool HasDifference = false;
    double Difference = 0; // TotalDebit - TotalCredit, to the agora
    // The title of fixed row 1; empty when the last journal record's entry
    // month lies outside 1 to 12.
    QString title;
    std::vector<TbRow> rows; // below the fixed rows, in grid order
    std::vector<TbCompositionRow> composition;

    // The account rows only, in grid order.
    std::vector<const TbRow*> accountRows() const;
};

// Needs the journal, index and customer index open, gIndTypes loaded and the
// built-in accounts found (LoadIndexTypes, FindSystemIndexAccounts). The
// progress bar, when given, follows the journal pass.
TrialBalance ComputeTrialBalance(const TrialBalanceOptions& options, ProgressBar* progress = nullptr);

// The caption of a section by its class; empty for a class of no section.
QString TrialBalanceSectionCaption(int cls);
// The class of a customer-index account by its code and group; false for a
// negative group (no class).
bool LkhTrialBalanceClass(const QString& code, int group, int& cls);

// ---- The export file for the balance-sheet program -----------------------------
// "tilo" + tax year + ".rvk".
QString TrialBalanceExportName(const QString& taxYear);
// The 79-character lines of the account rows, without line ends.
QStringList TrialBalanceExportLines(const TrialBalance& tb);
// The file's bytes: the lines in code page 1255, each ended by CR LF.
QByteArray TrialBalanceExportBytes(const TrialBalance& tb);

} // namespace kem
