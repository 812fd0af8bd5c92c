/*
 * Keeps one process-wide cache, guarded by a mutex, that holds the six pictures and an optional
 * test folder. Each accessor calls Load with its slot. Load returns the cached picture, or reads
 * and decodes the file outside the lock and then stores it unless another thread already did.
 * ResourcesFolder tries the test override first, then the share folder beside the executable, then
 * two compile-time directories.
 */
#include "package/AppPictures.h"

#include "kit/PictureDecoders.h"

#include <QCoreApplication>
#include <mutex>

namespace {

// Large enough for any picture we ship; a bigger file is not ours.
constexpr std::uint64_t kMaxResourceBytes = 16u << 20;

// kSlots counts the slots before it and sizes the pictures array.
enum Slot { kIcon, kSound, kShine, kOutline, kErrorPic, kErrorMask, kSlots };

struct Cache {
    std::mutex lock;
    PicturePtr pictures[kSlots];
    FolderItemPtr folderOverride;
};

Cache& TheCache() {
    // The function-local static is built on the first call, and C++11 makes that initialisation
    // thread-safe.
    static Cache c;
    return c;
}

FolderItemPtr ExistingFolder(const std::filesystem::path& p) {
    if (p.empty()) return nullptr;
    FolderItemPtr f = FolderItem::At(p);
    // A path that names a file rather than a folder also gives null.
    return f->IsFolder() ? f : nullptr;
}

PicturePtr Load(Slot slot, const char* fileName, bool png) {
    Cache& c = TheCache();
    {
        // The lock is released before the file is read, so slow I/O blocks no one, though two
        // threads may then decode the same file.
        std::lock_guard g(c.lock);
        if (c.pictures[slot]) return c.pictures[slot];
    }
    FolderItemPtr folder = ResourcesFolder();
    if (!folder) return nullptr;
    FolderItemPtr file = folder->Child(fileName);
    if (!file) return nullptr;
    // Reads at most kMaxResourceBytes (16 MiB); no bytes gives null, and the next call tries
    // again.
    const std::optional<std::string> bytes = file->ReadAll(kMaxResourceBytes);
    if (!bytes) return nullptr;
    PicturePtr pic = png ? PNGStringToPictureMBS(*bytes, 0.0, false) : BMPStringtoPictureMBS(*bytes);
    if (!pic) return nullptr;
    std::lock_guard g(c.lock);
    // Another thread may have loaded it meanwhile: keep the first.
    if (!c.pictures[slot]) c.pictures[slot] = std::move(pic);
    return c.pictures[slot];
}

}  // namespace

FolderItemPtr ResourcesFolder() {
    {
        std::lock_guard g(TheCache().lock);
        if (TheCache().folderOverride) return TheCache().folderOverride;
    }
    // An installed program finds its own share folder first, so a build tree
    // left behind never stands in for it.
    if (QCoreApplication::instance()) {
        const std::filesystem::path exe = QCoreApplication::applicationDirPath().toStdString();
        // An empty applicationDirPath stays empty, so ExistingFolder returns null instead of
        // resolving "../share/brisquel" against the working directory. For example, /usr/bin gives
        // /usr/bin/../share/brisquel.
        if (FolderItemPtr f = ExistingFolder(exe.empty() ? exe : exe / ".." / "share" / "brisquel")) return f;
    }
    if (FolderItemPtr f = ExistingFolder(BRISQUEL_RESOURCE_BUILD_DIR)) return f;
    return ExistingFolder(BRISQUEL_RESOURCE_INSTALL_DIR);
}

void SetResourcesFolderForTesting(FolderItemPtr folder) {
    std::lock_guard g(TheCache().lock);
    TheCache().folderOverride = std::move(folder);
}

void ClearAppPicturesForTesting() {
    std::lock_guard g(TheCache().lock);
    // folderOverride is left as it is.
    for (PicturePtr& p : TheCache().pictures) p.reset();
}

PicturePtr icn_Brisquel_128() { return Load(kIcon, "icn_Brisquel_128.png", true); }
PicturePtr SoundImage160() { return Load(kSound, "SoundImage160.png", true); }
PicturePtr ShinIcon() { return Load(kShine, "ShinIcon.bmp", false); }
PicturePtr IconBackMsk128() { return Load(kOutline, "IconBackMsk128.bmp", false); }
PicturePtr errorpic() { return Load(kErrorPic, "errorpic.png", true); }
PicturePtr errormsk() { return Load(kErrorMask, "errormsk.png", true); }
