#pragma once
// One save of a document as a single step. The kind's main header file is
// locked for the few writes of the save (the file's own lock, shared by every
// station of the data folder), the document's number is taken under that lock
// from the header count, every record written is noted, and the header is
// written last. A save that fails before its header is written is taken back
// whole: records appended to the kind's files are cut off again, records
// rewritten get their old contents back, and the movements appended to tna
// are cut off (or, when another station appended after them, emptied so that
// no reader takes them).
#include <cstdint>
#include <functional>
#include <vector>

#include <QByteArray>

namespace kem {

class RecordFile;
struct RecTna;

class DocumentSave {
public:
    // Locks `header` (the kind's main header file, open) and takes the
    // document's number: its record count plus `firstNumber`.
    DocumentSave(RecordFile& header, std::int32_t firstNumber);
    // Takes back what was written unless the save was committed; unlocks.
    ~DocumentSave();
    DocumentSave(const DocumentSave&) = delete;
    DocumentSave& operator=(const DocumentSave&) = delete;

    std::int32_t number() const { return number_; }
    // The record the header will take.
    std::int32_t headerRecord() const { return headerRecord_; }

    // Writes record n of a file of the kind (lines, the receipt part) or of an
    // older record (a transaction account, the customer); records past the
    // end of the file are taken back by cutting the file, others by writing
    // their old contents. Throws FileError.
    void put(RecordFile& file, std::int32_t n, const void* rec);
    // put() at the file's count + 1; returns the record number.
    std::int32_t append(RecordFile& file, const void* rec);
    // Appends a movement to tna (gTnaFile); returns its record number.
    std::int32_t appendMovement(const RecTna& rec);
    // Appends to a file that other kinds' saves write too (tna, the
    // withholding file): under that file's own lock, `number` gets the record
    // number before the record is written. Taking it back cuts the file when
    // nothing came after; otherwise `empty` makes the record one no reader
    // takes, and it is written again.
    using Numbering = std::function<void(void* rec, std::int32_t n)>;
    using Emptying = std::function<void(void* rec)>;
    std::int32_t appendShared(RecordFile& file, void* rec, const Numbering& number, const Emptying& empty);

    // Writes the header as record headerRecord(): the document is saved.
    void commit(const void* headerRec);
    bool committed() const { return committed_; }

    // The save in progress, nullptr when none (AddTnuaMismach writes its
    // movement through it).
    static DocumentSave* active();

private:
    void undo() noexcept;

    struct Written {
        RecordFile* file;
        std::int32_t n;
        QByteArray old;      // empty: the record lay past the end
    };
    struct Extended {
        RecordFile* file;
        std::int32_t count;  // records before the save
    };
    RecordFile& header_;
    std::int32_t number_ = 0;
    std::int32_t headerRecord_ = 0;
    std::vector<Written> written_;
    std::vector<Extended> extended_;
    struct SharedAppend {
        RecordFile* file;
        std::int32_t n;
        Emptying empty;
    };
    std::vector<SharedAppend> shared_;
    bool committed_ = false;
    DocumentSave* outer_ = nullptr;
};

} // namespace kem
