/*
 * Scans the kernel's per-process status text for the VmHWM line and parses its number; std::stol
 * skips the padding and stops at the unit.
 */
#include "platform/ProcessMemory.h"

#include <fstream>
#include <string>

namespace ProcessMemory {

long PeakKB()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

}  // namespace ProcessMemory
