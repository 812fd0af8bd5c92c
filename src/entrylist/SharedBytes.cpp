/*
 * Keeps non-empty contents in one shared read-only string that copies point to; empty contents
 * hold none, and str() then returns a static empty string.
 */
#include "entrylist/SharedBytes.h"

#include <ostream>

SharedBytes::SharedBytes(std::string bytes) {
    if (!bytes.empty()) mBytes = std::make_shared<const std::string>(std::move(bytes));
}

// A new holder replaces this one's pointer, so other copies keep the old string.
SharedBytes& SharedBytes::operator=(std::string bytes) {
    *this = SharedBytes(std::move(bytes));
    return *this;
}

const std::string& SharedBytes::str() const {
    static const std::string kEmpty;
    return mBytes ? *mBytes : kEmpty;
}

std::ostream& operator<<(std::ostream& out, const SharedBytes& bytes) { return out << bytes.str(); }
