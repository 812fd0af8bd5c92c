// Each side of the whole-process comparison reports its own peak resident
// memory. The parent's rusage cannot be used: a child's maximum includes what
// it held between fork and exec, which is the parent's own memory (the
// fixtures it generated), and that would hide the smaller of the two sides.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Prints "peak_kib N" on standard output: VmHWM of this process's memory
// since exec. Returns the exit code it is given, for main's return.
inline int ReportPeak(int code) {
    long kib = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
        std::fclose(f);
    }
    std::printf("peak_kib %ld\n", kib);
    return code;
}
