/*
 * Checks how PrivateTemp picks a per-user root from the environment and makes a per-run folder
 * below it. It also checks InstanceFolder, which makes an instance folder under a root and holds a
 * lock on it, so RemoveStale deletes only folders whose run has ended or half-made ones past an
 * age. EnvValue swaps environment variables for one scope. ScratchHome gives each case a fresh
 * mkdtemp folder and calls RemoveInstance before and after, so Root() is worked out again from
 * that case's environment.
 */
#include "platform/InstanceFolder.h"
#include "platform/PrivateTemp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object (unset for nullopt).
class EnvValue {
public:
    // The old value is read before it is changed, so the destructor can restore it, or unset the
    // variable if it was absent. Only the name pointer is kept, so the name must outlive the
    // object.
    EnvValue(const char* name, std::optional<std::string> value) : mName(name) {
        if (const char* old = std::getenv(name)) mOld = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~EnvValue() {
        if (mOld) ::setenv(mName, mOld->c_str(), 1);
        else ::unsetenv(mName);
    }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

// A fresh folder of this test's own, removed afterwards.
class ScratchHome : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "privatetemp-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, which is why it is given the string's own buffer.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        home = tmpl;
        // Root() gives this process's folder; a new one is made for each test's environment.
        PrivateTemp::RemoveInstance();
    }
    void TearDown() override {
        PrivateTemp::RemoveInstance();
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    static mode_t Mode(const fs::path& p) {
        struct stat st {};
        // lstat reports a symlink as itself rather than its target. A path that cannot be read
        // gives mode 0.
        return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
    }
    static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
    fs::path home;
};

// With arguments xdg, home and uid, the first candidate is xdg plus the program's folder when xdg
// is absolute. Otherwise it is home/.cache plus that folder, and with no usable home it is
// /var/tmp plus that folder with the uid appended. In every case here, the second-last candidate
// is that /var/tmp path.
TEST(PrivateTempCandidates, CacheFolderFirstThenVarTmp) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* first;
    } cases[] = {
        {"/c", "/h", "/c/brisquel"},
        {nullptr, "/h", "/h/.cache/brisquel"},
        {"", "/h", "/h/.cache/brisquel"},
        {"relative", "/h", "/h/.cache/brisquel"},  // only absolute paths count
        {nullptr, nullptr, "/var/tmp/brisquel-1234"},
        {nullptr, "", "/var/tmp/brisquel-1234"},
    };
    for (const Case& c : cases) {
        const auto got = PrivateTemp::UserRootCandidates(c.xdg, c.home, 1234);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), fs::path(c.first)) << (c.xdg ? c.xdg : "(null)") << " " << (c.home ? c.home : "(null)");
        EXPECT_EQ(got.at(got.size() - 2), fs::path("/var/tmp/brisquel-1234"));
    }
}

// XDG_RUNTIME_DIR is set, yet the root's parent is the folder under the cache path, and nothing is
// made in the runtime folder. The missing cache folder is created, and both the program's folder
// and the root are 0700.
TEST_F(ScratchHome, RootIsOnDiskInTheCacheFolderNotTheRuntimeFolder) {
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    EnvValue run("XDG_RUNTIME_DIR", (home / "run").string());
    EnvValue cache("XDG_CACHE_HOME", (home / "cache").string());  // missing: made
    const FolderItemPtr root = PrivateTemp::Root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Parent()->Path(), home / "cache" / "brisquel");
    EXPECT_EQ(Mode(home / "cache" / "brisquel") & 07777, 0700u);
    EXPECT_EQ(Mode(root->Path()) & 07777, 0700u);
    EXPECT_FALSE(fs::exists(home / "run" / "brisquel"));
}

// With XDG_CACHE_HOME unset, the user root falls back to HOME/.cache. That folder is created with
// mode 0700.
TEST_F(ScratchHome, WithoutCacheVariableTheHomeCacheIsUsed) {
    EnvValue cache("XDG_CACHE_HOME", std::nullopt);
    EnvValue h("HOME", home.string());
    const FolderItemPtr user = PrivateTemp::UserRoot();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Path(), home / ".cache" / "brisquel");
    EXPECT_EQ(Mode(home / ".cache") & 07777, 0700u);
}

// A symlink already standing at the cache location is not used, and the folder it points to stays
// empty. HOME names a missing folder that is not created, so the root that is returned comes from
// another candidate.
TEST_F(ScratchHome, APlantedLinkIsNeverTakenForTheRoot) {
    fs::create_directories(home / "cache");
    fs::create_directories(home / "elsewhere");
    fs::permissions(home / "elsewhere", fs::perms::owner_all);
    fs::create_directory_symlink(home / "elsewhere", home / "cache" / "brisquel");
    EnvValue cache("XDG_CACHE_HOME", (home / "cache").string());
    EnvValue h("HOME", (home / "nohome").string());  // missing, and not made
    const FolderItemPtr user = PrivateTemp::UserRoot();
    ASSERT_TRUE(user);
    EXPECT_NE(user->Path(), home / "cache" / "brisquel");
    EXPECT_TRUE(fs::is_empty(home / "elsewhere"));
}

