// Little-endian fields of a ZIP record held in memory; a field that reaches
// past the end reads as 0.
#pragma once

#include <cstdint>
#include <string_view>

class ZipBytes {
public:
    explicit ZipBytes(std::string_view bytes) : mBytes(bytes) {}
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(Field(at, 2)); }
    std::uint32_t U32(std::size_t at) const { return static_cast<std::uint32_t>(Field(at, 4)); }
    std::uint64_t U64(std::size_t at) const { return Field(at, 8); }

private:
    std::uint64_t Field(std::size_t at, std::size_t width) const
    {
        if (at > mBytes.size() || width > mBytes.size() - at)
            return 0;
        std::uint64_t v = 0;
        for (std::size_t i = width; i-- > 0;)
            v = (v << 8) | static_cast<unsigned char>(mBytes[at + i]);
        return v;
    }
    std::string_view mBytes;
};
