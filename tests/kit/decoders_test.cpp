/*
 * Checks the picture decoders against images built by the fixtures. PNG, TIFF, GIF, BMP and JPEG
 * bytes must decode to a picture whose colours match the source, with transparency held in a
 * separate grey mask that stores 255 minus alpha. The helpers compare a decoded picture with a
 * QImage pixel by pixel, or channel by channel within a tolerance. Other tests feed truncated,
 * shifted, oversized or mislabelled data and expect refusal, and they cover the pixel cap set
 * through SetPixelLimitForTesting, the PNG encoder round trip, cloning, and the file probes that
 * read files written into a ScratchDir.
 */
#include "kit/JPEGImporterMBS.h"
#include "kit/PictureDecoders.h"
#include "platform/PrivateTemp.h"

#include "PeakMemory.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

using namespace fixtures;

namespace {

class Decoders : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each test.
    static void SetUpTestSuite() { EnsureGuiApp(); }
};

// Colour and mask of a decoded picture against the source ARGB image: the
// colour of every pixel that is not fully transparent, and 255 - alpha.
void ExpectMatchesAlpha(const PicturePtr& pic, const PicturePtr& mask, const QImage& src) {
    // These ASSERTs return from this helper only, so the calling test carries on after a failure
    // here.
    ASSERT_TRUE(pic);
    ASSERT_TRUE(mask);
    ASSERT_EQ(pic->Width(), src.width());
    ASSERT_EQ(pic->Height(), src.height());
    ASSERT_EQ(mask->Width(), src.width());
    ASSERT_EQ(mask->Height(), src.height());
    // Rows and columns follow the source, so a size mismatch has already stopped the helper before
    // any Pixel call could go out of range.
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const QRgb s = src.pixel(x, y);
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            // The mask is grey, so one channel is enough: alpha 255 must give mask 0, alpha 0 must
            // give 255, and alpha 64 must give 191.
            EXPECT_EQ(qGray(mask->Pixel(x, y)), 255 - qAlpha(s));
            if (qAlpha(s) == 255) {
                // The whole QRgb is compared, alpha byte included, so the decoded colour must also
                // report full opacity.
                EXPECT_EQ(pic->Pixel(x, y), s);
            }
        }
}

// The source pixel is ORed with 0xFF000000 because decoded opaque pixels carry alpha 255; a source
// value of 0x00336699 must decode as 0xFF336699.
void ExpectSamePixels(const PicturePtr& pic, const QImage& src) {
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->Width(), src.width());
    ASSERT_EQ(pic->Height(), src.height());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) EXPECT_EQ(pic->Pixel(x, y), src.pixel(x, y) | 0xFF000000u) << x << "," << y;
}

