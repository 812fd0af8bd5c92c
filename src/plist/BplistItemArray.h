// The children array of a tree node, indexed like the original's arrays:
// index 0 is a placeholder that never holds an item, the children stand at 1
// to LastIndex(). The children of one node lie side by side in the reader's
// node store, so the array is only where they begin and how many there are:
// a leaf holds nothing and a container allocates nothing of its own.
#pragma once

#include <cstdint>

#include "plist/BplistItemPtr.h"

class BplistItemArray {
public:
    // The highest index, which is the number of children.
    int LastIndex() const { return mLast; }
    bool HasChildren() const { return mLast > 0; }
    // Index 0 (the placeholder), indexes out of range and empty slots give nil.
    BplistItemPtr operator[](int index) const;

    // The children are the count nodes from first on.
    void Assign(BplistItemClass* first, int count) {
        mFirst = first;
        mNodes = mLast = count < 0 ? 0 : count;
    }
    // Makes lastIndex the highest index: drops children or adds empty slots.
    void Resize(int lastIndex);

private:
    BplistItemClass* mFirst = nullptr;
    std::int32_t mNodes = 0;  // nodes from mFirst on
    std::int32_t mLast = 0;   // the highest index; beyond mNodes the slots are empty
};
