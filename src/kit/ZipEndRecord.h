// Finds the classic end-of-central-directory record in the tail of a ZIP
// file. minizip accepts a record cut short (reading zeros for the missing
// fields) and reports no comment for Zip64 archives; this lets the reader
// refuse the first and still give the comment in the second.
#pragma once

#include <string>
#include <string_view>

namespace ZipEndRecord {

// How many bytes from the end of the file can hold the record and its comment.
inline constexpr std::size_t kMaxTail = 22 + 0xffff;

struct Found {
    bool complete = false;  // a record with all its 22 bytes present
    std::string comment;    // its comment, as far as the file holds it
};

// Looks at the last record signature in tail (the last bytes of the file, at
// most kMaxTail of them), searching backwards as minizip does so both agree on
// the record.
Found Locate(std::string_view tail);

}  // namespace ZipEndRecord
