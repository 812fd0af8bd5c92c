#include "kit/PictureDecoders.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

std::atomic<qint64> gPixelLimit{Picture::kMaxPixels};

// Qt's allocation limit in MiB: the largest picture we accept, 32-bit pixels.
int AllocationLimitMB() { return int((gPixelLimit.load() * 4) >> 20) + 1; }

bool SizeAllowed(const QSize& s) {
    return s.width() > 0 && s.height() > 0 && s.width() <= Picture::kMaxSide &&
           s.height() <= Picture::kMaxSide && qint64(s.width()) * s.height() <= gPixelLimit.load();
}

bool StartsWith(std::string_view data, std::string_view sig) {
    return data.size() >= sig.size() && std::memcmp(data.data(), sig.data(), sig.size()) == 0;
}

bool IsJpeg(std::string_view d) { return StartsWith(d, "\xFF\xD8\xFF"); }
bool IsPng(std::string_view d) { return StartsWith(d, "\x89PNG\r\n\x1A\n"); }
bool IsGif(std::string_view d) { return StartsWith(d, "GIF87a") || StartsWith(d, "GIF89a"); }
bool IsBmp(std::string_view d) { return StartsWith(d, "BM") && d.size() >= 26; }
bool IsTiff(std::string_view d) {
    using namespace std::string_view_literals;
    return StartsWith(d, "II\x2A\x00"sv) || StartsWith(d, "MM\x00\x2A"sv) ||
           StartsWith(d, "II\x2B\x00"sv) || StartsWith(d, "MM\x00\x2B"sv);
}
bool IsWebp(std::string_view d) { return d.size() >= 12 && StartsWith(d, "RIFF") && d.substr(8, 4) == "WEBP"; }
// An extended WebP header with its animation flag set.
bool IsAnimatedWebp(std::string_view d) { return d.size() >= 21 && d.substr(12, 4) == "VP8X" && (uint8_t(d[20]) & 0x02); }

// The formats read when the bytes themselves must say what they are (the
// system's decoding, the picture-file reader): still pictures only. An
// animation (MNG, animated WebP) declares a frame size that bounds nothing
// its frames then build.
const char* StillFormat(std::string_view d) {
    if (IsPng(d)) return "png";
    if (IsJpeg(d)) return "jpeg";
    if (IsGif(d)) return "gif";
    if (IsTiff(d)) return "tiff";
    if (IsBmp(d)) return "bmp";
    if (IsWebp(d) && !IsAnimatedWebp(d)) return "webp";
    return nullptr;
}

uint32_t LE32(std::string_view d, size_t at) {
    return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
           uint32_t(uint8_t(d[at + 3])) << 24;
}
uint16_t LE16(std::string_view d, size_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); }

// Whether run-length data (RLE8 or RLE4) walks down to the picture's last
// row before it ends. Rows it never reaches would be left blank, so a few
// bytes could otherwise declare a picture of any size.
bool RleReachesLastRow(std::string_view d, size_t pos, int64_t h, bool fourBit) {
    // Only the rows count: how far a row runs to the right does not matter here.
    int64_t y = 0;
    while (y < h && d.size() - pos >= 2) {
        const uint8_t count = uint8_t(d[pos]), code = uint8_t(d[pos + 1]);
        pos += 2;
        if (count > 0) continue;  // a run of one colour
        if (code == 0) {          // end of row
            ++y;
        } else if (code == 1) {  // end of picture
            break;
        } else if (code == 2) {  // move right and down
            if (d.size() - pos < 2) break;
            y += uint8_t(d[pos + 1]);
            pos += 2;
        } else {  // code literal pixels, padded to an even byte count
            const size_t bytes = fourBit ? (code + 1u) / 2 : code;
            if (d.size() - pos < ((bytes + 1) & ~size_t(1))) break;
            pos += (bytes + 1) & ~size_t(1);
        }
    }
    return y >= h - 1;
}

