// One record of a ZIP archive's central directory, with the Zip64 extra
// field applied to the sizes and the position of the entry's local header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct ZipCentralRecord {
    static constexpr std::size_t kFixedSize = 46;

    std::string name;  // raw bytes
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t dosDate = 0;  // date in the high half, time in the low
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t localOffset = 0;  // as stored, before any shift of the archive

    // The size of the whole record whose fixed part is given (0 when fixed is
    // no record).
    static std::uint64_t SizeOf(std::string_view fixed);
    // Fills the record from its whole bytes; false when they are no record.
    bool Parse(std::string_view whole);
};
