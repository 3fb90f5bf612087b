#include "platform/RecordFile.h"

#include <cerrno>
#include <cmath>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <algorithm>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileRewrite.h"
#include "platform/FolderSharing.h"
#include "platform/RecordFileDamage.h"
#include "platform/RecordUpdate.h"
#include "platform/RegularFile.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "record files are little-endian");

namespace kem {
namespace {

// File numbers as the program sees them: the smallest free one above 0.
// Never destroyed: record files that are globals close themselves at exit,
// after the function statics are gone.
std::set<int>& usedHandles() {
    static auto* used = new std::set<int>;
    return *used;
}

int takeHandle() {
    int h = 1;
    for (int u : usedHandles()) {
        if (u != h) break;
        ++h;
    }
    usedHandles().insert(h);
    return h;
}

// The file's lock is a lock of one byte far past any record, owned by the open
// file (not the process), so that two openers in one process exclude each
// other too, closing another descriptor of the file does not drop it, and
// a file system that enforces byte locks (a Windows share) still lets
// everyone read and write the records themselves.
constexpr off_t kLockByte = off_t(0x7FFFFFFF00000000LL);

// Files marked damaged, by host path; never destroyed (see usedHandles).
QHash<QString, QString>& damagedFiles() {
    static auto* marked = new QHash<QString, QString>;
    return *marked;
}

// The objects holding records back, by file (device and inode), so that a
// read or write of the same file through another object finds them written.
// Never destroyed (see usedHandles).
struct Holders {
    std::mutex mutex;
    std::multimap<std::pair<std::uint64_t, std::uint64_t>, const RecordFile*> files;
    std::atomic<int> count{0};
};

Holders& holders() {
    static auto* h = new Holders;
    return *h;
}

bool CutInsideRecord(std::int64_t length, int recordLength) { return recordLength > 0 && length % recordLength != 0; }

// A write goes only into an open file that is not marked damaged.
void CheckWritable(const RecordFile& f) {
    if (!f.isOpen()) throw FileError(kErrBadFileName, f.path());
    if (!damagedFiles().isEmpty() && damagedFiles().contains(f.hostPath())) throw FileError(kErrBadRecordLength, f.path());
}

int SetLockByte(int fd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockByte;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl);
}

constexpr int kLinkRefused = -2;

// Host paths of files made here whose folder could not be flushed after:
// the next opening flushes it before the file is written.
QSet<QString>& unflushedMade() {
    static auto* made = new QSet<QString>;
    return *made;
}
std::mutex& unflushedMadeMutex() {
    static auto* m = new std::mutex;
    return *m;
}

// A record file is opened in its folder checked beneath the data root (no
// link on the way, see DataRoot.h), and without following a link in its
// place unless the link names a file of that same folder (its bare name, or
// the folder's own path and a name): a link in a business file's folder
// leads to that business file's files and no other's, one in the data root
// to the root's own files. The descriptor, -1 with errno, or kLinkRefused.
int OpenDataFile(const QString& path, const QString& host, int flags, bool ownOnly = false) {
    (void)host;
    const CheckedPlace place = CheckPlace(path);
    if (!place.ok()) {
        if (IsLinkRefusal(place.error)) return kLinkRefused;
        errno = place.error;
        return -1;
    }
    if (place.name.isEmpty()) {
        errno = EISDIR;
        return -1;
    }
    const auto open = [&](const QByteArray& name) {
        // A file is made only where none is (O_EXCL), so that the opening
        // knows it made it.
        const int plain = (flags & ~O_CREAT) | O_NONBLOCK | O_NOCTTY;
        bool made = false;
        int fd = OpenIn(place.folder.get(), name, plain, 0666);
        if (fd < 0 && errno == ENOENT && (flags & O_CREAT)) {
            fd = OpenIn(place.folder.get(), name, plain | O_CREAT | O_EXCL, 0666);
            made = fd >= 0;
            if (fd < 0 && errno == EEXIST) fd = OpenIn(place.folder.get(), name, plain, 0666);
        }
        if (fd < 0) return fd;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const int e = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
            ::close(fd);
            errno = e;
            return -1;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (flags & O_CREAT) ShareCreatedFileIn(fd, place.folder.get());
        // A new file is in its folder on the disk before its maker goes on:
        // what is written into it, and flushed, is otherwise lost with its
        // name in a power cut. A flush that fails fails the opening; the
        // file stays (another station may have opened it since), and its
        // next opening here flushes the folder again.
        const auto key = [&] { return place.hostFolder + QLatin1Char('/') + QFile::decodeName(name); };
        bool flush = made;
        if (!flush && (flags & O_CREAT)) {
            const std::lock_guard<std::mutex> guard(unflushedMadeMutex());
            flush = !unflushedMade().isEmpty() && unflushedMade().contains(key());
        }
        if (flush) {
            const bool flushed = FlushFolderIn(place.folder.get());
            const int e = errno;
            {
                const std::lock_guard<std::mutex> guard(unflushedMadeMutex());
                if (flushed) unflushedMade().remove(key());
                else unflushedMade().insert(key());
            }
            if (!flushed) {
                ::close(fd);
                errno = e;
                return -1;
            }
        }
        return fd;
    };
    const int fd = open(place.name);
    if (ownOnly && fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_nlink != 1) {
            ::close(fd);
            return kLinkRefused;
        }
    }
    if (fd >= 0 || errno != ELOOP) return fd;
    if (ownOnly || path.startsWith(u'/')) return kLinkRefused;
    char target[4096];
    const ssize_t n = ::readlinkat(place.folder.get(), place.name.constData(), target, sizeof target - 1);
    if (n <= 0) return kLinkRefused;
    QByteArray linked(target, qsizetype(n));
    if (linked.contains('/')) {
        const qsizetype slash = linked.lastIndexOf('/');
        const QString folder = QDir::cleanPath(QFile::decodeName(linked.left(slash)));
        if (!linked.startsWith('/') || folder != QDir::cleanPath(place.hostFolder)) return kLinkRefused;
        linked = linked.mid(slash + 1);
    }
    if (linked.isEmpty() || linked == "." || linked == "..") return kLinkRefused;
    const int other = open(linked);
    return other < 0 && errno == ELOOP ? kLinkRefused : other;
}

} // namespace

int FileErrorFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EWOULDBLOCK:
    case EROFS: return kErrPermissionDenied;
    case ENOSPC: return kErrDiskFull;
    case EISDIR:
    case ENODEV: // a FIFO or device where a file belongs
        return kErrPathFileAccess;
    case ENAMETOOLONG: return kErrBadFileName;
    default: return kErrDeviceIo;
    }
}

FileError::FileError(int number, const QString& path)
    : std::runtime_error(QStringLiteral("file error %1: %2").arg(number).arg(path).toStdString()),
      number_(number), path_(path) {}

std::int32_t RecordCount(std::int64_t length, int recordLength) {
    if (recordLength <= 0 || length <= 0) return 0;
    const std::int64_t whole = length / recordLength;
    const std::int64_t rest = length % recordLength;
    std::int64_t n = whole;
    if (2 * rest > recordLength) n = whole + 1;
    else if (2 * rest == recordLength) n = (whole % 2 == 0) ? whole : whole + 1;
    if (n > std::numeric_limits<std::int32_t>::max()) return -1;
    return static_cast<std::int32_t>(n);
}

void MarkRecordFileDamaged(const QString& hostPath, const QString& reason) { damagedFiles().insert(hostPath, reason); }
void ClearRecordFileDamage(const QString& hostPath) { damagedFiles().remove(hostPath); }
QString RecordFileDamage(const QString& hostPath) { return damagedFiles().value(hostPath); }

