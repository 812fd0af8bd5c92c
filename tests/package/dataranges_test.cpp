/*
 * Checks that DataRanges::Add reports whether a new range of length bytes from start meets any
 * range added before it, and that every range is recorded whether it overlapped or not.
 */
#include "package/DataRanges.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

TEST(DataRanges, OverlapWithAnyEarlierRange) {
    struct Step {
        std::uint64_t start, length;
        bool overlaps;
    };
    // Ranges are half-open, so {0,10} and {10,5} only touch. {60,10} overlaps only {0,100}, which
    // shows that an overlapping range is still recorded. UINT64_MAX - 5 plus 100 passes the top of
    // the numbers, yet the range still covers UINT64_MAX - 1, and {0,1} shows it does not wrap
    // round to zero.
    const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
        {"apart and touching", {{0, 10, false}, {10, 5, false}, {20, 5, false}, {15, 5, false}}},
        {"same start", {{100, 30, false}, {100, 30, true}, {100, 1, true}}},
        {"inside a long earlier range whose neighbour is short",
         {{0, 1000, false}, {2000, 10, false}, {500, 10, true}, {990, 20, true}}},
        {"spanning several", {{10, 5, false}, {30, 5, false}, {50, 5, false}, {0, 100, true}, {60, 10, true}}},
        {"ending in the next", {{50, 10, false}, {40, 11, true}, {30, 10, false}}},
        {"up to the end of the numbers", {{UINT64_MAX - 5, 100, false}, {UINT64_MAX - 1, 1, true}, {0, 1, false}}},
    };
    for (const auto& [what, steps] : cases) {
        DataRanges ranges;
        for (const Step& s : steps)
            EXPECT_EQ(ranges.Add(s.start, s.length), s.overlaps) << what << " at " << s.start;
    }
}
