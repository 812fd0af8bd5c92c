/*
 * Parses a binary property list from an owned copy of the input, first trying the offset-table
 * reader and otherwise walking forward, consuming mData from the front. The forward walk reads a
 * container's one-byte references and then walks its children twice: a keys pass reads the objects
 * of nodes that still lack key text, and a values pass fills in the values that are still missing.
 * Nested containers are expanded as they are met. A cache maps references to values already read,
 * so a repeated reference copies the value instead of reading it again. Spend charges every node
 * and text byte against budgets set in the constructor, and once they are exhausted all further
 * work stops.
 */
#include "plist/BplistClass.h"

#include <charconv>
#include <cstdio>
#include <exception>

#include "plist/BplistModule.h"
#include "plist/BplistTableReader.h"

namespace {
// SameKey ignores letter case, so an upper-case header such as "BPLIST00" is accepted too.
bool SameMagic(std::string_view data) {
    if (data.size() < 8) return false;
    return BplistBaseClass::SameKey(data.substr(0, 8), "bplist00");
}
}  // namespace

BplistClass::BplistClass(std::string_view data) {
    try {
        // mData views mBytes, so the input can go away after construction without leaving the view
        // dangling.
        mBytes.assign(data);
        mData = mBytes;
        // Shared objects make the tree larger than the data, so the bounds are
        // absolute: a small hostile file stays small, a real file that shares
        // one string thousands of times is read whole.
        mNodeBudget = kMaxNodes - 1;          // the root node
        mTextBudget = kMaxTextBytes - 64;     // and its line
        // The header check happens before any budget is spent; a failure leaves the tree empty
        // with mErr 1.
        if (!IsBinaryPList()) {
            mErr = 1;
            return;
        }
        // The offset-table route, when valid, builds the whole tree, and the forward walk below is
        // skipped.
        BplistTableReader table(*this);
        if (table.Valid()) {
            mUsedTable = true;
            table.Read();
            return;
        }
        // The forward walk starts just past the 8-byte header, where the root object's marker must
        // lie.
        NextData(8);
        if (!CheckDictionary()) {
            mErr = 2;
            return;
        }
        // The root is one node at index 1. The keys pass reads its dictionary object, which
        // expands the whole tree below it.
        mItem.Assign(NewNodes(1), 1);  // the root
        ReadBPlistItem(mItem, false);
    } catch (const std::exception&) {
        std::fputs("BplistClass Constructor\n", stderr);
    }
}

bool BplistClass::IsBinaryPList() const { return SameMagic(mData); }

// A dictionary marker has 0xD in its high nibble; for example, 0xD3 is a dictionary of three
// entries.
bool BplistClass::CheckDictionary() const { return (UInt8Data() & 0xF0) == 0xD0; }

void BplistClass::NextData(std::int32_t n) {
    // Counts of zero or less are ignored. Skipping past the end just empties mData.
    if (n <= 0) return;
    BplistCursor c(mData);
    c.Skip(static_cast<std::uint64_t>(n));
    mData = c.Rest();
}

// Reads the extended count that follows a marker whose low nibble is 0xF, for example 0x5F 0x10
// 0x20 for a string of 32 bytes.
std::uint64_t BplistClass::GetIntSizeData() {
    BplistCursor c(mData);
    const std::uint64_t n = c.CountRule();
    mData = c.Rest();
    return n;
}

std::uint8_t BplistClass::UInt8Data() const { return BplistCursor(mData).Peek(); }

std::uint8_t BplistClass::UInt8DataNext() {
    BplistCursor c(mData);
    const std::uint8_t b = c.Next();
    mData = c.Rest();
    return b;
}

std::string BplistClass::StringDataNext(std::uint64_t n) {
    BplistCursor c(mData);
    std::string s(c.Take(n));
    mData = c.Rest();
    return s;
}

