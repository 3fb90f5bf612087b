#include "shared/mdlZip.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <minizip/unzip.h>
#include <zlib.h>
#include <minizip/zip.h>

#include "platform/DataRoot.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/FolderSharing.h"
#include "platform/RegularFile.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/WrittenFile.h"
#include "platform/cp1255.h"
#include "shared/tikfiles.h"

namespace kem {
namespace {

constexpr qint64 kBlock = 1 << 20;
// Deflate at zlib's fastest level: a backup runs at the disk's speed (level 9
// packs record files about a quarter smaller at a twelfth of the speed).
constexpr int kDeflateLevel = 1;
// "Made by" MS-DOS, version 2.0 of the format (as minizip writes by default);
// entries with names beyond ASCII are "made by" Unix with a Unix file mode:
// Info-ZIP's unzip takes the names of MS-DOS entries for the DOS code page
// whatever their UTF-8 flag says, and a Unix entry without a mode unpacks
// with no permissions.
constexpr uLong kMadeByDos = 20;
constexpr uLong kMadeByUnix = (3 << 8) | 20;

uLong DosDateTime(const QDateTime& t) {
    const QDate d = t.date();
    const QTime tm = t.time();
    if (!d.isValid() || d.year() < 1980) return (uLong(1) << 21) | (uLong(1) << 16);  // 1 January 1980
    const uLong date = uLong((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    const uLong time = uLong(tm.hour() << 11 | tm.minute() << 5 | tm.second() / 2);
    return date << 16 | time;
}

void SetError(QString* error, const QString& text) {
    if (error) *error = text;
}

struct ZipCloser {
    void operator()(void* z) const { zipClose(z, nullptr); }
};
struct UnzCloser {
    void operator()(void* z) const { unzClose(z); }
};

// General-purpose flag bit 11: the entry's name is UTF-8.
constexpr uLong kUtf8Flag = 1 << 11;

// The name an entry is stored under: "/" separators, UTF-8.
QByteArray EntryName(const QString& item) {
    QString name = item;
    name.replace(u'\\', u'/');
    return name.toUtf8();
}

bool IsAscii(const QByteArray& bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Opens the archive's next entry under the name of `item`: a plain ASCII
// name as an MS-DOS entry, any other in UTF-8 with the flag, as a Unix
// entry of file mode `perms`. raw: the data comes deflated already.
int OpenEntry(zipFile zip, const QString& item, zip_fileinfo& zi, int raw, int zip64, unsigned perms = 0644) {
    const QByteArray name = EntryName(item);
    const bool ascii = IsAscii(name);
    if (!ascii) zi.external_fa = uLong(S_IFREG | perms) << 16;
    return zipOpenNewFileInZip4_64(zip, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   kDeflateLevel, raw, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                   ascii ? kMadeByDos : kMadeByUnix, ascii ? 0 : kUtf8Flag, zip64);
}

// The Unicode name of an Info-ZIP Unicode path field (0x7075) in an extra
// field, when the field is there and was made for this very name (its CRC
// of the stored name matches); null otherwise.
QString UnicodePathField(const QByteArray& extra, const QByteArray& raw) {
    qsizetype at = 0;
    while (at + 4 <= extra.size()) {
        const auto byte = [&](qsizetype i) { return uint(static_cast<unsigned char>(extra[at + i])); };
        const uint id = byte(0) | byte(1) << 8;
        const qsizetype size = qsizetype(byte(2) | byte(3) << 8);
        if (at + 4 + size > extra.size()) break;
        if (id == 0x7075 && size >= 5 && byte(4) == 1) {
            const uLong crc = uLong(byte(5) | byte(6) << 8 | byte(7) << 16) | uLong(byte(8)) << 24;
            const uLong own = crc32(0, reinterpret_cast<const Bytef*>(raw.constData()), uInt(raw.size()));
            if (crc == own) return QString::fromUtf8(extra.mid(at + 9, size - 5));
        }
        at += 4 + size;
    }
    return {};
}

// The text of bytes that are valid UTF-8; null otherwise.
QString StrictUtf8(const QByteArray& raw) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(raw);
    return decoder.hasError() ? QString() : text;
}

// An entry's name as the program reads it: UTF-8 when flagged, the Unicode
// path field when there is one, the name itself when the archive was made
// on Unix and the name is UTF-8 (Info-ZIP zip writes the system's own
// names so), else code page 1255 (the older backups).
QString EntryText(const unz_file_info64& fi, const char* name, const QByteArray& extra) {
    const QByteArray raw(name);
    if (fi.flag & kUtf8Flag) return QString::fromUtf8(raw);
    if (const QString unicode = UnicodePathField(extra, raw); !unicode.isNull()) return unicode;
    if ((fi.version >> 8) == 3)
        if (const QString utf8 = StrictUtf8(raw); !utf8.isNull()) return utf8;
    return FromCp1255(raw);
}

// Reads the current entry's information, name and central extra field.
bool CurrentEntry(unzFile unz, unz_file_info64& fi, QString& text) {
    char name[1024] = {};
    QByteArray extra(0xFFFF, '\0');
    if (unzGetCurrentFileInfo64(unz, &fi, name, sizeof name - 1, extra.data(), uLong(extra.size()), nullptr, 0) !=
        UNZ_OK)
        return false;
    extra.truncate(qsizetype(std::min<ZPOS64_T>(fi.size_file_extra, ZPOS64_T(extra.size()))));
    text = EntryText(fi, name, extra);
    return true;
}

qint64 FreeBytesAt(const QString& folder) {
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0) return -1;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

// The checked relative path of an entry, "/" separators; empty when the name
// would leave the target folder.
QString SafeEntryPath(const QString& raw) {
    QString name = raw;
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/')) return {};
    if (name.size() >= 2 && name[1] == u':') return {};
    QStringList parts;
    for (const QString& p : name.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".")) continue;
        if (p == QLatin1String("..") || p.contains(QChar(0))) return {};
        parts << p;
    }
    return parts.join(u'/');
}

// The name an archive is written under until it is whole.
QString PartialName(const QString& archivePath) { return archivePath + QStringLiteral(".partial"); }

// The file an archive is written into, as it was made under its partial
// name: what is renamed into place must be that file. It is made this
// user's alone (0600) and kept open, so that what it holds when it is
// whole is what was written into it, hashed through its descriptor; only
// then is it given its folder's sharing.
struct WrittenArchive {
    dev_t dev = 0;
    ino_t ino = 0;
    bool made = false;
    UniqueFd fd;      // the file, kept open from its making
    UniqueFd folder;  // its folder, checked
    bool is(const struct stat& st) const { return made && st.st_dev == dev && st.st_ino == ino; }
};

// Gives a whole archive written under its partial name the archive's own
// name, on the disk before it does, so that a crash leaves the earlier
// archive or the whole new one. What stands under either name must be the
// file written (another user may rename a file of his, a FIFO, over the
// partial, or over the archive's name as it is given): anything else is
// refused, told (a link as one, another file as not the one written) and
// left where it stands. Empty when done (`file` then holds what was put in
// place), else what failed.
QString PutInPlace(const QString& partial, const QString& archivePath, const WrittenArchive& written,
                   WrittenFile* file) {
    const QString shown = WinPathFromHost(archivePath);
    const QString notMade = QStringLiteral("לא ניתן ליצור את הקובץ ") + shown;
    const QString notOurs = notMade + u'\n' + LinkRefusedText(shown);
    const QString replaced = notMade + u'\n' + NotAsWrittenText(shown);
    const int fd = OpenChecked(partial, O_RDONLY);
    const int openError = errno;
    struct stat st {};
    const bool ours = fd >= 0 && ::fstat(fd, &st) == 0 && written.is(st);
    const bool synced = ours && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (fd < 0 && IsLinkRefusal(openError)) return notOurs;
    if (fd >= 0 && !ours) return replaced;
    if (!synced) return QStringLiteral("שגיאה בכתיבת הקובץ ") + shown;
    // Still hers alone: what it holds is what was written.
    const WrittenFile whole = WrittenThrough(written.fd.get(), archivePath, archivePath);
    if (!whole.made()) return QStringLiteral("שגיאה בכתיבת הקובץ ") + shown;
    // Then the permissions of a file made new, and every station's, as the
    // files of its folder are.
    (void)::fchmod(written.fd.get(), mode_t(NewFileMode()));
    ShareCreatedFileIn(written.fd.get(), written.folder.get());
    if (const int err = RenameChecked(partial, archivePath); err != 0)
        return IsLinkRefusal(err) ? notOurs : notMade;
    // The name holds what was written, or the archive is not made: what
    // stands there now is left as it stands.
    const CheckedPlace place = CheckPlace(archivePath);
    if (!place.ok() || place.name.isEmpty() ||
        ::fstatat(place.folder.get(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode))
        return notOurs;
    if (!written.is(st)) return replaced;
    // The new name is on the disk too before the archive is told made.
    if (!FlushFolder(QFileInfo(archivePath).path())) return QStringLiteral("שגיאה בכתיבת הקובץ ") + shown;
    if (file) *file = whole;
    return {};
}

// minizip's file functions with an open of the program's own: the archive
// being written is made new (O_EXCL) in its folder checked beneath the data
// root, so a link put at its name, or on the way, is never written through.
// The file made is noted, and kept open, in the WrittenArchive given as
// `opaque`.
voidpf OpenArchiveChecked(voidpf opaque, const void* filename, int mode) {
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) return nullptr;
    const QString path = QString::fromUtf8(static_cast<const char*>(filename));
    (void)RemoveFile(path);  // an earlier partial, or a link put there: the name, never what it leads to
    CheckedPlace place = CheckPlace(path);
    if (!place.ok() || place.name.isEmpty()) return nullptr;
    const int fd = OpenIn(place.folder.get(), place.name, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return nullptr;
    struct stat st {};
    UniqueFd kept(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!kept.valid() || ::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto* written = static_cast<WrittenArchive*>(opaque);
    written->dev = st.st_dev;
    written->ino = st.st_ino;
    written->made = true;
    written->fd = std::move(kept);
    written->folder = std::move(place.folder);
    FILE* f = ::fdopen(fd, "w+b");
    if (!f) ::close(fd);
    return f;
}

// The archive read is opened through the same layer: beneath the data root
// no link is followed on the way or at its name.
voidpf OpenArchiveToRead(voidpf, const void* filename, int mode) {
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    const int fd = OpenRegularFile(QString::fromUtf8(static_cast<const char*>(filename)), O_RDONLY);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

unzFile OpenArchiveForReading(const QString& archivePath) {
    zlib_filefunc64_def functions {};
    fill_fopen64_filefunc(&functions);
    functions.zopen64_file = OpenArchiveToRead;
    return unzOpen2_64(archivePath.toUtf8().constData(), &functions);
}

zipFile OpenArchiveForWriting(const QString& partial, WrittenArchive& written) {
    zlib_filefunc64_def functions {};
    fill_fopen64_filefunc(&functions);
    functions.zopen64_file = OpenArchiveChecked;
    functions.opaque = &written;
    return zipOpen2_64(partial.toUtf8().constData(), APPEND_STATUS_CREATE, nullptr, &functions);
}

} // namespace

bool ZipFileList(const QString& rootFolder, const QStringList& items, const QString& archivePath,
                 const ZipProgress& progress, QString* error, WrittenFile* archive) {
    bool given = false;
    const ZipGroups once = [&](QStringList& group) {
        if (given) return false;
        given = true;
        group = items;
        return true;
    };
    return ZipFileGroups(rootFolder, once, archivePath, progress, error, archive);
}

bool ZipFileGroups(const QString& rootFolder, const ZipGroups& next, const QString& archivePath,
                   const ZipProgress& progress, QString* error, WrittenFile* archive) {
    if (archive) *archive = {};
    QString root = rootFolder;
    if (!root.endsWith(u'/')) root += u'/';
    // Written under a name of its own until it is whole: a packing that
    // fails or is killed leaves no archive (and an earlier one of the name
    // as it was).
    const QString partial = PartialName(archivePath);
    WrittenArchive written;
    std::unique_ptr<void, ZipCloser> zip(OpenArchiveForWriting(partial, written));
    if (!zip) {
        SetError(error, QStringLiteral("לא ניתן ליצור את הקובץ ") + WinPathFromHost(archivePath));
        return false;
    }
    auto fail = [&](const QString& text) {
        if (zip) zipClose(zip.release(), nullptr);
        RemoveFile(partial);
        SetError(error, text);
        return false;
    };
    QByteArray buffer;
    QStringList items;
    while (next(items)) {
        for (const QString& item : items) {
            QString rel = item;
            rel.replace(u'\\', u'/');
            const QString path = root + rel;
            // Read beneath the data root with no link followed: a file
            // packed is a regular file of the business folder, and what is
            // looked at is what is read.
            const int fd = OpenRegularFile(path, O_RDONLY);
            if (fd < 0 && (errno == ENOENT || errno == ENODEV || errno == EISDIR)) continue;
            if (fd < 0)
                return fail(QStringLiteral("לא ניתן לקרוא את הקובץ ") + WinPathFromHost(path) +
                            (IsLinkRefusal(errno) ? u'\n' + LinkRefusedText(WinPathFromHost(path)) : QString()));
            QFile in;
            if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                return fail(QStringLiteral("לא ניתן לקרוא את הקובץ ") + WinPathFromHost(path));
            }
            struct stat st {};
            if (::fstat(fd, &st) != 0) return fail(QStringLiteral("לא ניתן לקרוא את הקובץ ") + WinPathFromHost(path));
            if (progress) progress(path);
            const qint64 length = st.st_size;
            if (length == 0 || item.right(3).toLower() == QLatin1String("zip")) continue;
            zip_fileinfo zi{};
            // The file's own time: when its data last changed.
            zi.dosDate = DosDateTime(QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).toLocalTime());
            const unsigned perms = st.st_mode & 0777;
            const int zip64 = length >= 0xFFFFFFFFLL ? 1 : 0;
            if (OpenEntry(zip.get(), item, zi, 0, zip64, perms) != ZIP_OK)
                return fail(QStringLiteral("שגיאה בכתיבת הקובץ ") + WinPathFromHost(archivePath));
            qint64 done = 0;
            while (done < length) {
                buffer.resize(qsizetype(std::min(kBlock, length - done)));
                const qint64 got = in.read(buffer.data(), buffer.size());
                if (got <= 0) break;
                if (zipWriteInFileInZip(zip.get(), buffer.constData(), unsigned(got)) != ZIP_OK)
                    return fail(QStringLiteral("שגיאה בכתיבת הקובץ ") + WinPathFromHost(archivePath));
                done += got;
            }
            // A file that could not be read whole must not stand in the archive.
            if (done != length || in.read(1).size() != 0)
                return fail(QStringLiteral("הקובץ ") + WinPathFromHost(path) + QStringLiteral(" השתנה או לא נקרא במלואו בזמן הגיבוי"));
            if (zipCloseFileInZip(zip.get()) != ZIP_OK) return fail(QStringLiteral("שגיאה בכתיבת הקובץ ") + WinPathFromHost(archivePath));
        }
        items.clear();
    }
    if (zipClose(zip.release(), nullptr) != ZIP_OK) return fail(QStringLiteral("שגיאה בכתיבת הקובץ ") + WinPathFromHost(archivePath));
    if (const QString failed = PutInPlace(partial, archivePath, written, archive); !failed.isEmpty()) return fail(failed);
    return true;
}

// ---- One entry written while it is made -----------------------------------------

namespace {

constexpr qsizetype kStreamBlock = 1 << 20;
constexpr qsizetype kWindow = 32 * 1024;

// A worker's place: its block of input, the 32 KiB before it, its deflate
// state and its output, all kept from block to block.
struct StreamSlot {
    QByteArray input, dictionary, output;
    z_stream z{};
    bool ready = false;   // deflate state made
    uLong crc = 0;
    bool ok = false;
    std::future<void> job;

