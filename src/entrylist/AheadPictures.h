// Pictures of the rows opening a package shows (the first row and each
// "Default.png"), decoded on the thread that reads the package ahead of its
// window, so showing them takes them instead of decoding them again.
#pragma once

#include "entrylist/EntryKind.h"
#include "package/PackageListing.h"
#include "platform/Picture.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct DecodedPicture {
    PicturePtr pic;
    PicturePtr msk;
    bool keptIsBytes = false;  // the entry's bytes are kept for export
};

class AheadPictures {
public:
    // Whether opening shows the row with this column-0 name (the first row is
    // shown in any case).
    static bool ShownAtOpening(const QString& name);

    // Decodes a JPEG or PNG entry as its row would; nothing for other kinds
    // and for a PNG only the system's fallback decoder takes (that one needs
    // the program's scratch folders). Safe on any thread.
    static std::optional<DecodedPicture> Decode(EntryKind kind, const std::string& bytes);

    // Pixel bytes the pictures decoded ahead may hold together; the rows'
    // own cache bounds what they keep from there on.
    static constexpr std::uint64_t kBudget = std::uint64_t(256) << 20;

    // The pictures of the listing's shown rows, by entry index. An entry that
    // fails to decode, for any reason, is left to its row, and so is one whose
    // header declares a picture larger than what is left of the budget.
    static AheadPictures ForListing(const PackageListing& listing, std::uint64_t budget = kBudget);

    // The picture decoded for the entry at index, taken out.
    std::optional<DecodedPicture> Take(int index);
    bool Empty() const { return mByIndex.empty(); }

private:
    std::map<int, DecodedPicture> mByIndex;
};
