/*
 * Implements the letter-case-blind key queries and the text rendering shared by the reader and the
 * tree nodes. Each query scans a 1-based child array in order and searches a node's own children
 * before moving on to its next sibling, so the first match in depth-first order wins. GetText
 * walks the same tree, writing one line per node, indented by nesting level.
 */
#include "plist/BplistBaseClass.h"

#include "plist/BplistItemClass.h"

bool BplistBaseClass::SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Adding 32 maps 'A' to 'Z' onto 'a' to 'z'. Bytes above 127 stay as they are, so
        // non-ASCII letters must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

std::string BplistBaseClass::GetKeyValue(std::string_view key) { return GetKeyValue(mItem, key); }

std::string BplistBaseClass::GetKeyValue(const BplistItemArray& list, std::string_view key) {
    std::string found;
    for (int i = 1; i <= list.LastIndex(); ++i) {
        const BplistItemPtr& node = list[i];
        if (!node) continue;
        const bool same = SameKey(node->mKey.Text(), key);
        // A node that does not match has its subtree searched before any later sibling is looked
        // at.
        if (!same && node->mItem.HasChildren()) found = GetKeyValue(node->mItem, key);
        if (same) return node->mValue.Text();
        if (!found.empty()) return found;
    }
    return found;
}

std::int32_t BplistBaseClass::CountItems(std::string_view key) { return CountItems(mItem, key); }

std::int32_t BplistBaseClass::CountItems(const BplistItemArray& list, std::string_view key) {
    std::int32_t found = -1;
    for (int i = 1; i <= list.LastIndex(); ++i) {
        const BplistItemPtr& node = list[i];
        if (!node) continue;
        const bool same = SameKey(node->mKey.Text(), key);
        if (!same && node->mItem.HasChildren()) found = CountItems(node->mItem, key);
        // A match returns its own child count, even when it has no children. A -1 from a subtree
        // means no match there, so the scan goes on.
        if (same) return node->mItem.LastIndex();
        if (found != -1) return found;
    }
    return -1;
}

BplistItemPtr BplistBaseClass::NthItem(std::string_view key, std::int32_t n) { return NthItem(mItem, key, n); }

BplistItemPtr BplistBaseClass::NthItem(const BplistItemArray& list, std::string_view key, std::int32_t n) {
    BplistItemPtr found;
    for (int i = 1; i <= list.LastIndex(); ++i) {
        const BplistItemPtr& node = list[i];
        if (!node) continue;
        const bool same = SameKey(node->mKey.Text(), key);
        // A nil from a subtree lets the scan go on to later siblings, whether no node matched or
        // the match had no n-th child.
        if (!same && node->mItem.HasChildren()) found = NthItem(node->mItem, key, n);
        if (same) return node->mItem[n];  // nil for 0 and out-of-range n
        if (found) return found;
    }
    return nullptr;
}

std::string BplistBaseClass::GetText() { return GetText(mItem, 0, std::string()); }

// text is taken by value, so the caller's starting string is copied, extended and returned.
std::string BplistBaseClass::GetText(const BplistItemArray& list, std::int32_t level, std::string text) {
    AppendText(list, level, text);
    return text;
}

void BplistBaseClass::AppendText(const BplistItemArray& list, std::int32_t level, std::string& out) const {
    // Levels 0 and 1 both get no TAB, and deeper levels get one TAB fewer than the level.
    // GetText() starts at 0, so top nodes and their children sit flush, grandchildren at level 2
    // get one TAB, and level 3 gets two.
    const std::size_t tabs = level >= 2 ? static_cast<std::size_t>(level - 1) : 0;
    for (int i = 1; i <= list.LastIndex(); ++i) {
        const BplistItemPtr& node = list[i];
        if (!node) continue;
        out.append(tabs, '\t');
        node->mKey.AppendText(out);
        // With numbering on, a leaf line looks like "name (5)  = Bob (6) ". mNum labels the key's
        // reference and mIndex labels the value's reference.
        if (mNumbering) {
            out += " (";
            out += std::to_string(node->mNum);
            out += ") ";
        }
        if (!node->mItem.HasChildren()) {
            out += " = ";
            node->mValue.AppendText(out);
            if (mNumbering) {
                out += " (";
                out += std::to_string(node->mIndex);
                out += ") ";
            }
            out += '\n';
        } else {
            out += '\n';
            AppendText(node->mItem, level + 1, out);
        }
    }
}