void CompleteCutRecord(const QString& path, int recordLength, const CutRecordFiller& fill) {
    const QString host = HostPath(path);
    const int fd = OpenDataFile(path, host, O_RDWR);
    if (fd == kLinkRefused) throw FileError(kErrBadRecordLength, path);
    if (fd < 0) throw FileError(FileErrorFromErrno(errno), path);
    struct stat st {};
    int err = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (err == 0 && recordLength > 0 && st.st_size % recordLength != 0) {
        const off_t at = off_t(st.st_size / recordLength * recordLength);
        const int kept = int(st.st_size - at);
        std::vector<char> record(std::size_t(recordLength), '\0');
        const ssize_t got = ::pread(fd, record.data(), std::size_t(kept), at);
        if (got != kept) err = got < 0 ? errno : EIO;
        if (err == 0 && fill) fill(record.data(), kept, std::int32_t(at / recordLength + 1));
        // The whole record is written again: the filler may take back bytes
        // of the cut that make no sound record.
        for (std::size_t done = 0; err == 0 && done < record.size();) {
            const ssize_t n = ::pwrite(fd, record.data() + done, record.size() - done, at + off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) err = n < 0 ? errno : EIO;
            else done += std::size_t(n);
        }
        if (err == 0 && ::fsync(fd) != 0) err = errno;
    }
    ::close(fd);
    if (err != 0) throw FileError(FileErrorFromErrno(err), path);
    ClearRecordFileDamage(host);
}

std::int32_t RecordFile::count() const {
    const std::int32_t n = RecordCount(length(), recLen_);
    if (n < 0) throw FileError(kErrBadRecordNumber, path_);
    return n;
}

RecordFile::~RecordFile() { close(); }

void RecordFile::open(const QString& path, int recordLength, Access access, Name name) {
    const int err = tryOpen(path, recordLength, access, name);
    if (err != 0) throw FileError(err, path);
}

int RecordFile::tryOpen(const QString& path, int recordLength, Access access, Name name) noexcept {
    close();
    const QString host = HostPath(path);
    if (host.isEmpty()) return kErrPathNotFound;
    int flags = O_CLOEXEC;
    flags |= access == Access::ReadOnly ? O_RDONLY : (O_RDWR | O_CREAT);
    const int fd = OpenDataFile(path, host, flags, name == Name::OwnOnly);
    // A link that leads elsewhere is refused as a damaged file.
    if (fd == kLinkRefused) return kErrBadRecordLength;
    if (fd < 0) return FileErrorFromErrno(errno);
    if (access == Access::Exclusive && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        return e == EWOULDBLOCK ? kErrPermissionDenied : FileErrorFromErrno(e);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return FileErrorFromErrno(e);
    }
    if (recordLength > 0 && RecordCount(st.st_size, recordLength) < 0) {
        ::close(fd);
        return kErrBadRecordNumber;
    }
    fd_ = fd;
    recLen_ = recordLength;
    access_ = access;
    device_ = std::uint64_t(st.st_dev);
    inode_ = std::uint64_t(st.st_ino);
    path_ = path;
    hostPath_ = host;
    handle_ = takeHandle();
    return 0;
}

bool RecordFile::close() noexcept {
    bool written = true;
    try {
        flush();
    } catch (...) {
        written = false;
    }
    stopHolding();
    lockDepth_ = 0;
    lockHeld_ = false;
    if (fd_ >= 0) {
        ::close(fd_); // also releases the locks
        usedHandles().erase(handle_);
    }
    fd_ = -1;
    handle_ = 0;
    return written;
}

std::int64_t RecordFile::length() const {
    if (fd_ < 0) return 0;
    flushOtherHolders();
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw FileError(FileErrorFromErrno(errno), path_);
    if (heldCount_ == 0) return st.st_size;
    return std::max<std::int64_t>(st.st_size, (std::int64_t(heldFirst_) - 1 + heldCount_) * recLen_);
}

void RecordFile::checkSize(std::size_t size) const {
    if (static_cast<int>(size) != recLen_)
        throw FileError(kErrBadFileName, path_ + QStringLiteral(" (record length)"));
}

