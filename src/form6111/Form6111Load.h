#pragma once
// The data the form-6111 coding window builds when it loads, and that its
// outputs read after it has closed: the listed accounts with their codes,
// the code index of the tax year (Kod6111Record) and the code amounts
// gKod6111Sum, from the coded accounts, the reconciliation lines, the splits
// and (for the profit and loss by codes) the capital-gain and stock amounts;
// the partner defaults of a partnership. Also the per-file map <tik>.6111.
#include <cstdint>
#include <vector>

#include <QString>

#include "form6111/Tofes6111Table.h"

namespace kem {

// One listed account: an income or expense account with an amount.
struct CodingRow {
    std::int32_t account = 0;
    QString kind;            // "9" income (types 1 and 5), "2" expenses
    bool split = false;
    QString name;            // trimmed
    int code = 0;            // 0 none (also a code outside 1..9999)
    QString codeTitle;       // the table's title, empty without a table line
    double sum = 0;          // gIndNetSums of the months
};

// Window data that lives on after the window has closed.
struct CodingData {
    bool CodesChanged = false;
    bool MissingCodeFound = false;
    bool TableCodeWarned = false;
    bool MtnCodeMissing = false;
    std::vector<std::int16_t> Kod6111Record = std::vector<std::int16_t>(10000, 0);
    std::vector<Tofes6111Line> lines;       // the code table, record n at [n - 1]
    std::vector<CodingRow> rows;

    // The table line that stands for a code in the tax year, or nullptr.
    const Tofes6111Line* lineOf(int code) const;
};
extern CodingData gCodingData;

// How a load ended.
enum class CodingLoadEnd {
    Complete,
    NoIndex,           // the index has no account
    MtnDamaged,        // the reconciliation file is longer than 65,536 bytes: the window does not open
    MtnCodeMissing,    // a reconciliation line has an amount and no code: splits and partners not done
};

// The load of the coding window, for gFromMonth..gToMonth (the caller sets
// them: 1..12, or the months of the profit and loss by codes) in the mode
// gRv6111Mode. Shows the load's messages. CodesChanged and TableCodeWarned
// are cleared.
CodingLoadEnd LoadCodingData();

// The accounts' split marks from the split file (every record).
void MarkSplitAccounts();

// The reconciliation lines (step 3 of the code amounts); true when the load
// goes on.
CodingLoadEnd AddMtnAmounts();
// The splits (AddSplitAmounts): split records added, the split accounts'
// own sums taken out again.
void AddSplitAmounts();

// The sign with which an account's amount enters its code: -1 for the codes
// 2068 and 3568, and, for form 6111 (not the profit and loss by codes), for
// an income account ("9") on the finance, other and partnership codes
// (5110..5290, 5510, 5810), so that its income stands on the credit side;
// else 1.
int Kod6111AccountSign(const QString& kind, int code);

// Account types whose codes the window takes: for a row kind "2" or "9",
// whether the code belongs to it.
bool Kod6111FitsRowKind(const QString& kind, int code);

// The first row whose amount the form would not take (no code, or a code
// without a line of the code table in the tax year); -1 when none. The
// message for it in `message`.
int FindMissingCode(const std::vector<CodingRow>& rows, QString& message);

// ---- The per-file map <gRoot><tik>\<tik>.6111 ------------------------------
void OpenFileTik6111();
void InitFileTik6111();
// Map record n gets the code.
void WriteTik6111Code(std::int32_t account, std::int16_t code);

} // namespace kem
