/*
 * Classifies an entry from its name alone and maps the kind to the list's numeric picture type.
 * EntryKindOf compares the whole UTF-8 name with fixed names, and its last four bytes with fixed
 * extensions. PicTypeOf only translates a kind.
 */
#include "entrylist/EntryKind.h"

#include <QByteArray>
#include <array>
#include <string_view>

namespace {

// Only ASCII letters are folded, so bytes of 128 and above must match exactly; strings of
// different lengths never match.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

EntryKind EntryKindOf(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    const std::string_view n(utf8.constData(), size_t(utf8.size()));
    // A name of four bytes or fewer is its own extension, so a name that is just ".png" is PNG.
    // "a.jpeg" ends in "jpeg", matches no extension and gives None.
    const std::string_view ext = n.size() > 4 ? n.substr(n.size() - 4) : n;

    // First matching test wins, in this order.
    if (SameIgnoringCase(n, "iTunesArtwork")) return EntryKind::Artwork;
    if (SameIgnoringCase(ext, ".jpg")) return EntryKind::JPEG;
    if (SameIgnoringCase(ext, ".png")) return EntryKind::PNG;
    if (SameIgnoringCase(ext, ".tif")) return EntryKind::TIFF;
    if (SameIgnoringCase(n, "iTunesMetadata.plist")) return EntryKind::Metadata;
    if (SameIgnoringCase(n, "Info.plist")) return EntryKind::Plist;
    if (SameIgnoringCase(ext, ".txt")) return EntryKind::Text;
    static constexpr std::array<std::string_view, 8> kMedia = {
        ".caf", ".wav", ".aif", ".avi", ".m4a", ".mp3", ".mp4", ".m4v"};
    // Each of the eight media extensions is tested in turn.
    for (auto m : kMedia)
        if (SameIgnoringCase(ext, m)) return EntryKind::Media;
    // Any other name.
    return EntryKind::None;
}

std::int32_t PicTypeOf(EntryKind kind) {
    switch (kind) {
    case EntryKind::Artwork:
    // Artwork is JPEG data, so it shares JPEG's type.
    case EntryKind::JPEG: return kPicJPEG;
    case EntryKind::PNG: return kPicPNG;
    case EntryKind::TIFF: return kPicTIFF;
    case EntryKind::Metadata: return kPicMetadata;
    case EntryKind::Plist: return kPicPlist;
    case EntryKind::Text: return kPicText;
    case EntryKind::Media: return kPicMedia;
    case EntryKind::None: break;
    }
    // Reached for None, and for any value outside the enum.
    return -1;
}
