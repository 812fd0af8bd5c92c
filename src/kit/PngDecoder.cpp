#include "kit/PngDecoder.h"

#include "kit/Inflater.h"
#include "kit/PngFilters.h"

#include <sys/mman.h>


#include <algorithm>
#include <cstdlib>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr uint32_t kMaxChunkLength = 0x7fffffffu;
// Deflate cannot expand by more than 1032:1, so data that would need more is
// cut short; refusing it early keeps a tiny file from claiming a huge buffer.
constexpr uint64_t kMaxInflateRatio = 1032;

inline uint32_t Be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline uint16_t Be16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }

// 16-bit sample to 8 bits, rounded to nearest; a table, as 16-bit pictures
// spend most of their conversion time here.
constexpr std::array<uint8_t, 65536> kScale16 = [] {
    std::array<uint8_t, 65536> t{};
    for (uint32_t v = 0; v < 65536; ++v) t[v] = uint8_t((v * 255u + 32767u) / 65535u);
    return t;
}();
inline uint8_t Scale16(uint32_t v) { return kScale16[v]; }

inline bool TypeIs(const unsigned char* t, const char* name) { return std::memcmp(t, name, 4) == 0; }

struct Parsed {
    PngInfo info;
    bool haveHeader = false;
    int paletteCount = 0;
    std::array<QRgb, 256> palette{};
    std::array<uint8_t, 256> paletteAlpha{};
    bool haveTrns = false;
    uint16_t trns[3] = {0, 0, 0};  // grey, or red/green/blue, as raw samples
    std::vector<std::string_view> idat;
    uint64_t idatBytes = 0;
};

