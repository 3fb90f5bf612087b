#pragma once
// The movements of issued documents (RecTna of <gMismachPath>tna) as journal
// lines: which movements the transfer takes, and the lines each one gives,
// with their account, side, amounts, date, reference and details; and the
// lines the journal holds already, so that a movement becomes its lines
// once. The journal window puts the lines into its grid and saves them.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QString>

#include "issuing/mdlTnua.h"
#include "issuing/records.h"
#include "journal/JournalLine.h"
#include "platform/RecordFile.h"
#include "shared/transfermark.h"

namespace kem {

// What the rules need of the index, the income codes and the settings,
// gathered once for a whole transfer.
struct TransferAccounts {
    std::vector<QString> codes;          // trimmed code of each index account, 1..count
    std::vector<QString> types;          // its type character
    std::vector<std::int32_t> kodToIndex;// income code 1..97 -> index account (gKddToInd)
    std::vector<bool> kodHasKey;         // the income code's account key is not blank
    std::int32_t iska = 0, kzmanit = 0, hiuvHk = 0, masMakor = 0, kupa = 0, tashlumShek = 0;
    std::int32_t pikadon = 0, hotzLakoach = 0;
    std::int32_t lkhCount = 0;
    bool noChargeRow = false;            // option flag 26 of the year settings

