// The children array of a tree node, indexed like the original's arrays:
// index 0 is a placeholder that never holds an item, the children stand at 1
// to LastIndex(). The placeholder is not stored, so a leaf allocates nothing.
#pragma once

#include <memory>
#include <vector>

class BplistItemClass;
using BplistItemPtr = std::shared_ptr<BplistItemClass>;

class BplistItemArray {
public:
    // The highest index, which is the number of children.
    int LastIndex() const { return static_cast<int>(mItems.size()); }
    bool HasChildren() const { return !mItems.empty(); }
    // Index 0 (the placeholder) and indexes out of range give nil.
    const BplistItemPtr& operator[](int index) const;

    void Append(BplistItemPtr item) { mItems.push_back(std::move(item)); }
    void Reserve(std::size_t n) { mItems.reserve(n); }
    // Makes lastIndex the highest index: drops children or adds empty slots.
    void Resize(int lastIndex);

    auto begin() const { return mItems.begin(); }
    auto end() const { return mItems.end(); }

private:
    std::vector<BplistItemPtr> mItems;  // index i is stored at i - 1
};
