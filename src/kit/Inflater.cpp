#include "kit/Inflater.h"

#include <libdeflate.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

constexpr size_t kHistory = 32768;
constexpr size_t kBatch = 256 * 1024;  // output decoded between slides of the window
constexpr size_t kMaxMatch = 258;
constexpr size_t kSlack = 8;  // long copies write whole 8-byte words
constexpr unsigned kFastBits = 11;
constexpr uint32_t kFastMask = (1u << kFastBits) - 1;
constexpr unsigned kMaxCodeLength = 15;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

}  // namespace

// A canonical Huffman code: codes up to kFastBits long are found with one
// look-up, longer ones by counting (they are rare by their nature).
struct Inflater::Table {
    uint32_t fast[1u << kFastBits];  // symbol << 8 | length; length 0: longer code or none
    uint16_t count[kMaxCodeLength + 1];
    uint16_t symbols[288];

    // False for a code that is over-subscribed, or incomplete where deflate
    // allows no such thing (anything but a single one-bit code, or no code).
    bool Build(const uint8_t* lengths, unsigned n, bool codeLengths) {
        std::memset(count, 0, sizeof count);
        for (unsigned i = 0; i < n; ++i) ++count[lengths[i]];
        count[0] = 0;
        int left = 1;
        unsigned longest = 0;
        for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
            left = (left << 1) - count[len];
            if (left < 0) return false;
            if (count[len]) longest = len;
        }
        if (left > 0 && longest != 0 && (codeLengths || longest != 1)) return false;
        uint16_t offset[kMaxCodeLength + 2] = {};
        for (unsigned len = 1; len <= kMaxCodeLength; ++len) offset[len + 1] = uint16_t(offset[len] + count[len]);
        for (unsigned i = 0; i < n; ++i)
            if (lengths[i]) symbols[offset[lengths[i]]++] = uint16_t(i);
        std::memset(fast, 0, sizeof fast);
        unsigned code = 0, index = 0;
        for (unsigned len = 1; len <= kFastBits; ++len) {
            for (unsigned k = 0; k < count[len]; ++k, ++code, ++index) {
                // Deflate sends codes from their top bit; the bit reader takes low bits first.
                unsigned reversed = 0;
                for (unsigned b = 0; b < len; ++b) reversed |= ((code >> b) & 1u) << (len - 1 - b);
                for (unsigned j = reversed; j < (1u << kFastBits); j += 1u << len)
                    fast[j] = uint32_t(symbols[index]) << 8 | len;
            }
            code <<= 1;
        }
        return true;
    }

    // Decodes a code longer than kFastBits from the low bits of bits; the
    // code's length goes to used. -1 where no code matches.
    int Slow(uint64_t bits, unsigned& used) const {
        int code = 0, first = 0, index = 0;
        for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
            code |= int((bits >> (len - 1)) & 1u);
            const int c = count[len];
            if (code - c < first) {
                used = len;
                return symbols[index + (code - first)];
            }
            index += c;
            first = (first + c) << 1;
            code <<= 1;
        }
        return -1;
    }
};

Inflater::Inflater(const std::vector<std::string_view>& pieces, bool zlibWrapped)
    : mPieces(pieces), mZlib(zlibWrapped) {
    mCapacity = kHistory + kBatch + kMaxMatch + kSlack;
    mWindow.reset(new (std::nothrow) uint8_t[mCapacity]);
    mLitLen.reset(new (std::nothrow) Table);
    mDistance.reset(new (std::nothrow) Table);
}

Inflater::~Inflater() = default;

bool Inflater::NextPiece() {
    while (mNextPiece < mPieces.size()) {
        const std::string_view piece = mPieces[mNextPiece++];
        if (piece.empty()) continue;
        mIn = reinterpret_cast<const uint8_t*>(piece.data());
        mInEnd = mIn + piece.size();
        return true;
    }
    return false;
}

// Tops the bit buffer up to at least 56 real bits where input is left (63 at most).
void Inflater::Refill() {
    if (mInEnd - mIn >= 8) {
        // Bits past the whole bytes taken are the next input's own, so a
        // later refill writes the same values over them.
        mBits |= Load64(mIn) << mCount;
        const unsigned bytes = (63 - mCount) >> 3;
        mIn += bytes;
        mCount += bytes * 8;
        return;
    }
    while (mCount <= 55) {
        if (mIn == mInEnd && !NextPiece()) return;
        mBits |= uint64_t(*mIn++) << mCount;
        mCount += 8;
    }
}

inline bool Inflater::Take(unsigned n) {
    if (n > mCount) return false;  // cut short
    mBits >>= n;
    mCount -= n;
    return true;
}

inline bool Inflater::Bits(unsigned n, uint32_t& value) {
    value = uint32_t(mBits & ((uint64_t(1) << n) - 1));
    return Take(n);
}

inline bool Inflater::Decode(const Table& table, unsigned& symbol) {
    const uint32_t e = table.fast[mBits & kFastMask];
    if (e & 0xff) {
        symbol = e >> 8;
        return Take(e & 0xff);
    }
    unsigned used = 0;
    const int s = table.Slow(mBits, used);
    if (s < 0) return false;
    symbol = unsigned(s);
    return Take(used);
}

