#pragma once
// Random-access files of fixed-length records, numbered from 1.
//
// count = file length / record length, rounded to the nearest whole number with
// a half going to the even number. A read past the end gives an empty record
// (zero bytes). Appends go to count + 1 taken from the file length at the
// moment of writing, under the file's lock. Reads and writes are positioned
// (pread/pwrite).
//
// The file's lock: a short exclusive lock, shared by every opener of the file
// in this and other processes (stations on a shared data folder). append()
// takes it for the length-then-write; a caller that must read and write a few
// records as one step (take the next number, write the record, store the
// counter) holds it over them with a RecordFileLock:
//   { RecordFileLock lock(file); n = file.count() + 1; ...; file.write(n, rec); }
// The lock is held per RecordFile object and may be taken again while held
// (append() inside a RecordFileLock). It is released when the last holder
// lets go or the file is closed. It locks no record: readers are not held up.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "platform/FileError.h"
#include "platform/ProcessMemory.h"

namespace kem {

// Record count of a file of this length; -1 when it is more than a 32-bit
// count holds (such a file is refused).
std::int32_t RecordCount(std::int64_t length, int recordLength);

class RecordFile {
public:
    enum class Access {
        Shared,    // read and write, shared with every other opener
        Exclusive, // read and write, locked against every other opener
        ReadOnly,  // read only; the file must exist
    };
    // What may lie under the file's name. A lock file or a station's record
    // (what the program writes to say who works where) is only a regular
    // file of that name with no other name: a link there, even to a file of
    // the same folder, and a file with a second name (a hard link, whose
    // other name may be anyone's) are refused as a damaged file.
    enum class Name { SameFolderLink, OwnOnly };

    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens the file, creating it empty when missing (not for ReadOnly).
    // Closes what this object held first. A file of more than 2^31 - 1
    // records is refused (kErrBadRecordNumber). A symbolic link in the
    // file's place is followed only to a file of the same folder, and a
    // folder on the way below the drive's folder must not be a link; any
    // other link is refused as a damaged file (kErrBadRecordLength) and
    // nothing is created where it points. Throws FileError.
    void open(const QString& path, int recordLength, Access access = Access::Shared, Name name = Name::SameFolderLink);
    // The same; returns the error number (0 when opened).
    int tryOpen(const QString& path, int recordLength, Access access = Access::Shared,
                Name name = Name::SameFolderLink) noexcept;
    // Writes what is held back (see holdWrites) and closes. False when some
    // of it could not be written: those records are lost.
    bool close() noexcept;

    bool isOpen() const { return fd_ >= 0; }
    explicit operator bool() const { return isOpen(); }
    // The file number: above 0 while open, 0 while closed.
    int handle() const { return handle_; }
    const QString& path() const { return path_; }
    const QString& hostPath() const { return hostPath_; }
    int recordLength() const { return recLen_; }

    std::int64_t length() const;
    // Throws FileError (kErrBadRecordNumber) for a file grown past 2^31 - 1
    // records.
    std::int32_t count() const;

    // Reads record n into buf (recordLength bytes). Bytes past the end of the
    // file read as 0. Returns false when the record lies wholly past the end.
    bool read(std::int32_t n, void* buf) const;
    void write(std::int32_t n, const void* buf);
    // Writes `count` consecutive records from record `first` on, in one call.
    void writeRecords(std::int32_t first, const void* buf, std::int32_t count);
    // Writes at count + 1, counted under the file's lock; returns the record
    // number written.
    std::int32_t append(const void* buf);
    // Cuts the file after its first `records` records: the appends of a step
    // that failed are taken back. The caller holds the lock that kept other
    // writers from appending after them. Throws FileError.
    void truncate(std::int32_t records);

    // The file's lock (see above). lock() waits while another opener holds it
    // and throws FileError (kErrPermissionDenied) when it stays held for
    // longer than kLockWaitMs; a system out of locks (ENOLCK) is tried for
    // kNoLocksWaitMs before it throws. Each lock() needs its unlock().
    static constexpr int kLockWaitMs = 20000;
    static constexpr int kNoLocksWaitMs = 1000;
    void lock();
    void unlock() noexcept;
    bool isLocked() const { return lockDepth_ > 0; }

