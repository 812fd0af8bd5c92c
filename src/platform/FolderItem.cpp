/*
 * Wraps a filesystem path with file operations built on std::filesystem and POSIX calls. Queries
 * look at the path itself through symlink_status, so a link is reported as a link, not as its
 * target, and errors become false, 0 or nullptr rather than exceptions. Folder contents are listed
 * in sorted path order and addressed from 1. Writing goes to a uniquely named temporary file in
 * the same folder, which is renamed over the target, so readers see either the old or the new
 * whole content.
 */
#include "platform/FolderItem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

FolderItem::FolderItem(fs::path path) : mPath(std::move(path)) {}

FolderItemPtr FolderItem::At(const fs::path& path) { return std::make_shared<FolderItem>(path); }

std::string FolderItem::Name() const {
    // A path ending in a separator has an empty filename, so the last folder's name is used:
    // "/a/b/" gives "b".
    auto n = mPath.filename();
    if (n.empty()) n = mPath.parent_path().filename();
    return n.string();
}

bool FolderItem::IsPlainName(std::string_view name) {
    // Rejecting ".", ".." and any "/" keeps Child and Rename inside the item's own folder.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

FolderItemPtr FolderItem::Child(std::string_view name) const {
    if (!IsPlainName(name)) return nullptr;
    return std::make_shared<FolderItem>(mPath / fs::path(std::string(name)));
}

FolderItemPtr FolderItem::Parent() const {
    if (!mPath.has_parent_path()) return nullptr;
    return std::make_shared<FolderItem>(mPath.parent_path());
}

bool FolderItem::Exists() const {
    std::error_code ec;
    // On error symlink_status reports an unknown status instead of throwing, and exists gives
    // false for it.
    return fs::exists(fs::symlink_status(mPath, ec));
}

bool FolderItem::IsFolder() const {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(mPath, ec));
}

bool FolderItem::IsLink() const {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(mPath, ec));
}

std::uint64_t FolderItem::Length() const {
    std::error_code ec;
    // A link, a folder or a missing path gives 0; only a regular file itself is measured.
    if (!fs::is_regular_file(fs::symlink_status(mPath, ec))) return 0;
    const auto n = fs::file_size(mPath, ec);
    return ec ? 0 : n;
}

namespace {
std::vector<fs::path> SortedItems(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return out;
    // Iteration stops at the first error, keeping what was listed so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path());
    // Sorting gives Count and Item one fixed order, which directory iteration does not promise.
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

int FolderItem::Count() const { return int(SortedItems(mPath).size()); }

FolderItemPtr FolderItem::Item(int index) const {
    auto items = SortedItems(mPath);
    // Index 1 is the first sorted item; every call lists and sorts the folder again.
    if (index < 1 || index > int(items.size())) return nullptr;
    return std::make_shared<FolderItem>(items[size_t(index - 1)]);
}

bool FolderItem::CreateAsFolder() const {
    std::error_code ec;
    fs::create_directory(mPath, ec);
    // A folder that already existed counts as success, since the result comes from IsFolder rather
    // than create_directory.
    return IsFolder();
}

bool FolderItem::Delete() const {
    // remove() deletes a link itself, never its target.
    return ::remove(mPath.c_str()) == 0;
}

bool FolderItem::DeleteTree() const {
    std::error_code ec;
    if (!IsFolder()) return Delete();
    // remove_all does not follow symbolic links inside the tree.
    fs::remove_all(mPath, ec);
    return !ec && !Exists();
}

void FolderItem::DeleteItems() const {
    if (!IsFolder()) return;
    // Listed once: asking for the items one by one would list and sort the
    // folder again for every item.
    const auto items = SortedItems(mPath);
    // Each item goes through DeleteTree, so subfolders are removed whole; a failing item does not
    // stop the rest.
    for (auto item = items.rbegin(); item != items.rend(); ++item) FolderItem(*item).DeleteTree();
}

bool FolderItem::Rename(std::string_view newName) {
    if (!IsPlainName(newName)) return false;
    // The new name stays in the same folder, so this is a rename, not a move.
    const fs::path target = mPath.parent_path() / fs::path(std::string(newName));
    std::error_code ec;
    fs::rename(mPath, target, ec);
    if (ec) return false;
    // mPath follows the file only after a successful rename.
    mPath = target;
    return true;
}

namespace {
// A new file in folder with a fresh name, created exclusively and with the
// usual permissions (0644 less the umask, which the kernel applies: reading
// the umask means setting it, and that would race with other threads creating
// files). The file descriptor, or -1.
int CreateUniqueFile(const fs::path& folder, std::string& path) {
    // One generator per thread, seeded once, so concurrent writers share no state.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".brisquel-";
        // Ten characters from the 62-letter alphabet make a clash with an existing name unlikely.
        for (int i = 0; i < 10; ++i) name += kChars[rng() % (sizeof kChars - 1)];
        path = (folder / name).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Any error other than a name clash ends the attempts at once; after 100 clashes the call
        // gives up.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}
}  // namespace

bool FolderItem::WriteAll(std::string_view bytes) const {
    std::string tmp;
    // The temporary file sits in the target's folder so the final rename stays within one
    // filesystem.
    const int fd = CreateUniqueFile(mPath.parent_path(), tmp);
    if (fd < 0) return false;
    bool ok = true;
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // An interrupted write is retried; a short write continues from where it stopped.
            if (errno == EINTR) continue;
            ok = false;
        } else {
            p += n;
            left -= size_t(n);
        }
    }
    // close is checked too, since a write error can show up only there.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), mPath.c_str()) == 0;
    // On any failure the temporary file is removed and the target keeps its old content.
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

std::optional<std::string> FolderItem::ReadAll(std::uint64_t maxBytes) const {
    const int fd = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Checked before appending, so the string never grows past maxBytes; a larger file gives
        // nullopt rather than a cut copy.
        if (out.size() + size_t(n) > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return out;
}

bool FolderItem::CopyFileTo(const FolderItem& dest) const {
    // The whole file is held in memory, within ReadAll's default limit.
    auto bytes = ReadAll();
    return bytes && dest.WriteAll(*bytes);
}
