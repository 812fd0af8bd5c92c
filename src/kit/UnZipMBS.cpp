#include "kit/UnZipMBS.h"

#include "kit/UninitializedString.h"
#include "kit/ZipArchiveFile.h"
#include "kit/ZipDirectoryCursor.h"
#include "kit/ZipEndRecord.h"
#include "kit/ZipEntryStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int kOk = 0;
constexpr int kEnd = -100;
constexpr int kParamError = -102;
constexpr int kInternalError = -104;

// The first buffer for an entry of unknown size, and the least growth step.
constexpr std::size_t kMinGrowth = std::size_t{256} << 10;
// Deflate packs at most about 1032 to 1: an entry whose compressed data could
// not fill the count asked for grows as its bytes arrive instead. Within that
// ratio the buffer is taken at once (solid launch images and padded metadata
// do pack that well); what it may cost is bounded by the caller's budget.
constexpr std::uint64_t kTrustedRatio = 1032;
constexpr std::uint64_t kTrustedSlack = std::uint64_t{1} << 20;
constexpr std::size_t kMaxKnownDates = 4096;

// The next buffer size once `needed` bytes have arrived: geometric, so the
// buffer is never more than twice what arrived (plus kMinGrowth), and exactly
// the declared size once the data has shown it is near.
std::size_t NextCapacity(std::size_t needed, std::uint64_t declared, std::uint64_t limit)
{
    std::uint64_t grown = std::max<std::uint64_t>(kMinGrowth, std::uint64_t{needed} * 2);
    if (declared >= needed && declared <= grown)
        grown = declared;
    grown = std::min(grown, limit);
    return static_cast<std::size_t>(std::max<std::uint64_t>(grown, needed));
}

}  // namespace

UnZipMBS::UnZipMBS(const FolderItem& file)
    : mFile(std::make_unique<ZipArchiveFile>(file.Path())), mOpenResult(kParamError)
{
    auto directory = mFile->IsOpen() ? ZipEndRecord::ReadDirectory(*mFile) : std::nullopt;
    if (!directory) {
        mFile.reset();
        Lasterror = kParamError;
        return;
    }
    mShift = directory->shift;
    mCount = directory->entries;
    mComment = directory->comment;
    mCursor = std::make_unique<ZipDirectoryCursor>(*mFile, *directory);
    Lasterror = kOk;
}

UnZipMBS::~UnZipMBS() = default;

bool UnZipMBS::NoArchive()
{
    if (mCursor)
        return false;
    Lasterror = kParamError;
    return true;
}

std::string UnZipMBS::Comment()
{
    if (NoArchive())
        return {};
    Lasterror = kOk;
    return mComment;
}

std::uint64_t UnZipMBS::Count()
{
    if (NoArchive())
        return 0;
    Lasterror = kOk;
    return mCount;
}

void UnZipMBS::DropOpenEntry()
{
    mEntry.reset();
    mOpenResult = kParamError;
}

// Records the outcome of a step and, on success, the new entry's information.
void UnZipMBS::SetStep(int result)
{
    mHasCurrent = result == kOk;
    mCurrentInfo = {};
    if (mHasCurrent) {
        const ZipCentralRecord& r = mCursor->Current();
        mCurrentInfo.CompressedSize = r.compressedSize;
        mCurrentInfo.UncompressedSize = r.uncompressedSize;
        mCurrentInfo.LocalHeaderPosition = r.localOffset + mShift;
    }
    Lasterror = result;
}

void UnZipMBS::GoToFirstFile()
{
    if (NoArchive())
        return;
    DropOpenEntry();
    SetStep(mCursor->First());
}

void UnZipMBS::GoToNextFile()
{
    if (NoArchive())
        return;
    DropOpenEntry();
    if (!mHasCurrent) {
        Lasterror = kEnd;
        return;
    }
    SetStep(mCursor->Next());
}

std::optional<UnZipMBS::FilePos> UnZipMBS::GetFilePos() const
{
    if (!mCursor || !mHasCurrent)
        return std::nullopt;
    return FilePos{mCursor->Position(), mCursor->Index()};
}

void UnZipMBS::GoToFilePos(const FilePos& pos)
{
    if (NoArchive())
        return;
    DropOpenEntry();
    SetStep(mCursor->GoTo(pos.position, pos.index));
}

std::string UnZipMBS::FileName()
{
    if (NoArchive())
        return {};
    if (!mHasCurrent) {
        Lasterror = kParamError;
        return {};
    }
    Lasterror = kOk;
    return mCursor->Current().name;
}

