// Walks a package's ZIP directory in archive order and reads every entry the
// viewer can show, whole, into memory. Kept apart from the window so the walk
// can be tested and measured without widgets.
#pragma once

#include "platform/FolderItem.h"

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The parts of a stored entry path the entry filter looks at.
struct EntryName {
    std::string lastPart;   // text after the last "/" (empty for a folder entry)
    std::string extension;  // text after the last "." of lastPart, when it has one
    std::string dotted;     // "." + extension, or empty
};

EntryName SplitEntryName(std::string_view storedPath);
// Whether an entry with this stored path is listed (letter case ignored).
bool IsListedEntry(std::string_view storedPath);
bool EqualsNoCase(std::string_view a, std::string_view b);

struct ListedEntry {
    std::string storedPath;
    EntryName name;
    std::uint64_t compressedSize = 0;
    QDateTime date;            // invalid when the entry had no information
    bool opened = false;       // the entry was opened for reading
    std::string bytes;         // what was read (empty when nothing could be read)
};

struct PackageListing {
    std::string comment;
    std::uint64_t count = 0;
    std::vector<ListedEntry> entries;  // archive order
    int metadataRow = -1;              // last listed root "iTunesMetadata.plist"
    int artworkRow = -1;               // last listed root "iTunesArtwork"
};

// Reads the listing of the archive at item. A file that is no archive gives an
// empty listing; a failing step ends the walk and keeps the rows read so far.
// maxEntryBytes bounds what one entry may occupy in memory, maxTotalBytes what
// the walk inflates for all the entries together (by default 32 times the
// package's length plus 256 MiB, so a small archive of highly compressed
// entries can neither exhaust memory nor keep the walk busy for long). An
// entry whose directory size runs past either bound is listed with no bytes,
// as one that cannot be read; later entries that fit are still read. So is an
// entry whose data overlaps an earlier listed entry's. The entries are read on
// several threads; the rows keep the archive's order.
PackageListing ReadPackageListing(const FolderItem& item,
                                  std::uint64_t maxEntryBytes = std::uint64_t(1) << 30,
                                  std::optional<std::uint64_t> maxTotalBytes = std::nullopt);