// A BMP must hold the pixel rows its header declares: uncompressed rows in
// full (the last row's padding may be missing), run-length data down to the
// last row. Without this a 150-byte file declaring a huge picture would make
// the reader allocate and fill it.
bool BmpHasItsPixels(std::string_view d) {
    if (d.size() < 26) return false;
    const uint32_t offset = LE32(d, 10), infoSize = LE32(d, 14);
    int64_t w = 0, h = 0;
    uint32_t bpp = 0, compression = 0;
    if (infoSize == 12) {
        w = LE16(d, 18);
        h = LE16(d, 20);
        bpp = LE16(d, 24);
    } else if (infoSize >= 40 && d.size() >= 34) {
        w = int32_t(LE32(d, 18));
        h = int32_t(LE32(d, 22));
        bpp = LE16(d, 28);
        compression = LE32(d, 30);
    } else {
        return true;  // a header Qt will judge for itself
    }
    const bool rle = compression == 1 || compression == 2;
    if (!rle && compression != 0 && compression != 3 && compression != 6) return true;  // JPEG, PNG inside
    if (w <= 0 || bpp == 0 || bpp > 64) return true;
    h = h < 0 ? -h : h;
    if (h == 0) return true;
    if (w > Picture::kMaxSide || h > Picture::kMaxSide || w * h > gPixelLimit.load()) return false;
    if (rle) return offset < d.size() && RleReachesLastRow(d, offset, h, compression == 2);
    const int64_t rowBytes = (w * bpp + 31) / 32 * 4;
    const int64_t need = int64_t(offset) + rowBytes * (h - 1) + (w * bpp + 7) / 8;
    return int64_t(d.size()) >= need;
}

// The iPhone-optimised variant puts a "CgBI" chunk before IHDR.
bool IsCgbiPng(std::string_view d) { return d.size() >= 16 && std::memcmp(d.data() + 12, "CgBI", 4) == 0; }

// A complete JPEG has an end-of-image marker after its first scan.
bool JpegHasEnd(std::string_view d) {
    const size_t sos = d.find("\xFF\xDA");
    if (sos == std::string::npos) return false;
    return d.find("\xFF\xD9", sos + 2) != std::string::npos;
}

// The frame size of a JPEG and whether its scans are Huffman coded, from
// the first frame header; false when none comes before the first scan.
bool JpegFrame(std::string_view d, int64_t& w, int64_t& h, bool& huffman) {
    size_t pos = 2;
    while (d.size() - pos >= 4 && pos < d.size()) {
        if (uint8_t(d[pos]) != 0xFF) return false;
        const uint8_t m = uint8_t(d[pos + 1]);
        if (m == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // markers without a length
            pos += 2;
            continue;
        }
        if (m == 0xDA || m == 0xD9) return false;
        const size_t len = size_t(uint8_t(d[pos + 2])) << 8 | uint8_t(d[pos + 3]);
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            if (d.size() - pos < 9) return false;
            h = int64_t(uint8_t(d[pos + 5])) << 8 | uint8_t(d[pos + 6]);
            w = int64_t(uint8_t(d[pos + 7])) << 8 | uint8_t(d[pos + 8]);
            huffman = m < 0xC8;
            return true;
        }
        if (len < 2 || d.size() - pos - 2 < len) return false;
        pos += 2 + len;
    }
    return false;
}

// Whether every chunk of a PNG lies within the data (a final CRC or IEND may
// be missing). libpng would otherwise try to read, or skip, all the bytes a
// chunk claims, up to 2 GiB, however short the data.
bool PngChunksFit(std::string_view d) {
    size_t pos = 8;
    while (d.size() >= pos + 8) {
        const size_t len = size_t(uint8_t(d[pos])) << 24 | size_t(uint8_t(d[pos + 1])) << 16 |
                           size_t(uint8_t(d[pos + 2])) << 8 | uint8_t(d[pos + 3]);
        if (len > d.size() - pos - 8) return false;
        if (d.substr(pos + 4, 4) == "IEND") break;
        pos += 12 + len;
    }
    return true;
}

// Most pixels each byte of a format can stand for: a deflate stream expands at
// most 1032 times and a PNG row takes at least one bit per pixel; a Huffman
// coded JPEG spends at least one bit on every block, which covers at most
// 32 x 32 pixels at the lowest sampling.
constexpr int64_t kPngPixelsPerByte = 8 * 1032;
constexpr int64_t kJpegPixelsPerByte = 8 * 32 * 32;