double BplistClass::GetRealData(std::uint8_t nibble) {
    BplistCursor c(mData);
    const double d = c.Real(nibble);
    mData = c.Rest();
    return d;
}

std::uint64_t BplistClass::GetIntData(std::uint8_t nibble) {
    BplistCursor c(mData);
    const std::uint64_t v = c.Integer(nibble);
    mData = c.Rest();
    return v;
}

std::string BplistClass::DateDataNext(std::int32_t n) {
    BplistCursor c(mData);
    std::string s = c.Date(n < 0 ? 0 : static_cast<std::uint64_t>(n));
    mData = c.Rest();
    return s;
}

std::size_t BplistClass::CacheFind(std::int32_t ref) const {
    auto it = mCacheFirst.find(ref);
    return it == mCacheFirst.end() ? 0 : it->second;
}

void BplistClass::CacheAdd(std::int32_t ref, const BplistValue& value) {
    mNumNum.push_back(ref);
    mNumValue.push_back(value);
    // emplace never overwrites, so a later value under the same reference is still appended but
    // lookups keep returning the first one.
    mCacheFirst.emplace(ref, mNumNum.size() - 1);  // keeps the first occurrence
}

void BplistClass::SetKey(BplistItemClass& node, BplistValue value) {
    // Position 0 is seeded for reference 0 before any real entry, so CacheFind reports a miss for
    // reference 0 forever.
    if (mCacheFirst.empty()) mCacheFirst.emplace(0, 0);  // the placeholder holds reference 0
    CacheAdd(node.mNum, value);
    node.mKey = std::move(value);
}

void BplistClass::SetValue(BplistItemClass& node, BplistValue value) {
    if (mCacheFirst.empty()) mCacheFirst.emplace(0, 0);
    CacheAdd(node.mIndex, value);
    node.mValue = std::move(value);
}

bool BplistClass::Spend(std::uint64_t nodes, std::uint64_t textBytes) {
    // Failing zeroes both budgets, so every later nonzero charge fails too; only a charge of
    // nothing still succeeds.
    if (nodes > mNodeBudget || textBytes > mTextBudget) {
        mNodeBudget = mTextBudget = 0;  // spent: every later step stops too
        return false;
    }
    mNodeBudget -= nodes;
    mTextBudget -= textBytes;
    return true;
}

bool BplistClass::SpendChildren(std::uint64_t count, int depth, bool array) {
    // 4 for " = " and the line end, 16 for "item 4294967295", 2 x 14 for " (n) ".
    const std::uint64_t perChild = 4 + static_cast<std::uint64_t>(depth) + (array ? 16 : 0) + 28;
    return Spend(count, count * perChild);
}

BplistItemClass* BplistClass::NewNodes(std::uint64_t count) { return mNodes.Allocate(static_cast<std::size_t>(count)); }

BplistValue BplistClass::ItemKey(std::uint64_t position) {
    // The 32-byte buffer holds "item " plus the 20 digits of the largest 64-bit position.
    char buf[32] = "item ";
    const auto end = std::to_chars(buf + 5, buf + sizeof buf, position).ptr;
    return BplistValue::FromText(std::string(buf, end));
}

