/*
 * Builds image data for tests. Encode runs a QImage through Qt's image writer into a byte string,
 * or returns an empty string when writing fails, and AlphaImage and TwoBandImage give small images
 * with set pixels. EncodeCgBI assembles a PNG file by hand, with an extra CgBI chunk first,
 * premultiplied rows in blue, green, red, alpha order and an IDAT stream from raw deflate, while
 * Put32 and Chunk write its big-endian lengths and CRCs. BinaryPlist writes a one-entry dictionary
 * in the binary property list layout.
 */
#include "EntryFixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <zlib.h>

namespace entryfix {

std::string Encode(const QImage& img, const char* format) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, format);
    if (!w.write(img)) return {};
    return std::string(out.constData(), size_t(out.size()));
}

QImage AlphaImage() {
    QImage img(2, 2, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(255, 0, 0, 255));
    img.setPixel(1, 0, qRgba(0, 0, 0, 0));
    // Half-transparent green: EncodeCgBI premultiplies it to 255 * 128 / 255 = 128.
    img.setPixel(0, 1, qRgba(0, 255, 0, 128));
    img.setPixel(1, 1, qRgba(0, 0, 255, 255));
    return img;
}

QImage TwoBandImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, y < h / 2 ? qRgb(220, 20, 20) : qRgb(20, 20, 220));
    return img;
}

namespace {

void Put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    Put32(png, uint32_t(data.size()));
    std::string body(type, 4);
    body += data;
    png += body;
    // The CRC covers type and data but not the length, as PNG requires.
    Put32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

std::string RawDeflate(const std::string& in) {
    z_stream z{};
    // Negative window bits make zlib write a raw deflate stream with no zlib header or checksum.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(in.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Trim to the bytes deflate actually produced.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

std::string EncodeCgBI(const QImage& src) {
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    Chunk(png, "CgBI", std::string("\x50\x00\x20\x06", 4));
    std::string ihdr;
    Put32(ihdr, uint32_t(img.width()));
    Put32(ihdr, uint32_t(img.height()));
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    Chunk(png, "IHDR", ihdr);
    std::string raw;
    for (int y = 0; y < img.height(); ++y) {
        raw += '\0';  // filter: none
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int a = qAlpha(p);
            // Integer division rounds down while scaling each colour by alpha, and a = 0 stores 0.
            raw += char(qBlue(p) * a / 255);
            raw += char(qGreen(p) * a / 255);
            raw += char(qRed(p) * a / 255);
            raw += char(a);
        }
    }
    Chunk(png, "IDAT", RawDeflate(raw));
    Chunk(png, "IEND", {});
    return png;
}

std::string BinaryPlist(const std::string& key, const std::string& value) {
    // Objects: 0 the dictionary, 1 the key, 2 the value; one-byte offsets and refs.
    std::string p = "bplist00";
    std::vector<size_t> offsets;
    offsets.push_back(p.size());
    p += std::string("\xD1\x01\x02", 3);
    offsets.push_back(p.size());
    // The size shares the marker byte, so key and value must be under 16 bytes; offsets are
    // written as single bytes, so the body must stay under 256.
    p += char(0x50 | key.size());
    p += key;
    offsets.push_back(p.size());
    p += char(0x50 | value.size());
    p += value;
    const size_t table = p.size();
    for (size_t o : offsets) p += char(o);
    std::string trailer(6, '\0');
    trailer += char(1);  // offset size
    trailer += char(1);  // object reference size
    auto put64 = [&trailer](uint64_t v) {
        for (int shift = 56; shift >= 0; shift -= 8) trailer += char((v >> shift) & 0xFF);
    };
    // Object count, top object 0 and where the offset table starts, each as eight big-endian
    // bytes.
    put64(offsets.size());
    put64(0);
    put64(table);
    return p + trailer;
}

}  // namespace entryfix
