// What the kernel reports about this process's memory.
#pragma once

namespace ProcessMemory {

// The peak resident memory since the process started, in kB; -1 when the
// kernel does not say.
long PeakKB();

}  // namespace ProcessMemory