int Channels(uint8_t colourType) {
    switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

bool DepthAllowed(uint8_t colourType, uint8_t depth) {
    switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

PngError ParseHeader(const unsigned char* b, uint32_t len, PngInfo& info) {
    if (len != 13) return PngError::ChunkLength;
    info.width = Be32(b);
    info.height = Be32(b + 4);
    info.bitDepth = b[8];
    info.colourType = b[9];
    info.interlace = b[12];
    if (info.width == 0 || info.height == 0) return PngError::BadHeader;
    if (!DepthAllowed(info.colourType, info.bitDepth)) return PngError::BadHeader;
    if (b[10] != 0 || b[11] != 0 || info.interlace > 1) return PngError::BadHeader;
    if (info.width > PngDecoder::kMaxSide || info.height > PngDecoder::kMaxSide ||
        uint64_t(info.width) * info.height > PngDecoder::kMaxPixels)
        return PngError::TooLarge;
    return PngError::None;
}

void ParsePalette(const unsigned char* b, uint32_t len, Parsed& p) {
    if (len == 0 || len % 3 != 0 || len > 768) return;  // unusable: ignored
    p.paletteCount = int(len / 3);
    for (int i = 0; i < p.paletteCount; ++i) p.palette[i] = qRgb(b[3 * i], b[3 * i + 1], b[3 * i + 2]);
}

// A tRNS that does not fit the colour type is ignored, as common decoders do.
void ParseTransparency(const unsigned char* b, uint32_t len, Parsed& p) {
    switch (p.info.colourType) {
    case 0:
        if (len != 2) return;
        p.trns[0] = Be16(b);
        break;
    case 2:
        if (len != 6) return;
        p.trns[0] = Be16(b);
        p.trns[1] = Be16(b + 2);
        p.trns[2] = Be16(b + 4);
        break;
    case 3:
        if (p.paletteCount == 0 || len == 0) return;
        for (uint32_t i = 0; i < len && i < 256; ++i) p.paletteAlpha[i] = b[i];
        break;
    default: return;
    }
    p.haveTrns = true;
}

// Walks the chunks. A file cut short after its image data (a missing or
// partial IEND or trailing chunk) is still read; one cut inside the header or
// the image data is not.
PngError ParseChunks(std::string_view data, Parsed& p) {
    p.paletteAlpha.fill(255);
    if (data.size() < sizeof kSignature || std::memcmp(data.data(), kSignature, sizeof kSignature) != 0)
        return PngError::Signature;
    const auto* base = reinterpret_cast<const unsigned char*>(data.data());
    const size_t size = data.size();
    size_t pos = sizeof kSignature;
    bool idatEnded = false;
    for (;;) {
        if (size - pos < 8) {
            if (!p.haveHeader) return p.info.cgbi || pos > 8 ? PngError::MissingHeader : PngError::Truncated;
            break;
        }
        const uint32_t len = Be32(base + pos);
        const unsigned char* type = base + pos + 4;
        if (len > kMaxChunkLength) return PngError::ChunkLength;
        const size_t avail = size - pos - 8;
        const bool isData = TypeIs(type, "IDAT");
        if (len > avail) {
            if (p.haveHeader && !p.idat.empty() && !isData) break;
            return PngError::Truncated;
        }
        const unsigned char* body = base + pos + 8;
        // The CRC is not checked; a missing final CRC is tolerated.
        const size_t next = pos + 8 + len + std::min<size_t>(4, avail - len);

        if (!p.haveHeader) {
            if (TypeIs(type, "CgBI") && !p.info.cgbi) {
                p.info.cgbi = true;
                p.info.cgbiFlags = len >= 4 ? Be32(body) : 0;
            } else if (TypeIs(type, "IHDR")) {
                const PngError e = ParseHeader(body, len, p.info);
                if (e != PngError::None) return e;
                p.haveHeader = true;
            } else {
                return PngError::MissingHeader;
            }
        } else if (isData) {
            // Only the first run of IDAT chunks is image data.
            if (!idatEnded) {
                p.idat.emplace_back(reinterpret_cast<const char*>(body), len);
                p.idatBytes += len;
            }
        } else {
            if (!p.idat.empty()) idatEnded = true;
            if (TypeIs(type, "IEND")) break;
            if (p.idat.empty()) {
                if (TypeIs(type, "PLTE") && p.paletteCount == 0) ParsePalette(body, len, p);
                else if (TypeIs(type, "tRNS") && !p.haveTrns) ParseTransparency(body, len, p);
            }
        }
        pos = next;
    }
    if (p.info.colourType == 3 && p.paletteCount == 0) return PngError::MissingPalette;
    if (p.idat.empty()) return PngError::MissingData;
    return PngError::None;
}

struct Pass {
    uint32_t x0, y0, dx, dy, width, height;
    size_t rowBytes;  // without the filter byte
};

constexpr uint32_t kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Lays out the passes and gives the inflated size. The dimensions are capped,
// so the 64-bit arithmetic cannot overflow.
uint64_t LayOut(const PngInfo& info, std::vector<Pass>& passes) {
    const uint64_t bits = uint64_t(Channels(info.colourType)) * info.bitDepth;
    uint64_t total = 0;
    auto add = [&](uint32_t x0, uint32_t y0, uint32_t dx, uint32_t dy) {
        const uint32_t w = info.width > x0 ? (info.width - x0 + dx - 1) / dx : 0;
        const uint32_t h = info.height > y0 ? (info.height - y0 + dy - 1) / dy : 0;
        if (w == 0 || h == 0) return;
        const uint64_t rowBytes = (uint64_t(w) * bits + 7) / 8;
        passes.push_back({x0, y0, dx, dy, w, h, size_t(rowBytes)});
        total += uint64_t(h) * (rowBytes + 1);
    };
    if (info.interlace) {
        for (const auto& a : kAdam7) add(a[0], a[1], a[2], a[3]);
    } else {
        add(0, 0, 1, 1);
    }
    return total;
}

// table[a][c]: a premultiplied channel c with alpha a taken back to straight
// colour, rounded; 0 where alpha is 0 (the colour is lost there).
const uint8_t* UnpremultiplyTable() {
    static const std::unique_ptr<uint8_t[]> table = [] {
        std::unique_ptr<uint8_t[]> t(new uint8_t[256 * 256]);
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c)
                t[a * 256 + c] = a == 0 ? 0 : uint8_t(std::min(255u, (c * 255 + a / 2) / a));
        return t;
    }();
    return table.get();
}

struct RowWriter {
    const Parsed& p;
    const uint8_t* unpremultiply;  // set for CgBI colour type 6
    bool swapRedBlue;              // CgBI stores BGR(A)

    // Converts n pixels of one unfiltered row; pixel i goes to dst[i*step],
    // with its alpha. Returns the AND of all alphas written.
    uint8_t Write(const uint8_t* s, uint32_t n, QRgb* dst, uint32_t step) const {
        const PngInfo& info = p.info;
        uint8_t all = 255;
        auto put = [&](uint32_t i, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
            dst[size_t(i) * step] = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
            all &= a;
        };
        switch (info.colourType) {
        case 6:
            if (info.bitDepth == 8) {
                if (unpremultiply) {
                    auto one = [&](uint32_t i, const uint8_t* q) {
                        const uint8_t a = q[3];
                        if (a == 255) {
                            put(i, q[2], q[1], q[0], a);
                        } else {
                            const uint8_t* t = unpremultiply + a * 256;
                            put(i, t[q[2]], t[q[1]], t[q[0]], a);
                        }
                    };
                    uint32_t i = 0;
                    if (step == 1) {
                        // Four at a time: opaque BGRA is already the picture's byte
                        // order, and clear pixels have lost their colour.
                        for (; i + 4 <= n; i += 4, s += 16) {
                            if ((s[3] & s[7] & s[11] & s[15]) == 255) {
                                std::memcpy(dst + i, s, 16);
                            } else if ((s[3] | s[7] | s[11] | s[15]) == 0) {
                                std::fill_n(dst + i, 4, 0u);
                                all = 0;
                            } else {
                                for (uint32_t k = 0; k < 4; ++k) one(i + k, s + 4 * k);
                            }
                        }
                    }
                    for (; i < n; ++i, s += 4) one(i, s);
                } else if (swapRedBlue) {
                    for (uint32_t i = 0; i < n; ++i, s += 4) put(i, s[2], s[1], s[0], s[3]);
                } else {
                    for (uint32_t i = 0; i < n; ++i, s += 4) put(i, s[0], s[1], s[2], s[3]);
                }
            } else {
                for (uint32_t i = 0; i < n; ++i, s += 8)
                    put(i, Scale16(Be16(s)), Scale16(Be16(s + 2)), Scale16(Be16(s + 4)), Scale16(Be16(s + 6)));
            }
            break;
        case 2:
            if (info.bitDepth == 8) {
                const int r = swapRedBlue ? 2 : 0, b = swapRedBlue ? 0 : 2;
                for (uint32_t i = 0; i < n; ++i, s += 3) {
                    const bool clear = p.haveTrns && s[r] == p.trns[0] && s[1] == p.trns[1] && s[b] == p.trns[2];
                    put(i, s[r], s[1], s[b], clear ? 0 : 255);
                }
            } else {
                for (uint32_t i = 0; i < n; ++i, s += 6) {
                    const uint16_t r = Be16(s), g = Be16(s + 2), b = Be16(s + 4);
                    const bool clear = p.haveTrns && r == p.trns[0] && g == p.trns[1] && b == p.trns[2];
                    put(i, Scale16(r), Scale16(g), Scale16(b), clear ? 0 : 255);
                }
            }
            break;
        case 4:
            if (info.bitDepth == 8) {
                for (uint32_t i = 0; i < n; ++i, s += 2) put(i, s[0], s[0], s[0], s[1]);
            } else {
                for (uint32_t i = 0; i < n; ++i, s += 4) {
                    const uint8_t g = Scale16(Be16(s));
                    put(i, g, g, g, Scale16(Be16(s + 2)));
                }
            }
            break;
        case 0:
            if (info.bitDepth == 16) {
                for (uint32_t i = 0; i < n; ++i, s += 2) {
                    const uint16_t v = Be16(s);
                    const uint8_t g = Scale16(v);
                    put(i, g, g, g, p.haveTrns && v == p.trns[0] ? 0 : 255);
                }
            } else {
                const unsigned depth = info.bitDepth, maxv = (1u << depth) - 1, scale = 255 / maxv;
                for (uint32_t i = 0; i < n; ++i) {
                    const unsigned v = Sample(s, i, depth);
                    const uint8_t g = uint8_t(v * scale);
                    put(i, g, g, g, p.haveTrns && v == p.trns[0] ? 0 : 255);
                }
            }
            break;
        case 3:
            for (uint32_t i = 0; i < n; ++i) {
                const unsigned v = Sample(s, i, info.bitDepth);
                // An index past the palette reads as opaque black.
                const QRgb c = int(v) < p.paletteCount ? p.palette[v] : 0xff000000u;
                put(i, uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)),
                    int(v) < p.paletteCount ? p.paletteAlpha[v] : 255);
            }
            break;
        default: break;
        }
        return all;
    }

    // Sample i of a packed row of 1, 2, 4 or 8 bits per sample, first sample in the high bits.
    static unsigned Sample(const uint8_t* s, uint32_t i, unsigned depth) {
        if (depth == 8) return s[i];
        const uint32_t bit = i * depth;
        const unsigned shift = 8 - depth - (bit & 7);
        return (s[bit >> 3] >> shift) & ((1u << depth) - 1);
    }
};

