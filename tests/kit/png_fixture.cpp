/*
 * Builds PNG files byte by byte for decoder tests. Samples come from a callback and are packed to
 * the bit depth, then each row is filtered. Rows are taken in one pass or in seven Adam7 passes,
 * then deflated with or without the zlib wrapper. Encode lays out the signature, optional CgBI,
 * IHDR, the caller's extra chunks, the IDAT data split as asked, and IEND. EncodeCgbi feeds
 * premultiplied samples in B, G, R, A order, and TestPicture makes reproducible source images.
 */
#include "png_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace pngfix {

// Big-endian: 0x01020304 becomes the bytes 01 02 03 04.
std::string Be32(uint32_t v) {
    std::string s(4, '\0');
    s[0] = char(v >> 24);
    s[1] = char(v >> 16);
    s[2] = char(v >> 8);
    s[3] = char(v);
    return s;
}

std::string Signature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

// The layout is length, type, body, then a CRC computed over type and body but not the length
// field, as PNG readers check it.
std::string Chunk(std::string_view type, std::string_view body) {
    std::string out = Be32(uint32_t(body.size()));
    out.append(type);
    out.append(body);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), uInt(type.size()));
    if (!body.empty()) crc = crc32(crc, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    out += Be32(uint32_t(crc));
    return out;
}

// The IHDR body is 13 bytes; compression and filter method are written as 0, the only values PNG
// defines.
std::string Header(uint32_t w, uint32_t h, uint8_t depth, uint8_t colourType, uint8_t interlace) {
    std::string b = Be32(w) + Be32(h);
    b += char(depth);
    b += char(colourType);
    b += '\0';
    b += '\0';
    b += char(interlace);
    return Chunk("IHDR", b);
}

