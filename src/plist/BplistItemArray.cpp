#include "plist/BplistItemArray.h"

#include "plist/BplistItemClass.h"

const BplistItemPtr& BplistItemArray::operator[](int index) const {
    static const BplistItemPtr kNil;
    if (index < 1 || index > LastIndex()) return kNil;
    return mItems[static_cast<std::size_t>(index - 1)];
}

void BplistItemArray::Resize(int lastIndex) { mItems.resize(lastIndex < 0 ? 0 : static_cast<std::size_t>(lastIndex)); }