bool Inflater::DecodeDynamicTables() {
    uint32_t hlit, hdist, hclen;
    Refill();
    if (!Bits(5, hlit) || !Bits(5, hdist) || !Bits(4, hclen)) return false;
    hlit += 257;
    hdist += 1;
    hclen += 4;
    if (hlit > 286 || hdist > 30) return false;
    uint8_t lengths[286 + 30] = {};
    uint8_t codeLengths[19] = {};
    for (unsigned i = 0; i < hclen; ++i) {
        Refill();
        uint32_t v;
        if (!Bits(3, v)) return false;
        codeLengths[kCodeLengthOrder[i]] = uint8_t(v);
    }
    Table& clen = *mLitLen;  // rebuilt below
    if (!clen.Build(codeLengths, 19, true)) return false;
    for (unsigned i = 0; i < hlit + hdist;) {
        Refill();
        unsigned sym;
        if (!Decode(clen, sym)) return false;
        if (sym < 16) {
            lengths[i++] = uint8_t(sym);
            continue;
        }
        uint32_t repeat;
        uint8_t value = 0;
        if (sym == 16) {
            if (i == 0 || !Bits(2, repeat)) return false;
            value = lengths[i - 1];
            repeat += 3;
        } else if (sym == 17) {
            if (!Bits(3, repeat)) return false;
            repeat += 3;
        } else {
            if (!Bits(7, repeat)) return false;
            repeat += 11;
        }
        if (i + repeat > hlit + hdist) return false;
        std::memset(lengths + i, value, repeat);
        i += repeat;
    }
    if (lengths[256] == 0) return false;  // no end of block
    return mLitLen->Build(lengths, hlit, false) && mDistance->Build(lengths + hlit, hdist, false);
}

bool Inflater::DecodeHeader() {
    if (mFinal) return ReadTrailer();
    Refill();
    uint32_t final, type;
    if (!Bits(1, final) || !Bits(2, type)) return false;
    mFinal = final != 0;
    switch (type) {
    case 0: {
        uint32_t len, nlen;
        if (!Take(mCount & 7)) return false;
        Refill();
        if (!Bits(16, len) || !Bits(16, nlen) || (len ^ 0xffff) != nlen) return false;
        mStoredLeft = len;
        mBlock = Block::Stored;
        return true;
    }
    case 1: {
        uint8_t lengths[288 + 32];
        std::memset(lengths, 8, 144);
        std::memset(lengths + 144, 9, 112);
        std::memset(lengths + 256, 7, 24);
        std::memset(lengths + 280, 8, 8);
        std::memset(lengths + 288, 5, 32);
        mLitLen->Build(lengths, 288, false);
        mDistance->Build(lengths + 288, 32, false);
        mBlock = Block::Huffman;
        return true;
    }
    case 2:
        if (!DecodeDynamicTables()) return false;
        mBlock = Block::Huffman;
        return true;
    default: return false;
    }
}

bool Inflater::DecodeStored() {
    uint8_t* out = mWindow.get();
    const size_t room = mCapacity - kSlack - mWrite;
    size_t n = std::min<size_t>(mStoredLeft, room);
    mStoredLeft -= uint32_t(n);
    // Whole bytes still in the bit buffer come first.
    while (n > 0 && mCount >= 8) {
        out[mWrite++] = uint8_t(mBits);
        Take(8);
        --n;
    }
    if (n > 0) {
        mBits = 0;  // anything past mCount belongs to the bytes copied below
        while (n > 0) {
            if (mIn == mInEnd && !NextPiece()) return false;
            const size_t part = std::min<size_t>(n, size_t(mInEnd - mIn));
            std::memcpy(out + mWrite, mIn, part);
            mIn += part;
            mWrite += part;
            n -= part;
        }
    }
    if (mStoredLeft == 0) mBlock = Block::Header;
    return true;
}

namespace {

// Copies a match; long ones in whole words, which may write up to 7 bytes
// past its end (the window keeps kSlack bytes for that).
inline void CopyMatch(uint8_t* dst, size_t dist, size_t length) {
    const uint8_t* src = dst - dist;
    if (dist >= 8) {
        for (size_t i = 0; i < length; i += 8) std::memcpy(dst + i, src + i, 8);
    } else if (dist == 1) {
        std::memset(dst, *src, length);
    } else {
        for (size_t i = 0; i < length; ++i) dst[i] = src[i];
    }
}

}  // namespace

