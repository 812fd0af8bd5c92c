// Reads the key/value pairs of an XML "iTunesMetadata.plist" for ipaInfoClass
// in one streaming pass. It gives what a DOM walk gives: only the document
// element's first child, when it is a "dict", is read; for every "key" child
// the value is the node right after it (its first child's text, or its own
// self-closing markup when it has no child, "<true/>" and "<false/>" becoming
// "true" and "false"). Whitespace-only text is no node.
//
// Nesting, the number of nodes and the attributes of a tag are bounded,
// and the text is decoded only as far as it is read, so a hostile file costs
// time and memory in proportion to the bounds, not to its size: reading ends
// at the first node beyond them, with the pairs complete by then (a value
// element cut short is no value).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ipaInfoClassXml {
public:
    static constexpr int kMaxDepth = 512;
    static constexpr std::size_t kMaxNodes = 100000;  // elements, texts, comments and the like
    static constexpr std::size_t kMaxAttributes = 256;  // per tag

    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // The pairs in document order; none when the text is not well-formed XML
    // (up to the point where reading ended).
    static Pairs Read(std::string_view data);
};
