#include "issuing/DocumentSave.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include <zlib.h>

#include "issuing/mdlTnua.h"
#include "issuing/records.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"

namespace kem {
namespace {

DocumentSave* gActiveSave = nullptr;

// The longest record a save writes: the customer's.
constexpr int kMaxRecord = 2048;
// Header records of every kind.
constexpr int kDocumentRecordLength = 1024;

// One step of a save's journal.
enum StepKind : std::int32_t {
    kBegin = 1,     // n: the record the header takes
    kExtended = 2,  // n: the file's records before the save
    kRewritten = 3, // written: the record as written; other: as it was
    kShared = 4,    // written: the blank appended; other: the record itself
};

#pragma pack(push, 1)
struct SaveStep {
    char mark[4];
    std::int32_t what;
    std::int32_t recordLength;
    std::int32_t n;
    char file[216];            // name in the journal's folder, or the whole path; UTF-8
    char written[kMaxRecord];
    char other[kMaxRecord];
    std::uint32_t crc;
};
#pragma pack(pop)

constexpr char kMark[4] = {'K', 'S', 'V', '1'};

std::uint32_t CrcOf(const SaveStep& s) {
    return std::uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(&s), uInt(offsetof(SaveStep, crc))));
}

bool Valid(const SaveStep& s) { return std::memcmp(s.mark, kMark, 4) == 0 && s.crc == CrcOf(s); }

QString JournalPath(const RecordFile& header) { return header.path() + QStringLiteral(".sav"); }

// The folder of a program path, with its backslash.
QString FolderOf(const QString& path) { return path.left(path.lastIndexOf(QChar('\\')) + 1); }

QString PathOfStep(const QString& folder, const SaveStep& s) {
    const QString name = QString::fromUtf8(s.file, qsizetype(strnlen(s.file, sizeof s.file)));
    return name.contains(QChar('\\')) ? name : folder + name;
}

bool SameRecord(const RecordFile& f, std::int32_t n, const char* expected) {
    QByteArray now(f.recordLength(), '\0');
    f.read(n, now.data());
    return std::memcmp(now.constData(), expected, size_t(f.recordLength())) == 0;
}

// Carries out the journal's steps: a committed save gets its shared records,
// one that was not is taken back. Files are opened by their paths, as a
// station that did not make the save finds them.
void Settle(const QString& folder, const std::vector<SaveStep>& steps, bool committed) {
    std::map<QString, std::unique_ptr<RecordFile>> open;
    const auto file = [&](const SaveStep& s) -> RecordFile* {
        const QString path = PathOfStep(folder, s);
        auto& f = open[path.toLower()];
        if (!f) {
            f = std::make_unique<RecordFile>();
            if (!FileExists(path)) return nullptr;
            f->open(path, s.recordLength, RecordFile::Access::Shared);
        }
        return f->isOpen() ? f.get() : nullptr;
    };

    if (committed) {
        for (const SaveStep& s : steps) {
            if (s.what != kShared) continue;
            RecordFile* f = file(s);
            if (!f) continue;
            RecordFileLock lock(*f);
            if (s.n <= f->count() && SameRecord(*f, s.n, s.written)) f->write(s.n, static_cast<const void*>(s.other));
        }
        return;
    }

    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const SaveStep& s = *it;
        if (s.what == kRewritten) {
            RecordFile* f = file(s);
            if (!f) continue;
            // A record another station changed since keeps that change.
            RecordFileLock lock(*f);
            if (SameRecord(*f, s.n, s.written)) f->write(s.n, static_cast<const void*>(s.other));
        } else if (s.what == kExtended) {
            RecordFile* f = file(s);
            if (f && f->count() > s.n) f->truncate(s.n);
        }
    }
    // The blanks appended to a shared file are cut off when they end it,
    // all of them and nothing between; otherwise they stay blanks.
    std::map<QString, std::vector<const SaveStep*>> shared;
    for (const SaveStep& s : steps)
        if (s.what == kShared) shared[PathOfStep(folder, s).toLower()].push_back(&s);
    for (const auto& [path, ours] : shared) {
        RecordFile* f = file(*ours.front());
        if (!f) continue;
        RecordFileLock lock(*f);
        std::int32_t first = ours.front()->n, last = first;
        for (const SaveStep* s : ours) {
            first = std::min(first, s->n);
            last = std::max(last, s->n);
        }
        if (f->count() != last || std::int32_t(ours.size()) != last - first + 1) continue;
        const bool unchanged = std::all_of(ours.begin(), ours.end(),
                                           [f](const SaveStep* s) { return SameRecord(*f, s->n, s->written); });
        if (unchanged) f->truncate(first - 1);
    }
}

