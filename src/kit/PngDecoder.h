// PNG decoding from bytes held in memory, standard PNG and the iPhone-optimised
// variant (a "CgBI" chunk before IHDR, raw deflate data, BGRA pixels with
// premultiplied alpha).
//
// Pure functions over bytes: every chunk length and header field is checked
// before use, sizes are computed with overflow checks and capped before any
// allocation, and nothing is read past the input. Faults come back as values.
#pragma once

#include <QImage>
#include <cstdint>
#include <string_view>

enum class PngError {
    None = 0,
    Signature,        // not a PNG signature
    Truncated,        // a chunk runs past the end of the data
    ChunkLength,      // a chunk length above 2^31-1 or wrong for its type
    MissingHeader,    // IHDR is not the first chunk (after CgBI)
    BadHeader,        // an IHDR field out of range or an invalid combination
    TooLarge,         // dimensions over the caps
    MissingPalette,   // colour type 3 without a usable PLTE
    MissingData,      // no IDAT
    Inflate,          // the compressed data is corrupt or cut short
    DataTooShort,     // fewer bytes than the image needs
    DataTooLong,      // more bytes than the image needs
    BadFilter,        // a scanline filter type above 4
    OutOfMemory,
};

struct PngInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 0;
    uint8_t colourType = 0;
    uint8_t interlace = 0;
    bool cgbi = false;        // iPhone-optimised
    uint32_t cgbiFlags = 0;   // the CgBI chunk's four bytes, when present
};

struct PngImage {
    PngError error = PngError::None;
    PngInfo info;
    // Format_RGB32 when every pixel is opaque, else Format_ARGB32 (not
    // premultiplied), which Picture::FromPacked takes apart into colours and mask.
    QImage pixels;
};

namespace PngDecoder {

// Largest side and area decoded; matches what a Picture accepts.
constexpr uint32_t kMaxSide = 32768;
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

// Checks the signature and the header chunks; fills info. Does not inflate.
PngError ReadInfo(std::string_view data, PngInfo& info);

// Decodes the whole image.
PngImage Decode(std::string_view data);

// A short English description for logs and test messages.
const char* ErrorText(PngError error);

}  // namespace PngDecoder
