// Helpers for hand-made property-list bytes.
#pragma once

#include <bit>
#include <filesystem>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bptest {

// This folder's data/ (found from this file, so it holds for any build tree).
inline std::string DataDir() { return (std::filesystem::path(__FILE__).parent_path() / "data").string(); }

// "bplist00" followed by the bytes written as hex pairs; blanks are ignored,
// and 'x' quotes the next character as itself ("51 'a" is the string "a").
inline std::string Hex(std::string_view s, bool header = true) {
    std::string out = header ? "bplist00" : "";
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ' ') continue;
        if (s[i] == '\'') {
            out += s[++i];
            continue;
        }
        out += static_cast<char>(std::stoi(std::string(s.substr(i, 2)), nullptr, 16));
        ++i;
    }
    return out;
}

inline std::string BigEndian(std::uint64_t v, unsigned size) {
    std::string out;
    for (int i = static_cast<int>(size) - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

inline std::string DoubleBytes(double d) { return BigEndian(std::bit_cast<std::uint64_t>(d), 8); }

// The header, the given objects in order, an offset table and a trailer.
inline std::string WithTrailer(const std::vector<std::string>& objects, unsigned refSize, std::uint64_t top = 0,
                               unsigned offsetSize = 2) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const auto& o : objects) {
        offsets.push_back(out.size());
        out += o;
    }
    const std::uint64_t table = out.size();
    for (auto off : offsets) out += BigEndian(off, offsetSize);
    out.append(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize);
    out += BigEndian(objects.size(), 8) + BigEndian(top, 8) + BigEndian(table, 8);
    return out;
}

// Makes the trailer unusable (offset size 0), so the forward pass reads the data.
inline std::string WithoutTrailer(std::string data) {
    data[data.size() - 26] = 0;
    return data;
}

}  // namespace bptest