// The steps of a journal file, up to the first that was not written whole.
std::vector<SaveStep> ReadJournal(const QString& path) {
    std::vector<SaveStep> steps;
    RecordFile j;
    if (j.tryOpen(path, int(sizeof(SaveStep)), RecordFile::Access::ReadOnly) != 0) return steps;
    const std::int32_t n = j.count();
    auto s = std::make_unique<SaveStep>();
    for (std::int32_t r = 1; r <= n; ++r) {
        j.read(r, *s);
        if (!Valid(*s)) break;
        steps.push_back(*s);
    }
    return steps;
}

} // namespace

// ---- The journal of the save in progress ------------------------------------------------

class DocumentSave::Journal {
public:
    explicit Journal(const RecordFile& header) : path_(JournalPath(header)), folder_(FolderOf(header.path())) {}

    void begin(std::int32_t headerRecord) {
        file_.open(path_, int(sizeof(SaveStep)), RecordFile::Access::Shared);
        file_.truncate(0);
        SaveStep& s = step(kBegin, nullptr, headerRecord);
        note(s);
    }

    // A step about `file`, to be filled and noted.
    SaveStep& step(StepKind what, const RecordFile* file, std::int32_t n) {
        next_ = std::make_unique<SaveStep>();
        SaveStep& s = *next_;
        std::memset(static_cast<void*>(&s), 0, sizeof s);
        std::memcpy(s.mark, kMark, 4);
        s.what = what;
        s.n = n;
        if (file) {
            if (file->recordLength() > kMaxRecord)
                throw FileError(kErrBadFileName, file->path() + QStringLiteral(" (record length)"));
            s.recordLength = file->recordLength();
            const QString path = file->path();
            const QString name =
                path.startsWith(folder_, Qt::CaseInsensitive) ? path.mid(folder_.size()) : path;
            const QByteArray bytes = name.toUtf8();
            if (bytes.size() >= qsizetype(sizeof s.file)) throw FileError(kErrBadFileName, path);
            std::memcpy(s.file, bytes.constData(), size_t(bytes.size()));
        }
        return s;
    }

    // Written to the journal before the write it notes.
    void note(SaveStep& s) {
        s.crc = CrcOf(s);
        file_.write(++count_, s);
        steps_.push_back(s);
    }

    bool extended(const RecordFile* f) const {
        return std::find(extendedFiles_.begin(), extendedFiles_.end(), f) != extendedFiles_.end();
    }
    void markExtended(const RecordFile* f) { extendedFiles_.push_back(f); }

    void settle(bool committed) const { Settle(folder_, steps_, committed); }

    void remove() {
        file_.close();
        DeleteFile(path_);
    }

private:
    QString path_;
    QString folder_;
    RecordFile file_;
    std::int32_t count_ = 0;
    std::vector<SaveStep> steps_;
    std::vector<const RecordFile*> extendedFiles_;
    std::unique_ptr<SaveStep> next_;
};

// ---- The save -----------------------------------------------------------------------------

void RecoverDocumentSave(RecordFile& header) {
    const QString path = JournalPath(header);
    if (!FileExists(path)) return;
    const std::vector<SaveStep> steps = ReadJournal(path);
    // A journal whose first step was never written whole noted no write.
    if (!steps.empty() && steps.front().what == kBegin)
        Settle(FolderOf(header.path()), steps, header.count() >= steps.front().n);
    DeleteFile(path);
}

