// A small binary property-list writer for tests and benchmarks. It lays the
// objects out the way Python's plistlib and Apple's writer do: depth first,
// each dictionary followed by its keys and then its values, equal scalars
// stored once, references and offsets as narrow as the object count and file
// size allow. ExpectedText renders a tree the way GetText does with
// numbering off, straight from the tree, as the reference to compare with.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "plist/BplistModule.h"
#include "plist/BplistValue.h"

namespace bptest {

struct Node;
using NodePtr = std::shared_ptr<Node>;

// One tree node. Kind chooses which fields are written. The other fields keep their defaults, and
// KeyOf compares all scalar fields, so two scalars built the same way compare equal.
struct Node {
    enum Kind { Dict, Array, Ascii, Unicode, Int, Real, Bool, Date, Data, Uid } kind = Dict;
    std::string text;          // Ascii (bytes), Unicode (UTF-16BE code units as bytes), Data, Uid
    std::int64_t integer = 0;  // Int (negative ones are written in 8 bytes)
    double real = 0;           // Real, Date
    bool boolean = false;
    std::vector<std::pair<std::string, NodePtr>> entries;  // Dict (ASCII keys)
    std::vector<NodePtr> items;                            // Array
};

// Each helper returns a fresh node. Equal scalars still end up as one object in the file, because
// Flatten merges them by value rather than by pointer.
inline NodePtr Str(std::string s) { auto n = std::make_shared<Node>(); n->kind = Node::Ascii; n->text = std::move(s); return n; }
// The caller supplies two bytes per code unit. The marker count WriteObject writes is the byte
// count halved.
inline NodePtr Utf16(std::string be) { auto n = std::make_shared<Node>(); n->kind = Node::Unicode; n->text = std::move(be); return n; }
inline NodePtr Int(std::int64_t v) { auto n = std::make_shared<Node>(); n->kind = Node::Int; n->integer = v; return n; }
inline NodePtr Real(double v) { auto n = std::make_shared<Node>(); n->kind = Node::Real; n->real = v; return n; }
inline NodePtr Bool(bool v) { auto n = std::make_shared<Node>(); n->kind = Node::Bool; n->boolean = v; return n; }
inline NodePtr Date(double v) { auto n = std::make_shared<Node>(); n->kind = Node::Date; n->real = v; return n; }
inline NodePtr Data(std::string v) { auto n = std::make_shared<Node>(); n->kind = Node::Data; n->text = std::move(v); return n; }
inline NodePtr Uid(std::string v) { auto n = std::make_shared<Node>(); n->kind = Node::Uid; n->text = std::move(v); return n; }
inline NodePtr Dict(std::vector<std::pair<std::string, NodePtr>> e = {}) {
    auto n = std::make_shared<Node>(); n->kind = Node::Dict; n->entries = std::move(e); return n;
}
inline NodePtr Array(std::vector<NodePtr> i = {}) { auto n = std::make_shared<Node>(); n->kind = Node::Array; n->items = std::move(i); return n; }

// Flatten keeps its numbering in the members and never clears it, so a Writer serves one Write
// call. The free Write below makes a new one each time.
class Writer {
public:
    // Flatten numbers every object first, so the reference size can be chosen from the final count
    // before any container writes its references. Objects are then written in number order, each
    // offset recorded. After that come the offset table and the 32-byte trailer: six zero bytes,
    // the offset size, the reference size, the object count, top object 0 and the table's start.
    // For {a: "b"}, there are 3 objects, so references are 1 byte; the table starts at 8 + 3 + 2 +
    // 2 = 15, so offsets are 1 byte.
    std::string Write(const NodePtr& root) {
        Flatten(root);
        const std::uint64_t n = mObjects.size();
        // For example, 300 objects give 2-byte references, and a dictionary or array with 255
        // members still fits 1-byte references only while the total count stays under 256.
        mRefSize = n < 256 ? 1 : n < 65536 ? 2 : 4;
        std::string out = "bplist00";
        std::vector<std::uint64_t> offsets;
        for (const NodePtr& o : mObjects) {
            offsets.push_back(out.size());
            WriteObject(out, *o);
        }
        const std::uint64_t table = out.size();
        // Every object offset is below the table's start, so sizing from the table offset covers
        // the largest offset.
        const unsigned offSize = table < 256 ? 1 : table < 65536 ? 2 : table < (1ull << 32) ? 4 : 8;
        for (std::uint64_t off : offsets) Put(out, off, offSize);
        out.append(6, '\0');
        out += static_cast<char>(offSize);
        out += static_cast<char>(mRefSize);
        Put(out, n, 8);
        // The top object is 0 because Flatten always numbers the root first.
        Put(out, 0, 8);
        Put(out, table, 8);
        return out;
    }

private:
    using ScalarKey = std::tuple<int, std::string, std::int64_t, double, bool>;

