// The parts of an archive file that earlier entries' data occupy, merged, so
// that an entry whose data overlaps any of them is found in logarithmic time.
#pragma once

#include <cstdint>
#include <map>

class DataRanges {
public:
    // Adds [start, start + length) and tells whether it overlapped what was
    // there before.
    bool Add(std::uint64_t start, std::uint64_t length);

private:
    std::map<std::uint64_t, std::uint64_t> mRanges;  // start -> end, disjoint
};