    // From the open index, income codes (when open) and the globals of the
    // built-in accounts.
    static TransferAccounts FromOpenFiles();
    QString codeOf(std::int32_t account) const;
    QString typeOf(std::int32_t account) const;
};

// The account a movement's own line posts to (the first of a temporary
// receipt's two lines): the transaction clearing account for a transaction
// account and its notes, the cash box for a receipt's payment and a deposit
// voucher's line, the tax withheld for a receipt's withholding, the
// temporary receipts for a temporary receipt's payment, and the account of
// its income code for a document line. A reader of a movement not yet
// transferred names its counter account by this rule.
enum class TnaLineAccount { Iska, Kupa, MasMakor, Kzmanit, IncomeCode };
TnaLineAccount TnaOwnLineAccount(const RecTna& m);

// The details texts of a payment: of a receipt, of a deposit voucher and of
// the cash-box line.
QString PratimTakbul(const RecTna& m);
QString PratimHafkada(const RecTna& m);
QString PratimKupa(const RecTna& m);

// The side the journal line of a movement takes for its customer: the side
// of TnaCustomerMark, none for a deposit voucher without a customer.
QString TnaJournalMark(int sourceKind, double amount, int customer);

// An amount so small that the movement is never transferred (only marked).
bool TnaIsZero(const RecTna& m);
// The movement never becomes a journal line; the transfer only marks it,
// whatever its year, month or mark: an amount too small to count, and every
// movement of a delivery note, which is no tax document (the tax invoice
// that follows it carries the income and the VAT).
bool TnaOnlyMarked(const RecTna& m);
// The transfer takes the movement now: not yet transferred (or the month is
// transferred again), of the tax year, of a month up to the entry month (the
// entry month itself when again), and of an income code below 100.
bool TnaSelected(const RecTna& m, const QString& taxYear, int entryMonth, bool again);

// The journal lines of a taken movement, in their order; none for a line
// of a tax invoice/receipt whose income code lies outside 1..97. Each line
// starts as the grid's blank new row (column 0 left empty for the caller).
std::vector<JournalLine> TnaJournalLines(const RecTna& m, const TransferAccounts& accounts);

// The blank new row of the journal grid, without its record number and date.
JournalLine BlankJournalLine();

// What a journal record holds of the movement it came from, byte for byte:
// date, details, customer, amounts and reference. The
// account, the entry month and the chains are left out: they follow the
// index and the month in which the transfer ran, not the movement. So is the
// side, which the kind, the customer and the amount decide: a line keeps
// being its movement's when its side was corrected by hand, or was written
// when credit notes took the other side. So is the document kind the line
// carries: earlier versions wrote the charge, the payments, the cash-box
// line and a transfer's deposit with none, and their lines stay theirs.
// Equal lines of one document are counted, so no two of them are taken for
// one.
std::string TransferLineKey(const RecKlt& rec);
// The same of a line as the row save writes it.
std::string TransferLineKey(const JournalLine& line);

// The lines of the movements a transfer takes that the journal holds
// already, told by their contents. The lines of a group of movements are
// recorded first (TransferLinesMarkPath), then written, each movement then
// marked, under the locks of the movements file and the journal, and the
// record is let go only once the journal and the movements are flushed: a
// transfer's redo knows what the movements its record covers wrote from that
// record alone; the contents decide for every other movement taken, whose
// lines are in the journal only where nothing was recorded (a transfer of an
// earlier version cut off between a movement's lines and its mark, a record
// given up by the repair of damaged files), and for a month transferred
// again, which writes the lines of its movements that the journal lacks (of
// the movements it has not finished yet, as its line of the transfer's mark
// says). A line
// is told by what it holds of its movement (TransferLineKey); equal lines
// are counted, so that two equal lines of one document stay two: a line
// in the journal belongs to a movement only when the movements already
// transferred have not claimed every line like it.
class TransferredLines {
public:
    // A movement the transfer takes: the journal lines of its document are
    // counted.
    void take(const RecTna& m);
    bool empty() const { return documents_.empty(); }
    // A movement already transferred that this transfer does not take: its
    // lines are its own, when its document is one of those taken.
    void noteMarked(std::int32_t record, const RecTna& m);
    void claimNoted(const RecordFile& tna, const TransferAccounts& accounts);
    // The lines of a transferred movement are its own.
    void claimAll(const RecTna& m, const TransferAccounts& accounts);
    // Counts the journal records written since the last call (all of them
    // the first time).
    void readJournal(const RecordFile& klt);
    // Whether the journal holds this line of movement `m` that no movement
    // has claimed, as this version writes it or as an earlier one did; the
    // line is claimed either way.
    bool claimLine(const RecTna& m, const JournalLine& line);
    // Whether the journal holds a line of this key (TransferLineKey) that
    // no movement has claimed; the line is claimed either way.
    bool claim(const std::string& key);
    // A line of this key written now as journal record `record`: counted at
    // once when it follows the records read, else by the next readJournal.
    void written(const std::string& key, std::int32_t record);

private:
    struct Count {
        int inJournal = 0;
        int claimed = 0;
    };
    std::unordered_set<std::string> documents_; // references, trimmed
    std::unordered_map<std::string, Count> lines_;
    std::vector<std::pair<std::int32_t, std::string>> marked_;
    std::int32_t journalRead_ = 0;
};

// Whether the journal holds every line of the movements that the month
// transferred again of `line` takes after the last one it finished
// (line.done), among the movements it walks, told by their contents as the
// transfer tells them: its redo would write nothing (another station did
// the month again meanwhile). The accounts are read as the files hold them,
// nothing made; without the open index and income codes nothing can be told
// (false). The caller holds the locks of the movements file and the journal.
// Throws FileError.
bool MonthAgainLinesInJournal(const TransferMarkLine& line, const RecordFile& tna, const RecordFile& klt);

// A line of movement `movement` (its index `index` among the movement's
// lines) as the journal's mark of transfer lines records it before it is
// written (TransferLinesMarkPath): the movement, the index and the line's
// cells, whole; and read back (false: not of that form).
QByteArray TransferLineItem(std::int32_t movement, int index, const JournalLine& line);
bool ReadTransferLineItem(const QByteArray& item, std::int32_t& movement, JournalLine& line);

// What a transfer did before it stopped: the movements it took, those of
// them now transferred (their lines in the journal), the lines it wrote,
// whether it was flushing what it wrote, whether it had begun (its mark
// written: the next entry finishes it) and whether it took the month again.
struct TransferTally {
    std::int32_t movements = 0;
    std::int32_t transferred = 0;
    std::int32_t lines = 0;
    bool flushing = false;
    bool begun = false;  // its mark was written
    bool again = false;
    int month = 0;        // its entry month
};

// The user's word of a transfer cut off by file error `error` on `path`.
QString TransferCutMessage(const TransferTally& tally, int error, const QString& path);

} // namespace kem
