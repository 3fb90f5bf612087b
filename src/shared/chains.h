#pragma once
// Chains of the journal's permanent movements: every customer-index account
// (RecLkh) and every income and expense account (RecInd) holds the first and
// the last movement of its chain, and every chained movement the next
// movement of the same customer (RecKlt offset 79) and of the same account
// (offset 71). RecMam record 3 (customers) and record 2 (accounts), offset 44,
// say up to which journal record the chains are built.
//
// RunChains is the one chain builder of the program: the incremental update
// before a ledger card (RecalcItrotLK, RecalcItrotRVEX) and the full rebuilds
// with balances (the journal's entry-month choice, the group ledger cards,
// the account-card printout, the maintenance re-chaining) all call it.
//
// It reads the journal and the account file in large blocks, works out every
// chain in memory and then writes only the records whose stored values
// change, each once, every block read again and written back under its
// file's lock (what another station wrote into a record meanwhile stays). While it writes, the progress mark is 0, so that a run
// broken off half-way is redone from scratch by the next call instead of
// being trusted; beside the mark (in the mark record's blank bytes) it notes
// what kind of run it is, so that an interrupted balance rebuild is redone as
// a balance rebuild and an interrupted update keeps the stored balances.
//
// Works on the open files gKltFile, gMamFile and gLkhFile / gIndFile with the
// counts gKltCount, gLkhCount, gIndCount; calls UpdateFirstDraftRecord
// first. File errors (FileError) reach the caller.
#include <cstdint>
#include <functional>

namespace kem {

// The progress bars of the window that runs a chain build: bar 1 is its Prg1
// (the movements being chained, or the accounts being cleared), bar 2 its
// Prg2 (the accounts being given their balances); a window with one bar
// shows bar 2 on it as well.
class ChainProgress {
public:
    virtual ~ChainProgress() = default;
    virtual void setVisible(bool visible) = 0;
    virtual void setRange(int bar, std::int32_t minimum, std::int32_t maximum, std::int32_t value) = 0;
    virtual void setValue(int bar, std::int32_t value) = 0;
};

// The progress bar of the active child window of the main window, or nullptr
// when it has none. The main window registers the provider at start-up;
// without one the chains are built without showing progress.
void SetActiveWindowProgressProvider(std::function<ChainProgress*()> provider);
ChainProgress* ActiveWindowProgress();

enum class ChainKind {
    Customers, // RecLkh chains; movements with a customer and the mark "ח" or "ז"
    Accounts,  // RecInd chains; movements with an account
};

struct ChainOptions {
    ChainKind kind = ChainKind::Accounts;
    // false: continue after the progress mark (starting over, with every
    // account cleared, when the mark is 0 or the stored chains reach past
    // it). true: clear every account and chain the permanent movements from
    // record 1.
    bool fromScratch = false;
    // With fromScratch: store the balances of the chained movements: for
    // customers the balance (offset 258, the absolute amount added for "ח"
    // and subtracted for "ז"), for accounts the total (offset 447, the
    // amounts as stored). Without it the balances of a cleared account are 0.
    bool storeBalances = false;
    // Customers with storeBalances: also the deposit balance (offset 1105,
    // movements on gSysAccPikadon) and the client-expense balance (offset
    // 1113, movements on gSysAccHotzLakoach).
    bool lawyerBalances = false;
    // With fromScratch: when every movement is a draft (first draft record 1)
    // chain journal record 1 all the same, as the customer rebuilds of the
    // entry-month choice and of the group ledger cards do. The mark still
    // becomes 0.
    bool chainRecordOneWhenAllDrafts = false;
    // Shows progress; nullptr for none.
    ChainProgress* progress = nullptr;
};

struct ChainRunStats {
    std::int32_t firstDraft = 0;   // F after UpdateFirstDraftRecord
    std::int32_t markBefore = 0;   // progress mark found
    std::int32_t markAfter = 0;    // progress mark left
    std::int32_t fromRecord = 0;   // journal records chained in this run:
    std::int32_t toRecord = -1;    //   fromRecord..toRecord (empty when to < from)
    bool startedOver = false;      // every account was cleared first
    std::int32_t chained = 0;      // movements put on a chain
    std::int64_t journalWrites = 0;
    std::int64_t accountWrites = 0;
    std::int64_t mamWrites = 0;
    std::int64_t writeCalls = 0;   // consecutive records go out in one call
    // Records written, each changed record once.
    std::int64_t writes() const { return journalWrites + accountWrites + mamWrites; }
};

// Customers: nothing at all when the customer index is empty (gLkhCount 0).
// Callers whose run must leave everything alone with an empty journal check
// gKltCount themselves.
ChainRunStats RunChains(const ChainOptions& options);

// What a run may leave in the blank bytes of month record `record` (2 or 3,
// the mark records), from offset 568 on: the kind of run under way and its
// "1", as a run interrupted in the middle leaves them. False for any other
// record, and for anything else there.
bool IsChainRunNote(int record, const char* from568);

// The customer chains' progress mark as RecalcItrotLK found it (0 after a
// rebuild from scratch); the customer cards read it.
extern std::int32_t gLkhChainedUpTo;

// Extends the customer chains over the permanent movements added since the
// last time, on the active window's progress bar (hidden again at the end).
void RecalcItrotLK();
// The same for the income and expense account chains; the active window's
// progress bar is left visible for the account card, which hides it.
void RecalcItrotRVEX();

} // namespace kem
