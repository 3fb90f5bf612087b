#pragma once
// How the process keeps memory it has freed.

namespace kem {

// Memory freed is kept for the process's next use instead of being handed
// back to the system at once: blocks below 32 MiB come from the heap and up
// to 256 MiB of free heap is kept. A window opened again, a report run
// again, find their pages ready; a page the system hands out anew costs a
// page fault each (tens of microseconds on a virtual machine). Call it once,
// at the start of the program, before its threads start.
void KeepFreedMemory();

} // namespace kem