// Called with valuesPass false first, it recurses once at its end for the values pass over the
// same list. Both passes consume mData in node order.
void BplistClass::ReadBPlistItem(BplistItemArray& list, bool valuesPass) {
    for (int i = 1; i <= list.LastIndex(); ++i) {
        BplistItemClass* node = list[i].get();
        if (!node) continue;
        const std::uint8_t peeked = UInt8Data();
        // The keys pass skips nodes whose key came from the cache or from ItemKey. The values pass
        // skips nodes without key text and nodes whose value is already set.
        const bool passOver = valuesPass ? (node->mKey.TextIsEmpty() || !node->mValue.IsNothing())
                                         : !node->mKey.TextIsEmpty();
        if (passOver) {
            // Apple's writer can leave unreferenced Boolean bytes between
            // objects; in this pass they are taken as belonging to the node.
            if (peeked == 0x08 || peeked == 0x09) NextData(1);
            continue;
        }
        if (valuesPass) {
            // A value already read under this reference is copied instead of read again. When the
            // copy is 1 or 0 and the next byte is the matching Boolean marker, that byte is
            // consumed as well.
            const std::size_t pos = CacheFind(node->mIndex);
            if (pos > 0 && !mNumValue[pos].IsNothing()) {
                if (!Spend(0, mNumValue[pos].TextSize())) return;
                node->mValue = mNumValue[pos];
                const double whole = node->mValue.WholeNumber();
                if ((whole == 1 && peeked == 0x09) || (whole == 0 && peeked == 0x08)) NextData(1);
                continue;
            }
        }
        // EndList returns here before the values pass, so one fault stops this list and hands
        // EndList no further than this level.
        if (ReadObject(*node, valuesPass) == Step::EndList) return;
    }
    if (!valuesPass) ReadBPlistItem(list, true);
}

BplistClass::Step BplistClass::ReadObject(BplistItemClass& node, bool valuesPass) {
    const std::uint8_t marker = UInt8DataNext();
    const std::uint8_t nibble = marker & 0x0F;
    std::uint64_t count = nibble;
    // For markers from 0x10 upward, a 0xF nibble means the real count follows in the data.
    // Integers and reals size themselves by the nibble, so count goes unused for them.
    if (marker >= 0x10 && nibble == 0x0F) count = GetIntSizeData();

    // Text-like objects become the key in the keys pass and the value in the values pass.
    auto text = [&](BplistValue v) {
        if (!Spend(0, v.TextSize())) return Step::EndList;
        if (valuesPass) SetValue(node, std::move(v));
        else SetKey(node, std::move(v));
        return Step::Next;
    };
    // In the keys pass, numbers and Booleans are consumed from mData but stored nowhere.
    auto scalar = [&](BplistValue v) {
        if (!valuesPass) return Step::Next;
        if (!Spend(0, v.TextSize())) return Step::EndList;
        SetValue(node, std::move(v));
        return Step::Next;
    };

    switch (marker >> 4) {
    case 0x0:
        // 0x08 is false and 0x09 is true. Any other 0x0 marker stores a true placeholder in the
        // values pass, sets mErr 3 and ends the list.
        if (marker == 0x08 || marker == 0x09) return scalar(BplistValue::FromBoolean(marker == 0x09));
        if (valuesPass) SetValue(node, BplistValue::FromBoolean(true));
        mErr = 3;
        return Step::EndList;
    // The payload is 2^nibble bytes; for example, 0x13 reads 8 bytes.
    case 0x1: return scalar(BplistValue::FromUInt64(GetIntData(nibble)));
    case 0x2: return scalar(BplistValue::FromDouble(GetRealData(nibble)));
    case 0x3: return text(BplistValue::FromText(DateDataNext(8)));
    case 0x4:
    // Data (0x4) and ASCII strings (0x5) are both taken as count raw bytes.
    case 0x5: return text(BplistValue::FromText(StringDataNext(count)));
    case 0x6: {
        BplistCursor c(mData);
        // count is in UTF-16 units, so it is doubled; a count too large to double saturates, and
        // Take clamps it to the bytes left.
        std::string utf8 = BplistModule::UTF16BEto8(c.Take(count > UINT64_MAX / 2 ? UINT64_MAX : count * 2));
        mData = c.Rest();
        return text(BplistValue::FromText(std::move(utf8)));
    }
    case 0x8:  // a UID 0x8n holds n + 1 bytes
        // The same saturation keeps count + 1 from wrapping to 0.
        return text(BplistValue::FromText(StringDataNext(count == UINT64_MAX ? count : count + 1)));
    case 0xA: return ExpandArray(node, count);
    case 0xD: return ExpandDictionary(node, count);
    // Every other high nibble, including sets, sets mErr 5.
    default: mErr = 5; return Step::EndList;
    }
}

