/*
 * Checks PngDecoder against several kinds of input. Fixture-built PNGs of every colour type and
 * depth, and files written by Qt, are compared exactly with Qt's own decoding. CgBI files are
 * compared with their source picture, allowing premultiply loss. Damaged files are mapped to
 * specific PngError values from both Decode and ReadInfo. Every truncation of a file is tried.
 * Further tests cover ancillary chunks, bad palette indices, 16-bit transparency keys and peak
 * memory. Results are always read through ColoursOf and MaskOf, so the decoder is judged by the
 * Picture it yields.
 */
#include "kit/PngDecoder.h"

#include "PeakMemory.h"
#include "png_compare.h"
#include "png_fixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>


namespace {

using pngfix::Compare;
using pngfix::Tolerance;
using pngfix::ColoursOf;
using pngfix::MaskOf;

QImage QtDecode(const std::string& bytes) {
    // fromRawData wraps the bytes without copying; fromData decodes into a new image, so nothing
    // refers to bytes after the call.
    return QImage::fromData(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())), "PNG");
}

// ---- Standard PNG of every colour type and depth, checked against Qt's decoder.

struct StandardCase {
    const char* name;
    uint8_t colourType;
    uint8_t depth;
    bool interlace;
    bool transparency;  // tRNS for types 0, 2 and 3
};

class StandardPng : public ::testing::TestWithParam<StandardCase> {};

// Samples that reach 0, the maximum and values between, varied per channel.
uint16_t SampleAt(uint32_t x, uint32_t y, int channel, uint8_t depth) {
    const uint32_t maxv = (1u << depth) - 1;
    // The mix spreads values across the depth's range; the two checks below force the maximum and
    // 0 on scattered pixels for every channel and depth.
    const uint32_t v = (x * 37u + y * 101u + uint32_t(channel) * 53u) * 2654435761u >> 7;
    if ((x + y + uint32_t(channel)) % 7 == 0) return uint16_t(maxv);
    if ((x * y + uint32_t(channel)) % 11 == 0) return 0;
    return uint16_t(v & maxv);
}

TEST_P(StandardPng, MatchesQtDecode) {
    const StandardCase c = GetParam();
    const uint32_t w = 19, h = 13;  // odd sizes exercise partial bytes and short Adam7 passes
    pngfix::Options o;
    o.interlace = c.interlace;
    // 50-byte IDAT chunks make the decoder join several chunks.
    o.idatChunk = 50;
    const uint32_t maxv = (1u << c.depth) - 1;
    if (c.colourType == 3) {
        // Depth 1 gives 2 entries; depth 8 is capped at 200 of its 256 possible indices. Samples
        // are later reduced modulo this count, so every index stays in range.
        const int n = int(std::min<uint32_t>(maxv + 1, 200));
        std::string plte, trns;
        for (int i = 0; i < n; ++i) {
            plte += char(i * 37);
            plte += char(255 - i * 11);
            plte += char(i * 91 + 7);
            // The alpha pattern cycles clear, opaque, partial: entry 4 is 255 and entry 5 is 45.
            trns += char(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : 40 + i);
        }
        o.extraChunks.push_back(pngfix::Chunk("PLTE", plte));
        if (c.transparency) o.extraChunks.push_back(pngfix::Chunk("tRNS", trns));
    } else if (c.transparency) {
        // A colour that occurs in the picture: the sample value of pixel (2, 3).
        std::string t;
        const int channels = c.colourType == 2 ? 3 : 1;
        for (int ch = 0; ch < channels; ++ch) {
            const uint16_t v = SampleAt(2, 3, ch, c.depth);
            t += char(v >> 8);
            t += char(v & 0xff);
        }
        o.extraChunks.push_back(pngfix::Chunk("tRNS", t));
    }
    const int paletteSize = c.colourType == 3 ? int(std::min<uint32_t>(maxv + 1, 200)) : 0;
    const std::string png = pngfix::Encode(w, h, c.depth, c.colourType,
                                           [&](uint32_t x, uint32_t y, uint16_t* s) {
                                               // All four slots are filled, but Encode reads only
                                               // as many as the colour type has channels.
                                               for (int ch = 0; ch < 4; ++ch) s[ch] = SampleAt(x, y, ch, c.depth);
                                               if (c.colourType == 3) s[0] = uint16_t(s[0] % paletteSize);
                                           },
                                           o);
    const QImage ref = QtDecode(png);
    ASSERT_FALSE(ref.isNull()) << "Qt could not read the fixture";
    const PngImage img = PngDecoder::Decode(png);
    ASSERT_EQ(img.error, PngError::None) << PngDecoder::ErrorText(img.error);
    EXPECT_EQ(img.info.colourType, c.colourType);
    EXPECT_EQ(img.info.bitDepth, c.depth);
    EXPECT_FALSE(img.info.cgbi);
    EXPECT_EQ(Compare(ColoursOf(img), MaskOf(img), ref, Tolerance::Exact), "");
    // Only alpha colour types or a tRNS chunk may produce a mask; a palette without tRNS must give
    // none.
    const bool expectMask = c.colourType == 4 || c.colourType == 6 || c.transparency;
    EXPECT_EQ(!MaskOf(img).isNull(), expectMask);
}

