#pragma once
// One save of a document as a single step that a crash cannot leave half
// done. The kind's main header file is locked for the few writes of the save
// (the file's own lock, shared by every station of the data folder) and the
// document's number is taken under that lock from the header count. The
// header is written last: a document exists once its header does.
//
// Every write is first noted in the kind's journal, "<header file>.sav"
// beside the header file, which each save of the kind writes again from its
// start and marks settled at its end: records appended to the kind's own
// files (lines, the receipt part), records rewritten (a transaction account,
// the customer) with their old contents, and the records appended to the
// files other kinds write too (tna, the withholding file). Those shared records
// are appended as a blank that no reader takes (no amount, taken over,
// closed in the cash box, no source, no number) and get their contents only
// once the header is written.
//
// A save that stops before its header (an error, or the station ends in the
// middle) is taken back: appended records are cut off (a blank that others
// appended after stays blank), rewritten records get their old contents
// unless another station has changed them since. A save that stops after
// its header is finished: its blanks get their contents. The save itself
// takes back what it can when an error is thrown; a journal left unsettled
// is settled by the next save of the kind and when the year is opened
// (RecoverDocumentSaves), always under the kind's lock. The number of a
// document that was taken back is given again, never to two documents.
//
// A run of documents of a kind (the automatic run of transaction accounts)
// records in its mark beside the header file, "<header file>.run", the
// number each of its documents is to take before that document's save: the
// document was made once the header file holds that number. A save of
// another maker that is to take the number the run recorded last, not
// reached (that document's save was taken back), first records in the mark
// that the run's document was not made, so that the number names one
// document only.
#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

namespace kem {

class RecordFile;
struct RecTna;

// The mark of the kind's run of documents.
QString DocumentRunMarkPath(const QString& headerPath);

class DocumentSave {
public:
    // Who makes the save: a window, or the kind's run of documents, which
    // records the number in its own mark before the save's first write.
    enum class Maker { Window, KindRun };
    // Locks `header` (the kind's main header file, open), settles a save of
    // the kind left unfinished, and takes the document's number: the record
    // count plus `firstNumber`. Throws FileError.
    DocumentSave(RecordFile& header, std::int32_t firstNumber, Maker maker = Maker::Window);
    // Takes back what was written unless the save was committed; unlocks.
    ~DocumentSave();
    DocumentSave(const DocumentSave&) = delete;
    DocumentSave& operator=(const DocumentSave&) = delete;

    std::int32_t number() const { return number_; }
    // The record the header will take.
    std::int32_t headerRecord() const { return headerRecord_; }

    // Writes record n of a file of the kind (lines, the receipt part), which
    // only saves of the kind write. Throws FileError.
    void put(RecordFile& file, std::int32_t n, const void* rec);
    // put() at the file's count + 1; returns the record number.
    std::int32_t append(RecordFile& file, const void* rec);
    // Rewrites record n of a file that other windows and stations write too
    // (a transaction account, a temporary receipt, a movement, the customer):
    // the record is read, changed and written under that file's lock, so
    // that a change another station made a moment earlier is kept. `change`
    // returns false to leave the record as it is. Returns whether it wrote.
    bool update(RecordFile& file, std::int32_t n, const std::function<bool(void*)>& change);
    template <class R> bool update(RecordFile& file, std::int32_t n, const std::function<bool(R&)>& change) {
        checkRecordSize(file, sizeof(R));
        return update(file, n, [&change](void* r) { return change(*static_cast<R*>(r)); });
    }
    // Appends a movement to tna (gTnaFile); returns its record number.
    std::int32_t appendMovement(const RecTna& rec);
    // Appends to a file that other kinds' saves write too (tna, the
    // withholding file): under that file's own lock `number` gets the record
    // number, then the record made blank by `empty` is written; commit()
    // writes the record itself.
    using Numbering = std::function<void(void* rec, std::int32_t n)>;
    using Emptying = std::function<void(void* rec)>;
    std::int32_t appendShared(RecordFile& file, void* rec, const Numbering& number, const Emptying& empty);

    // Flushes what the save wrote, writes the header as record
    // headerRecord() and flushes it, then gives the appended blanks their
    // records and flushes them: the document is saved. A write or flush
    // that fails on the way throws FileError, and the save is taken back.
    void commit(const void* headerRec);
    bool committed() const { return committed_; }

    // The save in progress, nullptr when none (AddTnuaMismach writes its
    // movement through it).
    static DocumentSave* active();

    class Journal;

private:
    static void checkRecordSize(const RecordFile& file, std::size_t size);

    RecordFile& header_;
    std::unique_ptr<Journal> journal_;
    std::int32_t number_ = 0;
    std::int32_t headerRecord_ = 0;
    bool committed_ = false;
    DocumentSave* outer_ = nullptr;
};

// Settles the save that a station left unfinished in the kind whose main
// header file `header` is (open, its lock held by the caller): finished
// when its header was written, taken back otherwise. Nothing when the kind
// has no journal. Throws FileError.
void RecoverDocumentSave(RecordFile& header);
// The same for the kind whose main header file has this path: opened and
// locked only when the kind has a journal.
void RecoverDocumentSave(const QString& headerPath);
// The kind whose main header file has this path has a save not yet settled.
bool HasUnsettledSave(const QString& headerPath);

} // namespace kem
