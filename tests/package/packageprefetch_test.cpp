/*
 * Checks PackagePrefetch, which is started on a package path and later gives back, through Take,
 * what it read from that file in advance: the listing, decoded artwork, an optional icon, parsed
 * metadata and the result of a caller's step. Each case writes a zip into a ScratchDir, calls
 * Start, then calls Take with a FolderItem for a path. Results are compared with a direct
 * ReadPackageListing or with an icon built by ipaIconModule. Take gives a result only for the
 * started path, and only while that file is unchanged, and only once. A second Start is ignored,
 * and Finish drops whatever was read.
 */
#include "package/PackagePrefetch.h"

#include "TestZip.h"
#include "package/ipaIconModule.h"
#include "platform/PrivateTemp.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <fstream>

namespace {

// A fresh private folder for one case, deleted with all its contents when the object goes out of
// scope. The destructor skips deletion when MakeUniqueFolder gave null.
struct ScratchDir {
    FolderItemPtr dir = PrivateTemp::MakeUniqueFolder("prefetch-test");
    ~ScratchDir() {
        if (dir) dir->DeleteTree();
    }
    // Builds a path inside the folder, so each case's files stay within the folder that is
    // deleted.
    std::filesystem::path operator/(const char* name) const { return dir->Path() / name; }
};

// Encodes a solid w×h image as JPEG bytes in memory so it can be stored as the package's artwork
// entry. Tests later check the decoded width and height, so only the size matters, not the colour.
std::string Jpeg(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "jpg");
    return out.toStdString();
}

// A package with a top-level artwork entry and a metadata entry besides two payload files, so the
// listing's artwork and metadata rows are both set.
std::vector<TestZipEntry> Package() {
    return {{"iTunesArtwork", Jpeg(64, 48)},
            {"iTunesMetadata.plist", "<plist><dict/></plist>"},
            {"Payload/A.app/readme.txt", "hello"},
            {"Payload/A.app/Default.png", std::string(300, 'p')}};
}

// Compares two listings field by field. The size is asserted first so the indexed loop never reads
// past the shorter list.
void ExpectSameListing(const PackageListing& a, const PackageListing& b) {
    ASSERT_EQ(a.entries.size(), b.entries.size());
    EXPECT_EQ(a.comment, b.comment);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.artworkRow, b.artworkRow);
    EXPECT_EQ(a.metadataRow, b.metadataRow);
    for (size_t i = 0; i < a.entries.size(); ++i) {
        EXPECT_EQ(a.entries[i].storedPath, b.entries[i].storedPath);
        EXPECT_EQ(a.entries[i].bytes, b.entries[i].bytes);
        EXPECT_EQ(a.entries[i].date, b.entries[i].date);
    }
}

}  // namespace

// The taken listing must equal a fresh read of the same file, and the artwork must be decoded at
// 64×48. With no icon size passed to Start, no icon is made, and a second Take returns nothing.
TEST(PackagePrefetch, TakesTheListingAndArtworkOfTheSameUnchangedFile) {
    ScratchDir d;
    const auto path = d / "App.ipa";
    ASSERT_TRUE(WriteTestZip(path, Package(), "note"));
    PackagePrefetch prefetch;
    prefetch.Start(path);
    std::optional<PrefetchedPackage> got = prefetch.Take(FolderItem(path));
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->failure);
    ExpectSameListing(got->listing, ReadPackageListing(FolderItem(path)));
    ASSERT_TRUE(got->artwork);
    EXPECT_EQ(got->artwork->Width(), 64);
    EXPECT_EQ(got->artwork->Height(), 48);
    EXPECT_FALSE(got->icon);  // no icon size given
    // Given once.
    EXPECT_FALSE(prefetch.Take(FolderItem(path)));
}

// Each case stores a different softwareIconNeedsShine value, or no metadata entry at all, and
// starts with a 40×30 icon size. Both <true/> and <string>YES</string> count as gloss, while
// <false/> and a missing plist do not.
TEST(PackagePrefetch, MakesTheIconAtTheSizeGivenWithTheGlossTheMetadataAsks) {
    struct Case {
        const char* shineValue;  // nullptr: no metadata entry
        bool shine;
    };
    const Case cases[] = {{"<true/>", true}, {"<string>YES</string>", true}, {"<false/>", false}, {nullptr, false}};
    for (const Case& c : cases) {
        ScratchDir d;
        const auto path = d / "App.ipa";
        std::vector<TestZipEntry> entries = {{"iTunesArtwork", Jpeg(64, 48)}};
        if (c.shineValue)
            entries.push_back({"iTunesMetadata.plist", std::string("<?xml version=\"1.0\"?><plist><dict>"
                                                                   "<key>softwareIconNeedsShine</key>") +
                                                           c.shineValue + "</dict></plist>"});
        ASSERT_TRUE(WriteTestZip(path, entries));
        PackagePrefetch prefetch;
        // The options are icon width, icon height and an empty step. A non-zero size is what makes
        // Take carry an icon.
        prefetch.Start(path, {40, 30, {}});
        std::optional<PrefetchedPackage> got = prefetch.Take(FolderItem(path));
        ASSERT_TRUE(got && got->icon) << (c.shineValue ? c.shineValue : "none");
        EXPECT_EQ(got->iconShine, c.shine) << (c.shineValue ? c.shineValue : "none");
        // The metadata read once, for the gloss and for the window.
        ASSERT_EQ(bool(got->info), c.shineValue != nullptr);
        if (got->info) {
            EXPECT_EQ(ipaIconModule::NeedsShine(got->info->mSoftwareIconNeedsShine), c.shine);
        }
        EXPECT_EQ(got->icon->Width(), 40);
        EXPECT_EQ(got->icon->Height(), 30);
        // The icon must be pixel-identical to one made from the same prefetched artwork with the
        // same gloss flag, so the prefetch uses the same icon path as a direct call.
        const PicturePtr expected = ipaIconModule::MakeAppIconFromPicture(got->artwork, c.shine, 40, 30);
        EXPECT_EQ(got->icon->Image(), expected->Image());
    }
}

