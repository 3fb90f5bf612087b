#pragma once
// Account numbers of the customer index are stored as 16-bit integers in the
// record files; counts and loops in memory are 32-bit.
#include <cstdint>

namespace kem {

// Stores an account number (0 = none) in a 16-bit field. An account that does
// not fit is refused with a message and the field is left as it was.
bool StoreAccountNumber(std::int16_t& field, std::int32_t account);

} // namespace kem