    // Raw deflate of the input ending in a sync flush, so that the blocks
    // join into one stream; with its CRC.
    void deflateInput() {
        ok = false;
        crc = crc32(0L, reinterpret_cast<const Bytef*>(input.constData()), uInt(input.size()));
        if (!ready) {
            if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
            ready = true;
        } else if (deflateReset(&z) != Z_OK) {
            return;
        }
        if (!dictionary.isEmpty())
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.constData()), uInt(dictionary.size()));
        const qsizetype bound = qsizetype(deflateBound(&z, uLong(input.size()))) + 64;
        if (output.size() < bound) output.resize(bound);
        z.next_in = reinterpret_cast<Bytef*>(input.data());
        z.avail_in = uInt(input.size());
        z.next_out = reinterpret_cast<Bytef*>(output.data());
        z.avail_out = uInt(output.size());
        const int rc = deflate(&z, Z_SYNC_FLUSH);
        ok = rc == Z_OK && z.avail_in == 0;
    }
    qsizetype outputSize() const { return output.size() - qsizetype(z.avail_out); }
    ~StreamSlot() {
        if (job.valid()) job.wait();
        if (ready) deflateEnd(&z);
    }
};

} // namespace

struct ZipEntryStream::Impl {
    QString archive, partial, error;
    WrittenArchive written;  // before zip, which notes in it
    std::unique_ptr<void, ZipCloser> zip;
    std::vector<std::unique_ptr<StreamSlot>> places;
    std::size_t filling = 0;          // the slot whose input is being filled
    std::size_t previous = SIZE_MAX;  // the slot of the block before it
    uLong crc = 0;
    qint64 total = 0;
    bool failed = false, closed = false;