// Alpha is ignored and each colour channel may differ by up to tol; with tol 12, red 220 decoded
// as 230 still passes.
bool Near(QRgb a, QRgb b, int tol) {
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

// Index 3 (white) is the entry the GIF tests mark transparent.
const QRgb kPalette[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
// Row by row: the first row uses indices 0 to 3 and the second row holds them reversed.
const std::vector<uint8_t> kGifIndices = {0, 1, 2, 3, 3, 2, 1, 0};  // 4 x 2

}  // namespace

TEST_F(Decoders, PngWithAlphaSplitsPictureAndMask) {
    const QImage src = AlphaImage();
    const std::string png = Encode(src, "png");
    auto pm = PNGStringToPNGPictureMBS(png, 0.0, false);
    ASSERT_TRUE(pm);
    ExpectMatchesAlpha(pm->Pict, pm->Mask, src);
    EXPECT_FALSE(pm->Pict->Mask()) << "picture and mask are kept apart";

    // The single-picture form attaches the mask to the picture itself, where Mask() reaches it.
    PicturePtr pic = PNGStringToPictureMBS(png, 0.0, false);
    ASSERT_TRUE(pic);
    ExpectMatchesAlpha(pic, pic->Mask(), src);
}

TEST_F(Decoders, OpaquePngHasNoMask) {
    const QImage src = OpaqueImage();
    auto pm = PNGStringToPNGPictureMBS(Encode(src, "png"), 0.0, false);
    ASSERT_TRUE(pm);
    ExpectSamePixels(pm->Pict, src);
    EXPECT_FALSE(pm->Mask);
}

TEST_F(Decoders, IphoneOptimisedPngIsLeftToTheSpecialReader) {
    std::string png = Encode(OpaqueImage(), "png");
    // Offset 8 is just past the 8-byte PNG signature, so the CgBI chunk comes ahead of IHDR; both
    // PNG readers must then refuse the data.
    png.insert(8, PngChunk("CgBI", std::string("\x50\x00\x20\x02", 4)));
    EXPECT_FALSE(PNGStringToPictureMBS(png, 0.0, false));
    EXPECT_FALSE(PNGStringToPNGPictureMBS(png, 0.0, false));
}

TEST_F(Decoders, TiffWithAlphaSplitsPictureAndMask) {
    const QImage src = AlphaImage();
    const std::string tiff = Encode(src, "tiff");
    // An empty encoding stops the test here with a clear message, instead of showing up as a
    // decoder failure.
    ASSERT_FALSE(tiff.empty()) << "TIFF writer plugin missing";
    auto pm = TIFFStringToTiffPictureMBS(tiff);
    ASSERT_TRUE(pm);
    ExpectMatchesAlpha(pm->Pict, pm->Mask, src);
    PicturePtr pic = TIFFStringToPictureMBS(tiff);
    ASSERT_TRUE(pic);
    ExpectMatchesAlpha(pic, pic->Mask(), src);
}

TEST_F(Decoders, GifPixelsAndTransparentIndex) {
    // The trailing 3 makes palette index 3 transparent; the second GIF below is built without that
    // argument.
    const std::string gif = MakeGif(4, 2, kGifIndices, kPalette, 3);
    PicturePtr pic = GifStringToPictureMBS(gif);
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->Width(), 4);
    ASSERT_EQ(pic->Height(), 2);
    ASSERT_TRUE(pic->Mask());
    for (int i = 0; i < 8; ++i) {
        // i walks the indices in row order; for example i = 5 gives x = 1, y = 1, which holds
        // index 2.
        const int x = i % 4, y = i / 4;
        const uint8_t idx = kGifIndices[size_t(i)];
        // Pixels of index 3 must be fully masked (255) and all others unmasked; colour is checked
        // only where a pixel is visible.
        EXPECT_EQ(qGray(pic->Mask()->Pixel(x, y)), idx == 3 ? 255 : 0) << i;
        if (idx != 3) {
            EXPECT_EQ(pic->Pixel(x, y), kPalette[idx]) << i;
        }
    }
    // Without a transparent index there is no mask.
    PicturePtr opaque = GifStringToPictureMBS(MakeGif(4, 2, kGifIndices, kPalette));
    ASSERT_TRUE(opaque);
    EXPECT_FALSE(opaque->Mask());
    // (3,0) holds index 3, which must come out as plain white when no index is transparent.
    EXPECT_EQ(opaque->Pixel(3, 0), kPalette[3]);
}

TEST_F(Decoders, BmpPixels) {
    const QImage src = OpaqueImage(7, 3);  // odd width: row padding
    PicturePtr pic = BMPStringtoPictureMBS(Encode(src, "bmp"));
    ExpectSamePixels(pic, src);
    EXPECT_FALSE(pic->Mask());
}

