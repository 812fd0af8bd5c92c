// A small PNG writer for tests: any colour type and bit depth, Adam7, chosen
// scanline filters, IDAT split into several chunks, and the iPhone-optimised
// form (CgBI chunk, raw deflate, premultiplied BGRA).
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pngfix {

struct Options {
    bool interlace = false;
    bool cgbi = false;          // add a CgBI chunk before IHDR
    uint32_t cgbiFlags = 0x50002006;
    bool rawDeflate = false;    // no zlib wrapper (what Apple writes)
    size_t idatChunk = 0;       // split IDAT every this many bytes; 0 = one chunk
    int filter = -1;            // 0..4 for every row, -1 to cycle through all five
    std::vector<std::string> extraChunks;  // written between IHDR and IDAT
};

// samples(x, y, out) fills the channel samples of one pixel (each < 2^depth).
using SampleFn = std::function<void(uint32_t x, uint32_t y, uint16_t* out)>;

std::string Chunk(std::string_view type, std::string_view body);
std::string Header(uint32_t w, uint32_t h, uint8_t depth, uint8_t colourType, uint8_t interlace);
std::string Compress(std::string_view raw, bool rawDeflate);
std::string Be32(uint32_t v);
std::string Signature();

// The filtered scanlines (filter byte + row, per pass) that IDAT inflates to.
std::string Scanlines(uint32_t w, uint32_t h, uint8_t depth, uint8_t colourType, const SampleFn& samples,
                      const Options& options);

std::string Encode(uint32_t w, uint32_t h, uint8_t depth, uint8_t colourType, const SampleFn& samples,
                   const Options& options = {});

// iPhone-optimised PNG of an ARGB32 image: premultiplied, BGRA, raw deflate.
std::string EncodeCgbi(const QImage& argb, Options options = {});

// Premultiplying as Apple's optimiser does (rounded).
inline uint8_t Premultiply(uint8_t c, uint8_t a) { return uint8_t((c * a + 127) / 255); }

// An ARGB32 test picture with gradients, noise and an alpha ramp (0, 255 and
// values between) so that every path of the decoder is used.
QImage TestPicture(int w, int h, bool withAlpha, uint32_t seed = 1);

}  // namespace pngfix
