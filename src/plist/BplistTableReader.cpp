/*
 * Checks the 32-byte trailer at the end of the data and, when it holds, builds the tree from the
 * top object down. Read expands the top dictionary through ReadObject, which turns scalars into
 * keys or values and passes arrays and dictionaries to ExpandArray and ExpandDictionary; these
 * call ReadObject again for each child. mOnPath and mDepth track the containers currently being
 * expanded.
 */
#include "plist/BplistTableReader.h"

#include <string>

#include "plist/BplistClass.h"
#include "plist/BplistModule.h"

namespace {
bool GoodWidth(unsigned n) { return n == 1 || n == 2 || n == 4 || n == 8; }
}  // namespace

BplistTableReader::BplistTableReader(BplistClass& reader) : mReader(reader), mData(reader.mBytes) {
    const std::size_t size = mData.size();
    if (size < 40) return;
    // The trailer: six skipped bytes, the offset width, the reference width, then the object
    // count, the top object and the table offset, each eight bytes big-endian.
    BplistCursor t(mData.substr(size - 32));
    t.Skip(6);
    mOffsetSize = t.Next();
    mRefSize = t.Next();
    mCount = t.BigEndian(8);
    mTop = t.BigEndian(8);
    mTableOffset = t.BigEndian(8);
    if (!GoodWidth(mOffsetSize) || !GoodWidth(mRefSize)) return;
    const std::uint64_t tableRoom = size - 32;
    if (mCount == 0 || mTop >= mCount || mTableOffset < 8 || mTableOffset > tableRoom) return;
    // The whole offset table must lie before the trailer, so Offset never reads past it; dividing
    // instead of multiplying avoids overflowing count times width.
    if (mCount > (tableRoom - mTableOffset) / mOffsetSize) return;
    // An object inside the header cannot be: such a table is no table.
    for (std::uint64_t i = 0; i < mCount; ++i) {
        const std::uint64_t offset = Offset(i);
        if (offset < 8 || offset >= size) return;
    }
    mValid = true;
}

std::uint64_t BplistTableReader::Ref(std::string_view refs, std::uint64_t j) const {
    BplistCursor c(refs.substr(static_cast<std::size_t>(j * mRefSize), mRefSize));
    return c.BigEndian(mRefSize);
}

std::int32_t BplistTableReader::RefNumber(std::uint64_t ref) {
    return static_cast<std::int32_t>(ref > INT32_MAX ? INT32_MAX : ref);
}

std::uint64_t BplistTableReader::Offset(std::uint64_t ref) const {
    BplistCursor c(mData.substr(static_cast<std::size_t>(mTableOffset + ref * mOffsetSize)));
    return c.BigEndian(mOffsetSize);
}

void BplistTableReader::Read() {
    mReader.mData = mData.substr(static_cast<std::size_t>(mTableOffset));
    // The top object must be a dictionary (high nibble 0xD); otherwise error 2 is set and no root
    // is made.
    if ((static_cast<std::uint8_t>(mData[static_cast<std::size_t>(Offset(mTop))]) & 0xF0) != 0xD0) {
        mReader.mErr = 2;
        return;
    }
    mOnPath.assign(static_cast<std::size_t>(mCount), false);
    BplistItemClass* root = mReader.NewNodes(1);
    mReader.mItem.Assign(root, 1);
    ReadObject(*root, mTop, false);
}

