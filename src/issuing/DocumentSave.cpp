#include "issuing/DocumentSave.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include <zlib.h>

#include <QRandomGenerator>

#include "issuing/mdlTnua.h"
#include "issuing/records.h"
#include "platform/FileSystem.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"
#include "shared/runmark.h"
#include "platform/RecordUpdate.h"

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
    kDone = 5,      // in place of the first step: the save is settled
};

#pragma pack(push, 1)
struct SaveStep {
    char mark[4];
    std::int32_t what;
    std::uint64_t save;        // the save the step belongs to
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

QString SaveMarkPath(const QString& headerPath) { return headerPath + QStringLiteral(".sav"); }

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

// Carries out a journal's steps: a committed save gets its shared records,
// one that was not is taken back. `open` gives, step by step, the file the
// save wrote through when the save is this station's own; other files are
// opened by their paths, as a station that did not make the save finds them.
void Settle(const QString& folder, const std::vector<SaveStep>& steps, bool committed,
            const std::vector<RecordFile*>* open = nullptr) {
    std::map<QString, std::unique_ptr<RecordFile>> opened;
    const auto file = [&](std::size_t i) -> RecordFile* {
        const QString path = PathOfStep(folder, steps[i]);
        if (open && i < open->size()) {
            RecordFile* own = (*open)[i];
            if (own && own->isOpen() && own->path().compare(path, Qt::CaseInsensitive) == 0) return own;
        }
        auto& f = opened[path.toLower()];
        if (!f) {
            f = std::make_unique<RecordFile>();
            // A file whose name cannot be looked at is not taken as absent:
            // its steps are not passed over, and the journal stays.
            if (!FileIsThere(path)) return nullptr;
            f->open(path, steps[i].recordLength, RecordFile::Access::Shared);
        }
        return f->isOpen() ? f.get() : nullptr;
    };

    if (committed) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const SaveStep& s = steps[i];
            if (s.what != kShared) continue;
            RecordFile* f = file(i);
            if (!f) continue;
            RecordFileLock lock(*f);
            if (s.n <= f->count() && SameRecord(*f, s.n, s.written)) f->write(s.n, static_cast<const void*>(s.other));
        }
        return;
    }

    for (std::size_t i = steps.size(); i-- > 0;) {
        const SaveStep& s = steps[i];
        if (s.what == kRewritten) {
            RecordFile* f = file(i);
            if (!f) continue;
            // A record another station changed since keeps that change.
            RecordFileLock lock(*f);
            if (SameRecord(*f, s.n, s.written)) f->write(s.n, static_cast<const void*>(s.other));
        } else if (s.what == kExtended) {
            RecordFile* f = file(i);
            if (f && f->count() > s.n) f->truncate(s.n);
        }
    }
    // The blanks appended to a shared file are cut off when they end it,
    // all of them and nothing between; otherwise they stay blanks.
    std::map<QString, std::vector<std::size_t>> shared;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].what == kShared) shared[PathOfStep(folder, steps[i]).toLower()].push_back(i);
    for (const auto& [path, ours] : shared) {
        RecordFile* f = file(ours.front());
        if (!f) continue;
        RecordFileLock lock(*f);
        std::int32_t first = steps[ours.front()].n, last = first;
        for (std::size_t i : ours) {
            first = std::min(first, steps[i].n);
            last = std::max(last, steps[i].n);
        }
        if (f->count() != last || std::int32_t(ours.size()) != last - first + 1) continue;
        const bool unchanged = std::all_of(ours.begin(), ours.end(),
                                           [&](std::size_t i) { return SameRecord(*f, steps[i].n, steps[i].written); });
        if (unchanged) f->truncate(first - 1);
    }
}

// The steps of the save a journal holds when that save was never settled
// (its first step still begins it), up to the first step not written whole;
// nothing otherwise.
std::vector<SaveStep> UnsettledSteps(const RecordFile& journal) {
    std::vector<SaveStep> steps;
    const std::int32_t n = journal.count();
    if (n < 1) return steps;
    auto s = std::make_unique<SaveStep>();
    journal.read(1, *s);
    if (!Valid(*s) || s->what != kBegin) return steps;
    const std::uint64_t save = s->save;
    steps.push_back(*s);
    for (std::int32_t r = 2; r <= n; ++r) {
        journal.read(r, *s);
        if (!Valid(*s) || s->save != save) break;
        steps.push_back(*s);
    }
    return steps;
}

