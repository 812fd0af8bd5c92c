/*
 * Loads the media module once per run and hands out its backend. On its first call only, Backend
 * takes the mutex, searches the candidate folders and opens each file it finds until one gives a
 * backend of this version. That backend, or the failure and its reason, is kept for every later
 * call. Loaded and the testing switch use atomics, so they need no lock.
 */
#include "kit/MediaModule.h"

#include "kit/MediaBackend.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

struct State {
    std::mutex lock;
    bool tried = false;
    MediaBackend* backend = nullptr;
    std::string error;
    std::atomic<bool> loaded{false};
    std::atomic<bool> unavailable{false};
};

State& TheState() {
    static State s;
    return s;
}

std::vector<std::filesystem::path> Candidates() {
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    // Without /proc/self/exe, only the two configured folders are searched.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) {
        folders.push_back(exe.parent_path() / ".." / "lib" / "brisquel");
        folders.push_back(exe.parent_path());
    }
    folders.emplace_back(BRISQUEL_MEDIA_BUILD_DIR);
    folders.emplace_back(BRISQUEL_MEDIA_INSTALL_DIR);
    std::vector<std::filesystem::path> files;
    for (const auto& folder : folders) {
        std::filesystem::path file = folder / kMediaModuleFileName;
        // An error from the check counts as the file being absent.
        if (std::filesystem::is_regular_file(file, ec)) files.push_back(std::move(file));
    }
    return files;
}

MediaBackend* Load(std::string& error) {
    const std::vector<std::filesystem::path> files = Candidates();
    if (files.empty()) {
        error = std::string(kMediaModuleFileName) + " not found";
        return nullptr;
    }
    for (const auto& file : files) {
        // Never closed: the backend's objects and code live as long as the program.
        void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            // Each failure overwrites error, so after a failed search it holds the last file's
            // reason.
            error = why ? why : "cannot load " + file.string();
            continue;
        }
        auto entry = reinterpret_cast<BrisquelMediaBackendFn>(::dlsym(handle, kMediaBackendSymbol));
        // The entry gives null for another version; the handle is then closed and the next file is
        // tried.
        MediaBackend* backend = entry ? entry(MediaBackend::kVersion) : nullptr;
        if (backend) return backend;
        error = file.string() + " is not a media module of this program's version";
        ::dlclose(handle);
    }
    return nullptr;
}

}  // namespace

MediaBackend* MediaModule::Backend() {
    State& s = TheState();
    // This is checked before the lock and without setting tried, so switching it back off still
    // lets a later call load the module.
    if (s.unavailable) return nullptr;
    std::lock_guard g(s.lock);
    if (!s.tried) {
        s.tried = true;
        s.backend = Load(s.error);
        if (s.backend) s.error.clear();
        s.loaded = s.backend != nullptr;
    }
    return s.backend;
}

bool MediaModule::Loaded() { return TheState().loaded; }

std::string MediaModule::LastError() {
    State& s = TheState();
    std::lock_guard g(s.lock);
    return s.error;
}

void MediaModule::SetUnavailableForTesting(bool unavailable) { TheState().unavailable = unavailable; }