    bool fail(const QString& text) {
        if (!failed) error = text;
        failed = true;
        return false;
    }
    // Waits for the slot's block and writes it into the entry.
    bool finish(StreamSlot& s) {
        if (!s.job.valid()) return !failed;
        s.job.get();
        if (failed) return false;
        if (!s.ok || zipWriteInFileInZip(zip.get(), s.output.constData(), unsigned(s.outputSize())) != ZIP_OK)
            return fail(QStringLiteral("שגיאה בכתיבת הקובץ ") + archive);
        crc = crc32_combine(crc, s.crc, z_off_t(s.input.size()));
        total += s.input.size();
        return true;
    }
    // Starts deflating the filled slot and makes the next one ready to fill.
    bool submit() {
        StreamSlot& s = *places[filling];
        if (s.input.isEmpty()) return !failed;
        if (previous == SIZE_MAX)
            s.dictionary.clear();
        else
            s.dictionary = places[previous]->input.right(kWindow);
        StreamSlot* job = &s;
        s.job = std::async(std::launch::async, [job] { job->deflateInput(); });
        previous = filling;
        filling = (filling + 1) % places.size();
        StreamSlot& next = *places[filling];
        if (!finish(next)) return false;
        next.input.resize(0);
        return true;
    }
    void abandon() {
        places.clear();  // each waits for its block
        if (zip) zipClose(zip.release(), nullptr);
        RemoveFile(partial);
    }
};

