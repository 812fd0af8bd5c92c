// Reader of binary property lists ("bplist00") into the item tree it holds.
//
// When the data ends in a valid trailer the objects are located through the
// offset table (references of any width, any object order; see
// BplistTableReader). Otherwise a single forward pass reads the objects in the
// order they lie after the header, with one-byte references and a cache of
// the values already read; that pass only suits small files written in
// Apple's depth-first order, which is all that is left to read when the
// trailer is missing or damaged.
//
// Never throws. Faults end up in mErr (1 bad header, 2 root is not a
// dictionary, 3 unsupported one-byte object, 5 unsupported object type) or in
// a shorter tree. Containers nest at most kMaxDepth deep; the tree holds at
// most kMaxNodes nodes and GetText at most kMaxTextBytes, whatever the size
// of the input (a container that would go beyond them stays a leaf, and the
// walk ends).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plist/BplistBaseClass.h"
#include "plist/BplistCursor.h"
#include "plist/BplistItemClass.h"
#include "plist/BplistNodeArena.h"
#include "plist/BplistValue.h"

class BplistClass : public BplistBaseClass {
public:
    static constexpr int kMaxDepth = 512;
    static constexpr std::uint64_t kMaxNodes = 1000000;
    static constexpr std::uint64_t kMaxTextBytes = 64u << 20;

    explicit BplistClass(std::string_view data);
    BplistClass(const BplistClass&) = delete;
    BplistClass& operator=(const BplistClass&) = delete;

    std::int32_t mErr = 0;
    std::string_view mData;                    // the unread rest of the input (a view of mBytes)
    std::vector<std::int32_t> mNumNum{0};      // value cache: reference numbers, placeholder at 0
    std::vector<BplistValue> mNumValue{BplistValue()};
    std::vector<BplistValue> mKeyName = std::vector<BplistValue>(201);   // kept for layout; unused
    std::vector<BplistValue> mKeyValue = std::vector<BplistValue>(201);  // kept for layout; unused

    // Forward-pass steps, all working at the front of mData.
    bool IsBinaryPList() const;
    bool CheckDictionary() const;
    void NextData(std::int32_t n);
    std::uint64_t GetIntSizeData();
    std::uint8_t UInt8Data() const;
    std::uint8_t UInt8DataNext();
    std::string StringDataNext(std::uint64_t n);
    void ReadBPlistItem(BplistItemArray& list, bool valuesPass);
    double GetRealData(std::uint8_t nibble);
    std::uint64_t GetIntData(std::uint8_t nibble);
    // Unused search, kept: copies the value of the first node of list (not
    // marked mSelf) with the same mIndex into node.
    void CheckAndSetSameIndexBplistItem(BplistItemClass& node, const BplistItemArray& list);
    void SetKey(BplistItemClass& node, BplistValue value);
    void SetValue(BplistItemClass& node, BplistValue value);
    std::string DateDataNext(std::int32_t n);

    // True when the last construction located its objects through the trailer.
    bool UsedOffsetTable() const { return mUsedTable; }

private:
    friend class BplistTableReader;
    enum class Step { Next, EndList };

    // Position of the first cache entry for ref; 0 is a miss.
    std::size_t CacheFind(std::int32_t ref) const;
    void CacheAdd(std::int32_t ref, const BplistValue& value);
    Step ReadObject(BplistItemClass& node, bool valuesPass);
    Step ExpandArray(BplistItemClass& node, std::uint64_t count);
    Step ExpandDictionary(BplistItemClass& node, std::uint64_t count);
    // Charges the tree budget; false when it is spent.
    bool Spend(std::uint64_t nodes, std::uint64_t textBytes);
    // Charges count new children of a container at nesting depth. Their lines
    // cost text too (a TAB per level, " = ", the line end, an array element's
    // "item n", the reference numbers), so GetText stays within the budget
    // however deep they sit.
    bool SpendChildren(std::uint64_t count, int depth, bool array);
    // count new nodes side by side, owned by this reader.
    BplistItemClass* NewNodes(std::uint64_t count);
    // The key of an array's element at a 1-based position: "item n".
    static BplistValue ItemKey(std::uint64_t position);

    BplistNodeArena mNodes;
    std::string mBytes;
    std::unordered_map<std::int32_t, std::size_t> mCacheFirst;
    int mDepth = 0;
    std::uint64_t mNodeBudget = 0;
    std::uint64_t mTextBudget = 0;
    bool mUsedTable = false;
};