TEST_F(Decoders, BmpMustHoldTheRowsItDeclares) {
    const QImage src = OpaqueImage(7, 3);  // 24-bit rows of 21 bytes + 3 padding
    const std::string bmp = Encode(src, "bmp");
    // The last row's padding may be missing (rows are stored bottom up: the
    // rows below the top one are whole).
    PicturePtr unpadded = BMPStringtoPictureMBS(bmp.substr(0, bmp.size() - 3));
    ASSERT_TRUE(unpadded);
    EXPECT_EQ(unpadded->Height(), 3);
    for (int x = 0; x < 7; ++x) EXPECT_EQ(unpadded->Pixel(x, 2), src.pixel(x, 2));
    // One pixel byte short: refused.
    EXPECT_FALSE(BMPStringtoPictureMBS(bmp.substr(0, bmp.size() - 4)));
    // A header declaring 15000 x 15000 (within the size cap) over a few bytes:
    // refused before any pixel memory is taken.
    std::string huge = bmp;
    // Offsets 18 and 22 hold the BMP width and height as little-endian 32-bit values; the bytes
    // 0x98, 0x3A, 0, 0 give 0x3A98 = 15000.
    for (size_t at : {size_t(18), size_t(22)}) {
        huge[at] = char(0x98);
        huge[at + 1] = char(0x3A);
        huge[at + 2] = 0;
        huge[at + 3] = 0;
    }
    EXPECT_FALSE(BMPStringtoPictureMBS(huge));
    // Bytes 24 and 25 are the top of the height field, so the height becomes 0xFFFF3A98, which is
    // -50536 as a signed value: still refused.
    huge[25] = char(0xFF);  // negative height: a top-down picture, still too large
    huge[24] = char(0xFF);
    EXPECT_FALSE(BMPStringtoPictureMBS(huge));
    // A top-down BMP of a sane size decodes, its rows in file order.
    std::string topDown = bmp;
    // A height of -3 marks top-down storage; the row the bottom-up source stored first, its y = 2,
    // now becomes y = 0.
    const int32_t minus3 = -3;
    std::memcpy(topDown.data() + 22, &minus3, 4);
    PicturePtr flipped = BMPStringtoPictureMBS(topDown);
    ASSERT_TRUE(flipped);
    EXPECT_EQ(flipped->Height(), 3);
    for (int x = 0; x < 7; ++x) EXPECT_EQ(flipped->Pixel(x, 0), src.pixel(x, 2));
}

TEST_F(Decoders, JpegDecodes) {
    const QImage src = TwoBandImage();
    PicturePtr pic = JPEGStringToPictureMBS(Encode(src, "jpeg", 95), false);
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->Width(), 64);
    ASSERT_EQ(pic->Height(), 64);
    // The tolerance of 12 allows for lossy coding; (10,5) lies in the top red band and (10,60) in
    // the bottom blue band.
    EXPECT_TRUE(Near(pic->Pixel(10, 5), qRgb(220, 20, 20), 12));
    EXPECT_TRUE(Near(pic->Pixel(10, 60), qRgb(20, 20, 220), 12));
}

TEST_F(Decoders, TruncatedJpegGivesThePartThatDecoded) {
    const QImage src = TwoBandImage(64, 256);
    const std::string jpeg = Encode(src, "jpeg", 95);
    // Cut in the middle of the scan data: the top band decodes, the rest does not.
    const size_t sos = jpeg.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    // Keeps everything before the SOS marker plus a third of what follows it; with SOS at 600 in a
    // 3000-byte file, the cut falls at 600 + 800 = 1400.
    const std::string cut = jpeg.substr(0, sos + (jpeg.size() - sos) / 3);

    // With damage accepted, the result still has the full declared size, and only the rows before
    // the cut hold source colours.
    PicturePtr pic = JPEGStringToPictureMBS(cut, true);
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->Width(), 64);
    ASSERT_EQ(pic->Height(), 256);
    EXPECT_TRUE(Near(pic->Pixel(30, 2), qRgb(220, 20, 20), 12));
    // Tolerance 40 is wide, so this passing means row 250 is clearly not the source's blue.
    EXPECT_FALSE(Near(pic->Pixel(30, 250), qRgb(20, 20, 220), 40)) << "rows past the cut cannot be the source's";

    // The last check below halves the offset of SOS, which cuts inside the header segments before
    // any scan data.
    EXPECT_FALSE(JPEGStringToPictureMBS(cut, false)) << "damaged data refused when asked";
    // Cut inside the header: nothing decodes even with damage accepted.
    EXPECT_FALSE(JPEGStringToPictureMBS(jpeg.substr(0, sos / 2), true));
}

