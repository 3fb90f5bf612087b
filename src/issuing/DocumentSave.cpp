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

std::int32_t DocumentSave::appendMovement(const RecTna& rec) {
    const std::int32_t n = gTnaFile.append(rec);
    movements_.push_back(n);
    return n;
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
            it->file->write(it->n, it->old.constData());
        } catch (...) {
        }
    }
    for (const Extended& e : extended_) {
        try {
            e.file->truncate(e.count);
        } catch (...) {
        }
    }
    if (movements_.empty() || !gTnaFile.isOpen()) return;
    try {
        RecordFileLock lock(gTnaFile);
        const std::int32_t first = *std::min_element(movements_.begin(), movements_.end());
        const std::int32_t last = *std::max_element(movements_.begin(), movements_.end());
        if (gTnaFile.count() == last && std::int32_t(movements_.size()) == last - first + 1) {
            gTnaFile.truncate(first - 1);
            return;
        }
        // Another station appended after them: they stay, taken and empty.
        for (std::int32_t n : movements_) {
            RecTna t;
            gTnaFile.read(n, t);
            t.Amount = 0;
            t.AmountNet = 0;
            t.Transferred.set(QStringLiteral("1"));
            t.KupaClosed.set(QStringLiteral("1"));
            gTnaFile.write(n, t);
        }
    } catch (...) {
    }
}

} // namespace kem
