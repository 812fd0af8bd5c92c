#include "package/PackageListing.h"

#include "kit/UnZipMBS.h"
#include "package/DataRanges.h"
#include "package/EntryReads.h"

#include <algorithm>

namespace {

constexpr std::string_view kListedExtensions[] = {".png", ".jpg", ".tif", ".txt", ".caf", ".wav",
                                                  ".aif", ".avi", ".m4a", ".m4v", ".mp3", ".mp4"};
// The least an entry occupies in the file before its data.
constexpr std::uint64_t kLocalHeaderSize = 30;

// Listed entries (pictures, sounds, movies, property lists) barely compress,
// so what a real package unpacks to stays far below this. It bounds what the
// walk inflates, so a small package cannot keep it busy for long either.
std::uint64_t DefaultTotalBytes(std::uint64_t packageLength) {
    constexpr std::uint64_t kFloor = std::uint64_t(256) << 20;
    constexpr std::uint64_t kRatio = 32;
    return packageLength > (UINT64_MAX - kFloor) / kRatio ? UINT64_MAX : packageLength * kRatio + kFloor;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // ASCII letters only: the C library's tolower follows the user's locale
    // (which the application object sets), and a Turkish one folds 'I' to a
    // dotless i, so ".TIF" would not be listed.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

EntryName SplitEntryName(std::string_view storedPath) {
    EntryName n;
    const auto slash = storedPath.rfind('/');
    n.lastPart = std::string(slash == std::string_view::npos ? storedPath : storedPath.substr(slash + 1));
    // Only a name that splits into more than one field at "." has an extension.
    const auto dot = n.lastPart.rfind('.');
    if (dot != std::string::npos) {
        n.extension = n.lastPart.substr(dot + 1);
        n.dotted = "." + n.extension;
    }
    return n;
}

bool IsListedEntry(std::string_view storedPath) {
    const EntryName n = SplitEntryName(storedPath);
    if (!n.extension.empty())
        for (auto ext : kListedExtensions)
            if (EqualsNoCase(n.dotted, ext)) return true;
    return EqualsNoCase(storedPath, "iTunesArtwork") || EqualsNoCase(n.lastPart, "Info.plist") ||
           EqualsNoCase(storedPath, "iTunesMetadata.plist");
}

PackageListing ReadPackageListing(const FolderItem& item, std::uint64_t maxEntryBytes,
                                  std::optional<std::uint64_t> maxTotalBytes) {
    PackageListing out;
    std::uint64_t budget = maxTotalBytes ? *maxTotalBytes : DefaultTotalBytes(item.Length());
    UnZipMBS zip(item);
    out.comment = zip.Comment();
    out.count = zip.Count();
    // First the directory, choosing what to read; then the reads, in parallel.
    struct Chosen {
        std::size_t row;
        UnZipMBS::FilePos pos;
        std::uint64_t count;
    };
    std::vector<Chosen> chosen;
    // Room for the records at once, so the rows are not moved as they come
    // (a walk on a helper thread would leave the freed copies in its heap). A
    // central record takes at least 46 bytes, which bounds a forged count;
    // beyond 65,536 records the vectors grow as they go.
    const std::uint64_t records = std::min<std::uint64_t>({out.count, item.Length() / 46, 65536});
    out.entries.reserve(records);
    chosen.reserve(records);
    DataRanges used;
    zip.GoToFirstFile();
    do {
        const std::string path = zip.FileName();
        if (IsListedEntry(path)) {
            const auto info = zip.FileInfo();
            // Records that share data (a bomb listed many times) inflate it once.
            const bool overlaps =
                info && used.Add(info->LocalHeaderPosition, kLocalHeaderSize + info->CompressedSize);
            ListedEntry e;
            e.storedPath = path;
            e.name = SplitEntryName(path);
            if (info) {
                e.compressedSize = info->CompressedSize;
                e.date = info->Date;
                e.opened = true;
                // The reader never gives more than the directory's size, so
                // that is what the entry can cost; one that cannot be held
                // whole is not read at all rather than read and dropped.
                const std::uint64_t declared = info->UncompressedSize;
                const auto pos = zip.GetFilePos();
                if (!overlaps && pos && declared <= std::min(maxEntryBytes, budget)) {
                    budget -= declared;
                    chosen.push_back({out.entries.size(), *pos, declared});
                }
                const int row = int(out.entries.size());
                if (EqualsNoCase(path, "iTunesArtwork"))
                    out.artworkRow = row;
                else if (EqualsNoCase(path, "iTunesMetadata.plist"))
                    out.metadataRow = row;
            }
            out.entries.push_back(std::move(e));
        }
        zip.GoToNextFile();
    } while (zip.Lasterror == 0);

    std::vector<EntryRead> reads;
    reads.reserve(chosen.size());
    for (const Chosen& c : chosen) reads.push_back({c.pos, c.count, &out.entries[c.row].bytes});
    ReadEntries(item, reads);
    return out;
}