    // Scalars with the same kind and the same text, integer, real and boolean share one key. This
    // is how a key "a" and a value "a" become one stored string.
    static ScalarKey KeyOf(const Node& n) { return {n.kind, n.text, n.integer, n.real, n.boolean}; }

    // Assigns object numbers depth first and returns the node's number. A scalar already seen by
    // value returns its earlier number and adds nothing. A container always gets a new number,
    // recorded by pointer. A dictionary numbers all its keys, then all its values, each value's
    // subtree in turn. {K1: "V", K2: [1, 2]} gives 0 root, 1 "K1", 2 "K2", 3 "V", 4 the array, 5
    // the integer 1, 6 the integer 2, the layout of the forward test's kWorked.
    std::uint64_t Flatten(const NodePtr& n) {
        const bool scalar = n->kind != Node::Dict && n->kind != Node::Array;
        if (scalar) {
            auto it = mScalars.find(KeyOf(*n));
            if (it != mScalars.end()) return it->second;
        }
        const std::uint64_t ref = mObjects.size();
        mObjects.push_back(n);
        mRefs[n.get()] = ref;
        if (scalar) mScalars[KeyOf(*n)] = ref;
        if (n->kind == Node::Dict) {
            for (auto& e : n->entries) KeyNode(e.first);
            // Keys are Ascii scalars, so they merge with equal strings anywhere in the tree,
            // including values and keys of other dictionaries.
            for (auto& e : n->entries) Flatten(KeyNode(e.first));
            for (auto& e : n->entries) Flatten(e.second);
        } else if (n->kind == Node::Array) {
            for (auto& i : n->items) Flatten(i);
        }
        return ref;
    }
    // One node per distinct key string, created on first use and returned afterwards.
    NodePtr KeyNode(const std::string& k) {
        auto it = mKeyNodes.find(k);
        if (it != mKeyNodes.end()) return it->second;
        return mKeyNodes[k] = Str(k);
    }
    // Scalars are found by value and containers by the pointer Flatten recorded. The at() lookups
    // throw for a node Flatten never visited.
    std::uint64_t RefOf(const NodePtr& n) {
        if (n->kind != Node::Dict && n->kind != Node::Array) return mScalars.at(KeyOf(*n));
        return mRefs.at(n.get());
    }

