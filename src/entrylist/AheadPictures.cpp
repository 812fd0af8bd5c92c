#include "entrylist/AheadPictures.h"

#include "entrylist/EntryRow.h"
#include "kit/PNGReaderMBS.h"
#include "kit/PictureDecoders.h"

namespace {

PicturePtr CopyOf(const PicturePtr& pic) { return pic ? CloneMBS(pic) : nullptr; }

}  // namespace

bool AheadPictures::ShownAtOpening(const QString& name) {
    return name.compare(u"Default.png", Qt::CaseInsensitive) == 0;
}

std::optional<DecodedPicture> AheadPictures::Decode(EntryKind kind, const std::string& bytes) {
    DecodedPicture out;
    switch (kind) {
    case EntryKind::JPEG:
        out.pic = JPEGStringToPictureMBS(bytes, true);
        out.keptIsBytes = true;  // kept also when nothing decoded
        return out;
    case EntryKind::PNG: {
        bool special = false;
        {
            PNGReaderMBS reader;
            if (reader.OpenSpecialData(bytes) && reader.ApplyOptions(0.0) && reader.ReadPicture()) {
                // Copies, so nothing outlives the reader by reference.
                out.pic = CopyOf(reader.Pict);
                out.msk = CopyOf(reader.Mask);
                special = out.pic != nullptr;
            }
        }
        if (!out.pic) {
            if (PictureWithMaskPtr o = PNGStringToPNGPictureMBS(bytes, 0.0, false)) {
                out.pic = CopyOf(o->Pict);
                out.msk = CopyOf(o->Mask);
            }
        }
        if (!out.pic) return std::nullopt;  // the fallback's turn
        // Only a picture the special reader did not give is exported as stored.
        out.keptIsBytes = !special;
        return out;
    }
    default:
        return std::nullopt;
    }
}

AheadPictures AheadPictures::ForListing(const PackageListing& listing) {
    AheadPictures out;
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        const ListedEntry& e = listing.entries[i];
        const QString name = EntryRow::NameText(e.name.lastPart);
        if (i != 0 && !ShownAtOpening(name)) continue;
        try {
            if (std::optional<DecodedPicture> d = Decode(EntryKindOf(name), e.bytes))
                out.mByIndex.emplace(int(i), std::move(*d));
        } catch (...) {
            // Decoded (and reported) by its row when it is shown.
        }
    }
    return out;
}

std::optional<DecodedPicture> AheadPictures::Take(int index) {
    auto it = mByIndex.find(index);
    if (it == mByIndex.end()) return std::nullopt;
    DecodedPicture d = std::move(it->second);
    mByIndex.erase(it);
    return d;
}