TEST_F(Decoders, JpegImporter) {
    const std::string jpeg = Encode(TwoBandImage(64, 256), "jpeg", 95);
    JPEGImporterMBS imp;
    const size_t sos = jpeg.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    // Keeps the header and half of the scan data.
    imp.Data = jpeg.substr(0, sos + (jpeg.size() - sos) / 2);
    imp.AllowDamaged = false;
    imp.Import();
    // Data and AllowDamaged are read again at each Import, and a failed Import leaves Picture
    // empty even after an earlier success, as the last check shows.
    EXPECT_FALSE(imp.Picture);
    imp.AllowDamaged = true;
    imp.Import();
    ASSERT_TRUE(imp.Picture);
    EXPECT_EQ(imp.Picture->Width(), 64);
    imp.Data = "not a jpeg";
    imp.Import();
    EXPECT_FALSE(imp.Picture);
}

TEST_F(Decoders, EachDecoderAcceptsOnlyItsOwnFormat) {
    struct Sample {
        const char* name;
        std::string bytes;
    };
    // webp, empty and text have no decoder in the list, so every decoder must refuse them.
    const std::vector<Sample> samples = {
        {"png", Encode(AlphaImage(), "png")},
        {"jpeg", Encode(TwoBandImage(), "jpeg")},
        {"tiff", Encode(OpaqueImage(), "tiff")},
        {"gif", MakeGif(4, 2, kGifIndices, kPalette)},
        {"bmp", Encode(OpaqueImage(), "bmp")},
        {"webp", Encode(OpaqueImage(), "webp")},
        {"empty", ""},
        {"text", "hello, this is not a picture at all"},
    };
    const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> decoders = {
        {"png", [](const std::string& d) { return PNGStringToPictureMBS(d, 0.0, true) != nullptr; }},
        {"png", [](const std::string& d) { return PNGStringToPNGPictureMBS(d, 0.0, false) != nullptr; }},
        {"jpeg", [](const std::string& d) { return JPEGStringToPictureMBS(d, true) != nullptr; }},
        {"tiff", [](const std::string& d) { return TIFFStringToPictureMBS(d) != nullptr; }},
        {"tiff", [](const std::string& d) { return TIFFStringToTiffPictureMBS(d) != nullptr; }},
        {"gif", [](const std::string& d) { return GifStringToPictureMBS(d) != nullptr; }},
        {"bmp", [](const std::string& d) { return BMPStringtoPictureMBS(d) != nullptr; }},
    };
    for (const auto& s : samples) {
        // Every encoded sample must exist, so a missing writer stops the test instead of passing
        // as a refusal.
        if (std::string(s.name) != "empty" && std::string(s.name) != "text") {
            ASSERT_FALSE(s.bytes.empty()) << s.name;
        }
        // Two entries are named png and two tiff, so each format is tried through both of its
        // entry points and must be accepted by both.
        for (const auto& [format, decode] : decoders)
            EXPECT_EQ(decode(s.bytes), std::string(format) == s.name) << format << " decoder on " << s.name;
        // The same bytes from the second byte on are no picture for anyone.
        if (s.bytes.size() > 1) {
            for (const auto& [format, decode] : decoders)
                EXPECT_FALSE(decode(s.bytes.substr(1))) << format << " on shifted " << s.name;
        }
    }
}

