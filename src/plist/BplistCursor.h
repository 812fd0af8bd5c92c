// Bounded reads over the bytes of a binary property list. A read at or past
// the end yields 0 (or fewer bytes) and consumes nothing; nothing is ever read
// outside the data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class BplistCursor {
public:
    explicit BplistCursor(std::string_view data = {}) : mData(data) {}

    std::string_view Rest() const { return mData; }
    std::size_t Remaining() const { return mData.size(); }

    std::uint8_t Peek() const { return mData.empty() ? 0 : static_cast<std::uint8_t>(mData[0]); }
    std::uint8_t Next() {
        if (mData.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(mData[0]);
        mData.remove_prefix(1);
        return b;
    }
    void Skip(std::uint64_t n) { mData.remove_prefix(n < mData.size() ? static_cast<std::size_t>(n) : mData.size()); }
    // The next n bytes, fewer when the data ends; consumed.
    std::string_view Take(std::uint64_t n) {
        const std::size_t k = n < mData.size() ? static_cast<std::size_t>(n) : mData.size();
        const std::string_view r = mData.substr(0, k);
        mData.remove_prefix(k);
        return r;
    }
    // Big-endian unsigned integer of n bytes accumulated as value * 256 + byte
    // in 64-bit arithmetic (so only the last eight bytes count).
    std::uint64_t BigEndian(std::uint64_t n) {
        std::uint64_t v = 0;
        for (const char c : Take(n)) v = (v << 8) | static_cast<unsigned char>(c);
        return v;
    }

    // The count rule: a marker byte, then 0x10 one byte, 0x11 two bytes,
    // 0x12 four bytes; any other marker gives 0 with nothing more consumed.
    std::uint64_t CountRule();
    // Integer payload of 2^nibble bytes.
    std::uint64_t Integer(std::uint8_t nibble) { return BigEndian(std::uint64_t{1} << (nibble & 0x0F)); }
    // Real payload: nibble 2 a single, 3 a double; otherwise 0.0, nothing consumed.
    double Real(std::uint8_t nibble);
    // Date payload of n bytes (8) as date text; empty text and nothing
    // consumed when the bytes are missing or give no date.
    std::string Date(std::uint64_t n);

private:
    std::string_view mData;
};