std::string CaseName(const ::testing::TestParamInfo<StandardCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    AllTypes, StandardPng,
    ::testing::Values(StandardCase{"grey1", 0, 1, false, false}, StandardCase{"grey2i", 0, 2, true, false},
                      StandardCase{"grey4", 0, 4, false, false}, StandardCase{"grey8", 0, 8, false, false},
                      StandardCase{"grey8trns", 0, 8, false, true}, StandardCase{"grey4trnsi", 0, 4, true, true},
                      StandardCase{"grey16", 0, 16, false, false}, StandardCase{"grey16trns", 0, 16, true, true},
                      StandardCase{"rgb8", 2, 8, false, false}, StandardCase{"rgb8trns", 2, 8, false, true},
                      StandardCase{"rgb16i", 2, 16, true, false}, 
                      StandardCase{"pal1", 3, 1, false, false}, StandardCase{"pal2trns", 3, 2, true, true},
                      StandardCase{"pal4", 3, 4, false, false}, StandardCase{"pal8trns", 3, 8, false, true},
                      StandardCase{"pal8i", 3, 8, true, false}, StandardCase{"greyalpha8", 4, 8, false, false},
                      StandardCase{"greyalpha16i", 4, 16, true, false}, StandardCase{"rgba8", 6, 8, false, false},
                      StandardCase{"rgba8i", 6, 8, true, false}, StandardCase{"rgba16", 6, 16, false, false}),
    CaseName);

// Saving one picture in seven pixel formats makes Qt's writer emit different PNG layouts; each
// must decode exactly as Qt reads it back.
TEST(PngDecoder, QtWrittenPngsMatchQtDecode) {
    const QImage src = pngfix::TestPicture(41, 23, true, 7);
    const QImage formats[] = {src, src.convertToFormat(QImage::Format_RGB32),
                              src.convertToFormat(QImage::Format_Grayscale8),
                              src.convertToFormat(QImage::Format_Grayscale16),
                              src.convertToFormat(QImage::Format_RGBA64),
                              src.convertToFormat(QImage::Format_Indexed8),
                              src.convertToFormat(QImage::Format_Mono)};
    for (const QImage& f : formats) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(f.save(&buffer, "PNG"));
        const std::string png(bytes.constData(), size_t(bytes.size()));
        const PngImage img = PngDecoder::Decode(png);
        ASSERT_EQ(img.error, PngError::None) << "format " << f.format();
        EXPECT_EQ(Compare(ColoursOf(img), MaskOf(img), QtDecode(png), Tolerance::Exact), "") << "format " << f.format();
    }
}

// ---- iPhone-optimised PNG written by our own encoder.

struct CgbiCase {
    const char* name;
    bool interlace;
    size_t idatChunk;
    bool alpha;
    bool zlibWrapped;
    int filter;
};

class CgbiRoundTrip : public ::testing::TestWithParam<CgbiCase> {};