ZipEntryStream::ZipEntryStream(const QString& archivePath, const QString& entryName) : d_(new Impl) {
    d_->archive = archivePath;
    d_->partial = PartialName(archivePath);
    // Blocks in flight: one per worker, and one being filled.
    const int workers = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    for (int i = 0; i <= workers; ++i) {
        d_->places.push_back(std::make_unique<StreamSlot>());
        d_->places.back()->input.reserve(kStreamBlock);
    }
    d_->zip.reset(OpenArchiveForWriting(d_->partial, d_->written));
    if (!d_->zip) {
        d_->fail(QStringLiteral("לא ניתן ליצור את הקובץ ") + WinPathFromHost(archivePath));
        return;
    }
    zip_fileinfo zi{};
    zi.dosDate = DosDateTime(QDateTime::currentDateTime());
    // The blocks come deflated: the entry is written raw, its CRC and size
    // given at the close.
    if (OpenEntry(d_->zip.get(), entryName, zi, 1, 1) != ZIP_OK)
        d_->fail(QStringLiteral("שגיאה בכתיבת הקובץ ") + WinPathFromHost(archivePath));
}

ZipEntryStream::~ZipEntryStream() {
    if (!d_->closed) d_->abandon();
    delete d_;
}

bool ZipEntryStream::write(const char* data, qsizetype size) {
    if (d_->failed) return false;
    while (size > 0) {
        QByteArray& in = d_->places[d_->filling]->input;
        const qsizetype n = std::min(size, kStreamBlock - in.size());
        in.append(data, n);
        data += n;
        size -= n;
        if (in.size() == kStreamBlock && !d_->submit()) return false;
    }
    return true;
}

