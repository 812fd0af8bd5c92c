#include "entrylist/AheadPictures.h"

#include "entrylist/EntryRow.h"
#include "kit/PNGReaderMBS.h"
#include "kit/PngDecoder.h"
#include "kit/PictureDecoders.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// What the entry's picture would hold at most (colour and mask), from its
// header; 0 when the header gives no size.
std::uint64_t DeclaredBytes(EntryKind kind, const std::string& bytes) {
    QSize size;
    if (kind == EntryKind::PNG) {
        PngInfo info;
        if (PngDecoder::ReadInfo(bytes, info) == PngError::None) size = QSize(int(info.width), int(info.height));
    } else if (kind == EntryKind::JPEG) {
        QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
        QBuffer device(&data);
        if (device.open(QIODevice::ReadOnly)) size = QImageReader(&device, "jpeg").size();
    }
    if (!size.isValid()) return 0;
    return std::uint64_t(size.width()) * std::uint64_t(size.height()) * 5;
}

std::uint64_t PixelBytes(const DecodedPicture& d) {
    return std::uint64_t(Picture::HeldBytesOf({d.pic.get(), d.pic ? d.pic->Mask().get() : nullptr, d.msk.get()}));
}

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
                out.pic = CloneMBS(reader.Pict);
                out.msk = CloneMBS(reader.Mask);
                special = out.pic != nullptr;
            }
        }
        if (!out.pic) {
            if (PictureWithMaskPtr o = PNGStringToPNGPictureMBS(bytes, 0.0, false)) {
                out.pic = CloneMBS(o->Pict);
                out.msk = CloneMBS(o->Mask);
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

AheadPictures AheadPictures::ForListing(const PackageListing& listing, std::uint64_t budget) {
    AheadPictures out;
    std::uint64_t held = 0;
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        const ListedEntry& e = listing.entries[i];
        const QString name = EntryRow::NameText(e.name.lastPart);
        if (i != 0 && !ShownAtOpening(name)) continue;
        try {
            // A picture too large for what is left is decoded by its row, once.
            const EntryKind kind = EntryKindOf(name);
            if (held + DeclaredBytes(kind, e.bytes) > budget) continue;
            std::optional<DecodedPicture> d = Decode(kind, e.bytes);
            if (!d) continue;
            held += PixelBytes(*d);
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
