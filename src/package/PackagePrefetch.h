// Reads the package named on the command line on a helper thread while the
// application and its first window are being set up. The window takes the
// result instead of reading the package again, provided it opens the same
// file and the file has not changed since the read began.
#pragma once

#include "package/PackageListing.h"
#include "package/ipaInfoClass.h"
#include "platform/Picture.h"

#include <any>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

struct PrefetchedPackage {
    PackageListing listing;
    // The listing's store metadata, read; nil when there is none or reading
    // it failed (the window then reads it, and reports what failed).
    std::unique_ptr<ipaInfoClass> info;
    // The listing's root artwork, decoded; nil when there is none or it does not decode.
    PicturePtr artwork;
    // The icon made of it at the size the options give, with the gloss when
    // the store metadata asks for it (iconShine).
    PicturePtr icon;
    bool iconShine = false;
    // What the caller's own step made of the listing (Options::alsoDo).
    std::any extra;
    // What reading threw (running out of memory); the taker rethrows it where
    // it would have met it reading the package itself.
    std::exception_ptr failure;
};

// What PackagePrefetch makes of a package besides its listing.
struct PackagePrefetchOptions {
    // The icon made of the artwork (none when either is 0).
    int iconWidth = 0, iconHeight = 0;
    // A step of the caller's run on the listing, on the same thread, after
    // the icon; what it throws counts as what reading threw.
    std::function<std::any(const PackageListing&)> alsoDo;
};

class PackagePrefetch {
public:
    PackagePrefetch() = default;
    ~PackagePrefetch();
    PackagePrefetch(const PackagePrefetch&) = delete;
    PackagePrefetch& operator=(const PackagePrefetch&) = delete;

    using Options = PackagePrefetchOptions;
    // Starts reading the regular file at path, and what options ask for;
    // ignored when a read was started before or path names no regular file.
    void Start(const std::filesystem::path& path, Options options = {});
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
    Options mOptions;
    std::thread mThread;
    std::optional<PrefetchedPackage> mResult;
    bool mStarted = false;
};
