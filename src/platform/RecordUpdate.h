#pragma once
// Rewriting one record of a record file that other windows and stations
// write too: under the file's lock the record is read into rec, change(rec)
// changes the fields its writer owns (a change that returns false leaves the
// record unwritten), and the record is written back. What another station
// wrote into the record before the read stays, and no writer that takes the
// lock comes between the read and the write. rec is left as written (or as
// read). Returns whether it wrote. Throws FileError.
//   UpdateRecord(gLkhFile, n, rec, [](RecLkh& r) { r.openIska = 7; });
#include <cstdint>
#include <functional>
#include <type_traits>

#include "platform/RecordFile.h"

namespace kem {

// On recordLength() bytes at rec.
bool UpdateRecord(RecordFile& file, std::int32_t n, void* rec, const std::function<bool(void*)>& change);

template <class R, class Change>
    requires(!std::is_pointer_v<R>)
bool UpdateRecord(RecordFile& file, std::int32_t n, R& rec, Change&& change) {
    if (int(sizeof(R)) != file.recordLength())
        throw FileError(kErrBadFileName, file.path() + QStringLiteral(" (record length)"));
    return UpdateRecord(file, n, static_cast<void*>(&rec), [&change](void* r) {
        if constexpr (std::is_void_v<decltype(change(*static_cast<R*>(r)))>) {
            change(*static_cast<R*>(r));
            return true;
        } else {
            return bool(change(*static_cast<R*>(r)));
        }
    });
}

} // namespace kem