BplistTableReader::Step BplistTableReader::ReadObject(BplistItemClass& node, std::uint64_t ref, bool valuesPass) {
    if (ref >= mCount) return Step::EndList;
    BplistCursor c(mData.substr(static_cast<std::size_t>(Offset(ref))));
    const std::uint8_t marker = c.Next();
    const std::uint8_t nibble = marker & 0x0F;
    std::uint64_t count = nibble;
    // A low nibble of 0xF means the count follows as an integer of its own, read by CountRule;
    // markers below 0x10 carry no count.
    if (marker >= 0x10 && nibble == 0x0F) count = c.CountRule();

    // Keys take only text-giving objects; values take every scalar.
    auto text = [&](std::string s) {
        if (!mReader.Spend(0, s.size())) return Step::EndList;
        (valuesPass ? node.mValue : node.mKey) = BplistValue::FromText(std::move(s));
        return Step::Next;
    };
    auto scalar = [&](BplistValue v) {
        // In the keys pass a scalar is skipped, and the key stays nothing.
        if (!valuesPass) return Step::Next;
        if (!mReader.Spend(0, v.TextSize())) return Step::EndList;
        node.mValue = std::move(v);
        return Step::Next;
    };

    switch (marker >> 4) {
    case 0x0:
        // Only 0x08 (false) and 0x09 (true) are values in this row; any other marker sets error 3
        // and ends the list, after giving the node true in a values pass.
        if (marker == 0x08 || marker == 0x09) return scalar(BplistValue::FromBoolean(marker == 0x09));
        if (valuesPass) node.mValue = BplistValue::FromBoolean(true);
        mReader.mErr = 3;
        return Step::EndList;
    case 0x1: return scalar(BplistValue::FromUInt64(c.Integer(nibble)));
    case 0x2: return scalar(BplistValue::FromDouble(c.Real(nibble)));
    case 0x3: return text(c.Date(8));
    case 0x4:
    case 0x5: return text(std::string(c.Take(count)));
    // The count is in two-byte units; the product saturates instead of wrapping around, so an
    // oversized count asks Take for more than any data holds.
    case 0x6: return text(BplistModule::UTF16BEto8(c.Take(count > UINT64_MAX / 2 ? UINT64_MAX : count * 2)));
    // This kind takes count plus one bytes, again saturating at the top instead of wrapping.
    case 0x8: return text(std::string(c.Take(count == UINT64_MAX ? count : count + 1)));
    case 0xA: return ExpandArray(node, ref, c, count);
    case 0xD: return ExpandDictionary(node, ref, c, count);
    default: mReader.mErr = 5; return Step::EndList;
    }
}

BplistTableReader::Step BplistTableReader::ExpandArray(BplistItemClass& node, std::uint64_t ref, BplistCursor& c,
                                                       std::uint64_t count) {
    // A container met again while it is still being expanded is left as a leaf, so a reference
    // cycle cannot recurse without end.
    if (mOnPath[ref]) return Step::Next;  // a cycle: the node stays a leaf
    // The count must fit the bytes left at mRefSize bytes each: count 3 with 2-byte references
    // needs 6 bytes.
    if (mDepth >= BplistClass::kMaxDepth || count > c.Remaining() / mRefSize ||
        !mReader.SpendChildren(count, mDepth, true))
        return Step::EndList;
    const std::string_view refs = c.Take(count * mRefSize);
    BplistItemClass* kids = mReader.NewNodes(count);
    for (std::uint64_t j = 0; j < count; ++j) {
        kids[j].mKey = BplistClass::ItemKey(j + 1);
        kids[j].mIndex = RefNumber(Ref(refs, j));
    }
    node.mItem.Assign(kids, static_cast<int>(count));
    mOnPath[ref] = true;
    ++mDepth;
    for (std::uint64_t j = 0; j < count; ++j)
        if (ReadObject(kids[j], Ref(refs, j), true) == Step::EndList) break;
    --mDepth;
    mOnPath[ref] = false;
    return Step::Next;
}

BplistTableReader::Step BplistTableReader::ExpandDictionary(BplistItemClass& node, std::uint64_t ref, BplistCursor& c,
                                                            std::uint64_t count) {
    if (mOnPath[ref]) return Step::Next;
    if (mDepth >= BplistClass::kMaxDepth || count > c.Remaining() / (2 * mRefSize) ||
        !mReader.SpendChildren(count, mDepth, false))
        return Step::EndList;
    // Only the first dictionary that has entries sets the reader's item count.
    if (mReader.mItemCount == 0) mReader.mItemCount = static_cast<std::int32_t>(count);
    const std::string_view refs = c.Take(count * 2 * mRefSize);  // the keys', then the values'
    BplistItemClass* kids = mReader.NewNodes(count);
    for (std::uint64_t j = 0; j < count; ++j) {
        kids[j].mNum = RefNumber(Ref(refs, j));
        kids[j].mIndex = RefNumber(Ref(refs, count + j));
    }
    node.mItem.Assign(kids, static_cast<int>(count));
    mOnPath[ref] = true;
    ++mDepth;
    bool keysDone = true;
    for (std::uint64_t j = 0; j < count; ++j) {
        // Every key is read before any value, and a key that is itself a container is expanded
        // here, during the keys pass.
        if (ReadObject(kids[j], Ref(refs, j), false) == Step::EndList) {
            keysDone = false;
            break;
        }
    }
    if (keysDone) {
        for (std::uint64_t j = 0; j < count; ++j) {
            if (kids[j].mItem.HasChildren()) continue;  // its key was a container
            if (ReadObject(kids[j], Ref(refs, count + j), true) == Step::EndList) break;
        }
    }
    --mDepth;
    mOnPath[ref] = false;
    return Step::Next;
}
