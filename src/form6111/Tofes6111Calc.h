#pragma once
// The computation of form 6111 (PrintTofes6111Form): run after the coding
// window has closed, on the code amounts gKod6111Sum its load built. It
// picks the partner of a partnership, settles and checks the identifiers,
// reverses the revenue codes, puts in the carried losses and the capital-gain
// and stock amounts, walks the code table row by row while it prints the
// five pages (Tofes6111Print.h) and ends with the consistency checks.
#include <cstdint>
#include <vector>

#include <QString>

#include "form6111/Tofes6111Table.h"

namespace kem {

// What one run leaves for the file.
struct Tofes6111RunState {
    std::int32_t RunningTotal6111 = 0;   // detail rows since the last total
    std::int32_t NetProfitSum6111 = 0;   // detail rows of codes 1001..5599
    bool SumCheckFailed6111 = false;
    bool Shown = false;                  // the form went to the preview
    // The identifiers of the form: the identity and income-tax file numbers
    // (a partnership's chosen partner from 2011 on), 9 characters each once
    // checked. The VAT and deductions file numbers are gMisparTikMam and
    // gMisparTikNikooiim.
    QString MisparZehut;
    QString MisparTikMas;
};
extern Tofes6111RunState gTofes6111Run;

// The 38 codes whose rows are totals.
bool IsTotalCode6111(int code);

// Computes and prints form 6111; gCancelAction is set when the run stopped
// before printing.
void PrintTofes6111Form();

// The walk over the code table (step 9) and the checks (step 10), on
// gKod6111Sum, printing through the printer when one is given. True when
// the checks passed.
class Tofes6111Printer;
void WalkTofes6111Rows(const std::vector<Tofes6111Line>& lines, Tofes6111Printer* printer);
bool CheckTofes6111Sums();

// The general details window, modal; when it has closed, the coding window
// is closed as well.
void OpenGeneralDetails();

} // namespace kem