TEST_F(Decoders, ByTypeCode) {
    const std::string png = Encode(OpaqueImage(), "png"), gif = MakeGif(4, 2, kGifIndices, kPalette),
                      bmp = Encode(OpaqueImage(), "bmp"), tiff = Encode(OpaqueImage(), "tiff"),
                      jpeg = Encode(TwoBandImage(), "jpeg");
    const struct {
        const std::string* data;
        const char* code;
        bool ok;
    } cases[] = {
        {&png, "PNGf", true},  {&gif, "GIFf", true},  {&bmp, "BMPf", true},   {&tiff, "TIFF", true},
        {&jpeg, "JPEG", true}, {&png, "GIFf", false}, {&bmp, "PNGf", false},  {&jpeg, "", false},
        {&png, "8BPS", false}, {&png, "pngf", false}, {&tiff, "JPEG", false}, {&gif, "TIFF", false},
    };
    // The code must match the data exactly and case matters: "pngf" fails where "PNGf" works, and
    // an empty code or "8BPS" finds no decoder.
    for (const auto& c : cases) EXPECT_EQ(StringtoPictureByOSTypeMBS(*c.data, c.code) != nullptr, c.ok) << c.code;
    ExpectSamePixels(StringtoPictureByOSTypeMBS(png, "PNGf"), OpaqueImage());
}

TEST_F(Decoders, OversizedDeclarationsAreRefusedBeforeDecoding) {
    // 40000 exceeds the side cap although the area of 400000 is small; 30000 passes the side
    // check, yet 30000 x 30000 = 900 million pixels exceeds the area cap, so the side cap lies
    // between 30000 and 40000.
    EXPECT_FALSE(PNGStringToPictureMBS(PngHeaderOnly(40000, 10), 0.0, false)) << "side above the cap";
    EXPECT_FALSE(PNGStringToPictureMBS(PngHeaderOnly(30000, 30000), 0.0, false)) << "area above the cap";
    EXPECT_FALSE(PictureFromAnyImageData(PngHeaderOnly(30000, 30000)));
    // A declared size of zero by zero is refused too.
    EXPECT_EQ(PNGStringToPNGPictureMBS(PngHeaderOnly(0, 0), 0.0, false), nullptr);
    // The same limit applies to real pictures, whatever the format.
    const std::string png = Encode(OpaqueImage(20, 20), "png"), bmp = Encode(OpaqueImage(20, 20), "bmp");
    // 20 x 20 = 400 pixels: a limit of 399 refuses the picture and 400 accepts it, so a picture
    // exactly at the limit is allowed.
    SetPixelLimitForTesting(399);
    EXPECT_FALSE(PNGStringToPictureMBS(png, 0.0, false));
    EXPECT_FALSE(BMPStringtoPictureMBS(bmp));
    SetPixelLimitForTesting(400);
    EXPECT_TRUE(PNGStringToPictureMBS(png, 0.0, false));
    EXPECT_TRUE(BMPStringtoPictureMBS(bmp));
    // Reset with 0 so the 400-pixel limit does not reach later tests; only EXPECTs come before
    // this line, so it always runs.
    SetPixelLimitForTesting(0);
}

