// Reads a binary property list through its trailer and offset table, for
// BplistClass. References may be 1, 2, 4 or 8 bytes wide and objects may lie
// in any order. The tree comes out as the forward pass builds it for a file in
// Apple's order: each container's keys first, then its values, depth first,
// with the same keys, reference numbers and error codes. A container that is
// already on the current path is not expanded again (cycle guard).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "plist/BplistCursor.h"

class BplistClass;
class BplistItemClass;

class BplistTableReader {
public:
    explicit BplistTableReader(BplistClass& reader);

    // The data ends in a usable trailer: at least 40 bytes, offset and
    // reference sizes of 1, 2, 4 or 8, object count, top object and offset
    // table inside the data, and every offset inside the data after the header.
    bool Valid() const { return mValid; }
    void Read();

private:
    enum class Step { Next, EndList };

    Step ReadObject(BplistItemClass& node, std::uint64_t ref, bool valuesPass);
    Step ExpandArray(BplistItemClass& node, std::uint64_t ref, BplistCursor& c, std::uint64_t count);
    Step ExpandDictionary(BplistItemClass& node, std::uint64_t ref, BplistCursor& c, std::uint64_t count);
    std::uint64_t Offset(std::uint64_t ref) const;
    // Reference j of a container's run of references.
    std::uint64_t Ref(std::string_view refs, std::uint64_t j) const;
    // A reference as the node's reference number (references beyond it are clamped).
    static std::int32_t RefNumber(std::uint64_t ref);

    BplistClass& mReader;
    std::string_view mData;
    bool mValid = false;
    unsigned mOffsetSize = 0;
    unsigned mRefSize = 0;
    std::uint64_t mCount = 0;
    std::uint64_t mTop = 0;
    std::uint64_t mTableOffset = 0;
    std::vector<bool> mOnPath;
    int mDepth = 0;
};
