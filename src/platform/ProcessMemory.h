#pragma once
// How the process keeps memory it has freed.
#include <cstdint>

namespace kem {

// Free memory the process keeps at the most: what is freed beyond it goes
// back to the system.
inline constexpr std::int64_t kFreedMemoryKept = std::int64_t(64) << 20;

// Memory freed is kept for the process's next use instead of being handed
// back to the system at once: blocks below 32 MiB come from the heap, and up
// to kFreedMemoryKept of free heap is kept at its end. Every thread takes its
// memory from the one heap, so that what the threads of a pass in parts
// freed counts against the same bound (each thread's own heap would keep as
// much again). A window opened again, a report run again, find their pages
// ready; a page the system hands out anew costs a page fault each (tens of
// microseconds on a virtual machine). Call it once, at the start of the
// program, before its threads start.
void KeepFreedMemory();

// The bound above holds at the end of the heap only: memory freed below a
// block still in use (rows a window made after a large pass, kept while the
// pass's items go) stays with the process however much it is. Hands back to
// the system every free page of the heap, keeping no more than
// kFreedMemoryKept at its end. For the owners of what a large pass made, once
// they have freed it.
void TrimFreedMemory();

} // namespace kem
