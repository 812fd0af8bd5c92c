#include "preview/DisplayCompose.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace DisplayCompose {

namespace {

constexpr QRgb kLight = 0xffccccccu;
constexpr QRgb kDark = 0xffddddddu;

// x * a / 255 on all four bytes at once, rounded.
inline uint ByteMul(uint x, uint a) {
    uint t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

// Premultiplied p over the opaque d.
inline QRgb Over(QRgb p, QRgb d) {
    const uint a = p >> 24;
    if (a == 255u) return p;
    if (a == 0u) return d;
    return (p + ByteMul(d, 255u - a)) | 0xff000000u;
}

// Source index of destination offset d for a span of n drawn from size s:
// the pixel under the destination pixel's centre.
inline int Sample(int64_t d, int64_t s, int64_t n) { return int((((2 * d + 1) * s) / (2 * n))); }

}  // namespace

void FillCheckerboard(QImage& dst) {
    if (dst.isNull()) return;
    const int w = dst.width(), h = dst.height();
    std::vector<QRgb> even(static_cast<size_t>(w)), odd(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        const bool light = ((x / 16) % 2) == 0;
        even[size_t(x)] = light ? kLight : kDark;
        odd[size_t(x)] = light ? kDark : kLight;
    }
    uchar* bits = dst.bits();
    const qsizetype bpl = dst.bytesPerLine();
    for (int y = 0; y < h; ++y)
        std::memcpy(bits + bpl * y, ((y / 16) % 2) == 0 ? even.data() : odd.data(), size_t(w) * 4);
}

void DrawZoomed(QImage& dst, const QImage& srcIn, int x, int y, int w, int h) {
    if (dst.isNull() || srcIn.isNull() || w <= 0 || h <= 0) return;
    QImage converted;
    const bool opaque = srcIn.format() == QImage::Format_RGB32;
    if (!opaque && srcIn.format() != QImage::Format_ARGB32_Premultiplied)
        converted = srcIn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage& src = converted.isNull() ? srcIn : converted;
    if (src.isNull()) return;

    const int64_t sw = src.width(), sh = src.height();
    const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t(x) + w, dst.width());
    const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t(y) + h, dst.height());
    if (x0 >= x1 || y0 >= y1) return;
    const size_t n = size_t(x1 - x0);

    // At scale 1 in x the columns are contiguous and rows copy as blocks.
    const bool straight = int64_t(w) == sw;
    std::vector<int> cols;
    if (!straight) {
        cols.resize(n);
        for (size_t i = 0; i < n; ++i) cols[i] = Sample(x0 + int64_t(i) - x, sw, w);
    }
    const int firstCol = straight ? int(x0 - x) : 0;

    const uchar* sbits = src.constBits();
    const qsizetype sbpl = src.bytesPerLine();
    uchar* dbits = dst.bits();
    const qsizetype dbpl = dst.bytesPerLine();

    // Zooming in repeats source rows: an opaque row already drawn is copied.
    int prevRow = -1;
    const QRgb* prevOut = nullptr;
    for (int64_t ty = y0; ty < y1; ++ty) {
        const int sy = Sample(ty - y, sh, h);
        const QRgb* s = reinterpret_cast<const QRgb*>(sbits + sbpl * sy);
        QRgb* d = reinterpret_cast<QRgb*>(dbits + dbpl * ty) + x0;
        if (opaque) {
            if (sy == prevRow) {
                std::memcpy(d, prevOut, n * 4);
            } else if (straight) {
                std::memcpy(d, s + firstCol, n * 4);
            } else {
                for (size_t i = 0; i < n; ++i) d[i] = s[cols[i]];
            }
            prevRow = sy;
            prevOut = d;
        } else if (straight) {
            s += firstCol;
            for (size_t i = 0; i < n; ++i) d[i] = Over(s[i], d[i]);
        } else {
            for (size_t i = 0; i < n; ++i) d[i] = Over(s[cols[i]], d[i]);
        }
    }
}

QImage Reduced(const QImage& srcIn, int w, int h) {
    if (srcIn.isNull() || w <= 0 || h <= 0) return {};
    const QImage src = srcIn.depth() == 32 ? srcIn : srcIn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (src.isNull()) return {};
    QImage out(w, h, src.format());
    if (out.isNull()) return {};
    const int64_t sw = src.width(), sh = src.height();
    std::vector<int> cols(static_cast<size_t>(w));
    for (int i = 0; i < w; ++i) cols[size_t(i)] = Sample(i, sw, w);
    const uchar* sbits = src.constBits();
    const qsizetype sbpl = src.bytesPerLine();
    for (int ty = 0; ty < h; ++ty) {
        const QRgb* s = reinterpret_cast<const QRgb*>(sbits + sbpl * Sample(ty, sh, h));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(ty));
        for (int i = 0; i < w; ++i) d[i] = s[cols[size_t(i)]];
    }
    return out;
}

}  // namespace DisplayCompose
