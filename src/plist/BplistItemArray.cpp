/*
 * Gives 1-based access to a run of nodes from mFirst. Indexes past mNodes or mLast give nil, and
 * Resize only ever lowers mNodes.
 */
#include "plist/BplistItemArray.h"

#include "plist/BplistItemClass.h"

BplistItemPtr BplistItemArray::operator[](int index) const {
    if (index < 1 || index > mNodes || index > mLast) return nullptr;
    return BplistItemPtr(mFirst + (index - 1));
}

void BplistItemArray::Resize(int lastIndex) {
    mLast = lastIndex < 0 ? 0 : lastIndex;
    if (mNodes > mLast) mNodes = mLast;
}