    // Writes the low `size` bytes of v, most significant first. Higher bits are dropped.
    static void Put(std::string& out, std::uint64_t v, unsigned size) {
        for (int i = static_cast<int>(size) - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // Counts up to 14 sit in the marker's low nibble. Larger counts put 0xF there and follow with
    // an integer object of 1, 2 or 4 bytes. A 20-entry dictionary gives DF 10 14.
    static void Marker(std::string& out, int type, std::uint64_t count) {
        if (count < 15) {
            out += static_cast<char>(type << 4 | static_cast<int>(count));
        } else {
            out += static_cast<char>(type << 4 | 0x0F);
            if (count < 256) { out += '\x10'; Put(out, count, 1); }
            else if (count < 65536) { out += '\x11'; Put(out, count, 2); }
            else { out += '\x12'; Put(out, count, 4); }
        }
    }
    void WriteObject(std::string& out, const Node& n) {
        switch (n.kind) {
        case Node::Bool: out += n.boolean ? '\x09' : '\x08'; break;
        case Node::Int: {
            const std::int64_t v = n.integer;
            // A negative integer always takes 8 bytes of two's complement, so -1 becomes 13 FF FF
            // FF FF FF FF FF FF.
            if (v < 0) { out += '\x13'; Put(out, static_cast<std::uint64_t>(v), 8); }
            else if (v < 256) { out += '\x10'; Put(out, static_cast<std::uint64_t>(v), 1); }
            else if (v < 65536) { out += '\x11'; Put(out, static_cast<std::uint64_t>(v), 2); }
            else if (v < (1ll << 32)) { out += '\x12'; Put(out, static_cast<std::uint64_t>(v), 4); }
            else { out += '\x13'; Put(out, static_cast<std::uint64_t>(v), 8); }
            break;
        }
        case Node::Real:
        case Node::Date: {
            std::uint64_t bits;
            // The double's bit pattern is copied into an integer so Put can emit it most
            // significant byte first. Marker 0x23 marks a real and 0x33 a date.
            std::memcpy(&bits, &n.real, 8);
            out += n.kind == Node::Real ? '\x23' : '\x33';
            Put(out, bits, 8);
            break;
        }
        case Node::Data: Marker(out, 4, n.text.size()); out += n.text; break;
        case Node::Ascii: Marker(out, 5, n.text.size()); out += n.text; break;
        case Node::Unicode: Marker(out, 6, n.text.size() / 2); out += n.text; break;
        // The low nibble holds the byte count minus one, so 3 bytes give marker 0x82.
        case Node::Uid: out += static_cast<char>(0x80 | (n.text.size() - 1)); out += n.text; break;
        case Node::Array:
            Marker(out, 0xA, n.items.size());
            for (auto& i : n.items) Put(out, RefOf(i), mRefSize);
            break;
        case Node::Dict:
            Marker(out, 0xD, n.entries.size());
            for (auto& e : n.entries) Put(out, RefOf(KeyNode(e.first)), mRefSize);
            // All key references come first, then all value references, in entry order, matching
            // Flatten's numbering.
            for (auto& e : n.entries) Put(out, RefOf(e.second), mRefSize);
            break;
        }
    }

    // Objects in number order. The index in this vector is the object's reference.
    std::vector<NodePtr> mObjects;
    // Container numbers, keyed by node address.
    std::map<const Node*, std::uint64_t> mRefs;
    // Scalar numbers, keyed by value, so a repeated scalar is stored once.
    std::map<ScalarKey, std::uint64_t> mScalars;
    std::map<std::string, NodePtr> mKeyNodes;
    // Set by Write before any object is written. The default only matters before then.
    unsigned mRefSize = 1;
};

inline std::string Write(const NodePtr& root) { return Writer().Write(root); }

// A leaf's value text as the reader shows it. Integers appear as unsigned, so -1 reads
// 18446744073709551615. Containers give an empty string, which is what an empty one shows after "
// = ".
inline std::string ValueText(const Node& n) {
    switch (n.kind) {
    case Node::Ascii: case Node::Data: case Node::Uid: return n.text;
    case Node::Unicode: return BplistModule::UTF16BEto8(n.text);
    case Node::Int: return std::to_string(static_cast<std::uint64_t>(n.integer));
    case Node::Real: return BplistValue::FromDouble(n.real).Text();
    case Node::Bool: return n.boolean ? "true" : "false";
    case Node::Date: return BplistModule::DateText(n.real);
    default: return {};
    }
}

// Lines start with level - 1 tabs, but levels 0 and 1 both get none, so the root and its entries
// start at the margin. A leaf or empty container prints "key = value". A non-empty container
// prints its key alone, then its children one level deeper; array children are named "item 1",
// "item 2" and so on. {a: {b: 1}} renders as "\n", "a\n", "\tb = 1\n".
inline void ExpectedLines(const std::string& key, const Node& n, int level, std::string& out) {
    out.append(level >= 2 ? static_cast<std::size_t>(level - 1) : 0, '\t');
    out += key;
    const bool container = n.kind == Node::Dict || n.kind == Node::Array;
    // A dictionary never fills items and an array never fills entries, so checking both lists
    // tests whichever one applies.
    if (!container || (n.entries.empty() && n.items.empty())) {
        out += " = " + ValueText(n) + "\n";
        return;
    }
    out += "\n";
    if (n.kind == Node::Dict)
        for (auto& e : n.entries) ExpectedLines(e.first, *e.second, level + 1, out);
    else
        for (std::size_t i = 0; i < n.items.size(); ++i)
            ExpectedLines("item " + std::to_string(i + 1), *n.items[i], level + 1, out);
}

// GetText with numbering off, for a root dictionary.
inline std::string ExpectedText(const NodePtr& root) {
    std::string out;
    // The root has an empty key, so a non-empty root begins with a bare newline and an empty root
    // renders " = \n".
    ExpectedLines("", *root, 0, out);
    return out;
}

}  // namespace bptest