void RecoverDocumentSave(const QString& headerPath) {
    if (!FileExists(headerPath + QStringLiteral(".sav"))) return;
    RecordFile header;
    header.open(headerPath, kDocumentRecordLength, RecordFile::Access::Shared);
    RecordFileLock lock(header);
    RecoverDocumentSave(header);
}

DocumentSave::DocumentSave(RecordFile& header, std::int32_t firstNumber) : header_(header) {
    header_.lock();
    try {
        RecoverDocumentSave(header_);
        headerRecord_ = header_.count() + 1;
        journal_ = std::make_unique<Journal>(header_);
        journal_->begin(headerRecord_);
    } catch (...) {
        journal_.reset();
        header_.unlock();
        throw;
    }
    number_ = headerRecord_ - 1 + firstNumber;
    outer_ = gActiveSave;
    gActiveSave = this;
}

DocumentSave::~DocumentSave() {
    if (!committed_) {
        // Every step on its own: what cannot be taken back now stays in the
        // journal for the next save of the kind.
        bool settled = true;
        try {
            journal_->settle(false);
            if (header_.count() == headerRecord_) header_.truncate(headerRecord_ - 1);
        } catch (...) {
            settled = false;
        }
        if (settled) journal_->remove();
    }
    gActiveSave = outer_;
    header_.unlock();
}

DocumentSave* DocumentSave::active() { return gActiveSave; }

void DocumentSave::checkRecordSize(const RecordFile& file, std::size_t size) {
    if (int(size) != file.recordLength())
        throw FileError(kErrBadFileName, file.path() + QStringLiteral(" (record length)"));
}

void DocumentSave::put(RecordFile& file, std::int32_t n, const void* rec) {
    const std::int32_t count = file.count();
    if (n > count) {
        if (!journal_->extended(&file)) {
            journal_->note(journal_->step(kExtended, &file, count));
            journal_->markExtended(&file);
        }
    } else {
        SaveStep& s = journal_->step(kRewritten, &file, n);
        std::memcpy(s.written, rec, size_t(file.recordLength()));
        file.read(n, static_cast<void*>(s.other));
        journal_->note(s);
    }
    file.write(n, rec);
}

std::int32_t DocumentSave::append(RecordFile& file, const void* rec) {
    const std::int32_t n = file.count() + 1;
    put(file, n, rec);
    return n;
}

bool DocumentSave::update(RecordFile& file, std::int32_t n, const std::function<bool(void*)>& change) {
    RecordFileLock lock(file);
    SaveStep& s = journal_->step(kRewritten, &file, n);
    file.read(n, static_cast<void*>(s.other));
    std::memcpy(s.written, s.other, size_t(file.recordLength()));
    if (!change(s.written)) return false;
    journal_->note(s);
    file.write(n, static_cast<const void*>(s.written));
    return true;
}

std::int32_t DocumentSave::appendShared(RecordFile& file, void* rec, const Numbering& number,
                                       const Emptying& empty) {
    RecordFileLock lock(file);
    const std::int32_t n = file.count() + 1;
    if (number) number(rec, n);
    SaveStep& s = journal_->step(kShared, &file, n);
    std::memcpy(s.other, rec, size_t(file.recordLength()));
    std::memcpy(s.written, rec, size_t(file.recordLength()));
    if (empty) empty(s.written);
    journal_->note(s);
    file.write(n, static_cast<const void*>(s.written));
    return n;
}

std::int32_t DocumentSave::appendMovement(const RecTna& rec) {
    RecTna t = rec;
    return appendShared(gTnaFile, &t, {}, [](void* r) { EmptyMovement(*static_cast<RecTna*>(r)); });
}

void DocumentSave::commit(const void* headerRec) {
    header_.write(headerRecord_, headerRec);
    committed_ = true;
    try {
        journal_->settle(true);
        journal_->remove();
    } catch (...) {
        // The document is saved; its journal finishes it at the next save.
    }
}

} // namespace kem