bool ZipEntryStream::close(QString* error) {
    if (d_->closed) return !d_->failed;
    d_->closed = true;
    bool ok = !d_->failed && d_->submit();
    // The blocks still in flight, in order.
    for (std::size_t i = 0; ok && i < d_->places.size(); ++i)
        ok = d_->finish(*d_->places[(d_->filling + i) % d_->places.size()]);
    // The last block of the stream: an empty final block of fixed codes.
    static const char kFinal[2] = {0x03, 0x00};
    if (ok && zipWriteInFileInZip(d_->zip.get(), kFinal, 2) != ZIP_OK)
        ok = d_->fail(QStringLiteral("שגיאה בכתיבת הקובץ ") + d_->archive);
    if (ok && zipCloseFileInZipRaw64(d_->zip.get(), ZPOS64_T(d_->total), d_->crc) != ZIP_OK)
        ok = d_->fail(QStringLiteral("שגיאה בכתיבת הקובץ ") + d_->archive);
    if (ok && zipClose(d_->zip.release(), nullptr) != ZIP_OK)
        ok = d_->fail(QStringLiteral("שגיאה בכתיבת הקובץ ") + d_->archive);
    if (ok)
        if (const QString failed = PutInPlace(d_->partial, d_->archive, d_->written, nullptr); !failed.isEmpty())
            ok = d_->fail(failed);
    if (!ok) {
        d_->abandon();
        SetError(error, d_->error);
    }
    return ok;
}

