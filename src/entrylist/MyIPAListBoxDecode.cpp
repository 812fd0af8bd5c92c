// Decoding a row's entry and the row cache.
#include "entrylist/MyIPAListBox.h"

#include "app/ExceptionTrap.h"

#include "entrylist/AheadPictures.h"
#include "kit/MyGlobal.h"
#include "kit/PNGReaderMBS.h"
#include "kit/PictureDecoders.h"
#include "plist/BplistClass.h"

namespace {

// What a row's picture and mask occupy; pixels shared among them (copies
// share until written, and a decoded picture may share one image with its
// mask) count once.
std::uint64_t PictureBytes(const PicturePtr& pic, const PicturePtr& mask) {
    return std::uint64_t(Picture::HeldBytesOf({pic.get(), pic ? pic->Mask().get() : nullptr, mask.get()}));
}

}  // namespace

PicturePtr MyIPAListBox::GetIPAPicture(int row) {
    ClearEntryState();

    EntryRow* r = Row(row);
    if (!r) return nullptr;

    const QString name = r->text(0);
    const EntryKind kind = EntryKindOf(name);
    mPicType = PicTypeOf(kind);

    switch (kind) {
    case EntryKind::Artwork:
        // Not cached: decoded on every call.
        mFixPic = JPEGStringToPictureMBS(r->mBytes, true);
        mFixPicFile = mArtWrkFile;
        return mFixPic;
    case EntryKind::Metadata:
    case EntryKind::None:
        return nullptr;
    default:
        break;
    }

    r->mLastUse = ++mUseTick;
    if (!r->mDecoded) {
        try {
            DecodeRow(*r, kind, name);
        } catch (const std::bad_alloc&) {
            // Out of memory: reported now, and the row is cached as one that
            // did not decode, so selecting it again does not report it again.
            ExceptionTrap::ReportCurrent("decoding an entry");
            r->mDecoded = true;
            r->mPic = r->mMsk = nullptr;
            r->mFile = nullptr;
            r->mFileFailed = kind == EntryKind::Media;
            r->mKept.clear();
            r->mKeptIsBytes = false;
        }
        r->mPictureBytes = PictureBytes(r->mPic, r->mMsk);
        mPictureCacheBytes += r->mPictureBytes;
        KeepPictureCacheInBudget(*r);
    }

    // The state comes from the row's cache, whether it was just filled or not.
    switch (kind) {
    case EntryKind::JPEG:
        mFixPic = r->mPic;
        mFixRawData = r->Kept();
        break;
    case EntryKind::PNG:
        mFixPic = r->mPic;
        mFixMsk = r->mMsk;
        mFixPicFile = r->mFile;
        mFixRawData = r->Kept();
        break;
    case EntryKind::TIFF:
        mFixPic = r->mPic;
        mFixMsk = r->mMsk;
        mFixRawData = r->Kept();
        break;
    case EntryKind::Plist:
    case EntryKind::Text:
        mFixRawData = r->Kept();
        break;
    case EntryKind::Media:
        mFixPicFile = r->mFile;
        mFixPicFileFailed = r->mFileFailed;
        break;
    default:
        break;
    }
    return mFixPic;
}

void MyIPAListBox::DecodeRow(EntryRow& r, EntryKind kind, const QString& name) {
    const std::string& bytes = r.mBytes.str();
    PicturePtr pic, msk;
    FolderItemPtr file;
    std::string kept;         // a text of its own (the property list's rendering)
    bool keptIsBytes = false; // or the entry's bytes, referred to rather than copied

    switch (kind) {
    case EntryKind::JPEG:
    case EntryKind::PNG: {
        std::optional<DecodedPicture> d;
        if (auto ahead = mAhead.find(r.Serial()); ahead != mAhead.end()) {
            d = std::move(ahead->second);
            mAhead.erase(ahead);
        } else {
            d = AheadPictures::Decode(kind, bytes);
        }
        if (d) {
            pic = std::move(d->pic);
            msk = std::move(d->msk);
            keptIsBytes = d->keptIsBytes;
        } else {
            // A PNG no PNG reader takes: the system's decoders, through scratch files.
            pic = MyGlobal::StringToPictureZRV(bytes, std::string(), std::string());
            if (pic)
                if (PicturePtr m = pic->Mask(true)) msk = CloneMBS(m);
            keptIsBytes = pic != nullptr;
        }
        break;
    }

    case EntryKind::TIFF: {
        PictureWithMaskPtr o = TIFFStringToTiffPictureMBS(bytes);
        if (o && o->Pict) {
            pic = o->Pict;
            msk = o->Mask;
        } else {
            pic = TIFFStringToPictureMBS(bytes);
        }
        keptIsBytes = pic != nullptr;
        break;
    }

    case EntryKind::Plist: {
        BplistClass reader(bytes);
        reader.mNumbering = false;
        kept = reader.GetText();
        break;
    }

    case EntryKind::Text:
        keptIsBytes = true;  // shown as UTF-8, bytes unchanged
        break;

    case EntryKind::Media:
        file = WriteMediaFile(r, name);
        break;

    default:
        return;
    }

    r.mDecoded = true;
    r.mPic = std::move(pic);
    r.mMsk = std::move(msk);
    r.mFileFailed = kind == EntryKind::Media && !file;
    r.mFile = std::move(file);
    r.mKept = std::move(kept);
    r.mKeptIsBytes = keptIsBytes;
}

FolderItemPtr MyIPAListBox::WriteMediaFile(const EntryRow& r, const QString& name) const {
    // Each row gets a sub-folder of its own, so two entries with the same file
    // name (two "tap.caf" in different folders) keep their own bytes, while
    // the file keeps the entry's name for exports.
    if (!mOpfFolder) return nullptr;
    FolderItemPtr place = mOpfFolder->Child("entry" + std::to_string(r.Serial()));
    if (!place || !place->CreateAsFolder()) return nullptr;
    FolderItemPtr file = place->Child(name.toStdString());
    if (!file || !file->WriteAll(r.mBytes)) return nullptr;
    return file;
}

void MyIPAListBox::AdoptAheadPictures(AheadPictures pictures) {
    for (int i = 0; i < RowCount() && !pictures.Empty(); ++i)
        if (std::optional<DecodedPicture> d = pictures.Take(i)) mAhead[Row(i)->Serial()] = std::move(*d);
}

void MyIPAListBox::DropAheadPictures() { mAhead.clear(); }

void MyIPAListBox::KeepPictureCacheInBudget(const EntryRow& keep) {
    while (mPictureCacheBytes > mPictureCacheBudget) {
        EntryRow* oldest = nullptr;
        for (int i = 0; i < RowCount(); ++i) {
            EntryRow* r = Row(i);
            if (r && r != &keep && r->mPictureBytes > 0 && (!oldest || r->mLastUse < oldest->mLastUse)) oldest = r;
        }
        if (!oldest) return;
        // Only picture rows hold picture bytes; they have no scratch file, so
        // decoding them again writes nothing.
        mPictureCacheBytes -= oldest->mPictureBytes;
        oldest->mPictureBytes = 0;
        oldest->mDecoded = false;
        oldest->mPic = nullptr;
        oldest->mMsk = nullptr;
        oldest->mKept.clear();
        oldest->mKeptIsBytes = false;
    }
}
