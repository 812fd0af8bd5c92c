/*
 * Checks how MyIPAListBox lays out its scratch folders under the test's private temp root.
 * CreatePackageFolders makes a scratch parent that holds a package folder, named with the given
 * name, and a sibling folder with "ORG" appended. WriteArtworkCopy writes into the package folder.
 * DeleteConvertFiles(false) empties both folders, and DeleteConvertFiles(true) removes them
 * together with their parent. Each test makes the folders first, then writes or deletes, and ends
 * with DeleteConvertFiles(true) so no scratch tree is left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestApp.h"
#include "entrylist/MyIPAListBox.h"
#include "platform/PrivateTemp.h"

namespace fs = std::filesystem;

namespace {

class EntryListFolders : public ::testing::Test {
protected:
    void SetUp() override { EnsureTestApp(); }

    static void WriteFile(const fs::path& p, const std::string& bytes) {
        // The temporary stream is closed at the end of the full statement, so the bytes are on
        // disk before the next line runs; if the open fails, nothing is written and no error is
        // raised.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // Reads to end of file; a missing or unreadable file gives an empty string, so a later
        // comparison fails rather than the test stopping.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(EntryListFolders, PairIsNamedAfterThePackageInsideThePrivateRoot) {
    MyIPAListBox lb;
    ASSERT_TRUE(lb.CreatePackageFolders("MyApp12ipa"));
    ASSERT_TRUE(lb.mOpfFolder && lb.mIpfFolder && lb.mScratchParent);
    EXPECT_EQ(lb.mOpfFolder->Name(), "MyApp12ipa");
    EXPECT_EQ(lb.mIpfFolder->Name(), "MyApp12ipaORG");
    EXPECT_TRUE(lb.mOpfFolder->IsFolder());
    EXPECT_TRUE(lb.mIpfFolder->IsFolder());
    // Both folders share one parent, and that parent lies directly in the test scratch root, which
    // PrivateTemp::Root must also report.
    EXPECT_EQ(lb.mOpfFolder->Parent()->Path(), lb.mScratchParent->Path());
    EXPECT_EQ(lb.mIpfFolder->Parent()->Path(), lb.mScratchParent->Path());
    EXPECT_EQ(lb.mScratchParent->Parent()->Path(), TestScratchRoot());
    EXPECT_EQ(PrivateTemp::Root()->Path(), TestScratchRoot());
    lb.DeleteConvertFiles(true);
}

// Two list boxes given the same name each get their own scratch parent, so emptying or deleting
// one leaves the other's artwork copy and folders untouched.
TEST_F(EntryListFolders, TwoWindowsWithTheSameReducedNameKeepTheirOwnFiles) {
    // "My App.ipa" and "MyApp.ipa" both reduce to MyAppipa.
    MyIPAListBox first, second;
    ASSERT_TRUE(first.CreatePackageFolders("MyAppipa"));
    first.DeleteConvertFiles(false);
    ASSERT_TRUE(first.WriteArtworkCopy("first artwork"));

    ASSERT_TRUE(second.CreatePackageFolders("MyAppipa"));
    second.DeleteConvertFiles(false);  // opening the second must not empty the first's
    EXPECT_NE(first.mOpfFolder->Path(), second.mOpfFolder->Path());
    EXPECT_EQ(ReadFile(first.mArtWrkFile->Path()), "first artwork");

    ASSERT_TRUE(second.WriteArtworkCopy("second artwork"));
    second.DeleteConvertFiles(true);  // closing the second leaves the first alone
    EXPECT_FALSE(second.mOpfFolder->Exists());
    EXPECT_EQ(ReadFile(first.mArtWrkFile->Path()), "first artwork");
    EXPECT_TRUE(first.mIpfFolder->IsFolder());
    first.DeleteConvertFiles(true);
}

TEST_F(EntryListFolders, EmptyingKeepsTheFoldersAndRemovesSubFolders) {
    MyIPAListBox lb;
    ASSERT_TRUE(lb.CreatePackageFolders("Appipa"));
    // The paths are copied out so they can be checked with std::filesystem after the list box has
    // deleted its folders.
    const fs::path opf = lb.mOpfFolder->Path(), ipf = lb.mIpfFolder->Path();
    WriteFile(opf / "iTunesArtwork.jpg", "jpg");
    fs::create_directories(opf / "entry3");
    WriteFile(opf / "entry3" / "tap.caf", "caf");
    WriteFile(ipf / "Icon.png", "png");

    // Emptying removes loose files and nested folders such as entry3/tap.caf, but keeps both
    // folders as empty directories.
    lb.DeleteConvertFiles(false);
    EXPECT_TRUE(fs::is_directory(opf));
    EXPECT_TRUE(fs::is_directory(ipf));
    EXPECT_TRUE(fs::is_empty(opf));
    EXPECT_TRUE(fs::is_empty(ipf));

    WriteFile(opf / "x.caf", "caf");
    fs::create_directories(opf / "entry4");
    WriteFile(opf / "entry4" / "y.caf", "caf");
    // The parent path is taken before full deletion so its removal can be checked afterwards.
    const fs::path parent = lb.mScratchParent->Path();
    lb.DeleteConvertFiles(true);
    EXPECT_FALSE(fs::exists(opf));
    EXPECT_FALSE(fs::exists(ipf));
    EXPECT_FALSE(fs::exists(parent));
}

// Links to a folder and to a file outside the scratch tree are placed inside the two folders; full
// deletion must remove the links themselves and leave precious.txt with its content.
TEST_F(EntryListFolders, DeletionNeverFollowsALink) {
    MyIPAListBox lb;
    ASSERT_TRUE(lb.CreatePackageFolders("Linkipa"));
    const fs::path outside = TestScratchRoot() / "outside-target";
    fs::create_directories(outside);
    WriteFile(outside / "precious.txt", "keep me");
    fs::create_directory_symlink(outside, lb.mOpfFolder->Path() / "link-to-folder");
    fs::create_symlink(outside / "precious.txt", lb.mIpfFolder->Path() / "link-to-file");

    lb.DeleteConvertFiles(true);
    EXPECT_FALSE(lb.mOpfFolder->Exists());
    EXPECT_FALSE(lb.mIpfFolder->Exists());
    EXPECT_EQ(ReadFile(outside / "precious.txt"), "keep me");
    // The outside folder is not under the list box's tree, so the test removes it itself.
    fs::remove_all(outside);
}

// With no CreatePackageFolders call, both delete modes do nothing, and WriteArtworkCopy fails
// without naming an artwork file.
TEST_F(EntryListFolders, ListWithoutFoldersDeletesNothingAndWritesNothing) {
    MyIPAListBox lb;
    lb.DeleteConvertFiles(false);
    lb.DeleteConvertFiles(true);
    EXPECT_FALSE(lb.WriteArtworkCopy("jpg"));
    EXPECT_EQ(lb.mArtWrkFile, nullptr);
}

TEST_F(EntryListFolders, UnsafeOrEmptyPackageNamesStayInsideTheWindowFolder) {
    // Each pass uses a fresh list box; empty, dot, dot-dot and slash names must still give folders
    // directly in the scratch parent, and full deletion must remove that parent.
    for (const char* name : {"", "..", "a/b", "."}) {
        MyIPAListBox lb;
        ASSERT_TRUE(lb.CreatePackageFolders(QString::fromUtf8(name))) << name;
        EXPECT_EQ(lb.mOpfFolder->Parent()->Path(), lb.mScratchParent->Path()) << name;
        EXPECT_EQ(lb.mIpfFolder->Parent()->Path(), lb.mScratchParent->Path()) << name;
        lb.DeleteConvertFiles(true);
        EXPECT_FALSE(lb.mScratchParent->Exists());
    }
}

TEST_F(EntryListFolders, ArtworkCopyIsNamedEvenWhenItCannotBeWritten) {
    MyIPAListBox lb;
    ASSERT_TRUE(lb.CreatePackageFolders("Artipa"));
    // After a successful write, the file is named iTunesArtwork.jpg and holds exactly the three
    // bytes given, with the count passed so no byte is cut off.
    ASSERT_TRUE(lb.WriteArtworkCopy(std::string("\xFF\xD8\xFF", 3)));
    EXPECT_EQ(lb.mArtWrkFile->Name(), "iTunesArtwork.jpg");
    EXPECT_EQ(ReadFile(lb.mArtWrkFile->Path()), std::string("\xFF\xD8\xFF", 3));
    // The temporary folder has gone: the file cannot be written, but it is named.
    fs::remove_all(lb.mOpfFolder->Path());
    // Once the package folder has been removed, the write fails, but mArtWrkFile stays set to a
    // path that no longer exists.
    EXPECT_FALSE(lb.WriteArtworkCopy("again"));
    ASSERT_NE(lb.mArtWrkFile, nullptr);
    EXPECT_FALSE(lb.mArtWrkFile->Exists());
    lb.DeleteConvertFiles(true);
}

}  // namespace
