/*
 * Merges each new half-open range into a map of disjoint start-to-end ranges, absorbing every
 * range it overlaps.
 */
#include "package/DataRanges.h"

bool DataRanges::Add(std::uint64_t start, std::uint64_t length)
{
    // The end is clamped instead of wrapping: start 10 with length UINT64_MAX ends at UINT64_MAX.
    std::uint64_t end = length > UINT64_MAX - start ? UINT64_MAX : start + length;
    bool overlaps = false;
    auto it = mRanges.upper_bound(start);
    if (it != mRanges.begin()) {
        auto before = std::prev(it);
        if (before->second > start) {
            overlaps = true;
            start = before->first;
            if (before->second > end)
                end = before->second;
            mRanges.erase(before);
        }
    }
    // Ranges that only touch at an endpoint neither merge nor count as overlapping.
    while (it != mRanges.end() && it->first < end) {
        overlaps = true;
        if (it->second > end)
            end = it->second;
        it = mRanges.erase(it);
    }
    mRanges.emplace(start, end);
    return overlaps;
}