// Two instance folders under one root get different names, both beginning with kPrefix.
// RemoveStale removes neither while both are live, and Remove deletes the folder itself.
TEST_F(ScratchHome, EachInstanceFolderHoldsItsLock) {
    const fs::path root = home;
    InstanceFolder a(root), b(root);
    ASSERT_TRUE(a.Folder() && b.Folder());
    EXPECT_NE(a.Folder()->Path(), b.Folder()->Path());
    EXPECT_EQ(a.Folder()->Name().rfind(InstanceFolder::kPrefix, 0), 0u);
    EXPECT_TRUE(a.Intact());
    EXPECT_EQ(InstanceFolder::RemoveStale(root), 0);
    EXPECT_TRUE(a.Intact() && b.Intact());
    const fs::path ap = a.Folder()->Path();
    EXPECT_TRUE(a.Remove());
    EXPECT_FALSE(fs::exists(ap));
}

// The scene holds an ended run's folder containing a file and a link to outside, a live run's
// folder, and a symlink with the instance- prefix. It also holds a lockless instance folder, a
// .new- folder and an unrelated one. With the default age only the ended run's folder goes, and
// the link inside it is removed without being followed.
TEST_F(ScratchHome, StaleFoldersGoAndOthersStay) {
    const fs::path root = home / "root";
    fs::create_directories(root);
    fs::create_directories(home / "outside");
    Touch(home / "outside" / "keep");

    fs::path ended;
    {
        InstanceFolder gone(root);  // a run that ended without removing its folder
        ASSERT_TRUE(gone.Folder());
        ended = gone.Folder()->Path();
        Touch(ended / "leftover.caf");
        fs::create_directory_symlink(home / "outside", ended / "link");
    }
    InstanceFolder running(root);
    ASSERT_TRUE(running.Folder());
    Touch(running.Folder()->Path() / "mine.caf");
    fs::create_directory_symlink(home / "outside", root / "instance-planted");
    fs::create_directories(root / "instance-nolock");     // half made just now
    fs::create_directories(root / ".new-justnow");
    fs::create_directories(root / "unrelated");

    EXPECT_EQ(InstanceFolder::RemoveStale(root), 1);
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(running.Folder()->Path() / "mine.caf"));
    EXPECT_TRUE(fs::is_symlink(root / "instance-planted"));
    EXPECT_TRUE(fs::exists(home / "outside" / "keep"));
    EXPECT_TRUE(fs::exists(root / "instance-nolock"));
    EXPECT_TRUE(fs::exists(root / ".new-justnow"));
    EXPECT_TRUE(fs::exists(root / "unrelated"));

    // Half-made folders count as left over once they are old enough.
    EXPECT_EQ(InstanceFolder::RemoveStale(root, std::chrono::seconds(0)), 2);
    EXPECT_FALSE(fs::exists(root / "instance-nolock"));
    EXPECT_FALSE(fs::exists(root / ".new-justnow"));
    EXPECT_TRUE(fs::exists(root / "unrelated"));
    EXPECT_TRUE(running.Intact());
}

// A forked child makes its instance folder, reports 'y' through the ready pipe and blocks on the
// done pipe. It then ends with _exit and without cleanup. While it runs, its folder is kept; once
// waitpid has reaped it, the released lock lets RemoveStale delete that folder.
TEST_F(ScratchHome, ARunningProgramsFolderIsLeftUntilItEnds) {
    const fs::path root = home;
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another program: makes its folder, says so, and runs until told to end.
        InstanceFolder mine(root);
        char c = mine.Folder() ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        ::_exit(0);  // ends without removing its folder
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    auto instances = [&] {
        int n = 0;
        // Counts root entries whose name starts with "instance-".
        for (auto& e : fs::directory_iterator(root)) n += e.path().filename().string().rfind("instance-", 0) == 0;
        return n;
    };
    EXPECT_EQ(InstanceFolder::RemoveStale(root), 0);
    EXPECT_EQ(instances(), 1);
    (void)!::write(done[1], &c, 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(InstanceFolder::RemoveStale(root), 1);
    EXPECT_EQ(instances(), 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// RemoveInstance deletes this run's folder together with files in its subfolders. The next Root()
// makes a folder at a new path.
TEST_F(ScratchHome, RemoveInstanceTakesTheRunsFilesAndALaterRootIsNew) {
    EnvValue cache("XDG_CACHE_HOME", (home / "cache").string());
    const FolderItemPtr first = PrivateTemp::MakeUniqueFolder("package");
    ASSERT_TRUE(first);
    Touch(first->Path() / "tap.caf");
    const fs::path run = first->Parent()->Path();
    PrivateTemp::RemoveInstance();
    EXPECT_FALSE(fs::exists(run));
    const FolderItemPtr again = PrivateTemp::Root();
    ASSERT_TRUE(again);
    EXPECT_NE(again->Path(), run);
    EXPECT_TRUE(again->IsFolder());
}

// RemoveStaleInstances deletes an ended sibling of this run's folder but keeps this run's folder,
// and Root() keeps returning the same path.
TEST_F(ScratchHome, RemoveStaleInstancesLeavesThisRunsFolder) {
    EnvValue cache("XDG_CACHE_HOME", (home / "cache").string());
    const FolderItemPtr mine = PrivateTemp::Root();
    ASSERT_TRUE(mine);
    fs::path ended;
    {
        InstanceFolder gone(mine->Parent()->Path());
        ended = gone.Folder()->Path();
    }
    EXPECT_EQ(PrivateTemp::RemoveStaleInstances(), 1);
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(mine->IsFolder());
    EXPECT_EQ(PrivateTemp::Root()->Path(), mine->Path());
}

}  // namespace
