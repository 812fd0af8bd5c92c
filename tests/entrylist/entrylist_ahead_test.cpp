#include <gtest/gtest.h>

#include "EntryFixtures.h"
#include "TestApp.h"
#include "entrylist/AheadPictures.h"
#include "entrylist/MyIPAListBox.h"

namespace {

struct AppFirst {
    AppFirst() { EnsureTestApp(); }
};

std::string Jpeg() { return entryfix::Encode(entryfix::TwoBandImage(), "jpg"); }

ListedEntry Listed(const std::string& path, std::string bytes) {
    ListedEntry e;
    e.storedPath = path;
    e.name = SplitEntryName(path);
    e.opened = true;
    e.bytes = std::move(bytes);
    return e;
}

}  // namespace

// A picture decoded ahead is what the row would decode itself: same pixels,
// same mask and the same choice of keeping the entry's bytes; what only the
// system's fallback reads, and what is no picture, is left to the row.
TEST(AheadPictures, DecodeAsTheRowWould) {
    AppFirst app;
    struct Case {
        const char* name;
        std::string bytes;
        bool ahead;
    };
    const Case cases[] = {
        {"cgbi.png", entryfix::EncodeCgBI(entryfix::AlphaImage()), true},
        {"plain.png", entryfix::Encode(entryfix::AlphaImage(), "PNG"), true},
        {"photo.jpg", Jpeg(), true},
        {"broken.jpg", "\xFF\xD8 not really", true},
        {"fake.png", Jpeg(), false},  // JPEG data under a PNG name: the fallback's
        {"notes.txt", "hello", false},
        {"Info.plist", "<plist/>", false},
    };
    for (const Case& c : cases) {
        MyIPAListBox lb;
        ASSERT_TRUE(lb.CreatePackageFolders("Aheadipa"));
        const QString name = QString::fromUtf8(c.name);
        const int r = lb.AddEntryRow(name, name.section('.', -1), "0", "0", "", name, c.bytes);
        std::optional<DecodedPicture> d = AheadPictures::Decode(EntryKindOf(name), c.bytes);
        ASSERT_EQ(d.has_value(), c.ahead) << c.name;
        lb.GetIPAPicture(r);
        const EntryRow& row = *lb.Row(r);
        if (d) {
            ASSERT_EQ(bool(d->pic), bool(row.mPic)) << c.name;
            if (d->pic) {
                EXPECT_EQ(d->pic->Image(), row.mPic->Image()) << c.name;
            }
            ASSERT_EQ(bool(d->msk), bool(row.mMsk)) << c.name;
            if (d->msk) {
                EXPECT_EQ(d->msk->Image(), row.mMsk->Image()) << c.name;
            }
            EXPECT_EQ(d->keptIsBytes, row.mKeptIsBytes) << c.name;
        }
        lb.DeleteConvertFiles(true);
    }
}

// Only the rows opening shows: the first, and each "Default.png" in any letter case.
TEST(AheadPictures, ForListingTakesTheFirstRowAndEachDefaultPng) {
    AppFirst app;
    const std::string png = entryfix::Encode(entryfix::AlphaImage(), "PNG");
    PackageListing listing;
    for (const char* path : {"Payload/A.app/Icon.png", "Payload/A.app/Default@2x.png", "Payload/A.app/DEFAULT.PNG",
                             "Payload/A.app/._Default.png", "Payload/A.app/Other.png", "Payload/A.app/x/default.png",
                             "Payload/A.app/Default.png.txt"})
        listing.entries.push_back(Listed(path, png));
    AheadPictures ahead = AheadPictures::ForListing(listing);
    for (int i = 0; i < int(listing.entries.size()); ++i) {
        const bool expected = i == 0 || i == 2 || i == 5;
        EXPECT_EQ(ahead.Take(i).has_value(), expected) << listing.entries[size_t(i)].storedPath;
    }
    EXPECT_TRUE(ahead.Empty());
}

// Pictures whose headers declare more than is left of the budget are left to
// their rows (which bound what they keep), and are not decoded twice.
TEST(AheadPictures, LeavesToTheRowsWhatPassesTheBudget) {
    AppFirst app;
    const std::string small = entryfix::Encode(entryfix::TwoBandImage(16, 16), "PNG");
    const std::string large = entryfix::Encode(entryfix::TwoBandImage(200, 200), "PNG");  // 200,000 bytes held
    const std::string photo = entryfix::Encode(entryfix::TwoBandImage(200, 200), "jpg");
    PackageListing listing;
    for (const auto& [path, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"photo.jpg", photo}, {"Default.png", small}, {"a/Default.png", large}, {"b/Default.png", small}})
        listing.entries.push_back(Listed(path, bytes));
    AheadPictures tight = AheadPictures::ForListing(listing, 100'000);
    const bool tightTaken[] = {false, true, false, true};
    AheadPictures roomy = AheadPictures::ForListing(listing, 1'000'000);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tight.Take(i).has_value(), tightTaken[i]) << i;
        EXPECT_TRUE(roomy.Take(i).has_value()) << i;
    }
}

// A row given a picture decoded ahead takes it once; dropped pictures, and
// rows that were removed, are decoded by the row itself.
TEST(AheadPictures, RowsTakeAdoptedPicturesOnce) {
    AppFirst app;
    const std::string png = entryfix::Encode(entryfix::AlphaImage(), "PNG");
    PackageListing listing;
    listing.entries.push_back(Listed("Default.png", png));
    listing.entries.push_back(Listed("b/Default.png", png));
    MyIPAListBox lb;
    ASSERT_TRUE(lb.CreatePackageFolders("Adoptipa"));
    for (const ListedEntry& e : listing.entries)
        lb.AddEntryRow("Default.png", "png", "0", "0", "", QString::fromStdString(e.storedPath), e.bytes);
    AheadPictures ahead = AheadPictures::ForListing(listing);
    AheadPictures copy = ahead;
    const PicturePtr first = copy.Take(0)->pic, second = copy.Take(1)->pic;
    lb.AdoptAheadPictures(std::move(ahead));
    EXPECT_EQ(lb.GetIPAPicture(0), first);
    lb.DropAheadPictures();
    const PicturePtr own = lb.GetIPAPicture(1);
    ASSERT_TRUE(own);
    EXPECT_NE(own, second);  // dropped: decoded by the row
    EXPECT_EQ(own->Image(), second->Image());
    lb.DeleteConvertFiles(true);
}
