/*
 * Tests how GetIPAPicture decodes a row into the list's current-entry state and caches the result
 * on the row. Each call replaces mPicType, mFixPic, mFixMsk, mFixRawData, mFixPicFile and
 * mFixPicFileFailed, choosing by entry kind: JPEG and artwork 0, PNG 1, metadata 2, TIFF 3, plist
 * 5, text 6, sound 7. A decoded row keeps mDecoded, mPic, mMsk, mFile and its kept bytes, which
 * refer to mBytes unless mKeptIsBytes is false, so a second call reads the cache and decodes or
 * writes nothing. Sounds are written as scratch files under mOpfFolder, and the pictures held by
 * rows stay within mPictureCacheBudget by dropping the one used longest ago.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EntryFixtures.h"
#include "TestApp.h"
#include "entrylist/MyIPAListBox.h"
#include "plist/BplistClass.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened reads as empty.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files below a folder, sub-folders included.
int FileCount(const fs::path& folder) {
    // Only regular files count, so empty sub-folders left behind still give zero.
    int n = 0;
    for (auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) ++n;
    return n;
}

// Made before the list: widgets need the application first.
struct AppFirst {
    AppFirst() { EnsureTestApp(); }
};

class EntryDecoding : public ::testing::Test {
protected:
    void SetUp() override {
        // Scratch folders for the rows, emptied before each test and removed after it.
        ASSERT_TRUE(lb.CreatePackageFolders("Demoipa"));
        lb.DeleteConvertFiles(false);
    }
    void TearDown() override { lb.DeleteConvertFiles(true); }

    int Add(const QString& name, std::string bytes) {
        const QString path = "Payload/Demo.app/" + name;
        return lb.AddEntryRow(name, name.section('.', -1), QString::number(bytes.size()), "0",
                              "", path, std::move(bytes));
    }

    AppFirst app;
    MyIPAListBox lb;
};

TEST_F(EntryDecoding, JpegKeepsItsBytesAndCachesThePicture) {
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    ASSERT_FALSE(jpg.empty());
    const int r = Add("photo.JPG", jpg);

    PicturePtr pic = lb.GetIPAPicture(r);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Width(), 16);
    // Pixel (2,2) lies in a strongly red band; JPEG loss calls for a threshold instead of an exact
    // value.
    EXPECT_EQ(qRed(pic->Pixel(2, 2)) > 150, true);
    EXPECT_EQ(lb.mPicType, 0);
    EXPECT_EQ(lb.mFixPic, pic);
    EXPECT_EQ(lb.mFixMsk, nullptr);
    EXPECT_EQ(lb.mFixPicFile, nullptr);
    EXPECT_EQ(lb.mFixRawData, jpg);
    EntryRow* row = lb.Row(r);
    EXPECT_TRUE(row->mDecoded);
    EXPECT_EQ(row->mPic, pic);
    EXPECT_EQ(row->mMsk, nullptr);
    EXPECT_EQ(row->mFile, nullptr);
    EXPECT_EQ(row->Kept(), jpg);
}

TEST_F(EntryDecoding, JpegThatDoesNotDecodeStillKeepsItsBytes) {
    // A failed decode is still marked decoded, so the row is not tried again, and its bytes are
    // kept for export.
    const int r = Add("broken.jpg", "not a jpeg at all");
    EXPECT_EQ(lb.GetIPAPicture(r), nullptr);
    EXPECT_EQ(lb.mFixRawData, "not a jpeg at all");
    EXPECT_TRUE(lb.Row(r)->mDecoded);
}

TEST_F(EntryDecoding, IPhonePngGivesPictureAndMaskAndNoKeptBytes) {
    const std::string cgbi = entryfix::EncodeCgBI(entryfix::AlphaImage());
    const int r = Add("Icon@2x.png", cgbi);

    PicturePtr pic = lb.GetIPAPicture(r);
    ASSERT_NE(pic, nullptr);
    ASSERT_NE(lb.mFixMsk, nullptr);
    EXPECT_EQ(lb.mPicType, 1);
    EXPECT_EQ(pic->Width(), 2);
    EXPECT_EQ(pic->Pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pic->Pixel(1, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(qGreen(pic->Pixel(0, 1)), 255);
    // The mask's red channel is inverted alpha: 0 opaque, 255 transparent, so half alpha gives
    // about 127.
    EXPECT_EQ(qRed(lb.mFixMsk->Pixel(0, 0)), 0);    // opaque
    EXPECT_EQ(qRed(lb.mFixMsk->Pixel(1, 0)), 255);  // transparent
    EXPECT_NEAR(qRed(lb.mFixMsk->Pixel(0, 1)), 127, 1);
    // No bytes are kept for an iPhone PNG, since its stored form is no standard PNG.
    EXPECT_TRUE(lb.mFixRawData.empty());  // exported as a new PNG
    EXPECT_EQ(lb.mFixPicFile, nullptr);
    EntryRow* row = lb.Row(r);
    EXPECT_EQ(row->mPic, pic);
    EXPECT_EQ(row->mMsk, lb.mFixMsk);
    EXPECT_TRUE(row->Kept().empty());
}

TEST_F(EntryDecoding, StandardPngIsReadByTheSpecialReaderToo) {
    const std::string png = entryfix::Encode(entryfix::AlphaImage(), "png");
    const int r = Add("Default.Png", png);
    // A standard PNG also goes through the reader that gives a mask, so it too keeps no bytes.
    PicturePtr pic = lb.GetIPAPicture(r);
    ASSERT_NE(pic, nullptr);
    ASSERT_NE(lb.mFixMsk, nullptr);
    EXPECT_EQ(qRed(lb.mFixMsk->Pixel(1, 0)), 255);
    EXPECT_TRUE(lb.mFixRawData.empty());
}

TEST_F(EntryDecoding, PngThatOnlyTheChainReadsKeepsItsBytesAndGetsAMadeMask) {
    // JPEG data stored under a .png name.
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    // Only the fallback chain reads this, so the bytes are kept and a mask is made on request, all
    // opaque (0) at the picture's width.
    const int r = Add("fake.png", jpg);
    PicturePtr pic = lb.GetIPAPicture(r);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(lb.mFixRawData, jpg);
    ASSERT_NE(lb.mFixMsk, nullptr);  // made on request: all opaque
    EXPECT_EQ(lb.mFixMsk->Width(), pic->Width());
    EXPECT_EQ(qRed(lb.mFixMsk->Pixel(3, 3)), 0);
}

TEST_F(EntryDecoding, TiffKeepsBytesOnlyWhenItDecodes) {
    const std::string tif = entryfix::Encode(entryfix::AlphaImage(), "tiff");
    ASSERT_FALSE(tif.empty());
    const int good = Add("scan.TIF", tif);
    const int bad = Add("bad.tif", std::string("II*\0garbage", 11));

    PicturePtr pic = lb.GetIPAPicture(good);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(lb.mPicType, 3);
    ASSERT_NE(lb.mFixMsk, nullptr);
    EXPECT_EQ(qRed(lb.mFixMsk->Pixel(1, 0)), 255);
    EXPECT_EQ(lb.mFixRawData, tif);
    EXPECT_EQ(lb.Row(good)->Kept(), tif);

    // The failed TIFF also clears the mask and bytes left by the good one: every call starts from
    // empty state.
    EXPECT_EQ(lb.GetIPAPicture(bad), nullptr);
    EXPECT_EQ(lb.mFixMsk, nullptr);
    EXPECT_TRUE(lb.mFixRawData.empty());
    EXPECT_TRUE(lb.Row(bad)->mDecoded);
}

TEST_F(EntryDecoding, KeptEntryBytesAreNotASecondCopy) {
    // A big entry is held once: the row's cache refers to its bytes.
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    const std::string tif = entryfix::Encode(entryfix::TwoBandImage(), "tiff");
    for (auto [name, bytes] : {std::pair<const char*, std::string>{"photo.jpg", jpg},
                               {"fake.png", jpg}, {"scan.tif", tif}, {"notes.txt", "some text"}}) {
        const int r = Add(name, bytes);
        lb.GetIPAPicture(r);
        const EntryRow* row = lb.Row(r);
        EXPECT_EQ(lb.mFixRawData, bytes) << name;
        // Same address: the row's kept bytes are its entry bytes, not a copy, and mKept stays
        // empty.
        EXPECT_EQ(row->Kept().data(), row->mBytes.data()) << name;
        EXPECT_TRUE(row->mKept.empty()) << name;
    }
}

TEST_F(EntryDecoding, CurrentEntryStateSharesTheKeptBytesOfTheRow) {
    // Selecting a row does not copy what the row keeps, however big it is.
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    const std::string tif = entryfix::Encode(entryfix::TwoBandImage(), "tiff");
    for (auto [name, bytes] : {std::pair<const char*, std::string>{"photo.jpg", jpg}, {"fake.png", jpg},
                               {"scan.tif", tif}, {"notes.txt", std::string(1000, 't')},
                               {"Info.plist", entryfix::BinaryPlist("CFBundleName", "Demo")}}) {
        const int r = Add(name, bytes);
        for (int pass = 0; pass < 2; ++pass) {  // decoding, then from the row's cache
            lb.GetIPAPicture(r);
            ASSERT_FALSE(lb.mFixRawData.empty()) << name;
            // The current state points into the row's kept bytes both on decoding and when read
            // back from the cache.
            EXPECT_EQ(lb.mFixRawData.data(), lb.Row(r)->Kept().data()) << name << " pass " << pass;
        }
    }
}

TEST_F(EntryDecoding, BinaryInfoPlistShowsItsTextAndXmlShowsNothing) {
    const int bin = Add("Info.plist", entryfix::BinaryPlist("CFBundleName", "Demo"));
    const int xml = Add("info.plist",
                        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleName</key>"
                        "<string>Demo</string></dict></plist>");
    // A binary plist shows as text, kept as the row's own copy since it differs from the entry
    // bytes.
    EXPECT_EQ(lb.GetIPAPicture(bin), nullptr);
    EXPECT_EQ(lb.mPicType, 5);
    EXPECT_NE(lb.mFixRawData.find("CFBundleName"), std::string::npos) << lb.mFixRawData;
    EXPECT_NE(lb.mFixRawData.find("Demo"), std::string::npos) << lb.mFixRawData;
    EXPECT_EQ(lb.Row(bin)->Kept(), lb.mFixRawData);
    // The rendering without reference numbers.
    BplistClass numbered(lb.Row(bin)->mBytes);
    // The default rendering numbers references; the row's text is the one with mNumbering off.
    ASSERT_NE(numbered.GetText(), lb.mFixRawData);
    BplistClass plain(lb.Row(bin)->mBytes);
    plain.mNumbering = false;
    EXPECT_EQ(plain.GetText(), lb.mFixRawData);

    // An XML plist gives no text at all, yet the row is still marked decoded.
    EXPECT_EQ(lb.GetIPAPicture(xml), nullptr);
    EXPECT_EQ(lb.mPicType, 5);
    EXPECT_TRUE(lb.mFixRawData.empty());
    EXPECT_TRUE(lb.Row(xml)->mDecoded);
}

TEST_F(EntryDecoding, TextKeepsItsBytesUnconverted) {
    // Shift-JIS, not UTF-8, so any conversion would change these bytes.
    const std::string sjis("\x82\xA0\x82\xA2 text", 9);  // Shift-JIS, not UTF-8
    const int r = Add("readme.TXT", sjis);
    EXPECT_EQ(lb.GetIPAPicture(r), nullptr);
    EXPECT_EQ(lb.mPicType, 6);
    EXPECT_EQ(lb.mFixRawData, sjis);
    EXPECT_EQ(lb.mFixPic, nullptr);
    EXPECT_EQ(lb.mFixPicFile, nullptr);
}

TEST_F(EntryDecoding, MetadataRowIsNeverDecoded) {
    const int r = Add("iTunesMetadata.plist", entryfix::BinaryPlist("itemName", "Demo"));
    const int t = Add("a.txt", "left over");
    // Decoding the text row first leaves bytes in the state, so the metadata call is seen to clear
    // them.
    lb.GetIPAPicture(t);
    EXPECT_EQ(lb.GetIPAPicture(r), nullptr);
    EXPECT_EQ(lb.mPicType, 2);
    EXPECT_TRUE(lb.mFixRawData.empty());  // the state was cleared
    // The metadata row is never cached or written out.
    EXPECT_FALSE(lb.Row(r)->mDecoded);
    EXPECT_EQ(FileCount(lb.mOpfFolder->Path()), 0);
}

TEST_F(EntryDecoding, ArtworkIsDecodedOnEveryCallAndPointsAtItsCopy) {
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    const int r = Add("iTunesArtwork", jpg);
    // Sets the type column to "jpg"; WriteArtworkCopy then writes the copy that mArtWrkFile names.
    lb.SetCell(r, 1, "jpg");
    ASSERT_TRUE(lb.WriteArtworkCopy(jpg));

    PicturePtr first = lb.GetIPAPicture(r);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lb.mPicType, 0);
    EXPECT_EQ(lb.mFixPicFile, lb.mArtWrkFile);
    EXPECT_TRUE(lb.mFixRawData.empty());
    EXPECT_EQ(lb.mFixMsk, nullptr);
    // Artwork is never cached: each call decodes again and points mFixPicFile at the copy.
    EXPECT_FALSE(lb.Row(r)->mDecoded);

    PicturePtr second = lb.GetIPAPicture(r);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);  // a new decoding
    EXPECT_FALSE(lb.Row(r)->mDecoded);

    // Without a copy (artwork that did not decode at opening) there is no file.
    lb.mArtWrkFile = nullptr;
    lb.GetIPAPicture(r);
    EXPECT_EQ(lb.mFixPicFile, nullptr);
}

TEST_F(EntryDecoding, SoundIsWrittenUnderItsNameAndCachedAsAFile) {
    const int r = Add("tap.caf", "caff sound bytes");
    EXPECT_EQ(lb.GetIPAPicture(r), nullptr);
    EXPECT_EQ(lb.mPicType, 7);
    ASSERT_NE(lb.mFixPicFile, nullptr);
    EXPECT_EQ(lb.mFixPicFile->Name(), "tap.caf");
    EXPECT_EQ(ReadFile(lb.mFixPicFile->Path()), "caff sound bytes");
    EXPECT_TRUE(lb.mFixRawData.empty());
    EXPECT_EQ(lb.Row(r)->mFile, lb.mFixPicFile);
    // Inside the window's temporary folder.
    const auto rel = fs::relative(lb.mFixPicFile->Path(), lb.mOpfFolder->Path());
    EXPECT_FALSE(rel.empty());
    EXPECT_NE(rel.string().substr(0, 2), "..");
}

TEST_F(EntryDecoding, ASoundWhoseScratchFileCannotBeWrittenSaysSo) {
    const int written = Add("a.caf", "sound a");
    const int lost = Add("b.caf", "sound b");
    const int text = Add("c.txt", "text");
    lb.GetIPAPicture(written);
    ASSERT_NE(lb.mFixPicFile, nullptr);
    EXPECT_FALSE(lb.mFixPicFileFailed);

    // No room for it: the temporary folder is a file now.
    const FolderItemPtr folder = lb.mOpfFolder;
    ASSERT_TRUE(folder->Child("blocker")->WriteAll("x"));
    lb.mOpfFolder = folder->Child("blocker");
    lb.GetIPAPicture(lost);
    lb.mOpfFolder = folder;
    EXPECT_EQ(lb.mFixPicFile, nullptr);
    EXPECT_TRUE(lb.mFixPicFileFailed);
    EXPECT_TRUE(lb.Row(lost)->mFileFailed);

    // Another row resets the failed flag; the cached failed row sets it again without retrying.
    lb.GetIPAPicture(text);
    EXPECT_FALSE(lb.mFixPicFileFailed);
    lb.GetIPAPicture(lost);  // from the cache: still failed
    EXPECT_TRUE(lb.mFixPicFileFailed);
}

TEST_F(EntryDecoding, TwoSoundsWithTheSameNameKeepTheirOwnBytes) {
    // Same name in different entry paths: each gets its own file under its name, so neither
    // overwrites the other.
    const int a = lb.AddEntryRow("tap.caf", "caf", "5", "5", "", "Payload/A.app/a/tap.caf", "first");
    const int b = lb.AddEntryRow("tap.caf", "caf", "6", "6", "", "Payload/A.app/b/tap.caf", "second");
    lb.GetIPAPicture(a);
    FolderItemPtr fa = lb.mFixPicFile;
    lb.GetIPAPicture(b);
    FolderItemPtr fb = lb.mFixPicFile;
    ASSERT_TRUE(fa && fb);
    EXPECT_NE(fa->Path(), fb->Path());
    EXPECT_EQ(fa->Name(), "tap.caf");
    EXPECT_EQ(fb->Name(), "tap.caf");
    EXPECT_EQ(ReadFile(fa->Path()), "first");
    EXPECT_EQ(ReadFile(fb->Path()), "second");
    lb.GetIPAPicture(a);
    EXPECT_EQ(ReadFile(lb.mFixPicFile->Path()), "first");

    // Emptying the folder takes both, sub-folders and all.
    lb.DeleteConvertFiles(false);
    EXPECT_FALSE(fa->Exists());
    EXPECT_FALSE(fb->Exists());
    EXPECT_TRUE(fs::is_empty(lb.mOpfFolder->Path()));
}

TEST_F(EntryDecoding, SecondCallDecodesNothingAndWritesNothing) {
    const int png = Add("Icon.png", entryfix::EncodeCgBI(entryfix::AlphaImage()));
    const int snd = Add("tap.caf", "sound");
    const int txt = Add("a.txt", "text");

    PicturePtr pic = lb.GetIPAPicture(png);
    PicturePtr msk = lb.mFixMsk;
    lb.GetIPAPicture(snd);
    FolderItemPtr file = lb.mFixPicFile;
    lb.GetIPAPicture(txt);
    ASSERT_TRUE(pic && msk && file);

    // Were anything decoded again, these bytes would change the result. The
    // text row's cache refers to its bytes, so its cache is marked instead.
    for (int r : {png, snd, txt}) lb.Row(r)->mBytes = "changed";
    lb.Row(txt)->mKeptIsBytes = false;
    lb.Row(txt)->mKept = "text";
    fs::remove(file->Path());

    EXPECT_EQ(lb.GetIPAPicture(png), pic);
    EXPECT_EQ(lb.mFixMsk, msk);
    EXPECT_EQ(lb.GetIPAPicture(snd), nullptr);
    EXPECT_EQ(lb.mFixPicFile, file);  // the same item, though gone from disk
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(FileCount(lb.mOpfFolder->Path()), 0);
    lb.GetIPAPicture(txt);
    EXPECT_EQ(lb.mFixRawData, "text");
}

TEST_F(EntryDecoding, EveryCallReplacesTheWholeState) {
    const int png = Add("Icon.png", entryfix::EncodeCgBI(entryfix::AlphaImage()));
    const int snd = Add("tap.caf", "sound");
    const int jpg = Add("x.jpg", "raw");
    // After the PNG, the sound call clears picture and mask; the JPEG clears the file; the PNG
    // again clears the bytes.
    lb.GetIPAPicture(png);
    lb.GetIPAPicture(snd);
    EXPECT_EQ(lb.mFixPic, nullptr);
    EXPECT_EQ(lb.mFixMsk, nullptr);
    EXPECT_NE(lb.mFixPicFile, nullptr);
    lb.GetIPAPicture(jpg);
    EXPECT_EQ(lb.mFixPicFile, nullptr);
    EXPECT_EQ(lb.mFixRawData, "raw");
    lb.GetIPAPicture(png);
    EXPECT_TRUE(lb.mFixRawData.empty());
    EXPECT_NE(lb.mFixMsk, nullptr);
}

TEST_F(EntryDecoding, ScratchFileThatCannotBeWrittenLeavesNoFile) {
    const int r = Add("tap.caf", "sound");
    // The temporary folder's place is taken by a plain file.
    const fs::path blocker = lb.mScratchParent->Path() / "blocker";
    std::ofstream(blocker) << "x";
    lb.mOpfFolder = FolderItem::At(blocker);
    EXPECT_EQ(lb.GetIPAPicture(r), nullptr);
    EXPECT_EQ(lb.mFixPicFile, nullptr);
    EXPECT_TRUE(lb.Row(r)->mDecoded);  // cached as failed
    fs::remove(blocker);
    // Reset so the fixture's cleanup does not act on the blocker path.
    lb.mOpfFolder = nullptr;

    // A list without folders, and a name that is no plain file name.
    MyIPAListBox bare;
    // A list with no folders created cannot make scratch files at all.
    const int s = bare.AddEntryRow("tap.caf", "caf", "5", "5", "", "tap.caf", "sound");
    EXPECT_EQ(bare.GetIPAPicture(s), nullptr);
    EXPECT_EQ(bare.mFixPicFile, nullptr);
}

TEST_F(EntryDecoding, EmptyAndGarbageBytesNeverCrash) {
    const char* names[] = {"iTunesArtwork", "a.jpg", "a.png", "a.tif", "iTunesMetadata.plist",
                           "Info.plist", "a.txt", "a.caf", "a.m4v"};
    // Empty bytes, a bare PNG signature, a plist header with nothing after it, and 5,000 bytes of
    // 0xFF, each under every kind of name.
    const std::string inputs[] = {std::string(), std::string("\x89PNG\r\n\x1a\n", 8),
                                  std::string("bplist00\xFF\xFF", 10), std::string(5000, '\xFF')};
    for (const auto& bytes : inputs)
        for (const char* name : names) {
            const int r = Add(name, bytes);
            lb.GetIPAPicture(r);
            EXPECT_EQ(lb.mFixPic, nullptr) << name;
            // The second call reads whatever the first one cached.
            lb.GetIPAPicture(r);
        }
    // An unreadable sound still gives its (empty) scratch file.
    const int r = Add("empty.caf", "");
    lb.GetIPAPicture(r);
    ASSERT_NE(lb.mFixPicFile, nullptr);
    EXPECT_EQ(lb.mFixPicFile->Length(), 0u);
    EXPECT_TRUE(lb.mFixPicFile->Exists());
    // An index out of range clears the state and gives nothing.
    EXPECT_EQ(lb.GetIPAPicture(lb.RowCount()), nullptr);
    EXPECT_EQ(lb.mFixPicFile, nullptr);
}

TEST_F(EntryDecoding, CachedResultFollowsItsRowThroughASort) {
    const int big = Add("big.png", entryfix::EncodeCgBI(entryfix::AlphaImage()));
    Add("small.txt", "tiny");
    ASSERT_EQ(big, 0);
    PicturePtr pic = lb.GetIPAPicture(big);
    ASSERT_NE(pic, nullptr);
    // Cached results stay with the row, not its index: after the descending sort big.png is row 1.
    lb.sortByColumn(0, Qt::DescendingOrder);  // small.txt first now
    ASSERT_EQ(lb.Cell(1, 0), "big.png");
    EXPECT_EQ(lb.GetIPAPicture(1), pic);
    lb.GetIPAPicture(0);
    EXPECT_EQ(lb.mFixRawData, "tiny");
}

}  // namespace

TEST_F(EntryDecoding, DecodedPicturesStayWithinTheirBudget) {
    // Three 64x64 pictures with masks take 64*64*5 bytes each; room for two.
    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(qRgba(10, 200, 30, 128));
    const std::string png = entryfix::Encode(img, "PNG");
    const int a = Add("a.png", png), b = Add("b.png", png), c = Add("c.png", png);
    // Each picture is 64*64*5 = 20,480 bytes, so a budget of 40,960 holds two.
    lb.mPictureCacheBudget = 2 * 64 * 64 * 5;

    const PicturePtr first = lb.GetIPAPicture(a);
    ASSERT_NE(first, nullptr);
    lb.GetIPAPicture(b);
    EXPECT_EQ(lb.GetIPAPicture(a), first);  // within the budget: the same object
    // Reading a again made b the one used longest ago, so adding c drops b.
    lb.GetIPAPicture(c);                    // over it: b, used longest ago, goes
    EXPECT_LE(lb.PictureCacheBytes(), lb.mPictureCacheBudget);
    EXPECT_TRUE(lb.Row(a)->mDecoded);
    EXPECT_FALSE(lb.Row(b)->mDecoded);
    EXPECT_EQ(lb.Row(b)->mPic, nullptr);
    EXPECT_TRUE(lb.Row(c)->mDecoded);

    // A dropped row decodes again to the same pixels.
    const PicturePtr again = lb.GetIPAPicture(b);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Pixel(5, 5), first->Pixel(5, 5));
    ASSERT_NE(lb.mFixMsk, nullptr);
    // Filled with alpha 128, so the inverted mask gives 255 − 128 = 127.
    EXPECT_EQ(lb.mFixMsk->Pixel(5, 5), qRgb(127, 127, 127));

    EXPECT_FALSE(lb.Row(a)->mDecoded);  // now a was used longest ago

    // One picture larger than the whole budget is still kept while it is in use.
    lb.mPictureCacheBudget = 1;
    const PicturePtr alone = lb.GetIPAPicture(a);
    EXPECT_EQ(lb.GetIPAPicture(a), alone);
    EXPECT_TRUE(lb.Row(a)->mDecoded);
    EXPECT_FALSE(lb.Row(b)->mDecoded);
    EXPECT_FALSE(lb.Row(c)->mDecoded);
    EXPECT_EQ(lb.PictureCacheBytes(), lb.Row(a)->mPictureBytes);
}
