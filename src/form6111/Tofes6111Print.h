#pragma once
// The five printed pages of form 6111 through the print engine: page 1 with
// the identification part, then the rows of the code table in sections with
// their total rows, page headers "דף n מתוך 5 - 6111" and the signature
// fields. The computation (Tofes6111Calc.h) calls it row by row.
#include <cstdint>

#include <QString>

#include "form6111/Tofes6111Table.h"

namespace kem {

class Tofes6111Printer {
public:
    // Opens the job and prints page 1 up to the title of the profit and loss rows.
    void Start();
    // A heading band (codes above 20000 other than 20104, and code 100).
    void Heading(const Tofes6111Line& line);
    // The row of a code line; `second` is the title's second line (codes 320,
    // 330, 490 and 510), or nullptr.
    void DetailRow(const Tofes6111Line& line, std::int32_t amount, const Tofes6111Line* second);
    // The total row of a code with the amount (PrintTotalRow6111), with its
    // note for 500 and 6666; after 1300, 3000, 5100 and 5800 the signature
    // fields and the page break.
    void TotalRow(const Tofes6111Line& line, std::int32_t amount);
    // The closing signature row and the end of the job.
    void Finish();
    // Discards the job (the checks failed).
    void Discard();

    // One amount at the current position in the code's parentheses rule.
    void PrintAmount6111(int code, std::int32_t amount);
    void PrintPageHeader6111();
    void PrintSignatureLine6111();
    void PrintSignatureBlock6111();
    void PrintSignatureRow6111();

private:
    void page1();
    void greyBand(float y);
    void sideBorders();
    float rowTop_ = 0;
    float sectionTop_ = 0;
};

// The amount as PrintAmount6111 shows it: "#,###", in parentheses by the
// code's side ("" for 0).
QString Amount6111Text(int code, std::int32_t amount);

} // namespace kem
