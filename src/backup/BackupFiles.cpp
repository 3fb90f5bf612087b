#include "backup/BackupFiles.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "shared/mdlFunctions.h"

namespace kem {
namespace {

int FourDigitYear(const QString& digits) {
    bool ok = false;
    const int y = digits.toInt(&ok);
    return ok && y >= 1900 && y <= 2099 ? y : -1;
}

int TwoDigitYear(const QString& digits) {
    bool ok = false;
    int y = digits.toInt(&ok);
    if (!ok) return -1;
    return YearFromTwoDigits(y);
}

const QString kRestorePrefix = QStringLiteral(".restore-");

QByteArray Native(const QString& host) { return QFile::encodeName(host); }

// A new empty file of a unique name beside `target`; its host path, empty
// when none can be made.
QString UniqueBeside(const QString& target) {
    QByteArray name = Native(QFileInfo(target).path() + u'/' + kRestorePrefix + QStringLiteral("XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return {};
    ::close(fd);
    return QFile::decodeName(name);
}

// Copies `from` to a new temporary beside `to`, flushed to disk; its path,
// empty when the copy failed (nothing is left then).
QString StageCopy(const QString& from, const QString& to) {
    const QString temp = UniqueBeside(to);
    if (temp.isEmpty()) return {};
    QFile in(from), out(temp);
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    while (ok && !in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        ok = !block.isEmpty() && out.write(block) == block.size();
    }
    ok = ok && in.error() == QFileDevice::NoError && out.flush() && ::fsync(out.handle()) == 0;
    // The permissions of the file it replaces; a new file those of its copy.
    if (ok) out.setPermissions(QFileInfo(QFileInfo::exists(to) ? to : from).permissions());
    out.close();
    if (!ok) {
        QFile::remove(temp);
        return {};
    }
    return temp;
}

void SyncFolder(const QString& folder) {
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Removes what an earlier replacement in this folder left when it was cut off.
void RemoveStaleRestoreFiles(const QString& folder) {
    const QStringList stale = QDir(folder).entryList({kRestorePrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale) QFile::remove(folder + u'/' + name);
}

} // namespace

bool ReplaceFilesAllOrNone(const std::vector<FileReplacement>& files, QString& error) {
    struct Step {
        QString temp;     // the new contents, until it is renamed into place
        QString kept;     // the original, kept aside while the others are replaced
        bool replaced = false;
    };
    std::vector<Step> steps(files.size());
    QStringList madeFolders;
    auto cleanUp = [&] {
        for (const Step& s : steps) {
            if (!s.temp.isEmpty()) QFile::remove(s.temp);
            if (!s.kept.isEmpty()) QFile::remove(s.kept);
        }
        for (auto it = madeFolders.crbegin(); it != madeFolders.crend(); ++it) QDir().rmdir(*it);
    };

    // Folders, stale temporaries, and the copies beside their targets.
    QStringList cleaned;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString folder = QFileInfo(files[i].to).path();
        if (!QFileInfo(folder).isDir()) {
            QStringList missing;
            for (QString f = folder; !f.isEmpty() && !QFileInfo::exists(f); f = QFileInfo(f).path()) missing.prepend(f);
            if (!QDir().mkpath(folder)) {
                error = QStringLiteral("לא ניתן ליצור את התיקיה ") + folder;
                cleanUp();
                return false;
            }
            madeFolders << missing;
        }
        if (!cleaned.contains(folder)) {
            RemoveStaleRestoreFiles(folder);
            cleaned << folder;
        }
        steps[i].temp = StageCopy(files[i].from, files[i].to);
        if (steps[i].temp.isEmpty()) {
            error = QStringLiteral("לא ניתן להעתיק את הקובץ ") + files[i].to;
            cleanUp();
            return false;
        }
    }

    // The replacements. An original stays reachable under its own name until
    // its copy is renamed over it (a hard link keeps it aside); where the
    // file system has no hard links it is moved aside first.
    auto putBack = [&](std::size_t upTo) {
        bool whole = true;
        for (std::size_t j = upTo; j-- > 0;) {
            Step& s = steps[j];
            if (!s.replaced) continue;
            const QByteArray to = Native(files[j].to);
            if (!s.kept.isEmpty()) {
                if (::rename(Native(s.kept).constData(), to.constData()) == 0)
                    s.kept.clear();
                else
                    whole = false;
            } else {
                ::unlink(to.constData());
            }
            s.replaced = false;
        }
        return whole;
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        Step& s = steps[i];
        const QByteArray to = Native(files[i].to);
        struct stat st {};
        bool ok = true;
        if (::lstat(to.constData(), &st) == 0) {
            ok = S_ISREG(st.st_mode);
            if (ok) {
                s.kept = UniqueBeside(files[i].to);
                ok = !s.kept.isEmpty();
                if (ok) {
                    const QByteArray kept = Native(s.kept);
                    ::unlink(kept.constData());
                    if (::link(to.constData(), kept.constData()) != 0)
                        ok = ::rename(to.constData(), kept.constData()) == 0;
                    if (!ok) s.kept.clear();
                }
            }
        } else if (errno != ENOENT) {
            ok = false;
        }
        if (ok && ::rename(Native(s.temp).constData(), to.constData()) == 0) {
            s.temp.clear();
            s.replaced = true;
            continue;
        }
        // This file stays as it was; the ones before it are put back.
        if (!s.kept.isEmpty()) {
            if (QFileInfo::exists(files[i].to))
                QFile::remove(s.kept);
            else
                ::rename(Native(s.kept).constData(), to.constData());
            s.kept.clear();
        }
        error = QStringLiteral("לא ניתן להחליף את הקובץ ") + files[i].to;
        if (!putBack(i)) {
            // The originals that could not be put back stay beside their
            // places, under the names given in the message.
            for (std::size_t j = 0; j < i; ++j)
                if (!steps[j].kept.isEmpty()) {
                    error += QStringLiteral("\n") + QStringLiteral("הקובץ המקורי ") + files[j].to +
                             QStringLiteral(" נשמר בשם ") + steps[j].kept;
                    steps[j].kept.clear();
                }
        }
        cleanUp();
        return false;
    }
    madeFolders.clear();
    cleanUp();
    for (const QString& folder : cleaned) SyncFolder(folder);
    return true;
}

int BusinessFileYearOf(const QString& path, const QString& tik) {
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return -1;
    if (parts.size() > 1) {
        const QString top = parts.first().toLower();
        if (top == QLatin1String("tz") && parts.size() == 2) {
            // tz<tik><yyyy>.<ext>
            static const QRegularExpression re(QStringLiteral("^tz(\\d{4})(\\d{4})\\.[^/]*$"),
                                               QRegularExpression::CaseInsensitiveOption);
            const auto m = re.match(parts[1]);
            if (m.hasMatch() && m.captured(1) == tik) return FourDigitYear(m.captured(2));
            return -1;
        }
        if (top == QLatin1String("pdf") && parts.size() >= 3) {
            static const QRegularExpression re(QStringLiteral("^(\\d{4})(makor|yaad)$"),
                                               QRegularExpression::CaseInsensitiveOption);
            const auto m = re.match(parts[1]);
            return m.hasMatch() ? FourDigitYear(m.captured(1)) : -1;
        }
        return -1;
    }
    const QString& name = parts.first();
    if (!name.startsWith(tik, Qt::CaseInsensitive)) return -1;
    const QString rest = name.mid(tik.size());
    if (rest.isEmpty() || rest.startsWith(u'.')) return 0;
    // Four digits of the year and then the extension: <tik><yyyy>.<ext>.
    static const QRegularExpression four(QStringLiteral("^(\\d{4})(\\.|$)"));
    if (const auto m = four.match(rest); m.hasMatch()) return FourDigitYear(m.captured(1));
    // Two digits and then the extension or the document letter: <tik><yy>.<ext>, <tik><yy>m.<ext>.
    static const QRegularExpression two(QStringLiteral("^(\\d{2})(\\D|$)"));
    if (const auto m = two.match(rest); m.hasMatch()) return TwoDigitYear(m.captured(1));
    return -1;
}

QStringList FilesUnder(const QString& hostFolder) {
    QStringList out;
    const QDir base(hostFolder);
    QDirIterator it(hostFolder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) out << base.relativeFilePath(it.next());
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        const bool aTop = !a.contains(u'/'), bTop = !b.contains(u'/');
        if (aTop != bTop) return aTop;
        return a < b;
    });
    return out;
}

QStringList BackupItems(int kind, const QString& rootHost, const QString& tik, int year) {
    QStringList folders;
    if (kind == 1 || kind == 4) {
        folders << tik;
    } else {
        for (int n = 1; n <= 9999; ++n) {
            const QString nnnn = PadZeros(n, 4);
            if (QFileInfo(rootHost + u'/' + nnnn).isDir()) folders << nnnn;
        }
    }
    QStringList items;
    for (const QString& nnnn : folders) {
        const QString host = rootHost + u'/' + nnnn;
        if (!QFileInfo(host).isDir()) continue;
        const bool oneYear = kind == 2 || kind == 4;
        for (const QString& rel : FilesUnder(host)) {
            if (oneYear) {
                const int y = BusinessFileYearOf(rel, nnnn);
                if (y != 0 && y != year) continue;
            }
            items << nnnn + u'/' + rel;
        }
    }
    return items;
}

QStringList RestoreFiles(const QString& unpackedTikHost, const QString& tik, int year, bool wholeFolder,
                         bool multiYear) {
    QStringList out;
    if (!QFileInfo(unpackedTikHost).isDir()) return out;
    for (const QString& rel : FilesUnder(unpackedTikHost)) {
        if (!wholeFolder) {
            const int y = BusinessFileYearOf(rel, tik);
            if (!(y == year || (multiYear && y == 0))) continue;
        }
        out << rel;
    }
    return out;
}

} // namespace kem
