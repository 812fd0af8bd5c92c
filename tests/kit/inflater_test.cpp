/*
 * Checks Inflater, which decodes raw deflate or zlib data taken from a list of string_view pieces,
 * against zlib's own deflate. Deflate builds streams at chosen levels and strategies, Pieces cuts
 * them into fixed-size slices, and ReadAll pulls the output in 777-byte reads until a status other
 * than Ok. A caller reads the expected length and then calls Finish, which reports the trailing
 * checksum and whether data remains beyond what was read. The tests cover every block type, each
 * reported fault and every point at which a stream can be cut.
 */
#include "kit/Inflater.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Deflate(const std::string& raw, int level, int strategy, bool zlib, const std::string& dictionary = {}) {
    z_stream zs{};
    // Window bits of 15 give a zlib header and trailer, and -15 gives bare deflate data; 8 is the
    // memory level.
    if (deflateInit2(&zs, level, Z_DEFLATED, zlib ? 15 : -15, 8, strategy) != Z_OK) throw std::runtime_error("init");
    if (!dictionary.empty())
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dictionary.data()), uInt(dictionary.size()));
    // deflateBound plus 64 spare bytes lets a single Z_FINISH call complete; any other result
    // throws, so a test never sees partial output.
    std::string out(deflateBound(&zs, uLong(raw.size())) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    zs.avail_in = uInt(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    // total_out is the compressed length; the string is trimmed to it before the stream is
    // released.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::vector<std::string_view> Pieces(const std::string& data, size_t size) {
    std::vector<std::string_view> v;
    // A size of 0 means one piece holding all the data; empty data gives no pieces at all.
    if (size == 0) size = data.size() + 1;
    // The views point into data, which must outlive any Inflater built from them.
    for (size_t at = 0; at < data.size(); at += size) v.push_back(std::string_view(data).substr(at, size));
    return v;
}

// Reads everything in reads of an awkward size; the status that ended it.
Inflater::Status ReadAll(Inflater& in, size_t want, std::string& out) {
    out.assign(want, '\0');
    size_t at = 0;
    while (at < want) {
        // 777 is not a power of two, so reads end at varying places inside blocks and pieces.
        const size_t n = std::min<size_t>(777, want - at);
        const Inflater::Status s = in.Read(reinterpret_cast<uint8_t*>(out.data() + at), n);
        // Stops at the first status other than Ok; the bytes already read stay in out.
        if (s != Inflater::Status::Ok) return s;
        at += n;
    }
    return Inflater::Status::Ok;
}

std::string Sample(const char* kind, size_t n) {
    std::string s(n, '\0');
    // A fixed seed with a linear congruential step makes every run produce the same samples.
    uint32_t state = 7;
    for (size_t i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        const std::string_view k = kind;
        // The kinds give noise, text from a 42-character phrase, a five-letter cycle that shifts
        // every 40000 bytes, zeros, or 3000-byte stretches alternating between noise and a slow
        // counter.
        if (k == "noise") s[i] = char(state >> 24);
        else if (k == "text") s[i] = "the quick brown fox jumps over a lazy dog "[(i * 7 + (state >> 30)) % 42];
        else if (k == "period5") s[i] = char("abcde"[i % 5] + (i / 40000) % 3);
        else if (k == "zeros") s[i] = 0;
        else s[i] = (i / 3000) % 2 ? char(state >> 24) : char(i / 97);  // mixed
    }
    return s;
}

TEST(Inflater, MatchesZlibOnEveryKindOfBlock) {
    const struct {
        int level, strategy;
    } coders[] = {{0, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY}, {9, Z_DEFAULT_STRATEGY},
                  {6, Z_FIXED},            {6, Z_HUFFMAN_ONLY},     {6, Z_RLE}};
    for (const char* kind : {"noise", "text", "period5", "zeros", "mixed"}) {
        const std::string raw = Sample(kind, 300000);
        for (const auto& c : coders)
            for (const bool zlib : {false, true}) {
                const std::string packed = Deflate(raw, c.level, c.strategy, zlib);
                for (const size_t piece : {size_t(0), size_t(1), size_t(7), size_t(8192)}) {
                    // One-byte pieces are slow, so only level 9 uses them.
                    if (piece == 1 && c.level != 9) continue;  // one-byte pieces once per kind are enough
                    SCOPED_TRACE(testing::Message() << kind << " level " << c.level << " strategy " << c.strategy
                                                    << (zlib ? " zlib" : " raw") << " pieces of " << piece);
                    const auto pieces = Pieces(packed, piece);
                    Inflater in(pieces, zlib);
                    std::string out;
                    ASSERT_EQ(ReadAll(in, raw.size(), out), Inflater::Status::Ok);
                    EXPECT_TRUE(out == raw);
                    bool more = true;
                    // After exactly the raw length has been read, Finish must accept the stream
                    // and report no data past its end.
                    EXPECT_EQ(in.Finish(more), Inflater::Status::Ok);
                    EXPECT_FALSE(more);
                }
            }
    }
}

TEST(Inflater, FaultsAreReported) {
    const std::string raw = Sample("text", 5000);
    const std::string z = Deflate(raw, 9, Z_DEFAULT_STRATEGY, true);
    std::string badSum = z;
    // The last byte belongs to the zlib checksum trailer, so flipping its low bit must show as
    // Corrupt only in Finish.
    badSum.back() = char(badSum.back() ^ 1);
    std::string badHeader = z;
    // The first two zlib header bytes must form a multiple of 31 when read as one 16-bit number;
    // adding 1 to the second byte breaks that.
    badHeader[1] = char(badHeader[1] + 1);
    // Stored block whose length check does not match.
    const std::string badStored = std::string("\x01\x05\x00\xfb\xffhello", 10);
    // In the stored case, LEN is 5 while NLEN is 0xFFFB, which is not its one's complement. The
    // dictionary case is compressed against a preset dictionary but decoded without one, so its
    // first distances reach before the output's start. Asking for one byte more than the stream
    // holds gives Ended, and empty input gives Corrupt.
    const struct {
        const char* name;
        std::string data;
        bool zlib;
        size_t want;
        Inflater::Status result;
    } cases[] = {
        {"checksum", badSum, true, raw.size(), Inflater::Status::Corrupt},
        {"zlib header", badHeader, true, 1, Inflater::Status::Corrupt},
        {"block type 3", std::string("\x07\x00", 2), false, 1, Inflater::Status::Corrupt},
        {"stored length", badStored, false, 1, Inflater::Status::Corrupt},
        {"distance before the data", Deflate(raw, 9, Z_DEFAULT_STRATEGY, false, raw.substr(0, 3000)), false,
         raw.size(), Inflater::Status::Corrupt},
        {"too little data", Deflate(raw, 9, Z_DEFAULT_STRATEGY, false), false, raw.size() + 1,
         Inflater::Status::Ended},
        {"nothing", "", false, 1, Inflater::Status::Corrupt},
    };
    for (const auto& c : cases) {
        const auto pieces = Pieces(c.data, 5);
        Inflater in(pieces, c.zlib);
        std::string out;
        Inflater::Status s = ReadAll(in, c.want, out);
        bool more = false;
        // Finish is called only when every wanted byte was read, since the checksum sits at the
        // end.
        if (s == Inflater::Status::Ok) s = in.Finish(more);  // a checksum is checked at the end
        EXPECT_EQ(s, c.result) << c.name;
    }
    // Every cut of a stream is found, wherever it falls.
    for (const bool zlib : {false, true}) {
        const std::string packed = Deflate(raw, 9, Z_DEFAULT_STRATEGY, zlib);
        // Every prefix shorter than the whole stream, including the empty one, must be Corrupt,
        // whether the cut falls in a header, a block or the trailer.
        for (size_t n = 0; n < packed.size(); ++n) {
            const std::string cut = packed.substr(0, n);
            const auto pieces = Pieces(cut, 3);
            Inflater in(pieces, zlib);
            std::string out;
            Inflater::Status s = ReadAll(in, raw.size(), out);
            bool more = false;
            if (s == Inflater::Status::Ok) s = in.Finish(more);
            EXPECT_EQ(s, Inflater::Status::Corrupt) << (zlib ? "zlib" : "raw") << " cut at " << n;
        }
    }
    // Data longer than wanted shows in Finish.
    const std::string packed = Deflate(raw, 9, Z_DEFAULT_STRATEGY, false);
    const auto pieces = Pieces(packed, 0);
    Inflater in(pieces, false);
    std::string out;
    // Reading one byte less than the stream holds succeeds.
    ASSERT_EQ(ReadAll(in, raw.size() - 1, out), Inflater::Status::Ok);
    bool more = false;
    EXPECT_EQ(in.Finish(more), Inflater::Status::Ok);
    // Finish still accepts the stream and sets more, since a byte was left unread.
    EXPECT_TRUE(more);
}

}  // namespace
