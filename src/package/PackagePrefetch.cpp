/*
 * Runs one background read of a package. Start records the file's stat identity and launches a
 * thread that builds the listing, parses the metadata row, decodes the artwork row, makes the icon
 * and runs the caller's extra step. The thread writes mResult, and the caller reads it only after
 * joining, so the join in Take or Finish is what orders the two. Take hands the result over once,
 * and only when path and identity still match; Finish, also run by the destructor, joins and drops
 * any untaken result.
 */
#include "package/PackagePrefetch.h"

#include "kit/PictureDecoders.h"
#include "package/ipaIconModule.h"

#include <sys/stat.h>

// Joining here keeps the thread from writing mResult or reading mPath after the members are
// destroyed.
PackagePrefetch::~PackagePrefetch() { Finish(); }

void PackagePrefetch::Finish() {
    if (mThread.joinable()) mThread.join();
    mResult.reset();
}

std::optional<PackagePrefetch::Identity> PackagePrefetch::IdentityOf(const std::filesystem::path& path) {
    struct stat st {};
    // Only regular files get an identity; a missing path, a folder or a failing stat gives none,
    // which also makes the comparison in Take fail.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return Identity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::uint64_t(st.st_size),
                    std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_mtim.tv_nsec)};
}

void PackagePrefetch::Start(const std::filesystem::path& path, Options options) {
    // Only the first accepted Start counts; a Start whose path is no regular file leaves mStarted
    // false, so a later Start can still run.
    if (mStarted) return;
    const std::optional<Identity> identity = IdentityOf(path);
    if (!identity) return;
    mStarted = true;
    mPath = path;
    mIdentity = *identity;
    mOptions = std::move(options);
    // The thread captures this, so the object must outlive it; the destructor's join ensures that.
    mThread = std::thread([this] {
        PrefetchedPackage out;
        try {
            out.listing = ReadPackageListing(FolderItem(mPath));
            const std::vector<ListedEntry>& entries = out.listing.entries;
            const int meta = out.listing.metadataRow;
            // The bounds check skips the step for a listing with no metadata row (-1).
            if (meta >= 0 && size_t(meta) < entries.size()) {
                try {
                    auto info = std::make_unique<ipaInfoClass>(FolderItem::At(mPath));
                    info->SetInfo(entries[size_t(meta)].bytes);
                    out.iconShine = ipaIconModule::NeedsShine(info->mSoftwareIconNeedsShine);
                    out.info = std::move(info);
                } catch (...) {
                    // Left to the window, which reads it again and reports the failure.
                }
            }
            const int art = out.listing.artworkRow;
            if (art >= 0 && size_t(art) < entries.size())
                out.artwork = JPEGStringToPictureMBS(entries[size_t(art)].bytes, true);
            // With a zero width or height no icon is made, which is the options' default.
            if (out.artwork && mOptions.iconWidth > 0 && mOptions.iconHeight > 0)
                out.icon = ipaIconModule::MakeAppIconFromPicture(out.artwork, out.iconShine, mOptions.iconWidth,
                                                                 mOptions.iconHeight);
            if (mOptions.alsoDo) out.extra = mOptions.alsoDo(out.listing);
        } catch (...) {
            // A failure discards the partial result, so the taker sees either a whole result or
            // only the exception.
            out = PrefetchedPackage{};
            out.failure = std::current_exception();
        }
        mResult = std::move(out);
    });
}

std::optional<PrefetchedPackage> PackagePrefetch::Take(const FolderItem& item) {
    if (!mStarted) return std::nullopt;
    // Joining before reading mResult is what makes the thread's write visible here.
    if (mThread.joinable()) mThread.join();
    std::optional<PrefetchedPackage> result = std::move(mResult);
    mResult.reset();
    // The result is already moved out, so a mismatch consumes it too: the next Take gets nothing
    // either way.
    if (!result || item.Path() != mPath || IdentityOf(mPath) != mIdentity) return std::nullopt;
    return result;
}
