// What the archive's directory says about one entry.
#pragma once

#include <QDateTime>
#include <cstdint>

struct UnZipFileInfoMBS {
    std::uint64_t CompressedSize = 0;
    std::uint64_t UncompressedSize = 0;
    // The entry's DOS date and time fields, taken as local time. Fields out of
    // range (month 0 or 13, day 0, hour 24...) roll over into the next unit the
    // way a calendar date with those fields would, so a damaged stamp still
    // gives a valid date; so does a time that local clocks skipped (it keeps
    // its fields, at the local offset before the change).
    QDateTime Date;
    // Where the entry's local header starts in the file (not part of the
    // plug-in's interface: the package walk uses it to find entries whose data
    // overlaps).
    std::uint64_t LocalHeaderPosition = 0;

    static QDateTime DosDateToLocal(std::uint32_t dosDateTime);
};