std::int64_t RecordFile::readAt(std::int64_t offset, void* buf, std::int64_t bytes) const {
    if (fd_ < 0) throw FileError(kErrBadFileName, path_);
    char* p = static_cast<char*>(buf);
    flushOtherHolders();
    if (heldCount_ > 0) {
        // Bytes wholly among the records held are read from them; any other
        // read finds them written.
        const std::int64_t from = (std::int64_t(heldFirst_) - 1) * recLen_;
        if (offset >= from && offset + bytes <= from + std::int64_t(heldCount_) * recLen_) {
            std::memcpy(p, held_.data() + (offset - from), size_t(bytes));
            return bytes;
        }
        flush();
    }
    std::int64_t done = 0;
    while (done < bytes) {
        const ssize_t r = ::pread(fd_, p + done, size_t(bytes - done), off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileErrorFromErrno(errno), path_);
        }
        if (r == 0) break;
        done += r;
    }
    return done;
}

bool RecordFile::read(std::int32_t n, void* buf) const {
    if (n < 1) throw FileError(kErrBadFileName, path_ + QStringLiteral(" (record number)"));
    const std::int64_t got = readAt(std::int64_t(n - 1) * recLen_, buf, recLen_);
    if (got < recLen_) std::memset(static_cast<char*>(buf) + got, 0, size_t(recLen_ - got));
    return got > 0;
}

void RecordFile::write(std::int32_t n, const void* buf) { writeRecords(n, buf, 1); }

void RecordFile::writeRecords(std::int32_t first, const void* buf, std::int32_t count) {
    CheckWritable(*this);
    if (first < 1 || count < 0) throw FileError(kErrBadFileName, path_ + QStringLiteral(" (record number)"));
    flushOtherHolders();
    if (count == 1 && holdWrite(first, buf)) return;
    flush();
    writeAt(std::int64_t(first - 1) * recLen_, static_cast<const char*>(buf), std::int64_t(count) * recLen_);
}

void RecordFile::writeAt(std::int64_t at, const char* p, std::int64_t bytes) const {
    std::int64_t done = 0;
    while (done < bytes) {
        const ssize_t w = ::pwrite(fd_, p + done, size_t(bytes - done), off_t(at + done));
        if (w < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileErrorFromErrno(errno), path_);
        }
        done += w;
    }
}

bool RecordFile::holdWrites(std::int32_t records) {
    flush();
    stopHolding();
    if (records <= 0 || recLen_ <= 0 || fd_ < 0) return records <= 0;
    if (access_ != Access::Exclusive) return false;
    holdRecords_ = records;
    held_.assign(std::size_t(holdRecords_) * std::size_t(recLen_), '\0');
    Holders& h = holders();
    const std::lock_guard<std::mutex> guard(h.mutex);
    h.files.emplace(std::make_pair(device_, inode_), this);
    ++h.count;
    return true;
}

void RecordFile::stopHolding() noexcept {
    if (holdRecords_ > 0) {
        Holders& h = holders();
        const std::lock_guard<std::mutex> guard(h.mutex);
        auto [from, to] = h.files.equal_range(std::make_pair(device_, inode_));
        for (auto it = from; it != to; ++it)
            if (it->second == this) {
                h.files.erase(it);
                --h.count;
                break;
            }
    }
    holdRecords_ = 0;
    heldCount_ = 0;
    held_.clear();
    held_.shrink_to_fit();
}

void RecordFile::flushOtherHolders() const {
    Holders& h = holders();
    if (h.count.load(std::memory_order_relaxed) == 0 || fd_ < 0) return;
    if (h.count.load() == 1 && holdRecords_ > 0) return; // the one holder is this object
    const std::lock_guard<std::mutex> guard(h.mutex);
    auto [from, to] = h.files.equal_range(std::make_pair(device_, inode_));
    for (auto it = from; it != to; ++it) {
        const RecordFile* other = it->second;
        if (other == this || other->heldCount_ == 0) continue;
        try {
            other->flush();
        } catch (const FileError& e) {
            other->lostError_ = e.number();
        }
    }
}

