// Picture fixtures made in the tests: encodes through Qt's writers, plus a
// hand-built GIF (Qt reads GIF but cannot write it).
#pragma once

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace fixtures {

// Image plugins (TIFF, GIF, JPEG) want an application object in some setups;
// one is made once, unless the test binary already has one.
inline void EnsureGuiApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "kit_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

inline std::string Encode(const QImage& img, const char* format, int quality = -1) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, format);
    if (quality >= 0) w.setQuality(quality);
    if (!w.write(img)) return {};
    return std::string(out.constData(), size_t(out.size()));
}

// 4x3 ARGB image: every alpha class (opaque, partial, transparent) present.
inline QImage AlphaImage() {
    QImage img(4, 3, QImage::Format_ARGB32);
    const QRgb px[3][4] = {
        {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 128), qRgba(0, 0, 255, 0), qRgba(10, 20, 30, 255)},
        {qRgba(40, 50, 60, 1), qRgba(200, 100, 50, 254), qRgba(255, 255, 255, 255), qRgba(0, 0, 0, 255)},
        {qRgba(1, 2, 3, 77), qRgba(90, 80, 70, 255), qRgba(12, 34, 56, 200), qRgba(255, 0, 255, 10)},
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) img.setPixel(x, y, px[y][x]);
    return img;
}

// Opaque image of distinct colours.
inline QImage OpaqueImage(int w = 5, int h = 4) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 40 % 256, y * 60 % 256, (x + y) * 25 % 256));
    return img;
}

// Top half red, bottom half blue: survives JPEG well enough to compare.
inline QImage TwoBandImage(int w = 64, int h = 64) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, y < h / 2 ? qRgb(220, 20, 20) : qRgb(20, 20, 220));
    return img;
}

// A GIF89a of the given palette indices (palette of 4 entries), with
// optional transparent index. LZW with a clear code before every two
// literals, so the code width stays at 3 bits.
inline std::string MakeGif(int w, int h, const std::vector<uint8_t>& indices, const QRgb palette[4],
                           int transparent = -1) {
    std::string g = "GIF89a";
    auto u16 = [&g](int v) { g += char(v & 0xFF); g += char((v >> 8) & 0xFF); };
    u16(w);
    u16(h);
    g += char(0x81);  // global table, 2 bits per entry
    g += char(0);
    g += char(0);
    for (int i = 0; i < 4; ++i) {
        g += char(qRed(palette[i]));
        g += char(qGreen(palette[i]));
        g += char(qBlue(palette[i]));
    }
    if (transparent >= 0) {
        g += std::string("\x21\xF9\x04\x01\x00\x00", 6);
        g += char(transparent);
        g += char(0);
    }
    g += char(0x2C);
    u16(0);
    u16(0);
    u16(w);
    u16(h);
    g += char(0);
    g += char(2);  // minimum code size
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= uint32_t(code) << bits;
        bits += 3;
        while (bits >= 8) {
            bytes.push_back(uint8_t(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0) put(4);  // clear
        put(indices[i]);
    }
    put(5);  // end of information
    if (bits > 0) bytes.push_back(uint8_t(acc & 0xFF));
    for (size_t i = 0; i < bytes.size(); i += 255) {
        const size_t n = std::min<size_t>(255, bytes.size() - i);
        g += char(n);
        g.append(reinterpret_cast<const char*>(bytes.data() + i), n);
    }
    g += char(0);
    g += char(0x3B);
    return g;
}

// A PNG chunk with its CRC.
inline std::string PngChunk(const char* type, const std::string& body) {
    std::string c;
    const uint32_t n = uint32_t(body.size());
    c += char(n >> 24);
    c += char(n >> 16);
    c += char(n >> 8);
    c += char(n);
    const std::string td = std::string(type, 4) + body;
    c += td;
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(td.data()), uInt(td.size())));
    c += char(crc >> 24);
    c += char(crc >> 16);
    c += char(crc >> 8);
    c += char(crc);
    return c;
}

// A PNG whose IHDR declares w x h (RGB 8-bit) with a token IDAT.
inline std::string PngHeaderOnly(uint32_t w, uint32_t h) {
    std::string ihdr;
    for (uint32_t v : {w, h}) {
        ihdr += char(v >> 24);
        ihdr += char(v >> 16);
        ihdr += char(v >> 8);
        ihdr += char(v);
    }
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", ihdr) +
           PngChunk("IDAT", std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8)) + PngChunk("IEND", "");
}

// An 8-bit run-length BMP (bottom-up) with a 4-entry grey palette whose
// run-length data is the given bytes.
inline std::string RleBmp(int32_t w, int32_t h, const std::string& rle) {
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const uint32_t offset = 14 + 40 + 4 * 4;
    std::string info = le32(40) + le32(uint32_t(w)) + le32(uint32_t(h));
    info += std::string("\x01\x00\x08\x00", 4);  // one plane, 8 bits
    info += le32(1) + le32(uint32_t(rle.size())) + le32(2835) + le32(2835) + le32(4) + le32(0);
    std::string palette;
    for (int i = 0; i < 4; ++i) palette += std::string{char(i * 80), char(i * 80), char(i * 80), 0};
    return "BM" + le32(uint32_t(offset + rle.size())) + le32(0) + le32(offset) + info + palette + rle;
}

// An MNG declaring a w x h frame, holding the chunks of an embedded PNG.
inline std::string Mng(uint32_t w, uint32_t h, const std::string& png) {
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    const std::string mhdr = be32(w) + be32(h) + be32(1) + be32(0) + be32(0) + be32(0) + be32(1);
    std::string body = png.substr(8);  // the PNG's chunks, IEND included
    return std::string("\x8aMNG\r\n\x1a\n", 8) + PngChunk("MHDR", mhdr) + body + PngChunk("MEND", "");
}

}  // namespace fixtures
