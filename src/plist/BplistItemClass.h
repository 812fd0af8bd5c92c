// One node of the property-list tree.
#pragma once

#include <cstdint>

#include "plist/BplistBaseClass.h"
#include "plist/BplistValue.h"

class BplistItemClass : public BplistBaseClass {
public:
    BplistValue mKey;          // entry key, "item n" for array elements, nothing for the root
    BplistValue mValue;        // a leaf's value; nothing for containers
    std::int32_t mIndex = 0;   // reference number of the value object
    bool mSelf = false;        // mSelf, mHit, mFinish: only for CheckAndSetSameIndexBplistItem
    bool mHit = false;
    bool mFinish = false;
    std::int32_t mNum = 0;     // reference number of the key object
};
