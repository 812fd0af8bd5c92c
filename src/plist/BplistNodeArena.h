// The store of a reader's tree nodes: nodes are made in runs that lie side by
// side (the children of one container), in blocks of many nodes, so the tree
// costs a handful of allocations instead of one per node. Every node lives as
// long as the store.
#pragma once

#include <cstddef>
#include <vector>

class BplistItemClass;

class BplistNodeArena {
public:
    BplistNodeArena() = default;
    BplistNodeArena(const BplistNodeArena&) = delete;
    BplistNodeArena& operator=(const BplistNodeArena&) = delete;
    ~BplistNodeArena();

    // count new empty nodes, one after another; nil for 0.
    BplistItemClass* Allocate(std::size_t count);

private:
    struct Block {
        BplistItemClass* nodes;
        std::size_t capacity;
        std::size_t used;
    };
    std::vector<Block> mBlocks;
    std::size_t mNextCapacity = 64;
};
