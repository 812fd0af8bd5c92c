// Reads the data of one ZIP entry: stored or deflated, never more than the
// directory's uncompressed size, with the CRC checked once that size has been
// delivered. Each stream has its own inflater and input buffer, so streams of
// one archive may run on different threads.
#pragma once

#include "kit/ZipCentralRecord.h"

#include <cstdint>
#include <memory>

class ZipArchiveFile;

class ZipEntryStream {
public:
    // Checks the local header; Status() then tells whether data can be read.
    ZipEntryStream(const ZipArchiveFile& file, const ZipCentralRecord& record, std::uint64_t shift);
    ~ZipEntryStream();
    ZipEntryStream(const ZipEntryStream&) = delete;
    ZipEntryStream& operator=(const ZipEntryStream&) = delete;

    // 0, or the reader's code for an entry that cannot be read (-103).
    int Status() const { return mStatus; }
    // Up to n bytes into dest: the count, 0 at the end, or a negative code
    // (-1 the file ends early, a zlib code for damaged deflate data).
    std::int64_t Read(char* dest, std::size_t n);
    // Bytes the directory still promises.
    std::uint64_t Left() const { return mEnded ? 0 : mLeftOut; }
    // Compressed bytes not yet taken from the file (as far as the file holds
    // them), plus those buffered.
    std::uint64_t LeftIn() const;
    // 0, or -105 when the whole declared size was read and its CRC differs.
    int Finish() const;

private:
    std::int64_t ReadStored(char* dest, std::size_t n);
    std::int64_t ReadDeflated(char* dest, std::size_t n);
    std::int64_t InflateWhole(char* dest, std::size_t n);

    struct Inflater;

    const ZipArchiveFile& mFile;
    int mStatus = 0;
    bool mDeflated = false;
    bool mEnded = false;
    std::uint64_t mIn = 0;       // file position of the next compressed byte
    std::uint64_t mLeftIn = 0;   // compressed bytes not yet taken
    std::uint64_t mLeftOut = 0;  // bytes still promised
    std::uint32_t mCrc = 0;
    std::uint32_t mExpectedCrc = 0;
    std::unique_ptr<Inflater> mInflater;
};
