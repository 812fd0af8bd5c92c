/*
 * Walks central-directory records through one cached window. View serves a range from mWindow when
 * it lies wholly inside, else rereads at least 256 KiB from that position, so consecutive records
 * usually cost no read. ReadRecord fetches the fixed part, then the whole record, and sets
 * mPosition and mRecordSize only on success; an mRecordSize of 0 marks no current record, which
 * makes Next report the end.
 */
#include "kit/ZipDirectoryCursor.h"

#include "kit/ZipArchiveFile.h"

#include <algorithm>

namespace {

constexpr int kEnd = -100;
constexpr int kDamaged = -103;
constexpr std::size_t kWindow = std::size_t{256} << 10;

}  // namespace

ZipDirectoryCursor::ZipDirectoryCursor(const ZipArchiveFile& file, const ZipEndRecord::Directory& directory)
    : mFile(file), mDirectory(directory)
{
}

bool ZipDirectoryCursor::View(std::uint64_t at, std::size_t n, std::string_view& out)
{
    // Written as differences so that no sum can wrap.
    if (at < mWindowAt || at - mWindowAt > mWindow.size() || n > mWindow.size() - (at - mWindowAt)) {
        const std::uint64_t length = mFile.Length();
        if (at > length || n > length - at)
            return false;
        // Example: in a 100 KiB file, a 46-byte request at 90 KiB reads only the last 10 KiB.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(n, kWindow), length - at));
        if (!mFile.ReadAt(at, want, mWindow)) {
            mWindow.clear();
            return false;
        }
        mWindowAt = at;
    }
    out = std::string_view(mWindow).substr(static_cast<std::size_t>(at - mWindowAt), n);
    return true;
}

int ZipDirectoryCursor::ReadRecord(std::uint64_t position)
{
    mCurrent = {};
    mRecordSize = 0;
    std::string_view bytes;
    if (!View(position, ZipCentralRecord::kFixedSize, bytes))
        return kDamaged;
    const std::uint64_t size = ZipCentralRecord::SizeOf(bytes);
    // The second View may refill the window; only its bytes are parsed.
    if (size == 0 || !View(position, static_cast<std::size_t>(size), bytes) || !mCurrent.Parse(bytes))
        return kDamaged;
    mPosition = position;
    mRecordSize = size;
    return 0;
}

int ZipDirectoryCursor::First()
{
    mIndex = 0;
    if (mDirectory.entries == 0)
        return kEnd;
    return ReadRecord(mDirectory.start);
}

int ZipDirectoryCursor::Next()
{
    if (mRecordSize == 0)
        return kEnd;
    const std::uint64_t next = mPosition + mRecordSize;
    // Either the count or the directory's extent ends the walk.
    if (mIndex + 1 >= mDirectory.entries || next >= mDirectory.start + mDirectory.size) {
        mRecordSize = 0;
        mCurrent = {};
        return kEnd;
    }
    ++mIndex;
    return ReadRecord(next);
}

int ZipDirectoryCursor::GoTo(std::uint64_t position, std::uint64_t index)
{
    // Rejects an index past the count or a position outside the directory before anything is read.
    if (index >= mDirectory.entries || position < mDirectory.start ||
        position - mDirectory.start >= mDirectory.size)
        return kDamaged;
    mIndex = index;
    return ReadRecord(position);
}
