/*
 * Sets glibc's malloc limits and trims its free memory, with kFreedMemoryKept as the bound.
 */
#include "platform/ProcessMemory.h"

#include <malloc.h>

namespace kem {

void KeepFreedMemory() {
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, int(kFreedMemoryKept));
}

void TrimFreedMemory() { malloc_trim(std::size_t(kFreedMemoryKept)); }

} // namespace kem