// Whether the image data starts with a zlib header (the chunks may split it).
bool LooksLikeZlib(const std::vector<std::string_view>& idat) {
    uint8_t d[2];
    size_t n = 0;
    for (size_t k = 0; k < idat.size() && n < 2; ++k)
        for (size_t i = 0; i < idat[k].size() && n < 2; ++i) d[n++] = uint8_t(idat[k][i]);
    return n == 2 && (d[0] & 0x0f) == 8 && (d[0] >> 4) <= 7 && ((d[0] << 8) | d[1]) % 31 == 0 && !(d[1] & 0x20);
}

PngError StreamError(Inflater::Status s) {
    switch (s) {
    case Inflater::Status::Ok: return PngError::None;
    case Inflater::Status::Ended: return PngError::DataTooShort;
    case Inflater::Status::Corrupt: return PngError::Inflate;
    case Inflater::Status::OutOfMemory: return PngError::OutOfMemory;
    }
    return PngError::Inflate;
}

// A zeroed image for the decoder to write into. Large ones are mapped
// straight from the system: zero, and backed by memory only where written,
// so data that fails early costs little.
QImage ZeroedImage(uint32_t w, uint32_t h, QImage::Format format, int bytesPerPixel) {
    const size_t stride = (size_t(w) * size_t(bytesPerPixel) + 3) & ~size_t(3);
    const size_t size = stride * h;
    constexpr size_t kHeader = 64;  // the mapping's length, for the clean-up
    if (size < (size_t(1) << 20)) {
        void* bits = std::calloc(size, 1);
        if (!bits) return {};
        QImage image(static_cast<uchar*>(bits), int(w), int(h), qsizetype(stride), format,
                     [](void* b) { std::free(b); }, bits);
        if (image.isNull()) std::free(bits);
        return image;
    }
    const size_t length = size + kHeader;
    void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return {};
    // Written from end to end: in 2 MiB pages the kernel takes one fault
    // where it would take 512. Only a hint; refused, the small pages serve.
    madvise(block, length, MADV_HUGEPAGE);
    std::memcpy(block, &length, sizeof length);
    auto release = [](void* b) {
        size_t n;
        std::memcpy(&n, b, sizeof n);
        munmap(b, n);
    };
    QImage image(static_cast<uchar*>(block) + kHeader, int(w), int(h), qsizetype(stride), format, release, block);
    if (image.isNull()) release(block);
    return image;
}

