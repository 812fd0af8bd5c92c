/*
 * Tests reading a zip package into a listing. ReadPackageListing walks the archive in order and
 * keeps only the entries that IsListedEntry accepts. For each one it records the stored path, the
 * split name, the sizes, the date and the bytes, held within a per-entry bound and a total bound.
 * The listing also carries the archive comment, the count of all records and the rows of the
 * metadata and artwork entries, in archive order even when entries are read in parallel.
 * SplitEntryName and IsListedEntry are also tested on their own. Archives are written into a
 * scratch folder, some raw, with shared data or offsets past 4 GiB.
 */
#include "package/PackageListing.h"

#include "RawZip.h"
#include "TestZip.h"
#include "platform/PrivateTemp.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

// Owns a unique temporary folder for one test and deletes it with all its contents when the test
// ends; each test asserts dir before using operator/, which dereferences it.
struct ScratchDir {
    FolderItemPtr dir = PrivateTemp::MakeUniqueFolder("listing-test");
    ~ScratchDir() {
        if (dir) dir->DeleteTree();
    }
    std::filesystem::path operator/(const char* name) const { return dir->Path() / name; }
};

// The stored paths of the listed entries in listing order, for comparison with an expected list.
std::vector<std::string> Paths(const PackageListing& l) {
    std::vector<std::string> out;
    for (const auto& e : l.entries) out.push_back(e.storedPath);
    return out;
}

}  // namespace

