/*
 * Hands out runs of default-made nodes from blocks whose capacity grows from 64 up to 4096 nodes,
 * and destroys and frees every node together when the store goes.
 */
#include "plist/BplistNodeArena.h"

#include <algorithm>
#include <memory>
#include <new>

#include "plist/BplistItemClass.h"

namespace {
constexpr std::size_t kLargestBlock = 4096;
constexpr std::align_val_t kAlign{alignof(BplistItemClass)};
}  // namespace

BplistNodeArena::~BplistNodeArena() {
    for (const Block& b : mBlocks) {
        std::destroy_n(b.nodes, b.used);
        ::operator delete(b.nodes, kAlign);
    }
}

BplistItemClass* BplistNodeArena::Allocate(std::size_t count) {
    if (count == 0) return nullptr;
    if (mBlocks.empty() || mBlocks.back().capacity - mBlocks.back().used < count) {
        // A run never splits across blocks; the room left in the previous block goes unused. The
        // vector reserves before the block is allocated, so push_back cannot throw and lose it.
        const std::size_t capacity = std::max(count, mNextCapacity);
        mBlocks.reserve(mBlocks.size() + 1);
        auto* nodes = static_cast<BplistItemClass*>(::operator new(capacity * sizeof(BplistItemClass), kAlign));
        mBlocks.push_back({nodes, capacity, 0});
        mNextCapacity = std::min(mNextCapacity * 2, kLargestBlock);
    }
    Block& b = mBlocks.back();
    BplistItemClass* first = b.nodes + b.used;
    for (std::size_t i = 0; i < count; ++i) {
        new (first + i) BplistItemClass();
        ++b.used;  // counted as made, so a fault further on still destroys it
    }
    return first;
}