    template <class R> bool read(std::int32_t n, R& rec) const {
        checkSize(sizeof(R));
        return read(n, static_cast<void*>(&rec));
    }
    template <class R> void write(std::int32_t n, const R& rec) {
        checkSize(sizeof(R));
        write(n, static_cast<const void*>(&rec));
    }
    template <class R> std::int32_t append(const R& rec) {
        checkSize(sizeof(R));
        return append(static_cast<const void*>(&rec));
    }

    // Reads `bytes` bytes at a byte offset; returns how many were there.
    std::int64_t readAt(std::int64_t offset, void* buf, std::int64_t bytes) const;
    // Writes what is held back and flushes the file to the disk. A flush that
    // fails throws FileError with the file's path: what was written may not
    // be on the disk, and asking again does not bring it back.
    void sync();

    // Writes held back, for a file that only this object writes while it is
    // being made (a print job's items), opened Exclusive: from now on up to
    // `records` records written one by one in a run of consecutive numbers
    // are kept in memory and written in one call when the run breaks or
    // fills. Everything that reads, counts, locks, cuts or syncs the file
    // through this object sees them as written, and so does every other
    // object of this process that reads, counts, writes or locks the same
    // file (the run is written first). The run is written before the file's
    // lock is taken, and nothing is held while it is held. Returns false,
    // holding nothing, for a file opened Shared or ReadOnly: other stations
    // may append to it, and would take the numbers of records held here.
    // 0 writes each record at once again (after a flush).
    bool holdWrites(std::int32_t records);
    // Writes the records held back. Throws FileError; the records held are
    // dropped with the error (also when another object's read wrote them
    // and failed: the error is thrown at this object's next flush).
    void flush() const;

private:
    void checkSize(std::size_t size) const;
    void writeAt(std::int64_t at, const char* p, std::int64_t bytes) const;
    bool holdWrite(std::int32_t n, const void* buf);
    // Writes what other objects of this process hold back of the same file.
    void flushOtherHolders() const;
    void stopHolding() noexcept;

    int fd_ = -1;
    int handle_ = 0;
    int lockDepth_ = 0;
    bool lockHeld_ = false; // false also when the file system has no locks
    int recLen_ = 0;
    Access access_ = Access::Shared;
    // The file's identity on its file system.
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    QString path_;
    QString hostPath_;
    // Records held back: heldCount_ records from heldFirst_ on in held_.
    std::int32_t holdRecords_ = 0;
    mutable std::int32_t heldFirst_ = 0;
    mutable std::int32_t heldCount_ = 0;
    mutable std::vector<char> held_;
    // The error of a flush of the records held that another object's read
    // made, thrown at this object's next flush.
    mutable int lostError_ = 0;
};

// Holds a record file's lock for the object's lifetime.
class RecordFileLock {
public:
    explicit RecordFileLock(RecordFile& file) : file_(file) { file_.lock(); }
    ~RecordFileLock() { file_.unlock(); }
    RecordFileLock(const RecordFileLock&) = delete;
    RecordFileLock& operator=(const RecordFileLock&) = delete;

private:
    RecordFile& file_;
};

// A record of type R copied out of its bytes (which need not be aligned).
template <class R> R RecordAt(const char* bytes) {
    R rec;
    std::memcpy(static_cast<void*>(&rec), bytes, sizeof rec);
    return rec;
}

// Sequential pass over records first..last of an open file in large blocks
// (no larger than the records asked for).
//   RecordScanner scan(file);
//   while (const char* rec = scan.next()) { ... scan.number() ... }
class RecordScanner {
public:
    explicit RecordScanner(const RecordFile& file, std::int32_t first = 1, std::int32_t last = -1,
                           std::size_t blockBytes = 1 << 20);
    const char* next() {
        if (at_ == end_) return nextBlock();
        ++current_;
        const char* rec = at_;
        at_ += recordLength_;
        return rec;
    }
    template <class R> const R* nextAs() { return reinterpret_cast<const R*>(next()); }
    std::int32_t number() const { return current_; }
    // Called on the scanner's thread after each block is read, with the
    // number of records it holds.
    void onBlock(std::function<void(std::int32_t records)> f) { onBlock_ = std::move(f); }

private:
    const char* nextBlock();