// A picture may not declare more pixels than its bytes can hold, by
// whichever decoder reaches it; honest pictures of the same kinds still decode.
TEST_F(Decoders, DeclaredSizeMustFitTheData) {
    using namespace std::string_literals;
    std::string rows;  // three rows of 5 pixels of index 2, each closed
    // In RLE8 each row is a run of 5 pixels of index 2 followed by 0,0 for end of line: 4 bytes
    // per row, 12 bytes in all; the 0,1 added below ends the bitmap.
    for (int y = 0; y < 3; ++y) rows += "\x05\x02\x00\x00"s;
    // A JPEG header claiming 4096 x 4096 over a few hundred bytes of scan.
    std::string bigJpeg = Encode(TwoBandImage(), "jpeg", 95);
    const size_t sof = bigJpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // Skipping the marker (2 bytes), the length (2) and the precision (1) reaches the height and
    // width, 2 bytes each and big-endian; 0x1000 = 4096.
    bigJpeg.replace(sof + 5, 4, "\x10\x00\x10\x00"s);
    // Keeps only 40 bytes from the SOS marker on.
    bigJpeg.resize(bigJpeg.find("\xFF\xDA") + 40);
    // rows.substr(0, 10) keeps two whole rows and the third row's run without its end of line. 0,2
    // is a delta escape followed by right and down offsets, so 0,2,0,255 moves 255 rows down: that
    // reaches the last of 256 rows, but leaves 344 of 600 rows with no data.
    const struct {
        const char* name;
        std::string data;
        bool ok;
    } cases[] = {
        {"run-length BMP closing every row", RleBmp(5, 3, rows + "\x00\x01"s), true},
        {"run-length BMP without its last end of row", RleBmp(5, 3, rows.substr(0, 10) + "\x00\x01"s), true},
        {"run-length BMP ending at once", RleBmp(2048, 2048, "\x00\x01"s), false},
        {"run-length BMP with no data", RleBmp(2048, 2048, ""), false},
        {"run-length BMP moving down short of the end", RleBmp(16, 600, "\x00\x02\x00\xff\x00\x01"s), false},
        {"run-length BMP moving down to the end", RleBmp(16, 256, "\x00\x02\x00\xff\x00\x01"s), true},
        {"JPEG frame beyond its scan", bigJpeg, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureFromAnyImageData(c.data) != nullptr, c.ok) << c.name;
        // RleBmp output begins with the BMP signature's 'B' and the JPEG with 0xFF, so the first
        // byte picks which decoder to try directly.
        const bool bmp = c.data[0] == 'B';
        EXPECT_EQ((bmp ? BMPStringtoPictureMBS(c.data) : JPEGStringToPictureMBS(c.data, true)) != nullptr, c.ok)
            << c.name;
    }
    PicturePtr rle = BMPStringtoPictureMBS(RleBmp(5, 3, rows + "\x00\x01"s));
    ASSERT_TRUE(rle);
    // Row 1 is one of the three runs of index 2, and this is the colour RleBmp gives that index.
    EXPECT_EQ(rle->Pixel(4, 1), qRgb(160, 160, 160));
}

TEST_F(Decoders, PngChunkLongerThanTheDataIsRefusedCheaply) {
    // A text chunk claiming 1 GiB in a file of a few hundred bytes.
    std::string png = Encode(OpaqueImage(20, 20), "png");
    // The big-endian length 0x40000019 is 1 GiB plus 25; the length, the tEXt type and the
    // "Software" keyword fill the 16 bytes, and only 20 bytes of text follow.
    const std::string text = std::string("\x40\x00\x00\x19tEXtSoftware", 16) + std::string(20, 'x');
    // Offset 33 is the 8-byte signature plus the 25-byte IHDR chunk (4 length + 4 type + 13 data +
    // 4 CRC).
    png.insert(33, text);  // right after IHDR
    const struct {
        const char* name;
        std::function<bool()> decode;
    } decoders[] = {
        {"PNGStringToPictureMBS", [&] { return PNGStringToPictureMBS(png, 0.0, false) != nullptr; }},
        {"PNGStringToPNGPictureMBS", [&] { return PNGStringToPNGPictureMBS(png, 0.0, false) != nullptr; }},
        {"PictureFromAnyImageData", [&] { return PictureFromAnyImageData(png) != nullptr; }},
    };
    for (const auto& d : decoders) {
        bool decoded = true;
        // GrowthKiB reports the rise in peak memory during the call, in KiB, and a negative value
        // when the peak cannot be measured.
        const long growth = peakmem::GrowthKiB([&] { decoded = d.decode(); });
        if (growth < 0) GTEST_SKIP() << "no peak memory reset here";
        EXPECT_FALSE(decoded) << d.name;
        // 64 * 1024 KiB is 64 MiB, far below the 1 GiB claimed, so no decoder allocated the
        // chunk's declared size.
        EXPECT_LT(growth, 64 * 1024) << d.name;
    }
}

