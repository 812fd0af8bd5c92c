#include "package/PackageListing.h"

#include "kit/UnZipMBS.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::string_view kListedExtensions[] = {".png", ".jpg", ".tif", ".txt", ".caf", ".wav",
                                                  ".aif", ".avi", ".m4a", ".m4v", ".mp3", ".mp4"};
// The read asks for the declared size plus this margin: the directory's size
// may be wrong, and the reader only hands over what really arrives.
constexpr std::uint64_t kReadMargin = 5'000'000;

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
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

PackageListing ReadPackageListing(const FolderItem& item, std::uint64_t maxEntryBytes) {
    PackageListing out;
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
            if (auto info = zip.FileInfo()) {
                e.compressedSize = info->CompressedSize;
                e.date = info->Date;
            }
            zip.OpenCurrentFile();
            if (zip.Lasterror == 0) {
                e.opened = true;
                std::uint64_t want = 0;
                if (auto info = zip.FileInfo()) want = info->UncompressedSize;
                want = want > UINT64_MAX - kReadMargin ? UINT64_MAX : want + kReadMargin;
                // One byte past the limit tells an entry that is too large to hold;
                // such an entry is kept empty rather than cut short.
                if (maxEntryBytes < UINT64_MAX) want = std::min(want, maxEntryBytes + 1);
                if (auto bytes = zip.ReadCurrentFile(want); bytes && bytes->size() <= maxEntryBytes)
                    e.bytes = std::move(*bytes);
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
