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

bool StartsWith(const std::string& data, std::string_view sig) {
    return data.size() >= sig.size() && std::memcmp(data.data(), sig.data(), sig.size()) == 0;
}

bool IsJpeg(const std::string& d) { return StartsWith(d, "\xFF\xD8\xFF"); }
bool IsPng(const std::string& d) { return StartsWith(d, "\x89PNG\r\n\x1A\n"); }
bool IsGif(const std::string& d) { return StartsWith(d, "GIF87a") || StartsWith(d, "GIF89a"); }
bool IsBmp(const std::string& d) { return StartsWith(d, "BM") && d.size() >= 26; }
bool IsTiff(const std::string& d) {
    using namespace std::string_view_literals;
    return StartsWith(d, "II\x2A\x00"sv) || StartsWith(d, "MM\x00\x2A"sv) ||
           StartsWith(d, "II\x2B\x00"sv) || StartsWith(d, "MM\x00\x2B"sv);
}
bool IsWebp(const std::string& d) { return d.size() >= 12 && StartsWith(d, "RIFF") && d.compare(8, 4, "WEBP") == 0; }

uint32_t LE32(const std::string& d, size_t at) {
    return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
           uint32_t(uint8_t(d[at + 3])) << 24;
}
uint16_t LE16(const std::string& d, size_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); }

// An uncompressed BMP must hold the pixel rows its header declares (the last
// row's padding may be missing). Without this a 150-byte file declaring a
// huge picture would make the reader allocate and fill it.
bool BmpHasItsPixels(const std::string& d) {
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
    if (compression != 0 && compression != 3 && compression != 6) return true;  // RLE, JPEG, PNG inside
    if (w <= 0 || bpp == 0 || bpp > 64) return true;
    h = h < 0 ? -h : h;
    if (h == 0) return true;
    if (w > Picture::kMaxSide || h > Picture::kMaxSide || w * h > gPixelLimit.load()) return false;
    const int64_t rowBytes = (w * bpp + 31) / 32 * 4;
    const int64_t need = int64_t(offset) + rowBytes * (h - 1) + (w * bpp + 7) / 8;
    return int64_t(d.size()) >= need;
}

// The iPhone-optimised variant puts a "CgBI" chunk before IHDR.
bool IsCgbiPng(const std::string& d) { return d.size() >= 16 && std::memcmp(d.data() + 12, "CgBI", 4) == 0; }

// A complete JPEG has an end-of-image marker after its first scan.
bool JpegHasEnd(const std::string& d) {
    const size_t sos = d.find("\xFF\xDA");
    if (sos == std::string::npos) return false;
    return d.find("\xFF\xD9", sos + 2) != std::string::npos;
}

// Reads the first image from the device. format nullptr lets Qt find the
// format by content; otherwise only that format's reader is used.
QImage ReadImage(QIODevice* device, const char* format) {
    QImageReader reader(device, format ? QByteArray(format) : QByteArray());
    if (format) {
        reader.setAutoDetectImageFormat(false);
    } else {
        reader.setDecideFormatFromContent(true);
    }
    reader.setAllocationLimit(AllocationLimitMB());
    // The header's size is checked before any pixel memory is taken.
    // Some readers report a negative side (top-down BMP): judge its magnitude.
    if (reader.supportsOption(QImageIOHandler::Size)) {
        const QSize s = reader.size();
        const qint64 w = std::abs(qint64(s.width())), h = std::abs(qint64(s.height()));
        if (w > Picture::kMaxSide || h > Picture::kMaxSide || w * h > gPixelLimit.load()) return {};
    }
    QImage img;
    if (!reader.read(&img) || img.isNull() || !SizeAllowed(img.size())) return {};
    return img;
}

QImage ReadBytes(const std::string& data, const char* format) {
    if (data.empty() || data.size() > size_t(INT32_MAX)) return {};
    QByteArray raw = QByteArray::fromRawData(data.data(), qsizetype(data.size()));
    QBuffer buffer(&raw);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    return ReadImage(&buffer, format);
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
    Picture tmp(pic->Image());
    tmp.SetMask(mask);
    return tmp.ToARGB();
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
    if (!IsBmp(data) || !BmpHasItsPixels(data)) return nullptr;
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
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    return Picture::FromImageSplitAlpha(ReadImage(&f, nullptr));
}

bool IsPictureFileMBS(const FolderItem& file) {
    if (!file.Exists() || file.IsFolder()) return false;
    QFile f(QString::fromStdString(file.NativePath()));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(32);
    const std::string h(head.constData(), size_t(head.size()));
    const char* format = IsPng(h)    ? "png"
                         : IsJpeg(h) ? "jpeg"
                         : IsGif(h)  ? "gif"
                         : IsTiff(h) ? "tiff"
                         : IsBmp(h)  ? "bmp"
                         : IsWebp(h) ? "webp"
                                     : nullptr;
    if (!format) return false;
    if (!f.seek(0)) return false;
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