std::shared_ptr<UnZipFileInfoMBS> UnZipMBS::FileInfo()
{
    if (NoArchive())
        return nullptr;
    if (!mHasCurrent) {
        Lasterror = kParamError;
        return nullptr;
    }
    Lasterror = kOk;
    // Taking a date as local time reads the system's time zone each time;
    // the entries of a package share a handful of stamps.
    const std::uint32_t dos = mCursor->Current().dosDate;
    auto known = mDates.find(dos);
    if (known == mDates.end()) {
        if (mDates.size() >= kMaxKnownDates)
            mDates.clear();
        known = mDates.emplace(dos, UnZipFileInfoMBS::DosDateToLocal(dos)).first;
    }
    auto info = std::make_shared<UnZipFileInfoMBS>(mCurrentInfo);
    info->Date = known->second;
    return info;
}

void UnZipMBS::OpenCurrentFile()
{
    if (!mCursor)
        return;
    DropOpenEntry();
    if (!mHasCurrent)
        return;
    mEntry = std::make_unique<ZipEntryStream>(*mFile, mCursor->Current(), mShift);
    mOpenResult = mEntry->Status();
    if (mOpenResult != kOk)
        mEntry.reset();
}

// Reads n bytes that the entry's data is known to be able to fill into a
// buffer of that size, taken once and never zeroed first.
bool UnZipMBS::ReadAtOnce(std::string& out, std::size_t n)
{
    std::int64_t failure = 0;
    UninitializedString::Fill(out, n, [&](char* dest, std::size_t size) {
        std::size_t have = 0;
        while (have < size) {
            const std::int64_t got = mEntry->Read(dest + have, size - have);
            if (got <= 0) {
                failure = got;
                break;
            }
            have += static_cast<std::size_t>(got);
        }
        return have;
    });
    if (failure < 0) {
        Lasterror = static_cast<std::int32_t>(failure);
        return false;
    }
    return true;
}

// Reads up to limit bytes into a buffer that grows as they arrive.
bool UnZipMBS::ReadGrowing(std::string& out, std::uint64_t limit)
{
    std::size_t have = 0;
    char probe[16384];
    while (have < limit) {
        char* dest;
        std::size_t want;
        const bool full = have == out.size();
        if (full) {
            // Ask for more before growing, so an entry that has ended costs no new memory.
            dest = probe;
            want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof probe, limit - have));
        } else {
            dest = out.data() + have;
            want = out.size() - have;
        }
        const std::int64_t got = mEntry->Read(dest, want);
        if (got < 0) {
            Lasterror = static_cast<std::int32_t>(got);
            return false;
        }
        if (got == 0)
            break;
        if (full) {
            out.resize(NextCapacity(have + static_cast<std::size_t>(got), have + mEntry->Left(), limit));
            std::memcpy(out.data() + have, probe, static_cast<std::size_t>(got));
        }
        have += static_cast<std::size_t>(got);
    }
    out.resize(have);
    return true;
}

std::optional<std::string> UnZipMBS::ReadCurrentFile(std::uint64_t n)
{
    std::string out;
    if (!ReadCurrentFile(n, out))
        return std::nullopt;
    return out;
}

bool UnZipMBS::ReadCurrentFile(std::uint64_t n, std::string& out)
{
    out.clear();
    if (NoArchive())
        return false;
    if (!mEntry) {
        Lasterror = mOpenResult;
        return false;
    }
    const std::uint64_t limit = std::min({n, std::uint64_t{out.max_size()}, mEntry->Left()});
    const std::uint64_t in = mEntry->LeftIn();
    const bool fillable = limit <= (in > (UINT64_MAX - kTrustedSlack) / kTrustedRatio
                                        ? UINT64_MAX
                                        : in * kTrustedRatio + kTrustedSlack);
    try {
        const bool ok = fillable ? ReadAtOnce(out, static_cast<std::size_t>(limit)) : ReadGrowing(out, limit);
        if (!ok) {
            out.clear();
            return false;
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        Lasterror = kInternalError;
        return false;
    }
    Lasterror = kOk;
    // A directory that overstated the size leaves slack; give it back.
    if (out.capacity() - out.size() > out.size() / 8 + 4096)
        out.shrink_to_fit();
    return !out.empty();  // empty: nothing left, or nothing asked; not an error
}

void UnZipMBS::CloseCurrentFile()
{
    if (NoArchive())
        return;
    if (!mEntry) {
        Lasterror = kParamError;
        mOpenResult = kParamError;
        return;
    }
    Lasterror = mEntry->Finish();
    DropOpenEntry();
}