TEST_F(Decoders, PngEncodingCarriesMaskAsAlpha) {
    const QImage src = AlphaImage();
    auto pm = PNGStringToPNGPictureMBS(Encode(src, "png"), 0.0, false);
    ASSERT_TRUE(pm);
    // Picture + separate mask.
    auto back = PNGStringToPNGPictureMBS(PictureToPNGStringMBS(pm->Pict, pm->Mask, 0.0), 0.0, false);
    ASSERT_TRUE(back);
    ExpectMatchesAlpha(back->Pict, back->Mask, src);
    // Picture with no mask: opaque.
    auto opaque = PNGStringToPNGPictureMBS(PictureToPNGStringMBS(pm->Pict, 0.0), 0.0, false);
    ASSERT_TRUE(opaque);
    EXPECT_FALSE(opaque->Mask);
    // Pixel (0,0) of the alpha image is opaque, so its colour survives without a mask.
    EXPECT_EQ(opaque->Pict->Pixel(0, 0), src.pixel(0, 0));
    // A picture that carries its own mask keeps it.
    PicturePtr withOwn = PNGStringToPictureMBS(Encode(src, "png"), 0.0, false);
    auto own = PNGStringToPNGPictureMBS(PictureToPNGStringMBS(withOwn, 0.0), 0.0, false);
    ASSERT_TRUE(own);
    ExpectMatchesAlpha(own->Pict, own->Mask, src);
    // No picture: nothing.
    EXPECT_TRUE(PictureToPNGStringMBS(nullptr, 0.0).empty());
    // A mask alone gives nothing either.
    EXPECT_TRUE(PictureToPNGStringMBS(nullptr, pm->Mask, 0.0).empty());
    // A mask of another size is ignored.
    auto small = Picture::Create(2, 2, 8);
    auto ignored = PNGStringToPNGPictureMBS(PictureToPNGStringMBS(pm->Pict, small, 0.0), 0.0, false);
    ASSERT_TRUE(ignored);
    EXPECT_FALSE(ignored->Mask);
}

TEST_F(Decoders, CloneIsIndependentAndMemoryBlockHoldsTheBytes) {
    PicturePtr pic = PNGStringToPictureMBS(Encode(AlphaImage(), "png"), 0.0, false);
    PicturePtr copy = CloneMBS(pic);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), pic.get());
    // Both the copy's colour and its mask are changed; the original keeps opaque red with mask 0,
    // which shows the mask was copied along with the picture.
    copy->SetPixel(0, 0, qRgb(1, 1, 1));
    copy->Mask()->SetPixel(0, 0, qRgb(255, 255, 255));
    EXPECT_EQ(pic->Pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(qGray(pic->Mask()->Pixel(0, 0)), 0);
    EXPECT_FALSE(CloneMBS(nullptr));

    // A NUL and 0xFF among the bytes mean the block must copy by length, not stop at the zero.
    const std::string bytes("a\0b\xFF", 4);
    const QByteArray block = StringToMemoryBlockMBS(bytes);
    EXPECT_EQ(std::string(block.constData(), size_t(block.size())), bytes);
}

namespace {

// Makes a unique private temp folder for one test and deletes it with its contents when the object
// leaves scope; Write creates a child file and records a failed write without stopping the test.
struct ScratchDir {
    // May be null if the folder cannot be made; tests ASSERT on it, and the destructor checks it
    // before deleting.
    FolderItemPtr dir = PrivateTemp::MakeUniqueFolder("decoders-test");
    ~ScratchDir() {
        if (dir) dir->DeleteTree();
    }
    FolderItemPtr Write(const std::string& name, const std::string& bytes) const {
        auto f = dir->Child(name);
        EXPECT_TRUE(f->WriteAll(bytes));
        return f;
    }
};

}  // namespace

