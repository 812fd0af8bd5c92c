/*
 * Builds a pair of PNG test files from one synthetic picture. MakePixels draws the RGBA pixels and
 * WriteWithLibpng encodes them in memory. Parse pulls out the signature, the IHDR chunk and the
 * joined IDAT data, and Assemble rebuilds a file with that data cut into IDAT chunks of a chosen
 * size, followed by IEND. Make does this twice: once for the plain pixels, and once for
 * premultiplied BGRA pixels whose zlib header and trailer are stripped and which get a CgBI chunk
 * in front. DecodeWithLibpng is the libpng reader for the standard file, reading from a string in
 * memory.
 */
#include "CgbiFixture.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace cgbifix {

namespace {

// Big-endian 32-bit write and read, the byte order PNG uses for chunk lengths and CRCs.
std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
uint32_t Be32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | u[3];
}

// The CRC covers the four type bytes and the body but not the length; type must be exactly four
// bytes long.
std::string Chunk(const std::string& type, const std::string& body) {
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return Be32(uint32_t(body.size())) + type + body + Be32(uint32_t(crc));
}

// The write callback appends every block libpng emits to out, and no flush callback is given. A
// libpng error jumps back to the setjmp and is rethrown as an exception.
std::string WriteWithLibpng(const std::vector<uint8_t>& rgba, int n, Filter filter) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng write");
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t len) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(d), len);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(n), png_uint_32(n), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Mixed maps to PNG_ALL_FILTERS, so libpng chooses one of the five filters for each row.
    png_set_filter(png, 0,
                   filter == Filter::None  ? PNG_FILTER_NONE
                   : filter == Filter::Sub ? PNG_FILTER_SUB
                                           : PNG_ALL_FILTERS);
    png_write_info(png, info);
    // Row y starts at byte y*n*4, since each row holds n pixels of four bytes.
    for (int y = 0; y < n; ++y) png_write_row(png, &rgba[size_t(y) * n * 4]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct Split {
    std::string signature, ihdr, zlib;
};

// Walks the chunks that follow the 8-byte signature; each one is its body wrapped in 12 bytes
// (length, type, CRC). IDAT bodies are joined into one zlib stream, and IHDR is kept whole with
// its length and CRC. The walk stops once fewer than 12 bytes remain, and no CRC is checked.
Split Parse(const std::string& png) {
    Split s{png.substr(0, 8), {}, {}};
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const uint32_t len = Be32(&png[pos]);
        const std::string type = png.substr(pos + 4, 4);
        if (type == "IDAT") s.zlib += png.substr(pos + 8, len);
        if (type == "IHDR") s.ihdr = png.substr(pos, 12 + len);
        pos += 12 + len;
    }
    return s;
}

// The last piece may be shorter: a 20000-byte stream at 8192 gives pieces of 8192, 8192 and 3616.
// An empty stream gives no IDAT at all. chunkBytes must be nonzero.
std::string Assemble(const std::string& head, const std::string& stream, size_t chunkBytes) {
    std::string out = head;
    for (size_t at = 0; at < stream.size(); at += chunkBytes) out += Chunk("IDAT", stream.substr(at, chunkBytes));
    return out + Chunk("IEND", "");
}

}  // namespace

// A fixed-seed linear congruential generator makes the pixels the same for every call with the
// same n.
std::vector<uint8_t> MakePixels(int n) {
    std::vector<uint8_t> px(size_t(n) * n * 4);
    uint32_t state = 12345;
    const double radius = n * 0.18;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top three bits minus 4 give noise from -4 to 3.
            const int noise = int(state >> 29) - 4;
            uint8_t* p = &px[(size_t(y) * n + x) * 4];
            // A disc centred at (n/2, n/3), since n*n/16 is the square of radius n/4.
            const bool disc = (x - n / 2) * (x - n / 2) + (y - n / 3) * (y - n / 3) < n * n / 16;
            p[0] = uint8_t(std::clamp((disc ? 240 : x * 200 / n) + noise, 0, 255));
            p[1] = uint8_t(std::clamp((disc ? 80 : y * 230 / n) + noise, 0, 255));
            // Bit 6 of x^y makes a blue checkerboard of 64-pixel squares.
            p[2] = uint8_t(std::clamp(((x ^ y) & 0x40 ? 180 : 60) + noise, 0, 255));
            // Distance outside the rounded rectangle decides alpha.
            const double cx = std::max({radius - x, 0.0, x - (n - 1 - radius)});
            const double cy = std::max({radius - y, 0.0, y - (n - 1 - radius)});
            // cx and cy are how far the pixel lies past the corner square, so out is its signed
            // distance from the rounded edge. Alpha is 255 when out is at least one pixel inside,
            // 0 when at least one pixel outside, and linear in between; out = 0 gives 127.
            const double out = std::sqrt(cx * cx + cy * cy) - radius;
            p[3] = uint8_t(out <= -1 ? 255 : out >= 1 ? 0 : int((1 - out) * 127.5));
        }
    }
    return px;
}

Files Make(int n, Filter filter, size_t chunkBytes) {
    std::vector<uint8_t> rgba = MakePixels(n);
    const Split standard = Parse(WriteWithLibpng(rgba, n, filter));
    // What Apple's optimiser does: premultiplied BGRA, the zlib wrapper
    // dropped, a CgBI chunk in front of IHDR. Filtering and deflate are
    // libpng's, as for the standard file.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // Each colour is premultiplied with rounding as (c*a+127)/255, and red and blue are
        // swapped. For c = 200 and a = 128 this gives 25727/255 = 100.
        const unsigned a = rgba[i + 3];
        const uint8_t r = uint8_t((rgba[i] * a + 127) / 255), b = uint8_t((rgba[i + 2] * a + 127) / 255);
        rgba[i] = b;
        rgba[i + 1] = uint8_t((rgba[i + 1] * a + 127) / 255);
        rgba[i + 2] = r;
    }
    const Split cgbi = Parse(WriteWithLibpng(rgba, n, filter));
    // Drops the 2-byte zlib header and the 4-byte Adler-32 trailer, which leaves the raw deflate
    // data.
    const std::string raw = cgbi.zlib.substr(2, cgbi.zlib.size() - 6);
    // Both files use the same chunk size; the CgBI chunk goes between the signature and IHDR.
    return {Assemble(cgbi.signature + Chunk("CgBI", Be32(0x50002006)) + cgbi.ihdr, raw, chunkBytes),
            Assemble(standard.signature + standard.ihdr, standard.zlib, chunkBytes)};
}

// A short read calls png_error, which lands at the setjmp, frees the structs and returns false. No
// transforms are set, so rows are filled in the file's own layout; the w*4 stride fits the 8-bit
// RGBA files Make writes.
bool DecodeWithLibpng(const std::string& bytes, std::unique_ptr<uint8_t[]>& rgba) {
    struct MemReader {
        const std::string* data;
        size_t pos;
    } reader{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep d, png_size_t len) {
        auto* r = static_cast<MemReader*>(png_get_io_ptr(p));
        // Subtracting first cannot wrap, because pos never passes the size.
        if (r->data->size() - r->pos < len) png_error(p, "short");
        std::memcpy(d, r->data->data() + r->pos, len);
        r->pos += len;
    });
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    rgba.reset(new uint8_t[size_t(w) * h * 4]);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgba.get() + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

const char* FilterName(Filter filter) {
    switch (filter) {
    case Filter::None: return "none";
    case Filter::Sub: return "sub";
    case Filter::Mixed: return "mixed";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

}  // namespace cgbifix
