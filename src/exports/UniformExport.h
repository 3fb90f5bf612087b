#pragma once
// The uniform-structure export: the account totals prepared when the export
// window opens, the state of one run, the records of its sections and the
// full run that writes BKMVDATA.TXT and INI.TXT.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "exports/UniformFormat.h"

namespace kem {

class FileRewrite;
struct RecInd;
struct RecKlt;
struct RecLkh;

// What the export window computes once, when it opens. The debit and
// credit totals are the sums of the journal lines the full run writes
// (UniformJournalLines), each account's lines on their side: a reader that sums
// the B100 records of an account reaches its B110 totals.
struct ExportTotals {
    std::vector<int> indTypes;              // 1..gIndCount (element 0 unused); also gIndTypes
    std::vector<QByteArray> indCodes;       // the 8 stored bytes
    std::vector<double> indDebit, indCredit;
    std::vector<double> lkhDebit, lkhCredit;  // 1..gLkhCount, empty without accounts
    double salesVatSum = 0, inputVatSum = 0;  // the VAT of the movements, signed
    double salesVatDebit = 0, salesVatCredit = 0;
    double inputVatDebit = 0, inputVatCredit = 0;
};
// One pass over the index and one over the journal (both open). Also sets
// gIndTypes, gKltFirstMonth and gKltLastMonth.
ExportTotals LoadExportTotals();

// One B100 line of a journal movement: the account, its side and the
// amount, written positive (the side says debit or credit).
struct UniformJournalLine {
    enum class Account { Index, SalesVat, InputVat, Customer };
    Account account = Account::Index;
    std::int32_t number = 0;   // the index or customer account
    bool credit = false;
    double amount = 0;
};
// The index accounts whose movements the full run writes on the account
// itself: every kind of the books' income, expenses and assets (types 1 to 5:
// income, expenses, fixed assets, sundry receipts, income outside VAT) and
// the built-in cash, temporary-receipts and tax-withheld accounts. The
// private and transfer accounts (types 6 and 7) stand on their customers'
// accounts. Each account written so has its B110 record.
bool UniformOwnLineAccount(int type, std::int32_t account);
// The lines of a movement in the full run, in their order: its amount
// without VAT on its own account (UniformOwnLineAccount), its VAT on the
// sales-VAT or input-VAT account, and its customer, supplier or bank for the
// whole amount on the side of its debit/credit mark, on any account, as the
// ledger card takes it (CustomerSideAmount). Only amounts of an agora or
// more make a line. Returns the number of lines (0 to 3).
int UniformJournalLines(const ExportTotals& totals, const RecKlt& movement, UniformJournalLine (&lines)[3]);

// The account keys of the two VAT accounts, as every record that names them
// writes them.
QByteArray SalesVatKey();
QByteArray InputVatKey();

enum class B110AccountForm { IndexAccountForm = 0, SalesVatForm, InputVatForm, LkhAccountForm, CashAccountForm };

// The state of one export run.
struct UniformRun {
    UniformWriter* data = nullptr;
    // The one reading of the clock of the run: the folder's name, the date
    // and time of A000 and of the printed summary.
    QDateTime started;
    QString startTime;                      // "HHMM"
    qint64 primaryId = 0;
    std::int32_t recordNumber = 0;
    std::int32_t sectionCounter = 0;
    std::int32_t countB100 = 0, countB110 = 0, countC100 = 0, countD110 = 0, countD120 = 0, countM100 = 0;
    // Document positions 1..7 as the reports number them, 8..11 the debit
    // and credit notes (transaction, then tax).
    std::array<double, 12> posTotals{};
    std::array<std::int16_t, 12> posCounts{};
    QString countryName, countryCode;
    // The movement of the last B100 record and its line in the movement.
    std::int32_t lastMovement = 0;
    int movementLine = 0;
    // The business's number (UniformBusinessNumber), 9 digits.
    QByteArray vatNumber;
    // The dates of the tax year that the B100 records take by entry month:
    // the month's end (yyyymmdd) and the 10th of the following month, made
    // once for the year `datesYear`.
    int datesYear = 0;
    std::array<std::array<char, 8>, 13> monthEnd{};
    std::array<std::array<char, 8>, 13> nextTenth{};
    // The documents of the C100 section, by type and number: a journal line
    // names its document as one (B100 1357, 1358) only when the file holds it.
    std::unordered_set<std::uint64_t> documents;
    void holdDocument(int docType, std::int64_t number);
    bool holdsDocument(int docType, std::int64_t number) const;
    // The document being written (C100, D110, D120).
    int docType = 0;
    std::int32_t docNumber = 0;
    int lineNo = 0;
};

// The three fields every record of the data file begins with.
void BeginUniformRecord(UniformRun& run, const char* code, std::int32_t number);
// The record writers; each adds its counters and appends one record.
void WriteA100(UniformRun& run);
void WriteZ900(UniformRun& run);
// One B100 line of movement `movementNumber` on the account `key`, the
// debit side (1) or the credit side (2), `amount` signed by `sign`. The
// lines of one movement are numbered 1, 2, 3 in the order written.
void WriteB100(UniformRun& run, const RecKlt& movement, std::int32_t movementNumber, QByteArrayView key, bool credit,
               double amount, char sign);
// One account record of either run: its key, name, trial-balance code and
// description, address and classification by its form, with the totals
// given.
void WriteB110(UniformRun& run, B110AccountForm form, const RecInd* ind, const RecLkh* lkh, std::int32_t number,
               double debitTotal, double creditTotal);
// INI.TXT: record A000 (466 characters) and the six count lines.
QByteArray UniformIniFile(const UniformRun& run, const QString& folderShown);

// The document passes of the full run, after B110: C100 headers, D110 lines
// of the lines documents, D120 payment lines of the receipt-type documents.
// Before the journal section, the documents the C100 section will hold are
// noted in the run (one pass over the headers of each kind).
void NoteUniformDocuments(UniformRun& run);
void ExportDocumentHeaders(UniformRun& run);
void ExportDocumentLines(UniformRun& run);
void ExportPaymentLines(UniformRun& run);
// D110 field 1268 of a line of these amounts without and with VAT, on a
// document dated when `rateInForce` (percent) was the VAT rate: hundredths
// of a percent, 0 for a line without VAT.
int LineVatRateCode(double net, double gross, double rateInForce);

// The B100 and B110 sections of the full run.
void WriteJournalSection(UniformRun& run, const ExportTotals& totals);
void WriteAccountSection(UniformRun& run, const ExportTotals& totals);

// The business's number in every record, in A000, in the folder's name and
// on the summary: its VAT dealer number; for a business with none (nine zeros
// or nines, as an exempt dealer has) its identity number, the number its VAT
// file is opened under. Empty when the business details hold neither.
QByteArray UniformBusinessNumber();
// The folder of a run: "\OPENFRMT\<first 8 of the business number>.<yy>\<MMDDhhmm>"
// on the data drive, for the moment given.
QString UniformFolder(const QByteArray& businessNumber, const QDateTime& now);

struct UniformResult {
    bool ok = false;
    QString folder;     // Windows path of the run's folder
    QString error;      // why it failed, in Hebrew
};
// The start of a run at `now`: its time, primary identifier and counters,
// and its folder made; false (with the reason in result) when the software's
// identity settings or the business's number are missing, before anything is
// made, or when the folder cannot be made.
bool StartUniformRun(UniformRun& run, const QDateTime& now, UniformResult& result);
// The data files of a run in its folder: BKMVDATA.TXT and, written with it,
// its compressed copy BKMVDATA.zip (one entry, BKMVDATA.TXT); the writer
// formats the records into both.
struct UniformDataFiles {
    explicit UniformDataFiles(const QString& folder);
    ~UniformDataFiles();
    QString folder;
    std::unique_ptr<FileRewrite> text;
    std::unique_ptr<ZipEntryStream> zip;
    UniformWriter writer;
};
// The end of a run: the compressed copy closed, the data file committed,
// then the header file `iniName`. Throws FileError; RemoveUniformFiles takes
// away what a failure left of the data files.
void CommitUniformFiles(UniformDataFiles& files, const QString& iniName, const QByteArray& ini);
void RemoveUniformFiles(const QString& folder);
// The full export into the folder of `now`: the files whole, or none (a
// failure removes what was written).
UniformResult RunFullExport(const ExportTotals& totals, UniformRun& run, const QDateTime& now);
// The balances-only export: the journal movements and one account record
// per account line of the trial balance of gFromMonth..gToMonth.
UniformResult RunBalancesOnlyExport(const ExportTotals& totals, UniformRun& run, const QDateTime& now);
// The three reports of a full run, in one print job shown in the preview.
void PrintUniformReports(const UniformRun& run, const UniformResult& result);

} // namespace kem