namespace {

// Writes the whole of `data`; 0 when done, else the errno of the write
// that failed (a write that takes nothing counts as a full disk).
int WriteWhole(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

// Whether the file holds exactly `size` bytes of CRC `crc`, read back from
// its start: 0 when it does, else the errno of the read that failed (EIO
// for bytes that are not what was written).
int HoldsExactly(int fd, ZPOS64_T size, uLong crc, QByteArray& buffer) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (ZPOS64_T(st.st_size) != size) return EIO;
    uLong seen = crc32(0L, Z_NULL, 0);
    ZPOS64_T at = 0;
    while (at < size) {
        const ssize_t n = ::pread(fd, buffer.data(), size_t(std::min<ZPOS64_T>(ZPOS64_T(buffer.size()), size - at)), off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        seen = crc32(seen, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(n));
        at += ZPOS64_T(n);
    }
    return seen == crc ? 0 : EIO;
}

// Why an unpacked file could not be written, naming it.
QString NotWritten(const QString& host, int err) {
    return QStringLiteral("לא ניתן לכתוב את הקובץ ") + WinPathFromHost(host) + QStringLiteral(" (") +
           FileErrorDescription(FileErrorFromErrno(err)) + QStringLiteral(")");
}

} // namespace

bool UnzipArchive(const QString& targetFolder, const QString& archivePath, const ZipProgress& progress, QString* error,
                  const UnzipLimits& limits) {
    QString target = targetFolder;
    if (!target.endsWith(u'/')) target += u'/';
    if (!QFileInfo(archivePath).isFile()) {
        SetError(error, QStringLiteral("הקובץ ") + WinPathFromHost(archivePath) + QStringLiteral(" לא נמצא"));
        return false;
    }
    std::unique_ptr<void, UnzCloser> unz(OpenArchiveForReading(archivePath));
    if (!unz) {
        SetError(error, QStringLiteral("הקובץ ") + WinPathFromHost(archivePath) + QStringLiteral(" אינו קובץ ZIP תקין"));
        return false;
    }
    const QString damaged = QStringLiteral("הקובץ ") + WinPathFromHost(archivePath) + QStringLiteral(" פגום");

    // First pass: every name and size is checked before anything is written.
    struct Entry {
        QString path;
        ZPOS64_T size;
    };
    std::vector<Entry> entries;
    qint64 total = 0;
    // One file per name in any letter case: the program finds its files by
    // name without regard to case, so two such entries would overwrite each
    // other or be read as one another.
    std::map<QString, QString> byFoldedName;
    for (int rc = unzGoToFirstFile(unz.get()); rc == UNZ_OK; rc = unzGoToNextFile(unz.get())) {
        unz_file_info64 fi{};
        QString text;
        if (!CurrentEntry(unz.get(), fi, text)) {
            SetError(error, damaged);
            return false;
        }
        if (int(entries.size()) >= limits.maxEntries) {
            SetError(error, QStringLiteral("בקובץ ") + WinPathFromHost(archivePath) + QStringLiteral(" קבצים רבים מדי"));
            return false;
        }
        const QString path = SafeEntryPath(text);
        const unsigned mode = unsigned(fi.external_fa >> 16);
        const bool unixMade = (fi.version >> 8) == 3;
        if (path.isEmpty() || (unixMade && S_ISLNK(mode))) {
            SetError(error, QStringLiteral("בקובץ ") + WinPathFromHost(archivePath) + QStringLiteral(" רשומה לא חוקית: ") + text);
            return false;
        }
        if (fi.uncompressed_size == 0 || text.endsWith(u'/') || text.endsWith(u'\\')) continue;
        const auto [same, isNew] = byFoldedName.emplace(path.toCaseFolded(), path);
        if (!isNew) {
            SetError(error, QStringLiteral("בקובץ ") + WinPathFromHost(archivePath) + QStringLiteral(" שני קבצים באותו שם: ") +
                                same->second + QStringLiteral(", ") + path);
            return false;
        }
        total += qint64(fi.uncompressed_size);
        if (total > limits.maxTotalBytes || qint64(fi.uncompressed_size) < 0) {
            SetError(error, QStringLiteral("הקובץ ") + WinPathFromHost(archivePath) + QStringLiteral(" גדול מדי לפתיחה"));
            return false;
        }
        entries.push_back({path, fi.uncompressed_size});
    }
    // What it may unpack to: a number of times its own length on the disk
    // (never what its entries say they were packed to), what the target's
    // disk holds free, and the limit. The sizes the entries declare are held
    // against these before a byte is written, and no entry is written past
    // the size it declares (below): what is written stays within them.
    const qint64 archiveBytes = std::max<qint64>(QFileInfo(archivePath).size(), 1);
    const qint64 ratioCap = std::max(limits.ratioFloorBytes, archiveBytes * limits.maxRatio);
    const qint64 free = limits.freeBytes >= 0 ? limits.freeBytes : FreeBytesAt(target);
    // A margin beside the files for the folders and the rest of the work.
    constexpr qint64 kMargin = qint64(16) << 20;
    const qint64 spaceCap = free >= 0 ? free - kMargin : std::numeric_limits<qint64>::max();
    const auto tooLarge = [&](qint64 bytes) {
        SetError(error, QStringLiteral("הקובץ ") + WinPathFromHost(archivePath) + QStringLiteral(" גדול מדי לפתיחה: תוכנו גדל פי ") +
                            QString::number(bytes / archiveBytes) + QStringLiteral(" ויותר בפתיחתו"));
        return false;
    };
    const auto noRoom = [&](qint64 bytes) {
        SetError(error, QStringLiteral("אין די מקום פנוי בדיסק לפתיחת הקובץ ") + WinPathFromHost(archivePath) + QStringLiteral("\n") +
                            QStringLiteral("נדרשים ") + QString::number((bytes + kMargin) >> 20) +
                            QStringLiteral(" MB ופנויים ") + QString::number(std::max<qint64>(free, 0) >> 20) +
                            QStringLiteral(" MB"));
        return false;
    };
    if (total > ratioCap) return tooLarge(total);
    if (total > spaceCap) return noRoom(total);

    // Second pass: the data, in blocks, each entry checked against its size
    // and CRC; data beyond the size it declared are not written, and make
    // it damaged.
    QByteArray buffer(qsizetype(kBlock), Qt::Uninitialized);
    std::size_t index = 0;
    for (int rc = unzGoToFirstFile(unz.get()); rc == UNZ_OK && index < entries.size(); rc = unzGoToNextFile(unz.get())) {
        unz_file_info64 fi{};
        QString text;
        CurrentEntry(unz.get(), fi, text);
        if (fi.uncompressed_size == 0 || text.endsWith(u'/') || text.endsWith(u'\\')) continue;
        const Entry& e = entries[index++];
        const QString out = target + e.path;
        // Folders and files take the sharing of the folder they are made
        // in, as every file the program makes.
        if (!MakeSharedFolders(QFileInfo(out).path())) {
            SetError(error, QStringLiteral("לא ניתן ליצור את התיקיה ") + WinPathFromHost(QFileInfo(out).path()));
            return false;
        }
        if (progress) progress(out);
        if (unzOpenCurrentFile(unz.get()) != UNZ_OK) {
            SetError(error, damaged);
            return false;
        }
        const int fd = OpenRegularFile(out, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            const int err = errno;
            unzCloseCurrentFile(unz.get());
            SetError(error, NotWritten(out, err));
            return false;
        }
        // Each block is written whole before it counts; the data the archive
        // gave must match its size and CRC, and the file then holds exactly
        // them on the disk, read back, or it is not unpacked.
        ZPOS64_T read = 0;
        uLong crc = crc32(0L, Z_NULL, 0);
        int got = 0, writeErr = 0;
        while ((got = unzReadCurrentFile(unz.get(), buffer.data(), unsigned(buffer.size()))) > 0) {
            read += ZPOS64_T(got);
            if (read > e.size) break;
            if (const int err = WriteWhole(fd, buffer.constData(), got); err != 0) {
                writeErr = err;
                break;
            }
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(got));
        }
        const int closedEntry = unzCloseCurrentFile(unz.get());
        if (writeErr == 0 && (got < 0 || read != e.size || closedEntry != UNZ_OK || crc != fi.crc)) {
            ::close(fd);
            SetError(error, damaged + QStringLiteral(" (") + e.path + QStringLiteral(")"));
            return false;
        }
        if (writeErr == 0) writeErr = ::fdatasync(fd) == 0 ? 0 : errno;
        if (writeErr == 0) writeErr = HoldsExactly(fd, e.size, fi.crc, buffer);
        if (::close(fd) != 0 && writeErr == 0) writeErr = errno;
        if (writeErr != 0) {
            SetError(error, NotWritten(out, writeErr));
            return false;
        }
    }
    return true;
}

QStringList ZipEntryNames(const QString& archivePath) {
    QStringList names;
    std::unique_ptr<void, UnzCloser> unz(OpenArchiveForReading(archivePath));
    if (!unz) return names;
    for (int rc = unzGoToFirstFile(unz.get()); rc == UNZ_OK; rc = unzGoToNextFile(unz.get())) {
        unz_file_info64 fi{};
        QString text;
        if (!CurrentEntry(unz.get(), fi, text)) break;
        names << text.replace(u'\\', u'/');
    }
    return names;
}

} // namespace kem
