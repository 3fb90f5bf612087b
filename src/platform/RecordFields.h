#pragma once
// Saving a record that a window loaded some time ago, on a data folder that
// other stations write too: only the values this station changed since it
// loaded the record are written, over the record as it stands in the file at
// the save, so that a value another station saved in between stays.
//
// The values of a record are its members as the record type declares them:
// a number, a text, each element of an array, and each character of a text
// whose characters are settings of their own (option flags). A value is
// written whole or not at all, so two stations' values of one field never mix.
//   static const RecordFields fields = RecordFieldsOf<RecX>()
//       .field(&RecX::name).characters(&RecX::flags).field(&RecX::amounts) ...;
//   SaveChangedFields(file, 1, gRecX, loadedX, fields);
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/RecordFile.h"

namespace kem {

class RecordFields {
public:
    struct Value {
        int offset;
        int size;
    };
    const std::vector<Value>& values() const { return values_; }
    int recordLength() const { return length_; }
    // The members given cover the record from its first byte to its last.
    bool complete() const { return end_ == length_; }

protected:
    explicit RecordFields(int length) : length_(length) {}
    // The member at `offset` of `bytes` bytes, made of values of `valueSize`
    // bytes each. Members come in their order, without a gap (a member left
    // out stops the program: the table must name every member).
    void add(int offset, int bytes, int valueSize);

private:
    std::vector<Value> values_;
    int length_ = 0;
    int end_ = 0;
};

template <class R> class RecordFieldsOf : public RecordFields {
public:
    RecordFieldsOf() : RecordFields(int(sizeof(R))) {}
    // One value, or one value per element of an array (an array of texts
    // gives one value per text).
    template <class F> RecordFieldsOf& field(F R::*member) {
        add(offsetOf(member), int(sizeof(F)), int(sizeof(std::remove_all_extents_t<F>)));
        return *this;
    }
    // Each byte its own value: a text of one-character settings.
    template <class F> RecordFieldsOf& characters(F R::*member) {
        add(offsetOf(member), int(sizeof(F)), 1);
        return *this;
    }

private:
    template <class F> static int offsetOf(F R::*member) {
        static const R probe{};
        // Byte addresses: packed members lie at any address.
        return int(static_cast<const char*>(static_cast<const void*>(&(probe.*member))) -
                   static_cast<const char*>(static_cast<const void*>(&probe)));
    }
};

// Writes into record n of `file` the values of rec that differ from loaded
// (the record as this station read it last), over the record as the file
// holds it, under the file's lock. rec and loaded are then both the record as
// the file holds it: what other stations saved in between is taken in too.
// Returns whether it wrote (nothing when this station changed nothing).
// Throws FileError.
bool SaveChangedFields(RecordFile& file, std::int32_t n, void* rec, void* loaded, const RecordFields& fields);

template <class R>
    requires(!std::is_pointer_v<R>)
bool SaveChangedFields(RecordFile& file, std::int32_t n, R& rec, R& loaded, const RecordFields& fields) {
    static_assert(std::is_trivially_copyable_v<R>);
    return SaveChangedFields(file, n, static_cast<void*>(&rec), static_cast<void*>(&loaded), fields);
}

// Reads record n into rec and keeps a copy in loaded, the base of the next
// SaveChangedFields. Returns what RecordFile::read returns.
template <class R> bool ReadRecordAsLoaded(const RecordFile& file, std::int32_t n, R& rec, R& loaded) {
    const bool there = file.read(n, rec);
    std::memcpy(static_cast<void*>(&loaded), static_cast<const void*>(&rec), sizeof(R));
    return there;
}

} // namespace kem