TEST_F(Decoders, PictureAndMovieFileProbes) {
    ScratchDir s;
    ASSERT_TRUE(s.dir);
    using namespace std::string_literals;
    std::string topDownBmp = Encode(OpaqueImage(), "bmp");
    // A negative height marks a top-down BMP of the same size.
    const int32_t minusHeight = -OpaqueImage().height();
    std::memcpy(topDownBmp.data() + 22, &minusHeight, 4);
    std::string lowestHeightBmp = topDownBmp;
    // INT32_MIN has no positive counterpart in 32 bits, so negating it overflows; the probe must
    // not take this height as a picture.
    const int32_t lowest = INT32_MIN;
    std::memcpy(lowestHeightBmp.data() + 22, &lowest, 4);
    const struct {
        const char* name;
        std::string bytes;
        bool picture, movie;
    } cases[] = {
        {"a.png", Encode(OpaqueImage(), "png"), true, false},
        {"a.jpg", Encode(TwoBandImage(), "jpeg"), true, false},
        {"a.gif", MakeGif(4, 2, kGifIndices, kPalette), true, false},
        {"a.bmp", Encode(OpaqueImage(), "bmp"), true, false},
        {"topdown.bmp", topDownBmp, true, false},
        {"lowest.bmp", lowestHeightBmp, false, false},
        {"a.tif", Encode(OpaqueImage(), "tiff"), true, false},
        {"a.m4a", "\0\0\0\x20" "ftypM4A \0\0\0\0M4A mp42isom\0\0\0\0"s, false, true},
        {"a.mov", "\0\0\0\x08wide\0\0\0\0mdat"s, false, true},
        {"a.caf", "caff\0\x01\0\0desc"s, false, true},
        {"a.wav", "RIFF\x24\0\0\0WAVEfmt "s, false, true},
        {"a.avi", "RIFF\x24\0\0\0AVI LIST"s, false, true},
        {"a.aif", "FORM\0\0\0\x20" "AIFFCOMM"s, false, true},
        {"a.mp3", "ID3\x03\0\0\0\0\0\0"s, false, true},
        {"b.mp3", "\xFF\xFB\x90\x44\0\0\0\0"s, false, true},
        {"a.aac", "\xFF\xF1\x50\x80\x02\x1F\xFC"s, false, true},
        {"a.txt", "just some text here"s, false, false},
        {"c.png", Encode(OpaqueImage(), "png").substr(0, 20), false, false},
        {"short", "ab"s, false, false},
        {"riff", "RIFF\x24\0\0\0WEBPVP8 "s, false, false},
    };
    // Each case checks both probes, so every sample is recognised by at most one of them, judged
    // by its bytes: the 20-byte PNG prefix and the WEBP RIFF file count as neither.
    for (const auto& c : cases) {
        auto f = s.Write(c.name, c.bytes);
        EXPECT_EQ(IsPictureFileMBS(*f), c.picture) << c.name;
        EXPECT_EQ(IsMovieFileMBS(*f), c.movie) << c.name;
    }
    // A folder, and a file that does not exist, are neither a picture nor a movie.
    EXPECT_FALSE(IsPictureFileMBS(*s.dir));
    EXPECT_FALSE(IsMovieFileMBS(*s.dir));
    EXPECT_FALSE(IsPictureFileMBS(*s.dir->Child("missing")));
}

TEST_F(Decoders, OpenAsPictureReadsByContent) {
    ScratchDir s;
    ASSERT_TRUE(s.dir);
    const QImage src = AlphaImage();
    // The name says nothing: the content decides.
    auto f = s.Write("noextension", Encode(src, "png"));
    PicturePtr pic = OpenAsPicture(*f);
    // A null mask is passed when decoding failed, so the helper's own ASSERT reports the failure
    // and nothing null is dereferenced.
    ExpectMatchesAlpha(pic, pic ? pic->Mask() : nullptr, src);
    // A .png name does not help garbage content.
    EXPECT_FALSE(OpenAsPicture(*s.Write("x.png", "garbage bytes")));
    EXPECT_FALSE(OpenAsPicture(*s.dir));
    EXPECT_FALSE(OpenAsPicture(*s.dir->Child("missing")));
}