struct Target {
    uchar* bits;
    qsizetype stride;
};

// Inflates, unfilters and converts every row of every pass into the target.
// A fault in the compressed data outranks a bad filter byte found earlier,
// so the rest of the stream is still read (not converted) after one.
// alphaAnd starts afresh at each call: the AND of every alpha written.
PngError DecodeRows(const Parsed& p, bool raw, const std::vector<Pass>& passes, const Target& t,
                    uint8_t& alphaAnd) {
    const PngInfo& info = p.info;
    const bool swap = info.cgbi && info.bitDepth == 8 && (info.colourType == 2 || info.colourType == 6);
    const RowWriter writer{p, swap && info.colourType == 6 ? UnpremultiplyTable() : nullptr, swap};
    const size_t bpp = std::max<size_t>(1, size_t(Channels(info.colourType)) * info.bitDepth / 8);
    size_t widest = 0;
    for (const Pass& pass : passes) widest = std::max(widest, pass.rowBytes);
    // Two rows, each with its filter byte: the one being read and the one above.
    std::unique_ptr<uint8_t[]> rows(new (std::nothrow) uint8_t[2 * (widest + 1)]);
    if (!rows) return PngError::OutOfMemory;
    uint8_t* cur = rows.get();
    uint8_t* above = rows.get() + widest + 1;

    Inflater stream(p.idat, !raw);
    bool badFilter = false;
    alphaAnd = 255;
    for (const Pass& pass : passes) {
        std::memset(above, 0, pass.rowBytes + 1);
        for (uint32_t row = 0; row < pass.height; ++row) {
            const Inflater::Status s = stream.Read(cur, pass.rowBytes + 1);
            if (s != Inflater::Status::Ok) return StreamError(s);
            if (badFilter) continue;
            if (!PngFilters::UnfilterRow(cur[0], cur + 1, above + 1, pass.rowBytes, bpp)) {
                badFilter = true;
                continue;
            }
            const size_t y = size_t(pass.y0) + size_t(row) * pass.dy;
            auto* dst = reinterpret_cast<QRgb*>(t.bits + qsizetype(y) * t.stride) + pass.x0;
            alphaAnd &= writer.Write(cur + 1, pass.width, dst, pass.dx);
            std::swap(cur, above);
        }
    }
    bool more = false;
    const Inflater::Status s = stream.Finish(more);
    if (s != Inflater::Status::Ok) return StreamError(s);
    if (more) return PngError::DataTooLong;
    return badFilter ? PngError::BadFilter : PngError::None;
}

}  // namespace

