// What kind of entry a row holds, decided from its file name alone.
#pragma once

#include <QString>
#include <cstdint>

// The values of MyIPAListBox::mPicType (4 is unused).
enum PicType : std::int32_t {
    kPicJPEG = 0,
    kPicPNG = 1,
    kPicMetadata = 2,
    kPicTIFF = 3,
    kPicPlist = 5,
    kPicText = 6,
    kPicMedia = 7,
};

enum class EntryKind {
    Artwork,   // the root "iTunesArtwork" (JPEG without extension), decoded on every call
    JPEG,
    PNG,
    TIFF,
    Metadata,  // "iTunesMetadata.plist": shown from the metadata record, never decoded
    Plist,     // "Info.plist"
    Text,
    Media,     // sound or movie, handed to the player as a file
    None,      // a name no listed entry has
};

// The kind of the entry called name (column 0). The last four bytes of the
// UTF-8 name are its extension; every comparison ignores ASCII letter case.
EntryKind EntryKindOf(const QString& name);

// The PicType of a kind; -1 for None.
std::int32_t PicTypeOf(EntryKind kind);