// Premultiplied storage loses precision where alpha is partial, so the check uses the
// Premultiplied tolerance, and an opaque source must give no mask.
TEST_P(CgbiRoundTrip, DecodesToSourcePixels) {
    const CgbiCase c = GetParam();
    const QImage src = pngfix::TestPicture(37, 29, c.alpha, 3);
    pngfix::Options o;
    o.interlace = c.interlace;
    o.idatChunk = c.idatChunk;
    o.filter = c.filter;
    std::string png = pngfix::EncodeCgbi(src, o);
    // This rebuilds the very samples EncodeCgbi writes, but with rawDeflate off, so the decoder
    // must accept CgBI data both with and without the zlib wrapper.
    if (c.zlibWrapped) {
        // Same pixels, but the converter kept the zlib wrapper.
        o.cgbi = true;
        o.rawDeflate = false;
        png = pngfix::Encode(37, 29, 8, 6,
                             [&](uint32_t x, uint32_t y, uint16_t* s) {
                                 const QRgb p = src.pixel(int(x), int(y));
                                 const uint8_t a = uint8_t(qAlpha(p));
                                 s[0] = pngfix::Premultiply(uint8_t(qBlue(p)), a);
                                 s[1] = pngfix::Premultiply(uint8_t(qGreen(p)), a);
                                 s[2] = pngfix::Premultiply(uint8_t(qRed(p)), a);
                                 s[3] = a;
                             },
                             o);
    }
    const PngImage img = PngDecoder::Decode(png);
    ASSERT_EQ(img.error, PngError::None) << PngDecoder::ErrorText(img.error);
    EXPECT_TRUE(img.info.cgbi);
    // The flags are the Options default, which the decoder must report unchanged.
    EXPECT_EQ(img.info.cgbiFlags, 0x50002006u);
    EXPECT_EQ(Compare(ColoursOf(img), MaskOf(img), src, Tolerance::Premultiplied), "");
    EXPECT_EQ(MaskOf(img).isNull(), !c.alpha);
}

