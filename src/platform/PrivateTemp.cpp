#include "platform/PrivateTemp.h"

#include "platform/InstanceFolder.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace PrivateTemp {

namespace {

struct InstanceState {
    std::mutex lock;
    std::unique_ptr<InstanceFolder> folder;
    pid_t owner = 0;  // a forked child must not remove its parent's folder at exit
};

InstanceState& State() {
    static InstanceState s;
    return s;
}

void RemoveAtExit() {
    if (State().owner == ::getpid()) RemoveInstance();
}

// The folder that holds a cache root: it must be a folder of this user (a
// link to one is accepted, as for a home folder). Made with mode 0700 when missing.
bool UsableParent(const fs::path& parent) {
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

}  // namespace

std::vector<fs::path> UserRootCandidates(const char* xdgCacheHome, const char* home, uid_t uid) {
    std::vector<fs::path> out;
    if (xdgCacheHome && *xdgCacheHome == '/') out.push_back(fs::path(xdgCacheHome) / "brisquel");
    if (home && *home == '/') out.push_back(fs::path(home) / ".cache" / "brisquel");
    const std::string shared = "brisquel-" + std::to_string(uid);
    out.push_back(fs::path("/var/tmp") / shared);
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec || tmp.empty()) tmp = "/tmp";
    out.push_back(tmp / shared);
    return out;
}

bool EnsurePrivateFolder(const fs::path& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    // An existing folder that others can reach is refused, never re-permissioned:
    // it may not be the folder we meant.
    return (st.st_mode & 0077) == 0;
}

FolderItemPtr UserRoot() {
    const auto candidates = UserRootCandidates(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"), ::getuid());
    for (size_t i = 0; i < candidates.size(); ++i) {
        const fs::path& p = candidates[i];
        // The first two sit in the user's own cache folder, the others in
        // shared folders that exist already.
        if (i < candidates.size() - 2 && !UsableParent(p.parent_path())) continue;
        if (EnsurePrivateFolder(p)) return FolderItem::At(p);
    }
    return nullptr;
}

FolderItemPtr Root() {
    InstanceState& s = State();
    std::lock_guard g(s.lock);
    if (s.folder && s.folder->Intact()) return s.folder->Folder();
    const FolderItemPtr user = UserRoot();
    if (!user) return nullptr;
    auto made = std::make_unique<InstanceFolder>(user->Path());
    if (!made->Folder()) return nullptr;
    s.folder = std::move(made);
    if (s.owner == 0) std::atexit(RemoveAtExit);
    s.owner = ::getpid();
    return s.folder->Folder();
}

FolderItemPtr MakeUniqueFolder(std::string_view prefix) {
    auto root = Root();
    if (!root) return nullptr;
    std::string tmpl = (root->Path() / (std::string(prefix) + "-XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return nullptr;
    return FolderItem::At(fs::path(buf.data()));
}

int RemoveStaleInstances() {
    const FolderItemPtr user = UserRoot();
    return user ? InstanceFolder::RemoveStale(user->Path()) : 0;
}

void RemoveInstance() {
    InstanceState& s = State();
    std::lock_guard g(s.lock);
    if (s.folder) s.folder->Remove();
    s.folder.reset();
}

}  // namespace PrivateTemp