// Whether the bytes can hold a picture of the declared size, where the
// format allows a bound. The rest (GIF, whose screen may lawfully exceed its
// frames; TIFF and WebP, whose codecs have no useful ratio; arithmetic-coded
// JPEG) is left to the size caps.
bool DataCanHold(const char* format, std::string_view d, int64_t w, int64_t h) {
    const int64_t pixels = w * h, bytes = int64_t(d.size());
    if (std::strcmp(format, "bmp") == 0) return BmpHasItsPixels(d);
    if (std::strcmp(format, "png") == 0) return pixels <= bytes * kPngPixelsPerByte;
    if (std::strcmp(format, "jpeg") == 0) {
        int64_t fw = 0, fh = 0;
        bool huffman = false;
        if (!JpegFrame(d, fw, fh, huffman) || !huffman) return true;
        return fw * fh <= bytes * kJpegPixelsPerByte;
    }
    return true;
}

// Reads the first image of the bytes. format nullptr takes any still-picture
// format found by signature; otherwise only that format's reader is used.
QImage ReadBytes(std::string_view data, const char* format) {
    if (data.empty() || data.size() > size_t(INT32_MAX)) return {};
    if (!format) format = StillFormat(data);
    if (!format) return {};
    // Even reading the header would follow a PNG chunk's claimed length.
    if (std::strcmp(format, "png") == 0 && !PngChunksFit(data)) return {};
    QByteArray raw = QByteArray::fromRawData(data.data(), qsizetype(data.size()));
    QBuffer buffer(&raw);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, QByteArray(format));
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(AllocationLimitMB());
    // The header's size is checked before any pixel memory is taken.
    // Some readers report a negative side (top-down BMP): judge its magnitude.
    if (reader.supportsOption(QImageIOHandler::Size)) {
        const QSize s = reader.size();
        const qint64 w = std::abs(qint64(s.width())), h = std::abs(qint64(s.height()));
        if (w > Picture::kMaxSide || h > Picture::kMaxSide || w * h > gPixelLimit.load()) return {};
        if (!DataCanHold(format, data, w, h)) return {};
    } else if (!DataCanHold(format, data, 0, 0)) {
        return {};
    }
    QImage img;
    if (!reader.read(&img) || img.isNull() || !SizeAllowed(img.size())) return {};
    return img;
}

PictureWithMaskPtr SplitAlpha(const QImage& img) {
    if (img.isNull()) return nullptr;
    PicturePtr pic = Picture::FromImageSplitAlpha(img);
    if (!pic) return nullptr;
    auto out = std::make_shared<PictureWithMask>();
    out->Mask = pic->Mask();
    pic->SetMask(nullptr);
    out->Pict = std::move(pic);
    return out;
}

QImage DecodePng(const std::string& data) {
    if (!IsPng(data) || IsCgbiPng(data)) return {};
    return ReadBytes(data, "png");
}

QImage DecodeTiff(const std::string& data) {
    if (!IsTiff(data)) return {};
    return ReadBytes(data, "tiff");
}

QImage ToEncodable(const PicturePtr& pic, const PicturePtr& mask) {
    if (!mask || mask->Width() != pic->Width() || mask->Height() != pic->Height())
        return pic->Image().convertToFormat(QImage::Format_RGB32);
    // The colours without making them: a picture still sharing one image with
    // this mask hands that image over as it is.
    PicturePtr tmp = pic->Colours();
    if (!tmp) return {};
    tmp->SetMask(mask);
    return tmp->ToARGB();
}

std::string EncodePng(const QImage& img, double gamma) {
    if (img.isNull()) return {};
    QByteArray out;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QImageWriter writer(&buffer, "png");
    (void)gamma;  // 0.0: no gamma chunk, which is all the callers ask for
    if (!writer.write(img)) return {};
    return std::string(out.constData(), size_t(out.size()));
}

}  // namespace

PicturePtr JPEGStringToPictureMBS(const std::string& data, bool allowDamaged) {
    if (!IsJpeg(data)) return nullptr;
    if (!allowDamaged && !JpegHasEnd(data)) return nullptr;
    return Picture::FromImage(ReadBytes(data, "jpeg"));
}

PicturePtr PNGStringToPictureMBS(const std::string& data, double gamma, bool allowDamaged) {
    (void)gamma;
    (void)allowDamaged;
    return Picture::FromImageSplitAlpha(DecodePng(data));
}