bool RecordFile::holdWrite(std::int32_t n, const void* buf) {
    // Under the file's lock every write goes to the file: the lock is let go
    // with nothing held.
    if (holdRecords_ == 0 || recLen_ <= 0 || lockDepth_ > 0) return false;
    const std::int64_t next = std::int64_t(heldFirst_) + heldCount_;
    if (heldCount_ > 0 && n >= heldFirst_ && n < next) {
        std::memcpy(held_.data() + std::size_t(n - heldFirst_) * std::size_t(recLen_), buf, size_t(recLen_));
        return true;
    }
    if (heldCount_ == 0 || n != next || heldCount_ == holdRecords_) {
        flush();
        heldFirst_ = n;
    }
    std::memcpy(held_.data() + std::size_t(heldCount_) * std::size_t(recLen_), buf, size_t(recLen_));
    ++heldCount_;
    return true;
}

void RecordFile::flush() const {
    if (lostError_ != 0) {
        const int e = lostError_;
        lostError_ = 0;
        throw FileError(e, path_);
    }
    if (heldCount_ == 0) return;
    const std::int64_t bytes = std::int64_t(heldCount_) * recLen_;
    heldCount_ = 0; // dropped with an error too
    writeAt((std::int64_t(heldFirst_) - 1) * recLen_, held_.data(), bytes);
}

std::int32_t RecordFile::append(const void* buf) {
    CheckWritable(*this);
    RecordFileLock lock(*this);
    // A file cut inside a record is not appended to: the record would land
    // at a number that is already taken.
    if (CutInsideRecord(length(), recLen_)) throw FileError(kErrBadRecordLength, path_);
    const std::int32_t last = count();
    if (last == std::numeric_limits<std::int32_t>::max()) throw FileError(kErrBadRecordNumber, path_);
    const std::int32_t n = last + 1;
    write(n, buf);
    return n;
}

void RecordFile::lock() {
    if (fd_ < 0) throw FileError(kErrBadFileName, path_);
    flush();
    flushOtherHolders();
    if (lockDepth_ > 0) {
        ++lockDepth_;
        return;
    }
    QElapsedTimer waited;
    waited.start();
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        if (SetLockByte(fd_, F_WRLCK) == 0) {
            lockHeld_ = true;
            break;
        }
        const int e = errno;
        if (e == EINVAL || e == EOPNOTSUPP) {
            // The file system keeps no locks: a folder of one station.
            lockHeld_ = false;
            break;
        }
        // The system is out of locks for now (ENOLCK): tried again for a
        // moment, then the write that needs the lock fails; it never goes
        // on unlocked beside another station's.
        if (e == ENOLCK && waited.elapsed() > kNoLocksWaitMs) throw FileError(FileErrorFromErrno(e), path_);
        if (e != EAGAIN && e != EACCES && e != EINTR && e != ENOLCK) throw FileError(FileErrorFromErrno(e), path_);
        if (waited.elapsed() > kLockWaitMs) throw FileError(kErrPermissionDenied, path_);
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
    lockDepth_ = 1;
}

void RecordFile::unlock() noexcept {
    if (lockDepth_ == 0) return;
    if (--lockDepth_ > 0) return;
    if (lockHeld_ && fd_ >= 0) SetLockByte(fd_, F_UNLCK);
    lockHeld_ = false;
}

void RecordFile::truncate(std::int32_t records) {
    CheckWritable(*this);
    if (records < 0) throw FileError(kErrBadFileName, path_ + QStringLiteral(" (record number)"));
    flush();
    flushOtherHolders();
    if (::ftruncate(fd_, off_t(std::int64_t(records) * recLen_)) != 0) throw FileError(FileErrorFromErrno(errno), path_);
}

void RecordFile::sync() {
    flush();
    if (fd_ < 0) return;
    // A file system that flushes nothing (EINVAL, ENOTSUP, ENOSYS) keeps what
    // it was given as it keeps it.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP && errno != ENOSYS)
        throw FileError(FileErrorFromErrno(errno), path_);
}