// The third option is a step run on the listing. Its return value is kept in extra as a std::any,
// and an exception it throws is kept in failure instead of escaping from Take.
TEST(PackagePrefetch, RunsTheCallersStepOnTheListingAndKeepsWhatItThrows) {
    ScratchDir d;
    const auto path = d / "App.ipa";
    ASSERT_TRUE(WriteTestZip(path, Package()));
    {
        PackagePrefetch prefetch;
        prefetch.Start(path, {0, 0, [](const PackageListing& l) { return std::any(l.entries.size()); }});
        std::optional<PrefetchedPackage> got = prefetch.Take(FolderItem(path));
        ASSERT_TRUE(got && got->extra.has_value());
        // The step returned the entry count, so the any holds a size_t equal to the listing's
        // size.
        EXPECT_EQ(std::any_cast<size_t>(got->extra), got->listing.entries.size());
        EXPECT_FALSE(got->failure);
    }
    PackagePrefetch prefetch;
    prefetch.Start(path, {0, 0, [](const PackageListing&) -> std::any { throw std::bad_alloc(); }});
    std::optional<PrefetchedPackage> got = prefetch.Take(FolderItem(path));
    ASSERT_TRUE(got && got->failure);
    // The stored exception_ptr must rethrow the very type the step threw, here std::bad_alloc.
    EXPECT_THROW(std::rethrow_exception(got->failure), std::bad_alloc);
}

// After starting on App.ipa, every listed case makes Take return nothing. The cases are: asking
// for another file, moving the modification time forward at the same size, appending one byte,
// renaming Other.ipa over it, and deleting it. After::Nothing is not among the cases.
TEST(PackagePrefetch, GivesNothingForAnotherOrAChangedFile) {
    enum class After { Nothing, OtherFile, Rewritten, Appended, Replaced, Removed };
    const After cases[] = {After::OtherFile, After::Rewritten, After::Appended, After::Replaced, After::Removed};
    for (After after : cases) {
        ScratchDir d;
        const auto path = d / "App.ipa";
        const auto other = d / "Other.ipa";
        ASSERT_TRUE(WriteTestZip(path, Package()));
        ASSERT_TRUE(WriteTestZip(other, Package()));
        PackagePrefetch prefetch;
        prefetch.Start(path);
        std::filesystem::path taken = path;
        switch (after) {
            case After::OtherFile: taken = other; break;
            case After::Rewritten: {
                // Same size, new modification time.
                const auto stamp = std::filesystem::last_write_time(path);
                // The file keeps its size and content, and only its timestamp moves by 2 s.
                std::filesystem::last_write_time(path, stamp + std::chrono::seconds(2));
                break;
            }
            case After::Appended: std::ofstream(path, std::ios::app) << "x"; break;
            // The path now names a different file, although it has the same name and was written
            // from the same entries.
            case After::Replaced: std::filesystem::rename(other, path); break;
            case After::Removed: std::filesystem::remove(path); break;
            case After::Nothing: break;
        }
        EXPECT_FALSE(prefetch.Take(FolderItem(taken))) << int(after);
    }
}

// Start does nothing for a folder or for a missing path, so Take gives nothing. Only the first
// Start counts, and Finish discards a pending read.
TEST(PackagePrefetch, StartsOnlyForARegularFileAndOnce) {
    ScratchDir d;
    const auto path = d / "App.ipa";
    const auto second = d / "Second.ipa";
    ASSERT_TRUE(WriteTestZip(path, Package()));
    ASSERT_TRUE(WriteTestZip(second, Package()));
    for (const std::filesystem::path& p : {d.dir->Path(), d / "missing.ipa"}) {
        PackagePrefetch prefetch;
        prefetch.Start(p);
        EXPECT_FALSE(prefetch.Take(FolderItem(p))) << p;
    }
    PackagePrefetch prefetch;
    prefetch.Start(path);
    prefetch.Start(second);  // ignored: one read per start-up
    EXPECT_FALSE(prefetch.Take(FolderItem(second)));
    PackagePrefetch dropped;
    dropped.Start(path);
    dropped.Finish();
    EXPECT_FALSE(dropped.Take(FolderItem(path)));
}

// A file that is not an archive still gives a result, with an empty listing and no artwork, rather
// than no result at all.
TEST(PackagePrefetch, AFileThatIsNoArchiveGivesItsEmptyListing) {
    ScratchDir d;
    const auto path = d / "App.ipa";
    std::ofstream(path) << "not a zip";
    PackagePrefetch prefetch;
    prefetch.Start(path);
    std::optional<PrefetchedPackage> got = prefetch.Take(FolderItem(path));
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->listing.entries.empty());
    EXPECT_FALSE(got->artwork);
}
