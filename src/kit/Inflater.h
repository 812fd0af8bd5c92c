// A streaming decoder of deflate data, raw or with the zlib wrapper, spread
// over several pieces of memory such as the IDAT chunks of a PNG. It reads the
// pieces where they lie and holds only the 32 KiB history window and a few
// hundred KiB of output, never a joined copy of the input or the whole result.
//
// Every length, distance and code table is checked; input that is corrupt or
// cut short gives Corrupt, never a read outside the pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class Inflater {
public:
    enum class Status { Ok, Ended, Corrupt, OutOfMemory };

    // The pieces must outlive the inflater.
    Inflater(const std::vector<std::string_view>& pieces, bool zlibWrapped);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Fills exactly n bytes: Ended when the stream finishes first, Corrupt
    // when it is bad or cut short (the bytes before the fault are given).
    Status Read(uint8_t* out, size_t n);

    // After the last wanted byte: Ok when the stream ends properly (the zlib
    // checksum included); more is set when it would give further bytes.
    Status Finish(bool& more);

private:
    struct Table;
    enum class Block { Header, Stored, Huffman };
    enum class Step { More, BlockEnd, Fault };

    void Fill();
    bool DecodeHeader();
    bool DecodeDynamicTables();
    bool DecodeStored();
    bool DecodeHuffman(size_t limit);
    template <bool kChecked>
    Step DecodeSymbols(size_t limit);
    bool ReadTrailer();

    bool NextPiece();
    void Refill();
    bool Take(unsigned n);
    bool Bits(unsigned n, uint32_t& value);
    bool Decode(const Table& table, unsigned& symbol);

    const std::vector<std::string_view>& mPieces;
    size_t mNextPiece = 0;
    const uint8_t* mIn = nullptr;
    const uint8_t* mInEnd = nullptr;
    uint64_t mBits = 0;     // bits above mCount may hold the next input bits, or zeros
    unsigned mCount = 0;    // bits of mBits that are real input

    std::unique_ptr<uint8_t[]> mWindow;  // history, then new output
    size_t mCapacity = 0;
    size_t mRead = 0;   // next byte to hand out
    size_t mWrite = 0;  // next byte to decode

    std::unique_ptr<Table> mLitLen;
    std::unique_ptr<Table> mDistance;
    Block mBlock = Block::Header;
    bool mStarted = false;
    bool mFinal = false;
    bool mEnded = false;
    bool mCorrupt = false;
    bool mZlib = false;
    uint32_t mStoredLeft = 0;
    uint32_t mAdler = 1;
    uint32_t mExpectedAdler = 0;
};