RecordScanner::RecordScanner(const RecordFile& file, std::int32_t first, std::int32_t last,
                             std::size_t blockBytes)
    : file_(file), current_(first - 1), last_(last < 0 ? file.count() : last),
      recordLength_(std::size_t(std::max(1, file.recordLength()))) {
    const std::int64_t wanted = std::int64_t(last_) - std::max(first, 1) + 1;
    if (wanted <= 0) return;
    blockRecords_ = std::min<std::size_t>(std::max<std::size_t>(1, blockBytes / recordLength_), std::size_t(wanted));
    // Not cleared: every block is read into it before it is looked at.
    buf_.reset(new char[blockRecords_ * recordLength_]);
}

const char* RecordScanner::nextBlock() {
    const std::int32_t n = current_ + 1;
    if (n > last_ || n < 1 || !buf_) return nullptr;
    const std::int32_t want = std::int32_t(std::min<std::int64_t>(std::int64_t(blockRecords_), last_ - n + 1));
    const std::int64_t bytes = std::int64_t(want) * std::int64_t(recordLength_);
    const std::int64_t got = file_.readAt(std::int64_t(n - 1) * std::int64_t(recordLength_), buf_.get(), bytes);
    if (got < bytes) std::memset(buf_.get() + got, 0, size_t(bytes - got));
    if (onBlock_) onBlock_(want);
    current_ = n;
    at_ = buf_.get() + recordLength_;
    end_ = buf_.get() + bytes;
    return buf_.get();
}

namespace {

// Below this many records one thread is done before several have started.
constexpr std::int32_t kScanInParallel = 1 << 16;
constexpr int kMostThreads = 8;
// Blocks small enough to be looked at again from the processor's cache.
constexpr std::size_t kPartBlockBytes = 64 * 1024;
// The progress is told after this many records or more.
constexpr std::int32_t kProgressStep = 8192;

int Threads(int parts) { return std::clamp(int(std::thread::hardware_concurrency()), 1, std::min(parts, kMostThreads)); }

} // namespace

int RecordParts(std::int64_t records) { return records < kScanInParallel ? 1 : kMostThreads; }

void ScanInParts(const RecordFile& file, std::int32_t first, std::int32_t last, int parts,
                 const std::function<void(int part, RecordScanner& scan)>& pass,
                 const std::function<void(std::int32_t read)>& progress) {
    // The parts' threads find nothing held back, by this object or another
    // (a look at the length writes what other objects hold).
    file.flush();
    file.length();
    if (last < 0) last = file.count();
    first = std::max(first, 1);
    if (last < first || parts < 1) return;
    const std::int64_t total = std::int64_t(last) - first + 1;
    parts = int(std::min<std::int64_t>(parts, total));
    const int threads = Threads(parts);
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(parts));
    std::atomic<std::int32_t> read{0};
    std::int32_t told = 0; // the records read when the progress was last told
    // Thread t takes parts t, t + threads, ...; the calling thread is thread 0
    // and tells the progress.
    auto work = [&](int t) {
        for (int p = t; p < parts; p += threads) {
            try {
                const auto from = std::int32_t(first + total * p / parts);
                const auto to = std::int32_t(first + total * (p + 1) / parts - 1);
                RecordScanner scan(file, from, to, kPartBlockBytes);
                scan.onBlock([&, t](std::int32_t records) {
                    const std::int32_t now = read.fetch_add(records) + records;
                    if (t != 0 || !progress || now - told < kProgressStep) return;
                    told = now;
                    progress(now);
                });
                pass(p, scan);
            } catch (...) {
                errors[std::size_t(p)] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> others;
    others.reserve(std::size_t(threads - 1));
    for (int t = 1; t < threads; ++t) others.emplace_back(work, t);
    work(0);
    for (std::thread& t : others) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
    if (progress) progress(read.load());
}

bool UpdateRecord(RecordFile& file, std::int32_t n, void* rec, const std::function<bool(void*)>& change) {
    RecordFileLock lock(file);
    file.read(n, rec);
    if (!change(rec)) return false;
    file.write(n, static_cast<const void*>(rec));
    return true;
}

} // namespace kem
