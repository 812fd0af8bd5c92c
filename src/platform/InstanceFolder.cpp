#include "platform/InstanceFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsOwnRealFolder(const fs::path& p, struct stat* out = nullptr) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if (out) *out = st;
    return true;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The lock of folder, taken without waiting; -1 when another process holds it
// or it cannot be had (missing tells a folder without a lock file). The
// caller closes the descriptor.
int TakeLock(const fs::path& folder, bool create, bool* missing = nullptr) {
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
    const int fd = ::open((folder / InstanceFolder::kLockName).c_str(), flags, 0600);
    if (missing) *missing = fd < 0 && errno == ENOENT;
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

InstanceFolder::InstanceFolder(const fs::path& root) {
    // Made under a name that no sweep takes for an instance, locked, and only
    // then given its instance name: a sweep never sees it unlocked.
    std::string tmpl = (root / (std::string(kNewPrefix) + "XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return;
    const fs::path made(buf.data());
    const int fd = TakeLock(made, true);
    const std::string suffix = made.filename().string().substr(std::char_traits<char>::length(kNewPrefix));
    const fs::path named = root / (kPrefix + suffix);
    if (fd < 0 || ::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, named.c_str(), RENAME_NOREPLACE) != 0) {
        if (fd >= 0) ::close(fd);
        std::error_code ec;
        fs::remove_all(made, ec);
        return;
    }
    mPath = named;
    mLockFd = fd;
}

InstanceFolder::~InstanceFolder() {
    if (mLockFd >= 0) ::close(mLockFd);
}

FolderItemPtr InstanceFolder::Folder() const { return mPath.empty() ? nullptr : FolderItem::At(mPath); }

bool InstanceFolder::Intact() const {
    struct stat st {};
    return !mPath.empty() && IsOwnRealFolder(mPath, &st) && (st.st_mode & 0077) == 0 &&
           ::lstat((mPath / kLockName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool InstanceFolder::Remove() {
    if (mPath.empty()) return false;
    const bool gone = FolderItem(mPath).DeleteTree();
    if (mLockFd >= 0) ::close(mLockFd);
    mLockFd = -1;
    mPath.clear();
    return gone;
}

int InstanceFolder::RemoveStale(const fs::path& root, std::chrono::seconds minAge) {
    std::vector<fs::path> stale;
    int removed = 0;
    std::error_code ec;
    const auto now = std::chrono::system_clock::now();
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        const std::string name = p.filename().string();
        struct stat st {};
        if (!IsOwnRealFolder(p, &st)) continue;  // a link or someone else's: not ours to remove
        if (StartsWith(name, kPrefix)) {
            bool missing = false;
            const int fd = TakeLock(p, false, &missing);
            if (fd >= 0) {
                // Nobody holds it: the program that made it has ended.
                if (FolderItem(p).DeleteTree()) ++removed;
                ::close(fd);
            } else if (missing) {
                stale.push_back(p);  // no lock file: judged by age below
            }
        } else if (StartsWith(name, kNewPrefix)) {
            stale.push_back(p);
        }
    }
    for (const fs::path& p : stale) {
        struct stat st {};
        if (!IsOwnRealFolder(p, &st)) continue;
        const auto changed = std::chrono::system_clock::from_time_t(st.st_mtime);
        if (now - changed >= minAge && FolderItem(p).DeleteTree()) ++removed;
    }
    return removed;
}
