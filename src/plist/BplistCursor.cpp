/*
 * Decodes the wider payloads of a binary property list (extended counts, reals and dates) on top
 * of the inline byte reads.
 */
#include "plist/BplistCursor.h"

#include <bit>
#include <cstring>

#include "plist/BplistModule.h"

std::uint64_t BplistCursor::CountRule() {
    switch (Next()) {
    case 0x10: return BigEndian(1);
    case 0x11: return BigEndian(2);
    case 0x12: return BigEndian(4);
    default: return 0;
    }
}

double BplistCursor::Real(std::uint8_t nibble) {
    if (nibble == 2) {
        // A single is stored as 4 big-endian bytes; memcpy reinterprets the bits, and the float is
        // widened on return.
        const auto bits = static_cast<std::uint32_t>(BigEndian(4));
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    if (nibble == 3) {
        const std::uint64_t bits = BigEndian(8);
        return std::bit_cast<double>(bits);
    }
    return 0.0;
}

std::string BplistCursor::Date(std::uint64_t n) {
    if (n != 8 || mData.size() < 8) return {};
    BplistCursor peek(mData);
    const std::string text = BplistModule::DateText(std::bit_cast<double>(peek.BigEndian(8)));
    // Bytes are consumed only when DateText produced text, so a failed decode leaves the position
    // unchanged.
    if (!text.empty()) Skip(8);
    return text;
}
