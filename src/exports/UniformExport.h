#pragma once
// The uniform-structure export: the account totals prepared when the export
// window opens, the state of one run, the records of its sections and the
// full run that writes BKMVDATA.TXT and INI.TXT.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "exports/UniformFormat.h"

namespace kem {

struct RecInd;
struct RecKlt;
struct RecLkh;

// What the export window computes once, when it opens.
struct ExportTotals {
    std::vector<int> indTypes;              // 1..gIndCount (element 0 unused); also gIndTypes
    std::vector<QByteArray> indCodes;       // the 8 stored bytes
    std::vector<double> indDebit, indCredit;
    std::vector<double> lkhDebit, lkhCredit;  // 1..gLkhCount, empty without accounts
    double salesVatSum = 0, inputVatSum = 0;
    double salesVatDebit = 0, salesVatCredit = 0;
    double inputVatDebit = 0, inputVatCredit = 0;
};
// One pass over the index and one over the journal (both open). Also sets
// gIndTypes, gKltFirstMonth and gKltLastMonth.
ExportTotals LoadExportTotals();

enum class B100LineKind { NetLine = 1, VatLine = 2 };
enum class B110AccountForm { IndexAccountForm = 0, SalesVatForm, InputVatForm, LkhAccountForm, CashAccountForm };

// The state of one export run.
struct UniformRun {
    UniformWriter* data = nullptr;
    QString startTime;                      // "HHMM"
    qint64 primaryId = 0;
    std::int32_t recordNumber = 0;
    std::int32_t sectionCounter = 0;
    std::int32_t countB100 = 0, countB110 = 0, countC100 = 0, countD110 = 0, countD120 = 0, countM100 = 0;
    std::array<double, 8> posTotals{};      // document positions 1..7
    std::array<std::int16_t, 8> posCounts{};
    QString countryName, countryCode;
    // The reference of the B100 records: runs of equal references get "-1", "-2".
    QByteArray lastReference;
    int referenceSuffix = 0;
    // The business's VAT number, its 9 stored bytes.
    QByteArray vatNumber;
};

// The record writers; each adds its counters and appends one record.
void WriteA100(UniformRun& run);
void WriteZ900(UniformRun& run);
void WriteB100(UniformRun& run, const ExportTotals& totals, const RecKlt& movement, std::int32_t movementNumber,
               B100LineKind kind);
void WriteB110(UniformRun& run, const ExportTotals& totals, B110AccountForm form, const RecInd* ind,
               const RecLkh* lkh, std::int32_t number);
// INI.TXT: record A000 and the six count lines.
QByteArray UniformIniFile(const UniformRun& run, const QString& folderShown);

// The sections of the data file after B110, written by the document passes.
struct UniformDocumentSections {
    std::function<void(UniformRun&)> headers;       // C100
    std::function<void(UniformRun&)> lines;         // D110
    std::function<void(UniformRun&)> paymentLines;  // D120
};
UniformDocumentSections& GetUniformDocumentSections();

// The B100 and B110 sections of the full run.
void WriteJournalSection(UniformRun& run, const ExportTotals& totals);
void WriteAccountSection(UniformRun& run, const ExportTotals& totals);

// The folder of a run: "\OPENFRMT\<first 8 of the VAT number>.<yy>\<MMDDhhmm>"
// on the data drive, for the moment given.
QString UniformFolder(const QDateTime& now);

struct UniformResult {
    bool ok = false;
    QString folder;     // Windows path of the run's folder
    QString error;      // why it failed, in Hebrew
};
// The full export into the folder of `now`: both files whole, or neither
// (a failure removes what was written).
UniformResult RunFullExport(const ExportTotals& totals, UniformRun& run, const QDateTime& now);

} // namespace kem
