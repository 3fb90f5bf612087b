#pragma once
// The program's zip archives: standard zip files, one deflated entry per
// file, entries named by their path relative to a root folder (read with
// either separator): the backups ("<tik>/<file name>") and the compressed
// copy of the uniform-structure data file.
#include <functional>

#include <QString>
#include <QStringList>

namespace kem {

// Called with the full path of each file before it is packed or unpacked.
using ZipProgress = std::function<void(const QString& path)>;

// Packs the items (paths relative to rootFolder, host paths, "/" or "\"
// separators; each also names its entry) into a new archive at archivePath,
// replacing a file of that name. Items whose file is missing or empty, and
// items ending in "zip", are passed over. Files are read in blocks. On any
// failure the partial archive is removed and false returned, with the
// reason in *error.
bool ZipFileList(const QString& rootFolder, const QStringList& items, const QString& archivePath,
                 const ZipProgress& progress = {}, QString* error = nullptr);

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
};

// Unpacks archivePath into targetFolder (a host folder that exists). Every
// entry is checked before anything is written: its name must stay inside the
// target (no absolute path, drive letter or ".."), it must not be a link, and
// the archive's entries and sizes must stay within the limits; every entry's
// data must match its CRC and size. Empty entries (folders, empty files) are
// passed over. On any failure false is returned with the reason in *error
// and what was written is left for the caller to discard (unpack into a
// fresh folder).
bool UnzipArchive(const QString& targetFolder, const QString& archivePath, const ZipProgress& progress = {},
                  QString* error = nullptr, const UnzipLimits& limits = {});

// The entry names of an archive, with "/" separators; empty when it cannot
// be read.
QStringList ZipEntryNames(const QString& archivePath);

} // namespace kem