// The journal's save is settled: its first step says so.
void MarkSettled(RecordFile& journal) {
    auto s = std::make_unique<SaveStep>();
    journal.read(1, *s);
    s->what = kDone;
    s->crc = CrcOf(*s);
    journal.write(1, *s);
}

// Settles the save the journal holds, for the kind of `header` (its lock held).
void SettleJournal(RecordFile& journal, const RecordFile& header) {
    const std::vector<SaveStep> steps = UnsettledSteps(journal);
    if (steps.empty()) return;
    Settle(FolderOf(header.path()), steps, header.count() >= steps.front().n);
    MarkSettled(journal);
}

} // namespace

// ---- The journal of the save in progress ------------------------------------------------

// A kind keeps one journal file: each save writes its steps from the first
// record on, marked with the save's own number, and marks the first step
// settled at its end, so that no file is made or removed for a save.
class DocumentSave::Journal {
public:
    explicit Journal(const RecordFile& header) : folder_(FolderOf(header.path())) {
        file_.open(SaveMarkPath(header.path()), int(sizeof(SaveStep)), RecordFile::Access::Shared);
    }

    // What an earlier save of the kind left unsettled (the kind's lock held).
    void recover(const RecordFile& header) { SettleJournal(file_, header); }

    void begin(std::int32_t headerRecord) {
        save_ = QRandomGenerator::global()->generate64();
        note(step(kBegin, nullptr, headerRecord), nullptr);
    }

    // A step about `file`, to be filled and noted.
    SaveStep& step(StepKind what, const RecordFile* file, std::int32_t n) {
        next_ = std::make_unique<SaveStep>();
        SaveStep& s = *next_;
        std::memset(static_cast<void*>(&s), 0, sizeof s);
        std::memcpy(s.mark, kMark, 4);
        s.what = what;
        s.save = save_;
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

    // Written to the journal before the write it notes, which goes to `file`.
    void note(SaveStep& s, RecordFile* file) {
        s.crc = CrcOf(s);
        file_.write(std::int32_t(steps_.size()) + 1, s);
        steps_.push_back(s);
        files_.push_back(file);
    }

    bool extended(const RecordFile* f) const {
        for (std::size_t i = 0; i < steps_.size(); ++i)
            if (steps_[i].what == kExtended && files_[i] == f) return true;
        return false;
    }

    void settle(bool committed) const { Settle(folder_, steps_, committed, &files_); }

    // The shared records that got their contents blank again, for a save
    // taken back after its header was written.
    void unsettle() {
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            const SaveStep& s = steps_[i];
            RecordFile* f = files_[i];
            if (s.what != kShared || !f || !f->isOpen()) continue;
            RecordFileLock lock(*f);
            if (s.n <= f->count() && SameRecord(*f, s.n, s.other)) f->write(s.n, static_cast<const void*>(s.written));
        }
    }

    // The journal and the files its steps wrote, each once, flushed; with
    // `shared`, only those of the shared records. Throws FileError.
    void sync(bool shared) {
        if (!shared) file_.sync();
        std::vector<RecordFile*> done;
        for (std::size_t i = 0; i < files_.size(); ++i) {
            RecordFile* f = files_[i];
            if (!f || !f->isOpen() || (shared && steps_[i].what != kShared)) continue;
            if (std::find(done.begin(), done.end(), f) != done.end()) continue;
            f->sync();
            done.push_back(f);
        }
    }
    void finish() {
        SaveStep& first = steps_.front();
        first.what = kDone;
        first.crc = CrcOf(first);
        file_.write(1, first);
    }

private:
    QString folder_;
    RecordFile file_;
    std::uint64_t save_ = 0;
    std::vector<SaveStep> steps_;
    std::vector<RecordFile*> files_;
    std::unique_ptr<SaveStep> next_;
};

// ---- The save -----------------------------------------------------------------------------

namespace {

// The kind's run of documents, stopped with `number` recorded as the number
// of its last document begun and not made, is told that this save takes
// that number (the kind's lock held). A mark not of the program's form is
// left to the run, which names it with its repair before it makes anything.
void KeepRunNumberItsOwn(const RecordFile& header, std::int32_t number) {
    const QString path = DocumentRunMarkPath(header.path());
    try {
        if (!RunMark::HasUnfinished(path)) return;
        RunMark mark(path);
        const std::optional<RunState> s = mark.unfinished();
        if (!s) return;
        const RunSegment last = s->segments.back();
        if (last.place == number) mark.step(last.item, 0);
    } catch (const RunMarkDamaged&) {
    }
}

} // namespace

