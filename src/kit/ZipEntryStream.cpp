#include "kit/ZipEntryStream.h"

#include "kit/ZipArchiveFile.h"
#include "kit/ZipBytes.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

namespace {

constexpr int kDamaged = -103;
constexpr int kFileError = -1;
constexpr int kCrcError = -105;
constexpr std::size_t kLocalHeader = 30;
constexpr std::size_t kInputBuffer = std::size_t{128} << 10;

}  // namespace

struct ZipEntryStream::Inflater {
    z_stream z{};
    bool ready = false;
    std::unique_ptr<char[]> input{new char[kInputBuffer]};
    Inflater() { ready = inflateInit2(&z, -MAX_WBITS) == Z_OK; }
    ~Inflater()
    {
        if (ready)
            inflateEnd(&z);
    }
};

ZipEntryStream::ZipEntryStream(const ZipArchiveFile& file, const ZipCentralRecord& record, std::uint64_t shift)
    : mFile(file), mExpectedCrc(record.crc)
{
    // Only plain stored and deflated entries: an encrypted entry would give
    // its cipher text, another method its packed bytes.
    if ((record.method != 0 && record.method != Z_DEFLATED) || (record.flags & 1) != 0) {
        mStatus = kDamaged;
        return;
    }
    std::string header;
    const std::uint64_t at = record.localOffset + shift;
    if (at < record.localOffset || !file.ReadAt(at, kLocalHeader, header) ||
        ZipBytes(header).U32(0) != 0x04034b50) {
        mStatus = kDamaged;
        return;
    }
    // The local sizes may be zeros or saturated (data descriptor, Zip64): the
    // directory's count.
    const ZipBytes h(header);
    mIn = at + kLocalHeader + h.U16(26) + h.U16(28);
    mLeftIn = record.compressedSize;
    mLeftOut = record.uncompressedSize;
    mDeflated = record.method == Z_DEFLATED;
    if (mDeflated) {
        mInflater = std::make_unique<Inflater>();
        if (!mInflater->ready)
            mStatus = kDamaged;
    }
}

ZipEntryStream::~ZipEntryStream() = default;

std::uint64_t ZipEntryStream::LeftIn() const
{
    // A directory may claim more packed bytes than the file holds.
    const std::uint64_t length = mFile.Length();
    const std::uint64_t inFile = std::min(mLeftIn, length - std::min(mIn, length));
    return inFile + (mInflater ? mInflater->z.avail_in : 0);
}

std::int64_t ZipEntryStream::Read(char* dest, std::size_t n)
{
    if (mStatus != 0)
        return mStatus;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, Left()));
    if (n == 0)
        return 0;
    const std::int64_t got = mDeflated ? ReadDeflated(dest, n) : ReadStored(dest, n);
    if (got > 0) {
        mCrc = libdeflate_crc32(mCrc, dest, static_cast<std::size_t>(got));
        mLeftOut -= static_cast<std::uint64_t>(got);
    }
    return got;
}

std::int64_t ZipEntryStream::ReadStored(char* dest, std::size_t n)
{
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, mLeftIn));
    if (n == 0) {
        mEnded = true;
        return 0;
    }
    if (!mFile.ReadInto(mIn, dest, n))
        return kFileError;
    mIn += n;
    mLeftIn -= n;
    return static_cast<std::int64_t>(n);
}

std::int64_t ZipEntryStream::ReadDeflated(char* dest, std::size_t n)
{
    z_stream& z = mInflater->z;
    if (z.total_in == 0 && z.avail_in == 0 && n == mLeftOut) {
        const std::int64_t whole = InflateWhole(dest, n);
        if (whole >= 0)
            return whole;
    }
    std::size_t done = 0;
    while (done < n && !mEnded) {
        if (z.avail_in == 0 && mLeftIn > 0) {
            const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(kInputBuffer, mLeftIn));
            if (!mFile.ReadInto(mIn, mInflater->input.get(), piece))
                return kFileError;
            mIn += piece;
            mLeftIn -= piece;
            z.next_in = reinterpret_cast<Bytef*>(mInflater->input.get());
            z.avail_in = static_cast<uInt>(piece);
        }
        const auto room = static_cast<uInt>(std::min<std::size_t>(n - done, UINT_MAX));
        z.next_out = reinterpret_cast<Bytef*>(dest + done);
        z.avail_out = room;
        const int err = inflate(&z, Z_SYNC_FLUSH);
        const std::size_t produced = room - z.avail_out;
        done += produced;
        if (err == Z_STREAM_END) {
            mEnded = true;
            break;
        }
        if (err == Z_BUF_ERROR && produced == 0 && z.avail_in == 0 && mLeftIn == 0)
            return Z_BUF_ERROR;  // the data stops before the stream's end
        if (err != Z_OK && err != Z_BUF_ERROR)
            return err == Z_NEED_DICT ? Z_DATA_ERROR : err;
    }
    return static_cast<std::int64_t>(done);
}

// The whole entry asked for in one piece, its packed data fitting the input
// buffer: one call of libdeflate, about twice as fast as zlib's streaming
// inflate. Anything but a clean end within n bytes is left to the streaming
// path, which gives damaged or overlong data its exact outcome; nothing has
// been consumed then.
std::int64_t ZipEntryStream::InflateWhole(char* dest, std::size_t n)
{
    const std::uint64_t length = mFile.Length();
    if (mLeftIn == 0 || mLeftIn > kInputBuffer || mIn > length || mLeftIn > length - mIn)
        return -1;
    const auto packed = static_cast<std::size_t>(mLeftIn);
    char* input = mInflater->input.get();
    if (!mFile.ReadInto(mIn, input, packed))
        return -1;
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!d)
        return -1;
    std::size_t produced = 0;
    if (libdeflate_deflate_decompress(d.get(), input, packed, dest, n, &produced) != LIBDEFLATE_SUCCESS)
        return -1;
    mIn += packed;
    mLeftIn = 0;
    mEnded = true;
    return static_cast<std::int64_t>(produced);
}

int ZipEntryStream::Finish() const
{
    if (mStatus != 0)
        return 0;
    return mLeftOut == 0 && mCrc != mExpectedCrc ? kCrcError : 0;
}