namespace PngDecoder {

PngError ReadInfo(std::string_view data, PngInfo& info) {
    Parsed p;
    const PngError e = ParseChunks(data, p);
    info = p.info;
    return e;
}

PngImage Decode(std::string_view data) {
    PngImage result;
    Parsed p;
    result.error = ParseChunks(data, p);
    result.info = p.info;
    if (result.error != PngError::None) return result;
    const PngInfo& info = p.info;

    std::vector<Pass> passes;
    const uint64_t rawSize = LayOut(info, passes);
    if (rawSize > p.idatBytes * kMaxInflateRatio + 64) {
        result.error = PngError::DataTooShort;
        return result;
    }

    // The picture's pages are only taken as rows are written, so data that
    // fails early costs little.
    // One image holds colours and alpha: the mask is made only if asked for.
    const bool hasAlpha = info.colourType == 4 || info.colourType == 6 || p.haveTrns;
    QImage pixels =
        ZeroedImage(info.width, info.height, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, 4);
    if (pixels.isNull()) {
        result.error = PngError::OutOfMemory;
        return result;
    }
    const Target target{pixels.bits(), pixels.bytesPerLine()};
    uint8_t alphaAnd = 255;
    result.error = DecodeRows(p, info.cgbi, passes, target, alphaAnd);
    // Apple writes raw deflate; some converters keep the zlib wrapper. A pass
    // that succeeds writes every pixel, so nothing of the first try remains.
    if (result.error == PngError::Inflate && info.cgbi && LooksLikeZlib(p.idat))
        result.error = DecodeRows(p, false, passes, target, alphaAnd);
    if (result.error != PngError::None) return result;
    // Every alpha is 255, so the same bytes are a valid opaque image.
    if (hasAlpha && alphaAnd == 255) pixels.reinterpretAsFormat(QImage::Format_RGB32);
    result.pixels = std::move(pixels);
    return result;
}

const char* ErrorText(PngError error) {
    switch (error) {
    case PngError::None: return "no error";
    case PngError::Signature: return "not a PNG signature";
    case PngError::Truncated: return "chunk runs past the end of the data";
    case PngError::ChunkLength: return "bad chunk length";
    case PngError::MissingHeader: return "IHDR is not the first chunk";
    case PngError::BadHeader: return "bad IHDR field";
    case PngError::TooLarge: return "image too large";
    case PngError::MissingPalette: return "palette image without a usable PLTE";
    case PngError::MissingData: return "no image data";
    case PngError::Inflate: return "corrupt or truncated compressed data";
    case PngError::DataTooShort: return "image data too short";
    case PngError::DataTooLong: return "image data too long";
    case PngError::BadFilter: return "bad scanline filter";
    case PngError::OutOfMemory: return "out of memory";
    }
    return "unknown error";
}

}  // namespace PngDecoder