BplistClass::Step BplistClass::ExpandArray(BplistItemClass& node, std::uint64_t count) {
    // Each element takes one reference byte: a count beyond the bytes left
    // cannot be real, and ends this list's walk like any other fault.
    if (mDepth >= kMaxDepth || count > mData.size() || !SpendChildren(count, mDepth, true))
        return Step::EndList;
    // The children count as made one by one: a walk that ends half-way
    // leaves those made so far.
    BplistItemClass* kids = NewNodes(count);
    // Each element gets the key "item j" and one reference byte as mIndex; a value already cached
    // under that reference is copied in at once.
    for (std::uint64_t j = 1; j <= count; ++j) {
        BplistItemClass& child = kids[j - 1];
        child.mKey = ItemKey(j);
        child.mIndex = UInt8DataNext();
        const std::size_t pos = CacheFind(child.mIndex);
        if (pos > 0) {
            if (!Spend(0, mNumValue[pos].TextSize())) return Step::EndList;
            child.mValue = mNumValue[pos];
        }
        // The array grows one element at a time, so an early return leaves only the elements
        // already filled in visible.
        node.mItem.Assign(kids, static_cast<int>(j));
    }
    // mDepth counts the containers being walked at the moment; it is checked against kMaxDepth
    // before any expansion.
    ++mDepth;
    ReadBPlistItem(node.mItem, false);
    --mDepth;
    return Step::Next;
}

BplistClass::Step BplistClass::ExpandDictionary(BplistItemClass& node, std::uint64_t count) {
    // Each entry needs a key reference byte and a value reference byte, so count cannot exceed
    // half of the bytes left.
    if (mDepth >= kMaxDepth || count > mData.size() / 2 || !SpendChildren(count, mDepth, false))
        return Step::EndList;
    // The first dictionary expanded is the root, so mItemCount records the root's entry count.
    if (mItemCount == 0) mItemCount = static_cast<std::int32_t>(count);
    BplistItemClass* kids = NewNodes(count);
    // All key references come first, and all value references follow in the same entry order.
    for (std::uint64_t j = 0; j < count; ++j) {
        BplistItemClass& child = kids[j];
        child.mNum = UInt8DataNext();
        const std::size_t pos = CacheFind(child.mNum);
        if (pos > 0) {
            if (!Spend(0, mNumValue[pos].TextSize())) return Step::EndList;
            child.mKey = mNumValue[pos];
        }
        node.mItem.Assign(kids, static_cast<int>(j + 1));
    }
    for (int j = 1; j <= static_cast<int>(count); ++j) {
        BplistItemClass& child = *node.mItem[j];
        // Every index up to count was assigned by the loop above, so node.mItem[j] is never nil
        // here.
        child.mIndex = UInt8DataNext();
        const std::size_t pos = CacheFind(child.mIndex);
        if (pos > 0) {
            if (!Spend(0, mNumValue[pos].TextSize())) return Step::EndList;
            child.mValue = mNumValue[pos];
        }
    }
    ++mDepth;
    ReadBPlistItem(node.mItem, false);
    --mDepth;
    return Step::Next;
}

void BplistClass::CheckAndSetSameIndexBplistItem(BplistItemClass& node, const BplistItemArray& list) {
    // The search stops at the first node marked mSelf or at the first node with the same mIndex,
    // descending into children depth-first.
    for (int i = 1; i <= list.LastIndex() && !node.mFinish; ++i) {
        BplistItemClass* other = list[i].get();
        if (!other) continue;
        if (other->mSelf) {
            node.mFinish = true;
        } else if (other->mIndex == node.mIndex) {
            node.mValue = other->mValue;
            node.mHit = true;
            node.mFinish = true;
        } else if (other->mItem.HasChildren()) {
            CheckAndSetSameIndexBplistItem(node, other->mItem);
        }
    }
}
