#pragma once
// The program's zip archives: standard zip files, one deflated entry per
// file, entries named by their path relative to a root folder (read with
// either separator): the backups ("<tik>/<file name>") and the compressed
// copy of the uniform-structure data file. Names that are not plain ASCII
// are stored in UTF-8 with the zip's UTF-8 flag (entries made on Unix, with
// their file mode), so that zip tools show them.
#include <functional>

#include <QString>
#include <QStringList>

namespace kem {

class WrittenFile;

// Called with the full path of each file before it is packed or unpacked.
using ZipProgress = std::function<void(const QString& path)>;

// Packs the items (paths relative to rootFolder, host paths, "/" or "\"
// separators; each also names its entry) into a new archive at archivePath,
// replacing a file of that name. Items whose file is missing or empty, and
// items ending in "zip", are passed over. Files are read in blocks. The
// archive is written as "<archivePath>.partial" and takes its name when it
// is whole and on the disk; on any failure the partial archive is removed
// (an earlier archive of the name stays) and false returned, with the
// reason in *error. The archive put in place is given in *archive, as it
// was written: what is copied out of it later is read back as written
// (WrittenFile.h).
bool ZipFileList(const QString& rootFolder, const QStringList& items, const QString& archivePath,
                 const ZipProgress& progress = {}, QString* error = nullptr, WrittenFile* archive = nullptr);

// Gives the next group of items to pack (false when there is none); it may
// hold what the group's reading needs (a lock of its folder) until it is
// called again.
using ZipGroups = std::function<bool(QStringList& items)>;
// The same, the items packed group by group into one archive.
bool ZipFileGroups(const QString& rootFolder, const ZipGroups& next, const QString& archivePath,
                   const ZipProgress& progress = {}, QString* error = nullptr, WrittenFile* archive = nullptr);

// A new archive of one deflated entry, written while its contents are made:
// the data come in pieces of any size and are deflated in blocks of 1 MiB on
// worker threads, one per core up to eight (each block primed with the
// 32 KiB before it), and written in order. The
// archive at archivePath (a host path) replaces a file of that name when
// close() succeeds; a stream closed without success, or destroyed before its
// close, leaves no archive.
class ZipEntryStream {
public:
    ZipEntryStream(const QString& archivePath, const QString& entryName);
    ~ZipEntryStream();
    ZipEntryStream(const ZipEntryStream&) = delete;
    ZipEntryStream& operator=(const ZipEntryStream&) = delete;

    // False once anything failed (the reason comes with close()).
    bool write(const char* data, qsizetype size);
    bool close(QString* error = nullptr);

private:
    struct Impl;
    Impl* d_;
};

// Limits of what an archive may unpack to.
struct UnzipLimits {
    qint64 maxTotalBytes = qint64(64) << 30;  // 64 GiB
    int maxEntries = 200000;
    // An archive that unpacks to more than maxRatio times its own length on
    // the disk is no backup (record files pack to a tenth or so, a folder of
    // blank records to a few hundredths), once it unpacks to more than
    // ratioFloorBytes.
    int maxRatio = 200;
    qint64 ratioFloorBytes = qint64(64) << 20;
    // Free bytes of the target's disk; -1: as the file system reports them.
    qint64 freeBytes = -1;
};

// Unpacks archivePath into targetFolder (a host folder that exists). Every
// entry is checked before anything is written: its name must stay inside the
// target (no absolute path, drive letter or ".."), it must not be a link, no
// two entries may name one file (in any letter case), and the archive's
// entries and the sizes they declare must stay within the limits and the
// free space of the target's disk (an archive whose sizes go past them is
// too large, not damaged); no entry is written past the size it declares,
// and every entry's data must match its CRC and size. Names are
// read as UTF-8 when the entry says so (general-purpose flag bit 11) or
// carries a Unicode path field (0x7075) matching its name, or was made on
// Unix with a name that is UTF-8 (Info-ZIP zip), else as code page 1255.
// Empty entries (folders, empty files) are passed over. On any failure
// false is returned with the reason in *error and what was written is left
// for the caller to discard (unpack into a fresh folder).
bool UnzipArchive(const QString& targetFolder, const QString& archivePath, const ZipProgress& progress = {},
                  QString* error = nullptr, const UnzipLimits& limits = {});

// The entry names of an archive, with "/" separators; empty when it cannot
// be read.
QStringList ZipEntryNames(const QString& archivePath);

} // namespace kem
