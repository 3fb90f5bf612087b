/*
 * Builds the table of a record's values and merges this station's changes into the stored record
 * with it. SaveChangedFields compares rec with loaded value by value, and copies the differing
 * ones inside the callback given to UpdateRecord.
 */
#include "platform/RecordFields.h"

#include <QtGlobal>

#include "platform/RecordUpdate.h"

namespace kem {

void RecordFields::add(int offset, int bytes, int valueSize) {
    if (offset != end_ || valueSize < 1 || bytes % valueSize != 0 || offset + bytes > length_)
        qFatal("record fields: member at offset %d does not follow the one that ends at %d", offset, end_);
    // Offset 10 with 8 bytes in values of 2 gives values at 10, 12, 14 and 16.
    for (int at = offset; at < offset + bytes; at += valueSize) values_.push_back({at, valueSize});
    end_ = offset + bytes;
}

bool SaveChangedFields(RecordFile& file, std::int32_t n, void* rec, void* loaded, const RecordFields& fields) {
    const int length = file.recordLength();
    if (fields.recordLength() != length || !fields.complete())
        throw FileError(kErrBadFileName, file.path() + QStringLiteral(" (record fields)"));
    // Copied beforehand because UpdateRecord is handed rec as well.
    const std::vector<char> mine(static_cast<const char*>(rec), static_cast<const char*>(rec) + length);
    const char* base = static_cast<const char*>(loaded);
    const bool wrote = UpdateRecord(file, n, rec, [&](void* stored) {
        char* out = static_cast<char*>(stored);
        bool changed = false;
        for (const RecordFields::Value& v : fields.values()) {
            if (std::memcmp(mine.data() + v.offset, base + v.offset, std::size_t(v.size)) == 0) continue;
            std::memcpy(out + v.offset, mine.data() + v.offset, std::size_t(v.size));
            changed = true;
        }
        return changed;
    });
    // Not reached when UpdateRecord throws, so loaded then keeps its old base.
    std::memcpy(loaded, rec, std::size_t(length));
    return wrote;
}

} // namespace kem
