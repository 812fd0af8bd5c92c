// Reads the package named on the command line on a helper thread while the
// application and its first window are being set up. The window takes the
// result instead of reading the package again, provided it opens the same
// file and the file has not changed since the read began.
#pragma once

#include "package/PackageListing.h"
#include "platform/Picture.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <thread>

struct PrefetchedPackage {
    PackageListing listing;
    // The listing's root artwork, decoded; nil when there is none or it does not decode.
    PicturePtr artwork;
    // The icon made of it at the size Start was given, with the gloss when
    // the listing's store metadata asks for it (iconShine).
    PicturePtr icon;
    bool iconShine = false;
    // What reading threw (running out of memory); the taker rethrows it where
    // it would have met it reading the package itself.
    std::exception_ptr failure;
};

class PackagePrefetch {
public:
    PackagePrefetch() = default;
    ~PackagePrefetch();
    PackagePrefetch(const PackagePrefetch&) = delete;
    PackagePrefetch& operator=(const PackagePrefetch&) = delete;

    // Starts reading the regular file at path, and making its icon at
    // iconWidth x iconHeight (none when either is 0); ignored when a read was
    // started before or path names no regular file.
    void Start(const std::filesystem::path& path, int iconWidth = 0, int iconHeight = 0);
    // Waits for the read and gives its result when item is the file Start was
    // given and that file's device, inode, size and modification time are those
    // it had when the read began. The result is given once; later calls, other
    // files and changed files get nothing.
    std::optional<PrefetchedPackage> Take(const FolderItem& item);
    // Waits for the read and drops whatever was not taken.
    void Finish();

    // Who the file was when the read began.
    struct Identity {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };
    static std::optional<Identity> IdentityOf(const std::filesystem::path& path);

private:
    std::filesystem::path mPath;
    Identity mIdentity;
    int mIconWidth = 0, mIconHeight = 0;
    std::thread mThread;
    std::optional<PrefetchedPackage> mResult;
    bool mStarted = false;
};
