#include "package/PackageListing.h"

#include "kit/UnZipMBS.h"

#include <algorithm>

namespace {

constexpr std::string_view kListedExtensions[] = {".png", ".jpg", ".tif", ".txt", ".caf", ".wav",
                                                  ".aif", ".avi", ".m4a", ".m4v", ".mp3", ".mp4"};
// The read asks for the declared size plus this margin: the directory's size
// may be wrong, and the reader only hands over what really arrives.
constexpr std::uint64_t kReadMargin = 5'000'000;

// Listed entries (pictures, sounds, movies, property lists) barely compress,
// so what a real package unpacks to stays far below this.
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
    zip.GoToFirstFile();
    do {
        const std::string path = zip.FileName();
        if (IsListedEntry(path)) {
            ListedEntry e;
            e.storedPath = path;
            e.name = SplitEntryName(path);
            const auto info = zip.FileInfo();
            if (info) {
                e.compressedSize = info->CompressedSize;
                e.date = info->Date;
            }
            zip.OpenCurrentFile();
            if (zip.Lasterror == 0) {
                e.opened = true;
                const std::uint64_t declared = info ? info->UncompressedSize : 0;
                std::uint64_t want = declared > UINT64_MAX - kReadMargin ? UINT64_MAX : declared + kReadMargin;
                // One byte past the room left tells an entry that is too large to hold;
                // such an entry is kept empty rather than cut short.
                const std::uint64_t room = std::min(maxEntryBytes, budget);
                if (room < UINT64_MAX) want = std::min(want, room + 1);
                if (auto bytes = zip.ReadCurrentFile(want); bytes && bytes->size() <= room) {
                    budget -= bytes->size();
                    e.bytes = std::move(*bytes);
                }
                const int row = int(out.entries.size());
                if (EqualsNoCase(path, "iTunesArtwork"))
                    out.artworkRow = row;
                else if (EqualsNoCase(path, "iTunesMetadata.plist"))
                    out.metadataRow = row;
                zip.CloseCurrentFile();
            }
            out.entries.push_back(std::move(e));
        }
        zip.GoToNextFile();
    } while (zip.Lasterror == 0);
    return out;
}