// Decodes symbols of a Huffman block. Unchecked, it runs while at least 8
// input bytes are left in the current piece: every refill then leaves 56 real
// bits or more, enough for a whole length and distance with their extra bits
// (48 at most), so no step needs checking for a cut. Checked, it runs near
// the end of a piece and tests every step. The state is kept in locals,
// because writes through the output could otherwise alias the members.
template <bool kChecked>
Inflater::Step Inflater::DecodeSymbols(size_t limit) {
    uint8_t* out = mWindow.get();
    const Table& litlen = *mLitLen;
    const Table& distance = *mDistance;
    uint64_t bits = mBits;
    unsigned count = mCount;
    size_t w = mWrite;
    const uint8_t* in = mIn;
    const uint8_t* inEnd = mInEnd;
    auto store = [&] {
        mBits = bits;
        mCount = count;
        mWrite = w;
        mIn = in;
        mInEnd = inEnd;
    };
    auto refill = [&] {
        if constexpr (kChecked) {
            store();
            Refill();
            bits = mBits;
            count = mCount;
            in = mIn;
            inEnd = mInEnd;
        } else {
            bits |= Load64(in) << count;
            const unsigned bytes = (63 - count) >> 3;
            in += bytes;
            count += bytes * 8;
        }
    };
    auto take = [&](unsigned n) {
        if (kChecked && n > count) return false;  // cut short
        bits >>= n;
        count -= n;
        return true;
    };
    auto decode = [&](const Table& table, unsigned& symbol) {
        const uint32_t e = table.fast[bits & kFastMask];
        unsigned len = e & 0xff;
        if (len) {
            symbol = e >> 8;
        } else {
            const int sym = table.Slow(bits, len);
            if (sym < 0) return false;
            symbol = unsigned(sym);
        }
        return take(len);
    };
    auto extra = [&](unsigned n, size_t& value) {
        value = size_t(bits & ((uint64_t(1) << n) - 1));
        return take(n);
    };
    Step step = Step::More;
    while (w < limit && (inEnd - in >= 8) != kChecked) {
        refill();
        unsigned sym, d;
        if (!decode(litlen, sym)) {
            step = Step::Fault;
            break;
        }
        if (sym < 256) {
            out[w++] = uint8_t(sym);
            continue;
        }
        if (sym == 256) {
            step = Step::BlockEnd;
            break;
        }
        sym -= 257;
        size_t lx, dx;
        if (sym >= 29 || !extra(kLengthExtra[sym], lx) || !decode(distance, d) || d >= 30 ||
            !extra(kDistanceExtra[d], dx)) {
            step = Step::Fault;
            break;
        }
        const size_t length = kLengthBase[sym] + lx, dist = kDistanceBase[d] + dx;
        if (dist > w) {  // before the start of the data
            step = Step::Fault;
            break;
        }
        CopyMatch(out + w, dist, length);
        w += length;
    }
    store();
    return step;
}

bool Inflater::DecodeHuffman(size_t limit) {
    Step step = DecodeSymbols<false>(limit);
    if (step == Step::More) step = DecodeSymbols<true>(limit);
    if (step == Step::BlockEnd) mBlock = Block::Header;
    return step != Step::Fault;  // called again while there is room
}

bool Inflater::ReadTrailer() {
    mEnded = true;
    if (!mZlib) return true;
    if (!Take(mCount & 7)) return false;
    Refill();
    mExpectedAdler = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t byte;
        if (!Bits(8, byte)) return false;
        mExpectedAdler = mExpectedAdler << 8 | byte;
    }
    return true;  // compared once the last output is summed
}

// Decodes up to a batch of output after the history window.
void Inflater::Fill() {
    if (!mWindow || !mLitLen || !mDistance) {
        mCorrupt = true;
        return;
    }
    if (mWrite + kMaxMatch + kSlack > mCapacity - kBatch / 2) {
        const size_t keep = std::min(mWrite, kHistory);
        std::memmove(mWindow.get(), mWindow.get() + mWrite - keep, keep);
        mRead -= mWrite - keep;
        mWrite = keep;
    }
    if (!mStarted) {
        mStarted = true;
        if (mZlib) {
            Refill();
            uint32_t cmf, flg;
            if (!Bits(8, cmf) || !Bits(8, flg) || (cmf & 0x0f) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 ||
                (flg & 0x20)) {
                mCorrupt = true;
                return;
            }
        }
    }
    const size_t start = mWrite;
    const size_t limit = mCapacity - kMaxMatch - kSlack;
    bool ok = true;
    while (ok && !mEnded && mWrite < limit) {
        switch (mBlock) {
        case Block::Header: ok = DecodeHeader(); break;
        case Block::Stored: ok = DecodeStored(); break;
        case Block::Huffman: ok = DecodeHuffman(limit); break;
        }
    }
    if (mZlib && mWrite > start) mAdler = libdeflate_adler32(mAdler, mWindow.get() + start, mWrite - start);
    if (!ok || (mZlib && mEnded && mAdler != mExpectedAdler)) mCorrupt = true;
}

Inflater::Status Inflater::Read(uint8_t* out, size_t n) {
    if (!mWindow) return Status::OutOfMemory;
    for (;;) {
        const size_t part = std::min(n, mWrite - mRead);
        std::memcpy(out, mWindow.get() + mRead, part);
        out += part;
        mRead += part;
        n -= part;
        if (n == 0) return Status::Ok;
        if (mCorrupt) return Status::Corrupt;
        if (mEnded) return Status::Ended;
        Fill();
    }
}

Inflater::Status Inflater::Finish(bool& more) {
    uint8_t extra;
    more = false;
    const Status s = Read(&extra, 1);
    if (s == Status::Ok) more = true;
    return s == Status::Ended ? Status::Ok : s;
}