// The last part is what follows the final '/', the extension is what follows the final '.' within
// it, and dotted is the extension with its dot. So "dir/name." has an empty extension but a dotted
// form of ".", and "._Default.png" still has "png" because the later dot counts.
TEST(EntryName, SplitsLastPartAndExtension) {
    struct Case {
        const char* path;
        const char* last;
        const char* ext;
        const char* dotted;
    };
    const Case cases[] = {
        {"Payload/App.app/Icon.PNG", "Icon.PNG", "PNG", ".PNG"},
        {"a/b.c.d", "b.c.d", "d", ".d"},
        {"Payload/", "", "", ""},
        {"noext", "noext", "", ""},
        {"dir/name.", "name.", "", "."},  // an empty extension is still taken
        {"._Default.png", "._Default.png", "png", ".png"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const EntryName n = SplitEntryName(c.path);
        EXPECT_EQ(n.lastPart, c.last) << c.path;
        EXPECT_EQ(n.extension, c.ext) << c.path;
        EXPECT_EQ(n.dotted, c.dotted) << c.path;
    }
}

// Listed are Info.plist at any depth, the artwork and metadata names only at the top level, and
// the extensions png, jpg, tif, txt, caf, wav, aif, avi, m4a, m4v, mp3 and mp4, all in any letter
// case. "jpeg", "tiff", no extension, an empty extension and a directory are not listed, and only
// the last extension counts, so "a.png.zip" is left out.
TEST(EntryName, FilterTable) {
    struct Case {
        const char* path;
        bool listed;
    };
    const Case cases[] = {
        {"Payload/A.app/Icon.PNG", true},   {"x.jpg", true},          {"x.TIF", true},
        {"readme.txt", true},               {"s/tap.caf", true},      {"a.wav", true},
        {"a.aif", true},                    {"a.avi", true},          {"a.m4a", true},
        {"a.m4v", true},                    {"a.mp3", true},          {"a.mp4", true},
        {"photo.jpeg", false},              {"scan.tiff", false},     {"Payload/A.app/A", false},
        {"iTunesArtwork", true},            {"ITUNESARTWORK", true},  {"Payload/iTunesArtwork", false},
        {"iTunesMetadata.plist", true},     {"x/iTunesMetadata.plist", false},
        {"Payload/A.app/Info.plist", true}, {"Payload/A.app/Settings.bundle/INFO.PLIST", true},
        {"Payload/A.app/Other.plist", false}, {"Payload/", false}, {"name.", false},
        {"a.b.png", true},                  {"a.png.zip", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsListedEntry(c.path), c.listed) << c.path;
}

TEST(PackageListing, WalksInArchiveOrderAndReadsWholeEntries) {
    ScratchDir s;
    ASSERT_TRUE(s.dir);
    const std::string big(300000, 'x');
    ASSERT_TRUE(WriteTestZip(s / "p.ipa",
                             {{"Payload/", ""},
                              {"Payload/A.app/Info.plist", "plist"},
                              {"Payload/A.app/big.txt", big},
                              {"Payload/A.app/A", "binary"},
                              {"iTunesArtwork", "jpegbytes", false},
                              {"iTunesMetadata.plist", "meta"},
                              {"Payload/A.app/empty.png", ""},
                              {"itunesartwork", "second"}},
                             "the comment"));
    // Eight records are counted, but the directory "Payload/" and the extensionless binary are
    // left out, which leaves six entries. Rows are indices into entries: 3 is the metadata plist
    // and 5 the later, lower-case artwork name. The artwork written with its flag off has a
    // compressed size of 9, the length of its data. The 300,000-byte entry comes back whole, and
    // the empty png is opened with no bytes.
    const PackageListing l = ReadPackageListing(FolderItem(s / "p.ipa"));
    EXPECT_EQ(l.comment, "the comment");
    EXPECT_EQ(l.count, 8u);
    EXPECT_EQ(Paths(l), (std::vector<std::string>{"Payload/A.app/Info.plist", "Payload/A.app/big.txt",
                                                  "iTunesArtwork", "iTunesMetadata.plist",
                                                  "Payload/A.app/empty.png", "itunesartwork"}));
    EXPECT_EQ(l.entries[1].bytes, big);
    EXPECT_TRUE(l.entries[4].opened);
    EXPECT_TRUE(l.entries[4].bytes.empty());
    EXPECT_EQ(l.metadataRow, 3);
    EXPECT_EQ(l.artworkRow, 5);  // a later match replaces an earlier one
    EXPECT_EQ(l.entries[2].compressedSize, 9u);
    EXPECT_TRUE(l.entries[2].date.isValid());
}

TEST(PackageListing, NoArchiveOrTruncatedArchive) {
    ScratchDir s;
    ASSERT_TRUE(s.dir);
    FolderItem junk(s / "junk.ipa");
    ASSERT_TRUE(junk.WriteAll("this is not a zip archive at all"));
    // Junk, a missing file and an archive cut at half its length all give an empty listing with a
    // count of 0.
    const PackageListing none = ReadPackageListing(junk);
    EXPECT_TRUE(none.entries.empty());
    EXPECT_EQ(none.count, 0u);
    EXPECT_EQ(ReadPackageListing(FolderItem(s / "missing.ipa")).entries.size(), 0u);

    ASSERT_TRUE(WriteTestZip(s / "t.ipa", {{"a.txt", std::string(100000, 'a')}, {"b.txt", "b"}}));
    auto bytes = *FolderItem(s / "t.ipa").ReadAll();
    FolderItem cut(s / "cut.ipa");
    ASSERT_TRUE(cut.WriteAll(std::string_view(bytes).substr(0, bytes.size() / 2)));
    EXPECT_TRUE(ReadPackageListing(cut).entries.empty());  // directory cut off: no archive
}

TEST(PackageListing, EntryBytesAreBounded) {
    ScratchDir s;
    ASSERT_TRUE(s.dir);
    ASSERT_TRUE(WriteTestZip(s / "b.ipa", {{"a.txt", std::string(1 << 20, 'a')}, {"b.txt", std::string(1000, 'b')}}));
    const PackageListing l = ReadPackageListing(FolderItem(s / "b.ipa"), 1000);
    ASSERT_EQ(l.entries.size(), 2u);
    EXPECT_TRUE(l.entries[0].opened);
    EXPECT_TRUE(l.entries[0].bytes.empty());  // too large: not cut short, left out
    EXPECT_EQ(l.entries[1].bytes.size(), 1000u);  // exactly at the limit: kept
}

TEST(PackageListing, HeldBytesHaveATotalBound) {
    // Four entries of 1 MiB that pack to a few KB each: with 2.5 MiB to hold
    // in all, the third no longer fits and is left empty; the small fourth does.
    ScratchDir s;
    ASSERT_TRUE(s.dir);
    const std::string mib(1 << 20, 'a');
    ASSERT_TRUE(WriteTestZip(s / "z.ipa", {{"a.txt", mib}, {"b.txt", mib}, {"c.txt", mib}, {"d.txt", "small"}}));
    // The total bound is (5 << 20) / 2 = 2,621,440 bytes. Two entries hold 2,097,152; a third MiB
    // would make 3,145,728, which is over the bound, while the 5-byte fourth brings the total to
    // 2,097,157.
    const PackageListing l = ReadPackageListing(FolderItem(s / "z.ipa"), UINT64_MAX, (5u << 20) / 2);
    ASSERT_EQ(l.entries.size(), 4u);
    EXPECT_EQ(l.entries[0].bytes.size(), mib.size());
    EXPECT_EQ(l.entries[1].bytes.size(), mib.size());
    EXPECT_TRUE(l.entries[2].opened);
    EXPECT_TRUE(l.entries[2].bytes.empty());
    EXPECT_EQ(l.entries[3].bytes, "small");
}

TEST(EntryName, LetterCaseIgnoresTheUsersLocale) {
    // The application object adopts the user's locale; in a Turkish one the C
    // library's tolower leaves 'I' as it is, which must not hide "X.TIF".
    ScratchDir s;
    ASSERT_TRUE(s.dir);
    const std::string dir = s.dir->NativePath();
    // If no Turkish locale is installed, one is built with localedef into the scratch folder and
    // picked up through LOCPATH, which is unset again once the locale is set.
    if (!std::setlocale(LC_CTYPE, "tr_TR.UTF-8")) {
        const std::string cmd = "localedef -i tr_TR -f UTF-8 '" + dir + "/tr_TR.UTF-8' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) {
            ::setenv("LOCPATH", dir.c_str(), 1);
            std::setlocale(LC_CTYPE, "tr_TR.UTF-8");
            ::unsetenv("LOCPATH");
        }
    }
    const bool turkish = std::string(std::setlocale(LC_CTYPE, nullptr)) == "tr_TR.UTF-8";
    // The checks run while the Turkish locale is in force, and the C locale is restored before the
    // skip or the expectation, so later tests do not inherit it.
    const bool listed = IsListedEntry("X.TIF") && IsListedEntry("ITUNESARTWORK") &&
                        IsListedEntry("Payload/A.app/INFO.PLIST") && EqualsNoCase("AVI", "avi");
    std::setlocale(LC_CTYPE, "C");
    if (!turkish) GTEST_SKIP() << "no Turkish locale to be had";
    EXPECT_TRUE(listed);
}

// Over the shared samples, every package lists at least one entry and every entry whose last part
// is exactly "Info.plist" holds bytes.
TEST(PackageListing, RealPackagesList) {
    const std::filesystem::path dir = std::filesystem::path(BRISQUEL_CORPUS_DIR) / "ipa";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "corpus not present";
    int packages = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        const PackageListing l = ReadPackageListing(FolderItem(f.path()));
        ++packages;
        EXPECT_FALSE(l.entries.empty()) << f.path();
        for (const auto& e : l.entries) {
            if (e.name.lastPart == "Info.plist") {
                EXPECT_FALSE(e.bytes.empty()) << f.path() << " " << e.storedPath;
            }
        }
    }
    EXPECT_GT(packages, 0);
}

