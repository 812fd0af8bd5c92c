/*
 * Table-driven check of EntryKindOf and PicTypeOf: each name is classified, and the kind it gets
 * is mapped to a pic type, with EntryKind::None paired with -1. Whole names identify artwork,
 * metadata and Info.plist, and the last four characters identify the other kinds, ignoring ASCII
 * letter case.
 */
#include <gtest/gtest.h>

#include "entrylist/EntryKind.h"

namespace {

// One expected result: the name, the kind it must get, and the value PicTypeOf must return for
// that kind.
struct KindCase {
    const char* name;
    EntryKind kind;
    int picType;
};

TEST(EntryKindOf, DecidesByNameAndLastFourBytesIgnoringCase) {
    // The tail is checked after the whole name, so Info.plist.TXT is Text and iTunesArtwork.png is
    // PNG, while five-letter extensions and the three-letter bare png match nothing.
    const KindCase cases[] = {
        {"iTunesArtwork", EntryKind::Artwork, 0},
        {"ITUNESARTWORK", EntryKind::Artwork, 0},
        {"photo.jpg", EntryKind::JPEG, 0},
        {"photo.JPG", EntryKind::JPEG, 0},
        {"ICON.PNG", EntryKind::PNG, 1},
        {"Default.Png", EntryKind::PNG, 1},
        {".png", EntryKind::PNG, 1},
        {"iTunesArtwork.png", EntryKind::PNG, 1},
        {"scan.TIF", EntryKind::TIFF, 3},
        {"iTunesMetadata.plist", EntryKind::Metadata, 2},
        {"itunesmetadata.PLIST", EntryKind::Metadata, 2},
        {"Info.plist", EntryKind::Plist, 5},
        {"info.plist", EntryKind::Plist, 5},
        {"readme.txt", EntryKind::Text, 6},
        {"Info.plist.TXT", EntryKind::Text, 6},
        {"tap.caf", EntryKind::Media, 7},
        {"a.WAV", EntryKind::Media, 7},
        {"a.aif", EntryKind::Media, 7},
        {"a.avi", EntryKind::Media, 7},
        {"a.M4A", EntryKind::Media, 7},
        {"a.mp3", EntryKind::Media, 7},
        {"a.mp4", EntryKind::Media, 7},
        {"a.m4v", EntryKind::Media, 7},
        // Never listed, and not a kind here either.
        {"photo.jpeg", EntryKind::None, -1},
        {"scan.tiff", EntryKind::None, -1},
        {"png", EntryKind::None, -1},
        {"", EntryKind::None, -1},
        {"Other.plist", EntryKind::None, -1},
        {"iTunesArtwork2", EntryKind::None, -1},
        // Only ASCII letters fold: a dotless capital I is not "i".
        {"\xC4\xB0nfo.plist", EntryKind::None, -1},
    };
    for (const auto& c : cases) {
        const EntryKind k = EntryKindOf(QString::fromUtf8(c.name));
        // Each failure prints the name, so the row of the table that failed can be seen directly.
        EXPECT_EQ(k, c.kind) << c.name;
        EXPECT_EQ(PicTypeOf(k), c.picType) << c.name;
    }
}

}  // namespace