PictureWithMaskPtr PNGStringToPNGPictureMBS(const std::string& data, double gamma, bool allowDamaged) {
    (void)gamma;
    (void)allowDamaged;
    return SplitAlpha(DecodePng(data));
}

PictureWithMaskPtr TIFFStringToTiffPictureMBS(const std::string& data) { return SplitAlpha(DecodeTiff(data)); }

PicturePtr TIFFStringToPictureMBS(const std::string& data) { return Picture::FromImageSplitAlpha(DecodeTiff(data)); }

PicturePtr GifStringToPictureMBS(const std::string& data) {
    if (!IsGif(data)) return nullptr;
    return Picture::FromImageSplitAlpha(ReadBytes(data, "gif"));
}

PicturePtr BMPStringtoPictureMBS(const std::string& data) {
    if (!IsBmp(data)) return nullptr;
    return Picture::FromImageSplitAlpha(ReadBytes(data, "bmp"));
}

PicturePtr StringtoPictureByOSTypeMBS(const std::string& data, const std::string& typeCode) {
    if (typeCode == "JPEG") return JPEGStringToPictureMBS(data, false);
    if (typeCode == "PNGf") return PNGStringToPictureMBS(data, 0.0, false);
    if (typeCode == "TIFF") return TIFFStringToPictureMBS(data);
    if (typeCode == "GIFf") return GifStringToPictureMBS(data);
    if (typeCode == "BMPf") return BMPStringtoPictureMBS(data);
    return nullptr;  // "8BPS" (Photoshop) and unknown codes: no importer here
}

QByteArray StringToMemoryBlockMBS(const std::string& data) {
    return QByteArray(data.data(), qsizetype(data.size()));
}

PicturePtr CloneMBS(const PicturePtr& pic) { return pic ? pic->Clone() : nullptr; }

std::string PictureToPNGStringMBS(const PicturePtr& pic, double gamma) {
    if (!pic) return {};
    return EncodePng(ToEncodable(pic, pic->Mask()), gamma);
}

std::string PictureToPNGStringMBS(const PicturePtr& pic, const PicturePtr& mask, double gamma) {
    if (!pic) return {};
    return EncodePng(ToEncodable(pic, mask), gamma);
}

PicturePtr PictureFromAnyImageData(const std::string& data) {
    return Picture::FromImageSplitAlpha(ReadBytes(data, nullptr));
}

PicturePtr OpenAsPicture(const FolderItem& file) {
    if (!file.Exists() || file.IsFolder()) return nullptr;
    QFile f(QString::fromStdString(file.NativePath()));
    if (!f.open(QIODevice::ReadOnly) || f.size() <= 0) return nullptr;
    // Mapped, not read: only the pages the decoder looks at are loaded.
    const uchar* bytes = f.map(0, f.size());
    if (!bytes) return nullptr;
    return Picture::FromImageSplitAlpha(
        ReadBytes(std::string_view(reinterpret_cast<const char*>(bytes), size_t(f.size())), nullptr));
}

bool IsPictureFileMBS(const FolderItem& file) {
    if (!file.Exists() || file.IsFolder()) return false;
    QFile f(QString::fromStdString(file.NativePath()));
    if (!f.open(QIODevice::ReadOnly) || f.size() <= 0) return false;
    const uchar* bytes = f.map(0, f.size());
    if (!bytes) return false;
    const std::string_view data(reinterpret_cast<const char*>(bytes), size_t(f.size()));
    const char* format = StillFormat(data);
    if (!format) return false;
    if (std::strcmp(format, "png") == 0 && !PngChunksFit(data)) return false;
    QImageReader reader(&f, format);
    reader.setAutoDetectImageFormat(false);
    // A readable header with an acceptable size: what opening it needs first.
    if (!reader.canRead()) return false;
    QSize size = reader.size();
    // A top-down BMP reports its height as negative.
    if (std::strcmp(format, "bmp") == 0 && size.width() > 0 && size.height() < 0)
        size.setHeight(int(std::min<qint64>(-qint64(size.height()), Picture::kMaxSide + 1)));
    return SizeAllowed(size);
}

void SetPixelLimitForTesting(qint64 maxPixels) {
    gPixelLimit = maxPixels > 0 && maxPixels < Picture::kMaxPixels ? maxPixels : Picture::kMaxPixels;
}
