/*
 * Switches between an own text and a reference: assigning a text drops any reference, Refer
 * empties and frees the own text, and printing shows at most the first 64 bytes.
 */
#include "entrylist/KeptBytes.h"

#include <utility>

KeptBytes& KeptBytes::operator=(std::string own) {
    mOwn = std::move(own);
    mRef = nullptr;
    return *this;
}

void KeptBytes::Refer(const std::string& bytes) {
    mOwn.clear();
    mOwn.shrink_to_fit();
    mRef = &bytes;
}

void KeptBytes::clear() {
    mOwn.clear();
    mRef = nullptr;
}

std::ostream& operator<<(std::ostream& out, const KeptBytes& kept) {
    const std::string& s = kept.str();
    constexpr std::size_t kShown = 64;
    // A 100-byte text prints its first 64 bytes, then an ellipsis and "(100 bytes)".
    out << '"' << std::string_view(s).substr(0, kShown) << (s.size() > kShown ? "...\"" : "\"");
    return out << " (" << s.size() << " bytes)";
}
