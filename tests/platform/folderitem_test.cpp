/*
 * Checks FolderItem's name rules, whole-file writes and reads, listing, and tree deletion, as well
 * as PrivateTemp's private root and its refusal of links and open folders. Folders come from
 * PrivateTemp::MakeUniqueFolder and are deleted at the end of each case.
 */
#include "platform/FolderItem.h"
#include "platform/PrivateTemp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(FolderItem, ChildTakesOnlyPlainNames) {
    FolderItem dir("/tmp/x");
    // Child returns null for empty or dot names, any slash, and absolute paths.
    for (const char* bad : {"", ".", "..", "../etc", "a/b", "/abs"}) EXPECT_EQ(dir.Child(bad), nullptr) << bad;
    std::string nul("a\0b", 3);
    EXPECT_EQ(dir.Child(nul), nullptr);
    // An embedded NUL is refused, while "..a" is an ordinary name that only begins with dots.
    ASSERT_NE(dir.Child("..a"), nullptr);
    EXPECT_EQ(dir.Child("Icon.png")->Path(), fs::path("/tmp/x/Icon.png"));
}

TEST(FolderItem, WriteReadCountDelete) {
    auto dir = PrivateTemp::MakeUniqueFolder("fi-test");
    ASSERT_NE(dir, nullptr);
    auto a = dir->Child("b.txt"), b = dir->Child("a.txt");
    ASSERT_TRUE(a->WriteAll("hello"));
    ASSERT_TRUE(b->WriteAll(std::string("\0x", 2)));
    EXPECT_EQ(dir->Count(), 2);
    // Item(1) is a.txt although it was created second, so items come in name order counted from 1.
    // Item(3) is past the count of 2 and gives null.
    EXPECT_EQ(dir->Item(1)->Name(), "a.txt");
    EXPECT_EQ(dir->Item(3), nullptr);
    EXPECT_EQ(*a->ReadAll(), "hello");
    EXPECT_EQ(a->Length(), 5u);
    // A limit of 4 bytes on a 5-byte file makes ReadAll give nothing rather than a cut-off string.
    EXPECT_FALSE(a->ReadAll(4).has_value());
    EXPECT_FALSE(dir->Child("missing")->ReadAll().has_value());
    EXPECT_FALSE(dir->Child("no")->Child("x")->WriteAll("x"));  // folder missing: failure, not success
    EXPECT_TRUE(dir->DeleteTree());
    EXPECT_FALSE(dir->Exists());
}

// Under umask 027 a written file ends up 0640, that is 0666 with the group-write and other bits
// removed, and a rewrite keeps it so. The count staying at 1 shows the temporary file was renamed
// onto a.png.
TEST(FolderItem, WriteAllTakesTheUmaskAndLeavesNoTemporaryFile) {
    auto dir = PrivateTemp::MakeUniqueFolder("fi-mode");
    ASSERT_NE(dir, nullptr);
    const mode_t old = ::umask(027);
    const bool written = dir->Child("a.png")->WriteAll("x") && dir->Child("a.png")->WriteAll("again");
    ::umask(old);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::lstat(dir->Child("a.png")->Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(*dir->Child("a.png")->ReadAll(), "again");
    EXPECT_EQ(dir->Count(), 1);  // the temporary file became a.png
    // Writing below a regular file fails and leaves no stray temporary file behind.
    EXPECT_FALSE(dir->Child("a.png")->Child("x")->WriteAll("x"));  // a file is no folder
    EXPECT_EQ(dir->Count(), 1);
    dir->DeleteTree();
}

// DeleteTree removes a symlink inside the tree without entering it, so the file in the linked
// folder survives.
TEST(FolderItem, DeleteTreeDoesNotFollowLinks) {
    auto outside = PrivateTemp::MakeUniqueFolder("fi-outside");
    auto dir = PrivateTemp::MakeUniqueFolder("fi-tree");
    ASSERT_TRUE(outside && dir);
    ASSERT_TRUE(outside->Child("keep")->WriteAll("x"));
    fs::create_directory_symlink(outside->Path(), dir->Child("link")->Path());
    EXPECT_TRUE(dir->DeleteTree());
    EXPECT_TRUE(outside->Child("keep")->Exists());
    outside->DeleteTree();
}

// lstat confirms the root is a real folder and not a link, with no group or other permission bits.
TEST(PrivateTemp, RootIsPrivate) {
    auto root = PrivateTemp::Root();
    ASSERT_NE(root, nullptr);
    struct stat st {};
    ASSERT_EQ(::lstat(root->Path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

// EnsurePrivateFolder refuses a symlink, and it also refuses a folder open to everyone. The second
// folder's 0777 permissions are left as they were, not tightened.
TEST(PrivateTemp, RefusesALinkOrForeignFolder) {
    auto dir = PrivateTemp::MakeUniqueFolder("fi-link");
    ASSERT_NE(dir, nullptr);
    const fs::path link = dir->Path() / "planted";
    fs::create_directory_symlink("/", link);
    EXPECT_FALSE(PrivateTemp::EnsurePrivateFolder(link));
    const fs::path open = dir->Path() / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::all);
    EXPECT_FALSE(PrivateTemp::EnsurePrivateFolder(open));  // reachable by others: refused, left alone
    EXPECT_EQ(fs::status(open).permissions(), fs::perms::all);
    dir->DeleteTree();
}
