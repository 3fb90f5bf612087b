#pragma once
// A power cut emulated for a run killed at one of its calls in the watched
// folder (see CountedCalls.h). The killed process keeps, beside the folder,
// what each of its flushes put on the disk: a file's contents at its flush,
// and which new names a flush of their folder made lasting. After the kill
// the parent puts the folder as the disk would hold it after the power
// went: a name the run made whose folder was never flushed after is gone;
// a file holds what it held at its last flush (before the run, when the run
// never flushed it; nothing, when the run made it and never flushed it). A
// rename is taken as made, its file keeping what it held at its last flush
// (the program flushes the folder after each of its renames); a removal is
// taken as made.
#include <map>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "support/CountedCalls.h"

namespace kem::test {

namespace powercut {

// Calls of their own, never counted: they are made inside the calls counted.
inline int RawOpen(const char* path, int flags, mode_t mode = 0600) {
    return int(::syscall(SYS_openat, AT_FDCWD, path, flags | O_CLOEXEC, mode));
}
inline void RawClose(int fd) { ::syscall(SYS_close, fd); }
inline QByteArray RawRead(const char* path) {
    QByteArray bytes;
    const int fd = RawOpen(path, O_RDONLY);
    if (fd < 0) return bytes;
    char block[65536];
    for (;;) {
        const ssize_t n = ::syscall(SYS_read, fd, block, sizeof block);
        if (n <= 0) break;
        bytes.append(block, qsizetype(n));
    }
    RawClose(fd);
    return bytes;
}
inline void RawWrite(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::syscall(SYS_write, fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n <= 0) return;
        done += qsizetype(n);
    }
}
// 0: none there; else its st_mode.
inline mode_t RawMode(const char* path) {
    struct stat st {};
    return ::syscall(SYS_newfstatat, AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_mode : 0;
}
inline std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

struct Keeper {
    QByteArray folder;  // where the flushed contents and the log go, with its closing "/"
    int log = -1;
    long kept = 0;
};
inline Keeper& TheKeeper() {
    static Keeper k;
    return k;
}

} // namespace powercut

// In the process that is killed, before its run: from now on what the
// calls in the watched folder flush is kept in `kept`, a folder outside it
// (made empty by the parent's PowerCut).
inline void KeepWhatIsFlushed(const QString& kept) {
    using namespace powercut;
    Keeper& k = TheKeeper();
    k.folder = QFile::encodeName(kept) + '/';
    k.log = RawOpen((k.folder + "log").constData(), O_WRONLY | O_CREAT | O_APPEND);
    CountedCalls().temporaries = true;  // the safe writer's temporaries are the run's files too
    CountedCalls().seen = [](const char* call, const char* path, const char* to) {
        Keeper& k = TheKeeper();
        if (!path || k.log < 0) return;
        const std::string c(call);
        if (c == "open") {
            if (RawMode(path) == 0) RawWrite(k.log, QByteArray("n ") + path + '\n');
        } else if (c == "fsync" || c == "fdatasync") {
            if (S_ISDIR(RawMode(path))) {
                RawWrite(k.log, QByteArray("d ") + path + '\n');
                return;
            }
            const QByteArray copy = k.folder + QByteArray::number(qlonglong(++k.kept));
            const int fd = RawOpen(copy.constData(), O_WRONLY | O_CREAT | O_TRUNC);
            if (fd < 0) return;
            RawWrite(fd, RawRead(path));
            RawClose(fd);
            RawWrite(k.log, "f " + QByteArray::number(qlonglong(k.kept)) + ' ' + path + '\n');
        } else if (c == "rename" && to) {
            RawWrite(k.log, QByteArray("r ") + path + '\n' + "t " + to + '\n');
        }
    };
}

// In the parent: the files below `folder` as they stand now are on the
// disk; `kept` (outside it) is made empty for the run's flushes.
class PowerCut {
public:
    PowerCut(const QString& folder, const QString& kept) : folder_(folder), kept_(kept) {
        QDir(kept_).removeRecursively();
        QDir().mkpath(kept_);
        QDirIterator it(folder_, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            before_[QFile::encodeName(path).toStdString()] = powercut::RawRead(QFile::encodeName(path).constData());
        }
    }

    // After the run was killed: the folder as the disk holds it once the
    // power went. Gives how many files it changed.
    int cut() const {
        using namespace powercut;
        std::set<std::string> unflushedNames;        // made, their folder not flushed since
        std::map<std::string, std::string> flushed;  // the copy of each file's last flush
        std::set<std::string> madeNew;               // made by the run
        std::string from;
        for (const QByteArray& line : RawRead(QFile::encodeName(kept_ + QStringLiteral("/log")).constData()).split('\n')) {
            if (line.size() < 3) continue;
            const std::string rest = line.mid(2).toStdString();
            switch (line[0]) {
            case 'n':
                unflushedNames.insert(rest);
                madeNew.insert(rest);
                break;
            case 'd':
                for (auto n = unflushedNames.begin(); n != unflushedNames.end();)
                    n = FolderOf(*n) == rest ? unflushedNames.erase(n) : std::next(n);
                break;
            case 'f': {
                const std::size_t blank = rest.find(' ');
                flushed[rest.substr(blank + 1)] = rest.substr(0, blank);
                break;
            }
            case 'r': from = rest; break;
            case 't':
                // The renamed file takes its contents and its state with it.
                if (auto f = flushed.find(from); f != flushed.end()) {
                    flushed[rest] = f->second;
                    flushed.erase(f);
                } else {
                    flushed.erase(rest);
                }
                if (madeNew.erase(from)) madeNew.insert(rest);
                if (unflushedNames.erase(from)) unflushedNames.insert(rest);
                break;
            }
        }
        int changed = 0;
        QDirIterator it(folder_, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next();
            const std::string path = QFile::encodeName(name).toStdString();
            const QByteArray now = RawRead(path.c_str());
            if (unflushedNames.count(path)) {
                QFile::remove(name);
                ++changed;
                continue;
            }
            QByteArray disk;
            if (auto f = flushed.find(path); f != flushed.end())
                disk = RawRead(QFile::encodeName(kept_ + QLatin1Char('/') + QString::fromStdString(f->second)).constData());
            else if (auto b = before_.find(path); b != before_.end() && !madeNew.count(path))
                disk = b->second;
            if (disk == now) continue;
            QFile out(name);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(disk);
            ++changed;
        }
        return changed;
    }

private:
    QString folder_, kept_;
    std::map<std::string, QByteArray> before_;
};

} // namespace kem::test