INSTANTIATE_TEST_SUITE_P(Variants, CgbiRoundTrip,
                         ::testing::Values(CgbiCase{"plain", false, 0, true, false, -1},
                                           CgbiCase{"opaque", false, 0, false, false, -1},
                                           CgbiCase{"split", false, 97, true, false, -1},
                                           CgbiCase{"tinychunks", false, 1, true, false, 4},
                                           CgbiCase{"interlaced", true, 0, true, false, -1},
                                           CgbiCase{"interlacedsplit", true, 64, false, false, 3},
                                           CgbiCase{"zlibwrapped", false, 200, true, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// For colour 200 at alpha 128, stored is (25600 + 127) / 255 = 100, and decoding gives (25500 +
// 64) / 128 = 199, not 200.
TEST(PngDecoder, CgbiUndoesPremultiplyWithRounding) {
    // One pixel per (colour, alpha) pair of interest: the decoded colour is the
    // rounded inverse of the stored premultiplied value.
    const std::vector<std::pair<int, int>> cases = {{200, 128}, {255, 1}, {1, 254}, {128, 3}, {77, 77}, {0, 200}};
    QImage src(int(cases.size()), 1, QImage::Format_ARGB32);
    for (size_t i = 0; i < cases.size(); ++i) src.setPixel(int(i), 0, qRgba(cases[i].first, 10, 250, cases[i].second));
    const PngImage img = PngDecoder::Decode(pngfix::EncodeCgbi(src));
    ASSERT_EQ(img.error, PngError::None);
    for (size_t i = 0; i < cases.size(); ++i) {
        const int a = cases[i].second;
        const int stored = pngfix::Premultiply(uint8_t(cases[i].first), uint8_t(a));
        const int want = std::min(255, (stored * 255 + a / 2) / a);
        EXPECT_EQ(qRed(ColoursOf(img).pixel(int(i), 0)), want) << "alpha " << a;
        // The mask holds 255 minus alpha, so subtracting it from 255 recovers the stored alpha.
        EXPECT_EQ(255 - MaskOf(img).constScanLine(0)[i], a);
    }
}

// ---- Hostile and damaged input.

std::string Good() { return pngfix::Encode(8, 8, 8, 6, [](uint32_t x, uint32_t y, uint16_t* s) {
    // An 8 x 8 RGBA image whose left half is opaque and right half has alpha 100.
    s[0] = uint16_t(x * 30);
    s[1] = uint16_t(y * 30);
    s[2] = 7;
    s[3] = uint16_t(x < 4 ? 255 : 100);
}); }

// The file carries only IHDR, one IDAT and IEND, with no PLTE, which the palette case relies on.
std::string WithHeader(uint32_t w, uint32_t h, uint8_t depth, uint8_t ct, std::string_view idat, bool cgbi = false) {
    std::string out = pngfix::Signature();
    if (cgbi) out += pngfix::Chunk("CgBI", pngfix::Be32(0x50002006));
    out += pngfix::Header(w, h, depth, ct, 0);
    out += pngfix::Chunk("IDAT", idat);
    out += pngfix::Chunk("IEND", {});
    return out;
}

// 2x2 RGBA scanlines with the given filter byte on the second row.
std::string Raw2x2(char secondFilter) {
    // Two rows of one filter byte plus 2 pixels * 4 bytes make 18 bytes, exactly a 2 x 2 RGBA
    // image. The same data is too short for height 3 and too long for height 1.
    std::string raw;
    raw += '\0';
    raw += std::string(8, '\x40');
    raw += secondFilter;
    raw += std::string(8, '\x10');
    return raw;
}

std::string SetBe32(std::string s, size_t at, uint32_t v) {
    // Offset 8, just after the signature, is IHDR's length field.
    s.replace(at, 4, pngfix::Be32(v));
    return s;
}

struct HostileCase {
    const char* name;
    std::string data;
    PngError want;
};

std::vector<HostileCase> HostileCases() {
    const std::string good = Good();
    // The length field sits 4 bytes before the chunk type; "cut in IDAT" keeps those 8 bytes plus
    // 10 bytes of data.
    const size_t idatAt = good.find("IDAT") - 4;  // the IDAT chunk's length field
    const std::string z = pngfix::Compress(Raw2x2('\0'), false);
    std::vector<HostileCase> v = {
        {"empty", "", PngError::Signature},
        {"not png", "GIF89a........", PngError::Signature},
        {"signature only", pngfix::Signature(), PngError::Truncated},
        {"cut in IHDR", good.substr(0, 20), PngError::Truncated},
        {"cut in IDAT", good.substr(0, idatAt + 8 + 10), PngError::Truncated},
        {"IHDR length 12", SetBe32(good, 8, 12), PngError::ChunkLength},
        {"IHDR length past end", SetBe32(good, 8, 0x7ffffff0), PngError::Truncated},
        {"IDAT length overflow", SetBe32(good, idatAt, 0xffffffffu), PngError::ChunkLength},
        {"IDAT length 2^31", SetBe32(good, idatAt, 0x80000000u), PngError::ChunkLength},
        {"IDAT length past end", SetBe32(good, idatAt, 0x7fffffffu), PngError::Truncated},
        {"width 0", WithHeader(0, 10, 8, 6, z), PngError::BadHeader},
        {"height 0", WithHeader(10, 0, 8, 6, z), PngError::BadHeader},
        {"100000 x 100000", WithHeader(100000, 100000, 8, 6, z), PngError::TooLarge},
        {"side over cap", WithHeader(32769, 1, 8, 6, z), PngError::TooLarge},
        {"area over cap", WithHeader(32768, 32768, 8, 6, z), PngError::TooLarge},
        {"width 2^31+", WithHeader(0x80000001u, 1, 8, 6, z), PngError::TooLarge},
        {"rgb depth 4", WithHeader(2, 2, 4, 2, z), PngError::BadHeader},
        {"palette depth 16", WithHeader(2, 2, 16, 3, z), PngError::BadHeader},
        {"colour type 5", WithHeader(2, 2, 8, 5, z), PngError::BadHeader},
        {"palette without PLTE", WithHeader(2, 2, 8, 3, z), PngError::MissingPalette},
        {"no IDAT", pngfix::Signature() + pngfix::Header(2, 2, 8, 6, 0) + pngfix::Chunk("IEND", {}),
         PngError::MissingData},
        {"no IDAT no IEND", pngfix::Signature() + pngfix::Header(2, 2, 8, 6, 0), PngError::MissingData},
        {"CgBI without IHDR",
         pngfix::Signature() + pngfix::Chunk("CgBI", pngfix::Be32(0x50002006)) + pngfix::Chunk("IDAT", z) +
             pngfix::Chunk("IEND", {}),
         PngError::MissingHeader},
        {"IHDR not first", pngfix::Signature() + pngfix::Chunk("tEXt", "a") + pngfix::Header(2, 2, 8, 6, 0),
         PngError::MissingHeader},
        {"filter type 5", WithHeader(2, 2, 8, 6, pngfix::Compress(Raw2x2('\x05'), false)), PngError::BadFilter},
        {"filter type 255", WithHeader(2, 2, 8, 6, pngfix::Compress(Raw2x2('\xff'), false)), PngError::BadFilter},
        {"data too short", WithHeader(2, 3, 8, 6, z), PngError::DataTooShort},
        {"data too long", WithHeader(2, 1, 8, 6, z), PngError::DataTooLong},
        {"corrupt deflate", WithHeader(2, 2, 8, 6, std::string("\x78\x9c\xff\xff\xff\xff\xff\xff", 8)),
         PngError::Inflate},
        {"deflate cut short", WithHeader(2, 2, 8, 6, z.substr(0, z.size() / 2)), PngError::Inflate},
        {"raw deflate in standard PNG", WithHeader(2, 2, 8, 6, pngfix::Compress(Raw2x2('\0'), true)),
         PngError::Inflate},
        // A tiny file claiming a big image is refused before the buffer is made.
        {"tiny data for big image", WithHeader(16384, 16384, 8, 6, z), PngError::DataTooShort},
        {"CgBI data too short", WithHeader(2, 3, 8, 6, pngfix::Compress(Raw2x2('\0'), true), true),
         PngError::DataTooShort},
        {"CgBI corrupt", WithHeader(2, 2, 8, 6, std::string("\x07\x00\x00\x00", 4), true), PngError::Inflate},
    };
    return v;
}

// The check uses PngError's declared order: errors declared before Inflate must already come from
// ReadInfo, and for every later error ReadInfo must report None.
TEST(PngDecoder, HostileInputGivesErrors) {
    for (const HostileCase& c : HostileCases()) {
        const PngImage img = PngDecoder::Decode(c.data);
        EXPECT_EQ(img.error, c.want) << c.name << ": got " << PngDecoder::ErrorText(img.error);
        EXPECT_TRUE(ColoursOf(img).isNull()) << c.name;
        PngInfo info;
        const PngError header = PngDecoder::ReadInfo(c.data, info);
        // Faults found by walking the chunks show already in ReadInfo.
        if (c.want < PngError::Inflate) EXPECT_EQ(header, c.want) << c.name;
        else EXPECT_EQ(header, PngError::None) << c.name;
    }
}

TEST(PngDecoder, EveryPrefixOfAFileIsHandled) {
    pngfix::Options o;
    o.interlace = true;
    o.idatChunk = 40;
    const std::string png = pngfix::EncodeCgbi(pngfix::TestPicture(9, 7, true), o);
    // IEND takes 12 bytes and the last IDAT's CRC 4 more. Any prefix holding all the IDAT data
    // must decode, and any shorter one must fail, including the empty prefix.
    const size_t dataEnd = png.size() - 12 - 4;  // end of the last IDAT's data
    for (size_t n = 0; n < png.size(); ++n) {
        const PngImage img = PngDecoder::Decode(std::string_view(png).substr(0, n));
        // A file cut after its image data (in the CRC or IEND) still holds the whole image.
        if (n >= dataEnd) EXPECT_EQ(img.error, PngError::None) << n;
        else EXPECT_NE(img.error, PngError::None) << n;
    }
}

TEST(PngDecoder, IgnoresAncillaryChunksAndLaterIdat) {
    // Chunks an optimiser leaves (iDOT, tEXt, PLTE in a colour-type 6 image)
    // and a stray IDAT after another chunk do not disturb the image.
    const QImage src = pngfix::TestPicture(12, 10, true);
    pngfix::Options o;
    o.extraChunks = {pngfix::Chunk("iDOT", std::string(28, '\0')), pngfix::Chunk("PLTE", std::string(6, '\x55')),
                     pngfix::Chunk("tEXt", std::string("Comment\0hi", 10))};
    std::string png = pngfix::EncodeCgbi(src, o);
    // Both chunks go just before IEND, after the real IDAT data. The expected clean result shows
    // that an IDAT after another chunk is not added to the image.
    png.insert(png.size() - 12, pngfix::Chunk("tEXt", std::string("a\0b", 3)) + pngfix::Chunk("IDAT", "junk"));
    const PngImage img = PngDecoder::Decode(png);
    ASSERT_EQ(img.error, PngError::None);
    EXPECT_EQ(Compare(ColoursOf(img), MaskOf(img), src, Tolerance::Premultiplied), "");
}

TEST(PngDecoder, OutOfRangePaletteIndexIsOpaqueBlack) {
    pngfix::Options o;
    o.extraChunks = {pngfix::Chunk("PLTE", std::string("\x10\x20\x30\x40\x50\x60", 6))};
    // The palette has two entries; indices 0, 100 and 200 leave the last two out of range.
    const std::string png = pngfix::Encode(3, 1, 8, 3, [](uint32_t x, uint32_t, uint16_t* s) { s[0] = uint16_t(x * 100); }, o);
    const PngImage img = PngDecoder::Decode(png);
    ASSERT_EQ(img.error, PngError::None);
    EXPECT_EQ(ColoursOf(img).pixel(0, 0), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(ColoursOf(img).pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(ColoursOf(img).pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_TRUE(MaskOf(img).isNull());
}

}  // namespace

namespace {

TEST(PngDecoder, SixteenBitTransparentColourMatchesAllSixteenBits) {
    // Only the exact 16-bit key is transparent; a colour that differs in a low
    // byte stays opaque. (Qt 6.4 is no oracle here: it reads this fixture with
    // other pixels transparent too.)
    pngfix::Options o;
    o.extraChunks = {pngfix::Chunk("tRNS", std::string("\x12\x34\x56\x78\x9a\xbc", 6))};
    // Only pixel 0 equals the tRNS key in all three channels; pixel 1 differs only in the low byte
    // of red.
    const uint16_t pixels[3][3] = {{0x1234, 0x5678, 0x9abc}, {0x1235, 0x5678, 0x9abc}, {0x12ff, 0x5678, 0x9abc}};
    const std::string png = pngfix::Encode(3, 1, 16, 2, [&](uint32_t x, uint32_t, uint16_t* s) {
        for (int c = 0; c < 3; ++c) s[c] = pixels[x][c];
    }, o);
    const PngImage img = PngDecoder::Decode(png);
    ASSERT_EQ(img.error, PngError::None);
    ASSERT_FALSE(MaskOf(img).isNull());
    EXPECT_EQ(MaskOf(img).constScanLine(0)[0], 255);
    EXPECT_EQ(MaskOf(img).constScanLine(0)[1], 0);
    EXPECT_EQ(MaskOf(img).constScanLine(0)[2], 0);
    // Rounded to nearest, not cut: 0x12ff is 18.9 levels of 255.
    EXPECT_EQ(ColoursOf(img).pixel(1, 0), qRgb(0x12, 0x56, 0x9a));
    EXPECT_EQ(ColoursOf(img).pixel(2, 0), qRgb(0x13, 0x56, 0x9a));
}

}  // namespace

namespace {

TEST(PngDecoder, PeakMemoryIsThePictureAndAFewRows) {
    // 16-bit RGBA inflates to 8 bytes a pixel, while the picture with its
    // alpha takes 4: neither the inflated image nor a separate mask is held.
    const uint32_t side = 2048;
    for (const bool cgbi : {false, true}) {
        std::string png;
        {
            // Each of 2048 rows is a zero filter byte plus 2048 * 8 zero bytes, about 32 MiB once
            // inflated. All-zero alpha makes every pixel clear. The inner block frees raw and data
            // before measuring.
            const std::string raw(size_t(side) * (side * 8 + 1), '\0');
            const std::string data = pngfix::Compress(raw, cgbi);
            png = pngfix::Signature() + (cgbi ? pngfix::Chunk("CgBI", pngfix::Be32(0x50002006)) : "") +
                  pngfix::Header(side, side, 16, 6, 0);
            for (size_t at = 0; at < data.size(); at += 8192)
                png += pngfix::Chunk("IDAT", std::string_view(data).substr(at, 8192));
            png += pngfix::Chunk("IEND", "");
        }
        PngImage img;
        const long growth = peakmem::GrowthKiB([&] { img = PngDecoder::Decode(png); });
        // A negative growth means peak memory could not be measured, so the test is skipped rather
        // than failed.
        if (growth < 0) GTEST_SKIP() << "no peak memory reset here";
        ASSERT_EQ(img.error, PngError::None) << PngDecoder::ErrorText(img.error);
        ASSERT_FALSE(MaskOf(img).isNull());
        EXPECT_EQ(MaskOf(img).constScanLine(side - 1)[side - 1], 255);
        // 2048 * 2048 * 4 / 1024 gives 16384 KiB for the picture. The 2048 KiB allowance is far
        // below the 32 MiB of inflated data, so holding it would fail.
        const long picture = long(side) * side * 4 / 1024;
        EXPECT_LT(growth, picture + 2048) << (cgbi ? "CgBI" : "standard");
    }
}

}  // namespace
