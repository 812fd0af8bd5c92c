// Peak resident memory of the test process, for tests that bound what a
// decoder may take.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace peakmem {

// Resets this process's resident-memory high-water mark to its current use;
// false where the system does not allow it.
inline bool Reset() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// A "VmRSS:"-style line of /proc/self/status, in KiB; -1 when missing.
inline long StatusKiB(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long v = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) v = std::atol(line + n);
    std::fclose(f);
    return v;
}

// Growth of the high-water mark over the current use while fn runs, in KiB;
// -1 where it cannot be measured.
template <class Fn>
long GrowthKiB(Fn&& fn) {
    if (!Reset()) return -1;
    const long before = StatusKiB("VmRSS:");
    fn();
    return StatusKiB("VmHWM:") - before;
}

}  // namespace peakmem
