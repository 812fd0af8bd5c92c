/*
 * Lays out ZIP archives field by field through Output, which counts bytes so each local header's
 * offset is known without asking the file. WriteRawZip writes local headers with their data, then
 * the central directory, then the end records. It takes its entries from the Raw* helpers, which
 * fill in stored bytes, sizes and CRCs. Sharing entries get no local header and reuse an earlier
 * entry's offset, and zero entries are skipped by seeking instead of being written.
 */
#include "RawZip.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <stdexcept>

namespace {

constexpr std::uint64_t kMax32 = 0xffffffffu;

// Little-endian in width bytes, with higher bytes dropped: Put(s, 0x1234, 2) appends 0x34 then
// 0x12.
void Put(std::string& s, std::uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The CRC of n zero bytes, by doubling.
std::uint32_t ZerosCrc(std::uint64_t n)
{
    // block is the CRC of len zeros and doubles each round, and each set bit of n folds it into
    // result. For n = 5 (binary 101), result first takes the CRC of 1 zero, then at len 4 combines
    // in the CRC of 4 zeros, covering 5 zeros. n = 0 returns 0, the CRC of no bytes.
    std::uint32_t result = 0;
    bool have = false;
    std::uint32_t block = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("\0"), 1));
    for (std::uint64_t len = 1; n; n >>= 1, block = static_cast<std::uint32_t>(crc32_combine64(block, block, len)), len *= 2) {
        if (n & 1) {
            result = have ? static_cast<std::uint32_t>(crc32_combine64(result, block, len)) : block;
            have = true;
        }
    }
    return result;
}

// Errors latch in mOk instead of throwing, and mAt advances even after one. Offsets therefore stay
// consistent, and ok() reports the outcome once at the end.
class Output {
public:
    explicit Output(const std::filesystem::path& path)
        : mFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {}
    ~Output()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    bool ok() const { return mFd >= 0 && mOk; }
    std::uint64_t at() const { return mAt; }
    void Write(const std::string& s)
    {
        if (mOk && ::write(mFd, s.data(), s.size()) != static_cast<ssize_t>(s.size()))
            mOk = false;
        mAt += s.size();
    }
    // Seeks past n bytes instead of writing them. The end record is always written afterwards, so
    // the gap becomes part of the file and reads back as zeros.
    void Hole(std::uint64_t n)
    {
        if (mOk && ::lseek(mFd, static_cast<off_t>(n), SEEK_CUR) < 0)
            mOk = false;
        mAt += n;
    }

private:
    int mFd;
    bool mOk = true;
    std::uint64_t mAt = 0;
};

}  // namespace

