/*
 * Finds the central directory from the file's tail. ReadDirectory reads up to kMaxTail final
 * bytes, Locate scans them backwards for the last end-record signature, and ReadZip64 replaces the
 * classic fields when a Zip64 locator sits 20 bytes before that record. The directory should end
 * where the end record starts, so any gap is the shift that prefixed bytes added to every stored
 * offset.
 */
#include "kit/ZipEndRecord.h"

#include "kit/ZipArchiveFile.h"
#include "kit/ZipBytes.h"

#include <algorithm>

namespace ZipEndRecord {

Found Locate(std::string_view tail)
{
    constexpr std::size_t kRecord = 22;
    if (tail.size() < 4)
        return {};
    // Starts where the last four signature bytes fit, so the match nearest the end wins.
    for (std::size_t pos = tail.size() - 3; pos-- > 0;) {
        if (tail[pos] != 'P' || tail[pos + 1] != 'K' || tail[pos + 2] != 5 || tail[pos + 3] != 6)
            continue;
        if (tail.size() - pos < kRecord)
            return {};  // the last record is cut short
        const ZipBytes r(tail.substr(pos, kRecord));
        Found f;
        f.complete = true;
        f.at = pos;
        f.disk = r.U16(4);
        f.directoryDisk = r.U16(6);
        f.entriesOnDisk = r.U16(8);
        f.entries = r.U16(10);
        f.directorySize = r.U32(12);
        f.directoryOffset = r.U32(16);
        const std::size_t stated = r.U16(20);
        const std::size_t start = pos + kRecord;
        const std::size_t available = tail.size() - start;
        // A comment cut short by the file's end is kept as far as it goes.
        f.comment = std::string(tail.substr(start, stated < available ? stated : available));
        return f;
    }
    return {};
}

namespace {

struct Fields {
    std::uint64_t disk, directoryDisk, entriesOnDisk, entries, size, offset;
    std::uint64_t recordAt;  // where the (Zip64) end record starts
};

// The Zip64 end record named by the locator right before the classic record.
std::optional<Fields> ReadZip64(const ZipArchiveFile& file, std::uint64_t classicAt)
{
    if (classicAt < 20)
        return std::nullopt;
    std::string locator;
    if (!file.ReadAt(classicAt - 20, 20, locator) || ZipBytes(locator).U32(0) != 0x07064b50)
        return std::nullopt;
    // Where the locator says, or (behind a self-extracting stub, which moves
    // everything) right before the locator, where writers put it.
    std::string rec;
    // Example: the locator sits at 1000 and names 600, but a 400-byte stub moved everything; the
    // second candidate, 1000 - 56 = 944, finds the record.
    for (const std::uint64_t at : {ZipBytes(locator).U64(8), classicAt - 20 - std::min<std::uint64_t>(56, classicAt - 20)}) {
        if (at > classicAt - 20 || !file.ReadAt(at, 56, rec) || ZipBytes(rec).U32(0) != 0x06064b50)
            continue;
        const ZipBytes r(rec);
        // Disk numbers are 32-bit here; counts, size and offset are 64-bit.
        return Fields{r.U32(16), r.U32(20), r.U64(24), r.U64(32), r.U64(40), r.U64(48), at};
    }
    return std::nullopt;
}

}  // namespace

std::optional<Directory> ReadDirectory(const ZipArchiveFile& file)
{
    const std::uint64_t length = file.Length();
    // A file shorter than kMaxTail is read whole; an empty file gives an empty tail, which Locate
    // rejects.
    const std::uint64_t want = length < kMaxTail ? length : kMaxTail;
    std::string tail;
    if (!file.ReadAt(length - want, static_cast<std::size_t>(want), tail))
        return std::nullopt;
    Found f = Locate(tail);
    if (!f.complete)
        return std::nullopt;
    const std::uint64_t classicAt = length - want + f.at;
    Fields d{f.disk, f.directoryDisk, f.entriesOnDisk, f.entries, f.directorySize, f.directoryOffset, classicAt};
    if (auto z = ReadZip64(file, classicAt))
        d = *z;
    // Only single-disk archives pass.
    if (d.disk != 0 || d.directoryDisk != 0 || d.entriesOnDisk != d.entries)
        return std::nullopt;
    // The directory must lie wholly before the end record, so the shift below cannot be negative.
    if (d.offset > d.recordAt || d.size > d.recordAt - d.offset)
        return std::nullopt;
    Directory out;
    out.entries = d.entries;
    // Example: end record at 5000, directory of 1000 bytes stored at offset 3800: shift = 5000 -
    // 3800 - 1000 = 200, and start becomes 4000.
    out.shift = d.recordAt - d.offset - d.size;
    out.start = d.offset + out.shift;
    out.size = d.size;
    out.comment = std::move(f.comment);
    return out;
}

}  // namespace ZipEndRecord