TEST(PackageListing, EntriesPastTheFourGiBMarkHaveTheirBytes) {
    // As `zip -0 a.zip big.bin Icon.png Info.plist` with a 4.3 GB big.bin
    // writes it; big.bin's data is a hole in the file.
    ScratchDir s;
    ASSERT_TRUE(s.dir);
    const std::string icon(5000, 'i');
    const std::string plist = "bplist00 and more";
    // 4,300,000,000 bytes is more than 2^32 = 4,294,967,296, so the two small entries begin beyond
    // what a 32-bit offset can hold and are reached through the archive's 64-bit offsets. big.bin
    // is counted but not listed, because ".bin" is not a listed extension.
    ASSERT_TRUE(WriteRawZip(s / "big.ipa", {RawZeros("big.bin", 4'300'000'000), RawStored("Icon.png", icon),
                                            RawDeflated("Info.plist", plist)}));
    const PackageListing l = ReadPackageListing(FolderItem(s / "big.ipa"));
    EXPECT_EQ(l.count, 3u);
    ASSERT_EQ(Paths(l), (std::vector<std::string>{"Icon.png", "Info.plist"}));
    EXPECT_TRUE(l.entries[0].bytes == icon);
    EXPECT_EQ(l.entries[1].bytes, plist);
}

TEST(PackageListing, EntriesSharingAnEarlierEntrysDataAreListedWithoutBytes) {
    // Records pointing at data that an earlier listed record already covers
    // would inflate the same data again and again.
    ScratchDir s;
    ASSERT_TRUE(s.dir);
    // The first entry inflates to 8 MiB of zeros. Forty records then share its data, and d.txt
    // shares c.txt's data. That makes 44 listed entries: indices 2 to 42 are the 41 sharing
    // records, each opened but empty, and e.txt after them still has its own bytes.
    std::vector<RawZipEntry> entries = {RawDeflatedZeros("Payload/a.png", 8), RawStored("Payload/c.txt", "text")};
    for (int i = 0; i < 40; ++i) entries.push_back(RawSharing("Payload/b" + std::to_string(i) + ".png", entries[0], 0));
    entries.push_back(RawSharing("Payload/d.txt", entries[1], 1));
    entries.push_back(RawStored("Payload/e.txt", "last"));
    ASSERT_TRUE(WriteRawZip(s / "shared.ipa", entries));

    const PackageListing l = ReadPackageListing(FolderItem(s / "shared.ipa"));
    ASSERT_EQ(l.entries.size(), 44u);
    EXPECT_TRUE(l.entries[0].bytes == std::string(8u << 20, '\0'));
    EXPECT_EQ(l.entries[1].bytes, "text");
    for (std::size_t i = 2; i < 43; ++i) {
        SCOPED_TRACE(l.entries[i].storedPath);
        EXPECT_TRUE(l.entries[i].opened);
        EXPECT_TRUE(l.entries[i].bytes.empty());
    }
    EXPECT_EQ(l.entries[43].bytes, "last");
}

TEST(PackageListing, ParallelReadsGiveTheEntriesInArchiveOrder) {
    // Enough data for every core to take part; each row must hold its own
    // entry's bytes, as one reader walking the archive gives them.
    ScratchDir s;
    ASSERT_TRUE(s.dir);
    std::vector<TestZipEntry> entries;
    std::uint32_t x = 7;
    // Three hundred entries of 20,000 to 109,999 bytes come from a linear congruential generator.
    // A shift of 29 keeps values from 0 to 7, which pack well, while a shift of 24 gives full
    // bytes. Every fifth name ends in ".bin" and is not listed, and every third entry has its flag
    // off. The expected rows are picked by IsListedEntry in the same order.
    for (int i = 0; i < 300; ++i) {
        std::string data(20000 + (i * 7919) % 90000, '\0');
        for (char& c : data) c = static_cast<char>((x = x * 1103515245u + 12345u) >> (i % 2 ? 24 : 29));
        entries.push_back({"Payload/A.app/r" + std::to_string(i) + (i % 5 ? ".png" : ".bin"), data, i % 3 != 0});
    }
    ASSERT_TRUE(WriteTestZip(s / "many.ipa", entries));
    const PackageListing l = ReadPackageListing(FolderItem(s / "many.ipa"));
    std::vector<const TestZipEntry*> listed;
    for (const auto& e : entries)
        if (IsListedEntry(e.name)) listed.push_back(&e);
    ASSERT_EQ(l.entries.size(), listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(l.entries[i].storedPath, listed[i]->name);
        EXPECT_TRUE(l.entries[i].bytes == listed[i]->data) << listed[i]->name;
    }
}
