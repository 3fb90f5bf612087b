#pragma once
// Two checks of the references typed into the journal: the continuity of
// the numbers of income invoices (their gaps), and expense references that
// occur twice. Each shows its result and offers a printout through the
// print engine.
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

namespace kem {

class ProgressBar;

// ---- The findings, without messages --------------------------------------------
struct InvoiceGaps {
    bool any = false;          // a qualifying reference was found
    std::int64_t first = 0;    // the smallest and the largest number
    std::int64_t last = 0;
    QStringList gaps;          // "ממספר a+1 עד מספר b-1"
};
// The income references (accounts of type 1 and 4, and the deposit and
// client-expense accounts) of the journal from record `fromRecord` on, each
// series by itself: the lines transferred from documents by the kind of
// their document, the typed lines together; the range between two series is
// no gap. The first and the last number are those of all series. Old
// six-character references are moved into the nine-character field on the
// way (written back). Needs the journal and the index open.
InvoiceGaps FindInvoiceGaps(std::int32_t fromRecord, ProgressBar* progress);

struct DuplicateReference {
    std::int32_t record = 0;
    QString reference;
};
// Every movement of an expense account (types 2 and 3) whose trimmed
// reference another such movement has too, ordered by reference.
std::vector<DuplicateReference> FindDuplicateReferences();

// ---- The checks of the journal window and of the service menu --------------------
// Mode 1 (service menu): the whole journal, the result with a print
// question, a word also when nothing is wrong. Mode 2 (a month chosen): from
// gRetzifutFromRecord, the result only when gaps were found. gResultOk when
// gaps were found.
void CheckRetzifutHeshboniot(int mode, ProgressBar* progress);
// gResultOk when duplicates were found; they are offered for printing.
void CheckKfilutAsmachtaot(int mode);

// The stored lines whose customer and account stand on one side of the
// books, named to the user with their month and reference so that each can be
// mended; nothing is shown when there are none. True when some were found.
bool CheckClashingLines();

// The texts of the continuity result.
QString RetzifutMessage(const InvoiceGaps& g, int mode);

} // namespace kem
