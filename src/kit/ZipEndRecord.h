// Finds the end-of-central-directory record in the tail of a ZIP file and,
// through the Zip64 locator before it, the Zip64 end record, giving where the
// directory lies and how many entries it holds. A record cut short is no
// record: such a file is no archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ZipArchiveFile;

namespace ZipEndRecord {

// How many bytes from the end of the file can hold the record and its comment.
inline constexpr std::size_t kMaxTail = 22 + 0xffff;

struct Found {
    bool complete = false;  // a record with all its 22 bytes present
    std::string comment;    // its comment, as far as the file holds it
    std::size_t at = 0;     // where the record starts in tail
    std::uint32_t disk = 0, directoryDisk = 0;
    std::uint32_t entriesOnDisk = 0, entries = 0;
    std::uint32_t directorySize = 0, directoryOffset = 0;
};

// Looks at the last record signature in tail (the last bytes of the file, at
// most kMaxTail of them), searching backwards.
Found Locate(std::string_view tail);

// Where the central directory of an archive lies, in file positions.
struct Directory {
    std::uint64_t entries = 0;
    std::uint64_t start = 0;       // first record
    std::uint64_t size = 0;
    std::uint64_t shift = 0;       // bytes before the archive proper (a self-extracting stub)
    std::string comment;
};

// Nothing when the file holds no usable end record, when the archive spans
// disks, or when its directory cannot lie where the record says.
std::optional<Directory> ReadDirectory(const ZipArchiveFile& file);

}  // namespace ZipEndRecord
