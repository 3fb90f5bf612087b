#include "issuing/DocumentSave.h"

#include <algorithm>

#include "issuing/records.h"
#include "platform/RecordFile.h"
#include "shared/globals.h"

namespace kem {
namespace {
DocumentSave* gActiveSave = nullptr;
} // namespace

DocumentSave::DocumentSave(RecordFile& header, std::int32_t firstNumber) : header_(header) {
    header_.lock();
    try {
        headerRecord_ = header_.count() + 1;
    } catch (...) {
        header_.unlock();
        throw;
    }
    number_ = headerRecord_ - 1 + firstNumber;
    outer_ = gActiveSave;
    gActiveSave = this;
}

DocumentSave::~DocumentSave() {
    if (!committed_) undo();
    gActiveSave = outer_;
    header_.unlock();
}

DocumentSave* DocumentSave::active() { return gActiveSave; }

void DocumentSave::put(RecordFile& file, std::int32_t n, const void* rec) {
    const std::int32_t count = file.count();
    Written w{&file, n, {}};
    if (n <= count) {
        w.old.resize(file.recordLength());
        file.read(n, w.old.data());
    } else {
        const bool known = std::any_of(extended_.begin(), extended_.end(),
                                       [&](const Extended& e) { return e.file == &file; });
        if (!known) extended_.push_back({&file, count});
    }
    written_.push_back(w);
    file.write(n, rec);
}

std::int32_t DocumentSave::append(RecordFile& file, const void* rec) {
    const std::int32_t n = file.count() + 1;
    put(file, n, rec);
    return n;
}

std::int32_t DocumentSave::appendShared(RecordFile& file, void* rec, const Numbering& number,
                                       const Emptying& empty) {
    RecordFileLock lock(file);
    const std::int32_t n = file.count() + 1;
    if (number) number(rec, n);
    file.write(n, static_cast<const void*>(rec));
    shared_.push_back({&file, n, empty});
    return n;
}

std::int32_t DocumentSave::appendMovement(const RecTna& rec) {
    RecTna t = rec;
    return appendShared(gTnaFile, &t, {}, [](void* r) {
        RecTna& m = *static_cast<RecTna*>(r);
        m.Amount = 0;
        m.AmountNet = 0;
        m.Transferred.set(QStringLiteral("1"));
        m.KupaClosed.set(QStringLiteral("1"));
    });
}

void DocumentSave::commit(const void* headerRec) {
    header_.write(headerRecord_, headerRec);
    committed_ = true;
}

void DocumentSave::undo() noexcept {
    // Every step on its own: one that fails does not keep the others back.
    for (auto it = written_.rbegin(); it != written_.rend(); ++it) {
        if (it->old.isEmpty()) continue;
        try {
            it->file->write(it->n, static_cast<const void*>(it->old.constData()));
        } catch (...) {
        }
    }
    for (const Extended& e : extended_) {
        try {
            e.file->truncate(e.count);
        } catch (...) {
        }
    }
    // The shared files, each as one: cut off when our records end it and
    // nothing came between them, else emptied in place.
    std::vector<RecordFile*> files;
    for (const SharedAppend& a : shared_)
        if (std::find(files.begin(), files.end(), a.file) == files.end()) files.push_back(a.file);
    for (RecordFile* file : files) {
        try {
            if (!file->isOpen()) continue;
            RecordFileLock lock(*file);
            std::vector<const SharedAppend*> ours;
            for (const SharedAppend& a : shared_)
                if (a.file == file) ours.push_back(&a);
            std::int32_t first = ours.front()->n, last = first;
            for (const SharedAppend* a : ours) {
                first = std::min(first, a->n);
                last = std::max(last, a->n);
            }
            if (file->count() == last && std::int32_t(ours.size()) == last - first + 1) {
                file->truncate(first - 1);
                continue;
            }
            QByteArray rec(file->recordLength(), '\0');
            for (const SharedAppend* a : ours) {
                file->read(a->n, rec.data());
                if (a->empty) a->empty(rec.data());
                file->write(a->n, static_cast<const void*>(rec.constData()));
            }
        } catch (...) {
        }
    }
}

} // namespace kem
