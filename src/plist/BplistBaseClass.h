// Holder of a property-list item tree: the reader object and every tree node
// derive from it. Renders the tree as indented text and answers key queries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plist/BplistItemArray.h"

class BplistBaseClass {
public:
    virtual ~BplistBaseClass() = default;

    BplistItemArray mItem;    // children, 1-based
    std::int32_t mItemCount = 0;
    bool mNumbering = true;   // append reference numbers to every line of GetText

    // Value text of the first node found under key (letter case ignored).
    virtual std::string GetKeyValue(std::string_view key);
    virtual std::string GetKeyValue(const BplistItemArray& list, std::string_view key);
    // Children of the first node found under key; -1 when there is none.
    virtual std::int32_t CountItems(std::string_view key);
    virtual std::int32_t CountItems(const BplistItemArray& list, std::string_view key);
    // The n-th child (1-based) of the first node found under key; nil when
    // there is no such node or n is outside 1 to its child count.
    virtual BplistItemPtr NthItem(std::string_view key, std::int32_t n);
    virtual BplistItemPtr NthItem(const BplistItemArray& list, std::string_view key, std::int32_t n);
    // One line per node, "\n" after every line; see AppendText.
    virtual std::string GetText();
    virtual std::string GetText(const BplistItemArray& list, std::int32_t level, std::string text);

    // ASCII letters compared without regard to case; other bytes exactly.
    static bool SameKey(std::string_view a, std::string_view b);

private:
    std::int32_t ItemCount() const { return mItem.LastIndex(); }
    void SetItemCount(std::int32_t n) { mItem.Resize(n); }
    void AppendText(const BplistItemArray& list, std::int32_t level, std::string& out) const;
};