QString DocumentRunMarkPath(const QString& headerPath) { return headerPath + QStringLiteral(".run"); }

void RecoverDocumentSave(RecordFile& header) {
    const QString path = SaveMarkPath(header.path());
    // A journal whose name cannot be looked at is no save settled: the
    // FileError names it.
    if (!FileIsThere(path)) return;
    RecordFile journal;
    journal.open(path, int(sizeof(SaveStep)), RecordFile::Access::Shared);
    SettleJournal(journal, header);
}

bool HasUnsettledSave(const QString& headerPath) {
    const QString path = SaveMarkPath(headerPath);
    if (!FileIsThere(path)) return false;
    RecordFile journal;
    journal.open(path, int(sizeof(SaveStep)), RecordFile::Access::Shared);
    return !UnsettledSteps(journal).empty();
}

void RecoverDocumentSave(const QString& headerPath) {
    // A settled journal is read without the kind's lock.
    if (!HasUnsettledSave(headerPath)) return;
    const QString path = SaveMarkPath(headerPath);
    RecordFile journal;
    journal.open(path, int(sizeof(SaveStep)), RecordFile::Access::Shared);
    RecordFile header;
    header.open(headerPath, kDocumentRecordLength, RecordFile::Access::Shared);
    RecordFileLock lock(header);
    SettleJournal(journal, header);
}

DocumentSave::DocumentSave(RecordFile& header, std::int32_t firstNumber, Maker maker) : header_(header) {
    header_.lock();
    try {
        journal_ = std::make_unique<Journal>(header_);
        journal_->recover(header_);
        headerRecord_ = header_.count() + 1;
        number_ = headerRecord_ - 1 + firstNumber;
        if (maker == Maker::Window) KeepRunNumberItsOwn(header_, number_);
        journal_->begin(headerRecord_);
    } catch (...) {
        journal_.reset();
        header_.unlock();
        throw;
    }
    outer_ = gActiveSave;
    gActiveSave = this;
}

DocumentSave::~DocumentSave() {
    if (!committed_) {
        // Every step on its own: what cannot be taken back now stays in the
        // journal for the next save of the kind.
        try {
            journal_->settle(false);
            if (header_.count() == headerRecord_) header_.truncate(headerRecord_ - 1);
            journal_->finish();
        } catch (...) {
        }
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
        if (!journal_->extended(&file)) journal_->note(journal_->step(kExtended, &file, count), &file);
    } else {
        SaveStep& s = journal_->step(kRewritten, &file, n);
        std::memcpy(s.written, rec, size_t(file.recordLength()));
        file.read(n, static_cast<void*>(s.other));
        journal_->note(s, &file);
    }
    file.write(n, rec);
}

std::int32_t DocumentSave::append(RecordFile& file, const void* rec) {
    const std::int32_t n = file.count() + 1;
    put(file, n, rec);
    return n;
}

bool DocumentSave::update(RecordFile& file, std::int32_t n, const std::function<bool(void*)>& change) {
    SaveStep& s = journal_->step(kRewritten, &file, n);
    // The record as read is the step's old contents; the change is noted
    // before it is written.
    return UpdateRecord(file, n, static_cast<void*>(s.written), [&](void* rec) {
        std::memcpy(s.other, rec, size_t(file.recordLength()));
        if (!change(rec)) return false;
        journal_->note(s, &file);
        return true;
    });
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
    journal_->note(s, &file);
    file.write(n, static_cast<const void*>(s.written));
    return n;
}

std::int32_t DocumentSave::appendMovement(const RecTna& rec) {
    RecTna t = rec;
    return appendShared(gTnaFile, &t, {}, [](void* r) { EmptyMovement(*static_cast<RecTna*>(r)); });
}

void DocumentSave::commit(const void* headerRec) {
    // What the header names is on the disk before it, and the document is
    // saved once its header is: a flush that fails is a save taken back.
    journal_->sync(false);
    header_.write(headerRecord_, headerRec);
    header_.sync();
    try {
        journal_->settle(true);
        journal_->sync(true);
    } catch (const FileError&) {
        // Its shared records not surely on the disk: the save is taken back
        // whole (the destructor cuts the header off).
        try {
            journal_->unsettle();
        } catch (...) {
        }
        throw;
    }
    committed_ = true;
    try {
        journal_->finish();
    } catch (...) {
        // The document is saved; the next save of the kind marks its journal.
    }
}

} // namespace kem