    const RecordFile& file_;
    std::int32_t current_;
    std::int32_t last_;
    std::size_t recordLength_;
    std::size_t blockRecords_ = 0;
    std::unique_ptr<char[]> buf_;
    const char* at_ = nullptr;  // the next record of the block read
    const char* end_ = nullptr; // the end of the block read
    std::function<void(std::int32_t)> onBlock_;
};

// How many parts ScanInParts cuts a pass over `records` records into: one
// below 65,536 records, else eight whatever the processor, so that what is
// summed part by part comes out the same on every machine.
int RecordParts(std::int64_t records);

// A pass over records first..last (last < 0: the end) of an open file cut
// into `parts` ranges of nearly equal size, in record order, read by several
// threads at once (as many as the processor has, eight at most, never more
// than the parts). `pass(part, scan)` is called once for each part, with its
// index from 0 and a scanner over its records, on a worker thread or on the
// calling one; it must only read what the parts share and write only what
// belongs to its own part. `progress`, when given, is called on the calling
// thread now and then with the number of records read so far. An error a
// part throws is thrown here once all of them have stopped (the first
// part's first).
void ScanInParts(const RecordFile& file, std::int32_t first, std::int32_t last, int parts,
                 const std::function<void(int part, RecordScanner& scan)>& pass,
                 const std::function<void(std::int32_t read)>& progress = {});

// The blocks of items a pass in parts made, as the parts filled them. When
// they held more than the process keeps of freed memory, freeing them hands
// it back to the system (TrimFreedMemory), wherever in the heap it lay.
template <class T> class RecordBlocks {
public:
    RecordBlocks() = default;
    RecordBlocks(RecordBlocks&& other) noexcept : blocks_(std::move(other.blocks_)) { other.blocks_.clear(); }
    RecordBlocks& operator=(RecordBlocks&& other) noexcept {
        if (this != &other) {
            release();
            blocks_ = std::move(other.blocks_);
            other.blocks_.clear();
        }
        return *this;
    }
    ~RecordBlocks() { release(); }

    void push_back(std::vector<T>&& block) { blocks_.push_back(std::move(block)); }
    std::size_t size() const { return blocks_.size(); }
    bool empty() const { return blocks_.empty(); }

private:
    void release() {
        std::size_t bytes = 0;
        for (const std::vector<T>& b : blocks_) bytes += b.capacity() * sizeof(T);
        std::vector<std::vector<T>>().swap(blocks_);
        if (bytes >= std::size_t(kFreedMemoryKept)) TrimFreedMemory();
    }

    std::vector<std::vector<T>> blocks_;
};

// What a CollectRecords pass made of the records it took: the items in
// blocks as the parts made them, never moved again, and `items` pointing at
// them in record order.
template <class T> struct CollectedRecords {
    std::vector<T*> items;
    RecordBlocks<T> blocks;

    std::size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
};

// A pass over records first..last (last < 0: the end) of an open file in
// parts at once (ScanInParts), for long files of which few records are
// wanted. `wanted(rec)` (bool) looks at each record and `make(rec, number)`
// (a T) makes the item of a record wanted, both on a worker thread: they must
// only read the record and what the parts share. The items come back in
// record order.
template <class T, class Wanted, class Make>
CollectedRecords<T> CollectRecords(const RecordFile& file, std::int32_t first, std::int32_t last, const Wanted& wanted,
                                   const Make& make, const std::function<void(std::int32_t read)>& progress = {}) {
    // Each part keeps its items in blocks filled one after the other: no
    // item is moved again, and no memory is touched beyond what they fill.
    constexpr std::size_t kBlockItems = std::max<std::size_t>(1, (64 * 1024) / sizeof(T));
    if (last < 0) last = file.count();
    const std::int64_t records = std::int64_t(last) - std::max(first, 1) + 1;
    std::vector<std::vector<std::vector<T>>> parts(std::size_t(RecordParts(std::max<std::int64_t>(records, 0))));
    ScanInParts(
        file, first, last, int(parts.size()),
        [&](int part, RecordScanner& scan) {
            std::vector<std::vector<T>>& blocks = parts[std::size_t(part)];
            while (const char* rec = scan.next()) {
                if (!wanted(rec)) continue;
                if (blocks.empty() || blocks.back().size() == kBlockItems) blocks.emplace_back().reserve(kBlockItems);
                blocks.back().push_back(make(rec, scan.number()));
            }
        },
        progress);
    CollectedRecords<T> taken;
    std::size_t count = 0;
    for (const auto& blocks : parts)
        for (const auto& block : blocks) count += block.size();
    taken.items.reserve(count);
    for (auto& blocks : parts)
        for (auto& block : blocks) {
            for (T& item : block) taken.items.push_back(&item);
            taken.blocks.push_back(std::move(block));
        }
    return taken;
}

} // namespace kem