// A windowBits of -15 omits the zlib header and checksum. Sizing out with deflateBound lets one
// Z_FINISH call finish, and any other outcome throws.
std::string Compress(std::string_view raw, bool rawDeflate) {
    z_stream zs{};
    if (deflateInit2(&zs, 6, Z_DEFLATED, rawDeflate ? -15 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&zs, uLong(raw.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    zs.avail_in = uInt(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int r = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (r != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

namespace {

// Types 0 (grey) and 3 (palette index) both carry one sample per pixel.
int Channels(uint8_t colourType) {
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// On ties the Paeth predictor prefers a, then b, matching the order PNG decoders apply.
uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Packs one row of samples in PNG byte order.
std::string PackRow(const std::vector<uint16_t>& s, uint8_t depth) {
    std::string row;
    if (depth == 16) {
        for (uint16_t v : s) {
            row += char(v >> 8);
            row += char(v & 0xff);
        }
    } else if (depth == 8) {
        for (uint16_t v : s) row += char(v);
    } else {
        // Sub-byte samples fill each byte from the high bit down. At depth 2, sample 1 starts at
        // bit 2 and is shifted left by 8 - 2 - 2 = 4. 19 one-bit samples take (19 + 7) / 8 = 3
        // bytes.
        row.assign((s.size() * depth + 7) / 8, '\0');
        for (size_t i = 0; i < s.size(); ++i) {
            const size_t bit = i * depth;
            row[bit / 8] = char(uint8_t(row[bit / 8]) | (s[i] << (8 - depth - bit % 8)));
        }
    }
    return row;
}

// a is the byte one pixel to the left, b the byte above, and c the byte above-left. Any of them
// outside the image reads as 0, so a pass's first row has b = c = 0. The result wraps modulo 256.
std::string FilterRow(const std::string& row, const std::string& prev, size_t bpp, int filter) {
    std::string out(1, char(filter));
    for (size_t i = 0; i < row.size(); ++i) {
        const int x = uint8_t(row[i]);
        const int a = i >= bpp ? uint8_t(row[i - bpp]) : 0;
        const int b = prev.empty() ? 0 : uint8_t(prev[i]);
        const int c = i >= bpp && !prev.empty() ? uint8_t(prev[i - bpp]) : 0;
        int v = x;
        switch (filter) {
        case 1: v = x - a; break;
        case 2: v = x - b; break;
        case 3: v = x - ((a + b) >> 1); break;
        case 4: v = x - Paeth(a, b, c); break;
        default: break;
        }
        out += char(uint8_t(v));
    }
    return out;
}

}  // namespace

std::string Scanlines(uint32_t w, uint32_t h, uint8_t depth, uint8_t colourType, const SampleFn& samples,
                      const Options& options) {
    // Each row gives x0, y0, dx and dy for one pass; whole is a single pass over every pixel.
    static const uint32_t adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const uint32_t whole[1][4] = {{0, 0, 1, 1}};
    const int channels = Channels(colourType);
    // At least 1, so sub-byte depths filter against the previous byte. RGBA at depth 16 gives 4 *
    // 16 / 8 = 8.
    const size_t bpp = std::max<size_t>(1, size_t(channels) * depth / 8);
    std::string raw;
    const auto& passes = options.interlace ? adam7 : whole;
    const int passCount = options.interlace ? 7 : 1;
    int rowIndex = 0;
    for (int p = 0; p < passCount; ++p) {
        const uint32_t x0 = passes[p][0], y0 = passes[p][1], dx = passes[p][2], dy = passes[p][3];
        // Each pass is its own small image, so its first row must be filtered against an empty
        // previous row.
        std::string prev;
        for (uint32_t y = y0; y < h; y += dy) {
            std::vector<uint16_t> s;
            for (uint32_t x = x0; x < w; x += dx) {
                uint16_t px[4] = {0, 0, 0, 0};
                samples(x, y, px);
                s.insert(s.end(), px, px + channels);
            }
            // A pass whose start column is past the width has no pixels in any row, and it writes
            // no rows at all. For example, w = 1 skips every pass with x0 > 0.
            if (s.empty()) break;
            const std::string row = PackRow(s, depth);
            // rowIndex runs across all passes, so with -1 the filters cycle 0 to 4 through the
            // whole file rather than restarting each pass.
            const int filter = options.filter >= 0 ? options.filter : rowIndex++ % 5;
            raw += FilterRow(row, prev, bpp, filter);
            prev = row;
        }
    }
    return raw;
}

std::string Encode(uint32_t w, uint32_t h, uint8_t depth, uint8_t colourType, const SampleFn& samples,
                   const Options& options) {
    std::string out = Signature();
    if (options.cgbi) out += Chunk("CgBI", Be32(options.cgbiFlags));
    out += Header(w, h, depth, colourType, options.interlace ? 1 : 0);
    for (const auto& c : options.extraChunks) out += c;
    const std::string data = Compress(Scanlines(w, h, depth, colourType, samples, options), options.rawDeflate);
    // idatChunk 0 writes the data as one IDAT; otherwise each chunk holds idatChunk bytes, and the
    // last one holds the rest.
    const size_t step = options.idatChunk ? options.idatChunk : data.size();
    for (size_t pos = 0; pos < data.size(); pos += step) out += Chunk("IDAT", std::string_view(data).substr(pos, step));
    out += Chunk("IEND", {});
    return out;
}

std::string EncodeCgbi(const QImage& image, Options options) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Both flags are forced on, whatever the caller passed.
    options.cgbi = true;
    options.rawDeflate = true;
    return Encode(uint32_t(argb.width()), uint32_t(argb.height()), 8, 6,
                  [&](uint32_t x, uint32_t y, uint16_t* out) {
                      const QRgb p = reinterpret_cast<const QRgb*>(argb.constScanLine(int(y)))[x];
                      const uint8_t a = uint8_t(qAlpha(p));
                      out[0] = Premultiply(uint8_t(qBlue(p)), a);
                      out[1] = Premultiply(uint8_t(qGreen(p)), a);
                      out[2] = Premultiply(uint8_t(qRed(p)), a);
                      out[3] = a;
                  },
                  options);
}

QImage TestPicture(int w, int h, bool withAlpha, uint32_t seed) {
    QImage img(w, h, QImage::Format_ARGB32);
    // The same seed always gives the same picture, because state comes only from the seed and a
    // linear congruential step.
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top four bits minus 8 give noise from -8 to 7.
            const int noise = int(state >> 28) - 8;  // small noise, like a photo
            const int r = std::clamp(x * 255 / std::max(1, w - 1) + noise, 0, 255);
            const int g = std::clamp(y * 255 / std::max(1, h - 1) - noise, 0, 255);
            const int b = std::clamp(((x + y) * 3) % 256 + noise / 2, 0, 255);
            int a = 255;
            if (withAlpha) {
                // Left quarter transparent, middle ramp, right side opaque.
                const int q = w / 4;
                // For w = 37, q = 9: x below 9 is clear, 9 to 26 ramps, and 27 onward is opaque. x
                // = 18 gives 9 * 255 / 18 = 127.
                a = x < q ? 0 : x < 3 * q ? std::clamp((x - q) * 255 / std::max(1, 2 * q), 0, 255) : 255;
            }
            line[x] = qRgba(r, g, b, a);
        }
    }
    return img;
}

}  // namespace pngfix
