#pragma once
// The double-entry export: the movements of the issued documents of a date
// range as fixed-width lines of movein.dat for an outside double-entry
// bookkeeping program. Builders turn the documents of each kind into work
// records (RecKfulaTemp); the writer turns the work records into lines.
#include <array>
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/FixedText.h"

namespace kem {

#pragma pack(push, 1)
// One prepared movement, a record of the work file KfulaTemp.
struct RecKfulaTemp {
    FixedText<10> DebitKey;      // 0   blank on a credit-only movement
    FixedText<10> CreditKey;     // 10  blank on a debit-only movement
    FixedText<6> Reference1;     // 20
    FixedText<6> MoveDate;       // 26  ddmmyy
    FixedText<6> Reference2;     // 32
    FixedText<6> ValueDate;      // 38  ddmmyy
    FixedText<12> AmountText;    // 44  FormatKfulaAmount
    FixedText<3> CurrencyMark;   // 56  "  $"
    FixedText<40> Details;       // 59  logical order, right-aligned
    FixedText<12> reserved99;    // 99
    FixedText<145> reserved111;  // 111
};
#pragma pack(pop)
static_assert(sizeof(RecKfulaTemp) == 256);

// The five accounts of the double-entry program that belong to no customer
// and no income code, as income codes 1..5 keep them (RecKdd offset 50).
enum KfulaAccount { KfulaKupa = 0, KfulaDchuyim, KfulaNikui, KfulaMaam, KfulaKbz, kKfulaAccounts };

// The state of one run, shared by the builders.
struct KfulaRun {
    std::array<QString, kKfulaAccounts> keys;  // trimmed
    std::int32_t fromDate = 0, toDate = 0;     // yyyymmdd, both inclusive
    QString fromText, toText;                  // "dd-mm-yyyy" as typed
    bool perutHachnasot = false;               // income in full detail (option flag 71)
    bool kartisMale = false;                   // the customer's card in full (option flag 70)
    int mode = 0;                              // TnuotKabalot: 1 temporary receipts, 2 receipts, 3 vouchers
    double workAmount = 0;                     // the VAT of the range a document builder left
    std::vector<RecKfulaTemp> moves;
};

// Sign and the absolute amount in agorot, right-aligned in 11: "+     123450";
// "-" for an amount below 0, and "+" for one that rounds to no agorot.
QString FormatKfulaAmount(double amount);
// "dd-mm-yyyy" → yyyymmdd (0 when not a date text); "ddmmyyyy" → yyyymmdd.
std::int32_t KfulaDateNumber(const QString& ddDashMmDashYyyy);

// The interface keys of the year's income codes 1..5.
std::array<QString, kKfulaAccounts> ReadKfulaKeys();

// The builders over the kind selected last.
void TnuotKabalot(KfulaRun& run);
void TnuotMismachim(KfulaRun& run);
void TnuotHeshKab(KfulaRun& run);
// Every builder in the order of the run, each after selecting its kind;
// leaves kind 2 selected.
void BuildKfulaMovements(KfulaRun& run);

// A line of movein.dat (88 characters, no line end) from a work record; the
// keys, references and details are put into visual order.
QString MoveinLine(const RecKfulaTemp& rec);
// The fields the file holds shortened: a key keeps its last 8 characters and
// a reference its last 5 (after the visual order); one text for each, naming
// the value and what the file holds of it.
QStringList MoveinFieldsShortened(const std::vector<RecKfulaTemp>& moves);
// Writes movein.dat: the header line, a line per movement, the trailer line,
// code page 1255 and CR LF, crash-safely. Throws FileError.
void WriteMoveinFile(const QString& path, const std::vector<RecKfulaTemp>& moves);
// Writes the work file KfulaTemp (replacing it).
void WriteKfulaTemp(const QString& path, const std::vector<RecKfulaTemp>& moves);

} // namespace kem
