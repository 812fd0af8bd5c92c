#include "platform/PrivateTemp.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace PrivateTemp {

bool EnsurePrivateFolder(const fs::path& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    // An existing folder that others can reach is refused, never re-permissioned:
    // it may not be the folder we meant.
    return (st.st_mode & 0077) == 0;
}

FolderItemPtr Root() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/') {
        struct stat st {};
        if (::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
            const fs::path p = fs::path(xdg) / "brisquel";
            if (EnsurePrivateFolder(p)) return FolderItem::At(p);
        }
    }
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec || tmp.empty()) tmp = "/tmp";
    const fs::path p = tmp / ("brisquel-" + std::to_string(::getuid()));
    if (EnsurePrivateFolder(p)) return FolderItem::At(p);
    return nullptr;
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

}  // namespace PrivateTemp