std::uint32_t Crc32(const std::string& data)
{
    return static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

std::string DeflateRaw(const std::string& data, int flush)
{
    z_stream z{};
    // -MAX_WBITS gives raw deflate, without a zlib header or trailer, as method 8 stores it. A
    // single deflate call does all the work, so the buffer is deflateBound plus headroom for the
    // extra bytes a full flush adds.
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, data.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int err = deflate(&z, flush);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (err != (flush == Z_FINISH ? Z_STREAM_END : Z_OK))
        throw std::runtime_error("deflate");
    return out;
}

RawZipEntry RawStored(std::string name, std::string data, bool zip64)
{
    RawZipEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.size = e.data.size();
    e.crc = Crc32(e.data);
    e.zip64 = zip64;
    return e;
}

RawZipEntry RawDeflated(std::string name, const std::string& data, bool zip64)
{
    RawZipEntry e;
    e.name = std::move(name);
    // data holds the packed bytes, while size and crc describe the input, which a reader checks
    // after inflating.
    e.data = DeflateRaw(data);
    e.method = 8;
    e.size = data.size();
    e.crc = Crc32(data);
    e.zip64 = zip64;
    return e;
}

RawZipEntry RawZeros(std::string name, std::uint64_t zeros)
{
    RawZipEntry e;
    e.name = std::move(name);
    e.size = zeros;
    e.zeros = zeros;
    e.crc = ZerosCrc(zeros);
    return e;
}

RawZipEntry RawDeflatedZeros(std::string name, std::uint64_t mib)
{
    // One MiB packed as non-final blocks that refer to nothing before them,
    // so copies of it in a row make one stream; an empty final block ends it.
    const std::string piece = DeflateRaw(std::string(std::size_t{1} << 20, '\0'), Z_FULL_FLUSH);
    RawZipEntry e;
    e.name = std::move(name);
    e.method = 8;
    for (std::uint64_t i = 0; i < mib; ++i)
        e.data += piece;
    e.data += std::string("\x03\x00", 2);
    // Each piece inflates to exactly one MiB, so mib = 3 gives a size of 3145728.
    e.size = mib << 20;
    e.crc = ZerosCrc(e.size);
    return e;
}

RawZipEntry RawSharing(std::string name, const RawZipEntry& source, int of)
{
    RawZipEntry e;
    e.name = std::move(name);
    e.method = source.method;
    e.size = source.size;
    e.crc = source.crc;
    // It has no data of its own. WriteRawZip writes no local header for it and takes method,
    // packed size and offset from entry `of`, which must come earlier in the list or offsets.at
    // throws.
    e.dataOf = of;
    return e;
}

bool WriteRawZip(const std::filesystem::path& path, const std::vector<RawZipEntry>& entries, const std::string& comment)
{
    Output out(path);
    std::vector<std::uint64_t> offsets;
    for (const RawZipEntry& e : entries) {
        if (e.dataOf >= 0) {
            offsets.push_back(offsets.at(static_cast<std::size_t>(e.dataOf)));
            continue;
        }
        offsets.push_back(out.at());
        const std::uint64_t packed = e.claimedPacked ? e.claimedPacked : e.zeros ? e.zeros : e.data.size();
        // A size at or above 0xffffffff, or the zip64 flag, moves both sizes into a Zip64 extra
        // field (tag 1, 16 bytes, uncompressed size then packed size). The 32-bit fields are then
        // filled with 0xffffffff.
        const bool big = e.zip64 || packed >= kMax32 || e.size >= kMax32;
        std::string h;
        Put(h, 0x04034b50, 4);
        Put(h, big ? 45 : 20, 2);
        Put(h, 0, 2);
        Put(h, e.method, 2);
        Put(h, 0x5d75, 2);  // 11:43:42
        Put(h, 0x4821, 2);  // 2016-01-01
        Put(h, e.crc, 4);
        Put(h, big ? kMax32 : packed, 4);
        Put(h, big ? kMax32 : e.size, 4);
        Put(h, e.name.size(), 2);
        Put(h, big ? 20 : 0, 2);
        h += e.name;
        if (big) {
            Put(h, 1, 2);
            Put(h, 16, 2);
            Put(h, e.size, 8);
            Put(h, packed, 8);
        }
        out.Write(h);
        if (e.zeros)
            out.Hole(e.zeros);
        else
            out.Write(e.data);
    }

    const std::uint64_t directoryAt = out.at();
    std::string dir;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawZipEntry& e = entries[i];
        const RawZipEntry& d = e.dataOf >= 0 ? entries.at(static_cast<std::size_t>(e.dataOf)) : e;
        const std::uint64_t packed = d.claimedPacked ? d.claimedPacked : d.zeros ? d.zeros : d.data.size();
        const bool bigSizes = e.zip64 || packed >= kMax32 || e.size >= kMax32;
        // The central Zip64 field holds only what overflowed: the sizes if bigSizes, then the
        // offset if it lies at or past 4 GiB.
        const bool bigOffset = offsets[i] >= kMax32;
        std::string extra;
        if (bigSizes) {
            Put(extra, e.size, 8);
            Put(extra, packed, 8);
        }
        if (bigOffset)
            Put(extra, offsets[i], 8);
        if (!extra.empty()) {
            std::string head;
            Put(head, 1, 2);
            Put(head, extra.size(), 2);
            extra = head + extra;
        }
        Put(dir, 0x02014b50, 4);
        Put(dir, 45, 2);
        Put(dir, extra.empty() ? 20 : 45, 2);
        Put(dir, 0, 2);
        Put(dir, d.method, 2);
        Put(dir, 0x5d75, 2);
        Put(dir, 0x4821, 2);
        Put(dir, e.crc, 4);
        Put(dir, bigSizes ? kMax32 : packed, 4);
        Put(dir, bigSizes ? kMax32 : e.size, 4);
        Put(dir, e.name.size(), 2);
        Put(dir, extra.size(), 2);
        Put(dir, 0, 2);
        Put(dir, 0, 2);
        Put(dir, 0, 2);
        Put(dir, 0, 4);
        Put(dir, bigOffset ? kMax32 : offsets[i], 4);
        dir += e.name;
        dir += extra;
    }
    out.Write(dir);

    // The Zip64 end record and locator come first when the directory starts at or past 4 GiB or
    // there are 0xffff entries or more. The classic record always follows, with capped values.
    const bool zip64End = directoryAt >= kMax32 || entries.size() >= 0xffff;
    std::string end;
    if (zip64End) {
        const std::uint64_t recordAt = out.at();
        Put(end, 0x06064b50, 4);
        Put(end, 44, 8);
        Put(end, 45, 2);
        Put(end, 45, 2);
        Put(end, 0, 4);
        Put(end, 0, 4);
        Put(end, entries.size(), 8);
        Put(end, entries.size(), 8);
        Put(end, dir.size(), 8);
        Put(end, directoryAt, 8);
        Put(end, 0x07064b50, 4);
        Put(end, 0, 4);
        Put(end, recordAt, 8);
        Put(end, 1, 4);
    }
    const std::uint64_t count = entries.size() >= 0xffff ? 0xffff : entries.size();
    Put(end, 0x06054b50, 4);
    Put(end, 0, 2);
    Put(end, 0, 2);
    Put(end, count, 2);
    Put(end, count, 2);
    Put(end, dir.size() >= kMax32 ? kMax32 : dir.size(), 4);
    Put(end, directoryAt >= kMax32 ? kMax32 : directoryAt, 4);
    Put(end, comment.size(), 2);
    end += comment;
    out.Write(end);
    return out.ok();
}
