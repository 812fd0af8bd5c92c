#include "preview/DisplayCompose.h"

#include "preview/Backdrop.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BRISQUEL_AVX2_BLEND 1
#endif

namespace DisplayCompose {

namespace {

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

#if defined(BRISQUEL_AVX2_BLEND)
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// BlendRow eight pixels at a time where the processor can; gives how many
// pixels it did (a multiple of eight), the caller does the rest.
template <bool Gather>
__attribute__((target("avx2"))) size_t BlendRowAvx2(QRgb* d, const QRgb* b, const QRgb* s, const int* cols,
                                                     size_t n) {
    const __m256i rbMask = _mm256_set1_epi32(0x00ff00ff);
    const __m256i half = _mm256_set1_epi16(0x80);
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
    const __m256i zero = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i src;
        if constexpr (Gather)  // plain loads: faster than the gather instruction on many processors
            src = _mm256_setr_epi32(int(s[cols[i]]), int(s[cols[i + 1]]), int(s[cols[i + 2]]), int(s[cols[i + 3]]),
                                    int(s[cols[i + 4]]), int(s[cols[i + 5]]), int(s[cols[i + 6]]),
                                    int(s[cols[i + 7]]));
        else
            src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i alpha = _mm256_srli_epi32(src, 24);
        const __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, full)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), src);
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        if (_mm256_movemask_epi8(clear) == -1) {
            if (b != d) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), dst);
            continue;
        }
        __m256i inv = _mm256_sub_epi32(full, alpha);
        inv = _mm256_or_si256(inv, _mm256_slli_epi32(inv, 16));
        __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(dst, rbMask), inv);
        __m256i ag = _mm256_mullo_epi16(_mm256_srli_epi16(dst, 8), inv);
        rb = _mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half);
        ag = _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half);
        rb = _mm256_srli_epi16(rb, 8);
        ag = _mm256_andnot_si256(rbMask, ag);
        const __m256i out = _mm256_or_si256(_mm256_add_epi8(_mm256_or_si256(rb, ag), src), opaque);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(out, dst, clear));
    }
    return i;
}
#endif

// d = the n premultiplied pixels s[0..n) (Gather: s[cols[0..n)]) over the
// opaque b (which may be d itself), with the same rounding as Over.
template <bool Gather>
void BlendRow(QRgb* d, const QRgb* b, const QRgb* s, const int* cols, size_t n) {
    size_t i = 0;
#if defined(BRISQUEL_AVX2_BLEND)
    if (HasAvx2()) i = BlendRowAvx2<Gather>(d, b, s, cols, n);
#endif
    for (; i < n; ++i) d[i] = Over(Gather ? s[cols[i]] : s[i], b[i]);
}

// Source index of destination offset d for a span of n drawn from size s:
// the pixel under the destination pixel's centre.
inline int Sample(int64_t d, int64_t s, int64_t n) { return int((((2 * d + 1) * s) / (2 * n))); }

}  // namespace

void FillCheckerboard(QImage& dst) {
    if (!dst.isNull()) Backdrop::Checkerboard(dst.width()).Fill(dst);
}

namespace {

// Draws src into the visible part of (x, y, w, h) of dst: over what dst holds,
// or, given under, over the backdrop (dst's pixels there are not read). False
// when src cannot be drawn.
bool Draw(QImage& dst, const QImage& srcIn, int x, int y, int w, int h, const Backdrop* under) {
    if (dst.isNull() || srcIn.isNull() || w <= 0 || h <= 0) return false;
    QImage converted;
    const bool opaque = srcIn.format() == QImage::Format_RGB32;
    if (!opaque && srcIn.format() != QImage::Format_ARGB32_Premultiplied)
        converted = srcIn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage& src = converted.isNull() ? srcIn : converted;
    if (src.isNull()) return false;

    const int64_t sw = src.width(), sh = src.height();
    const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t(x) + w, dst.width());
    const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t(y) + h, dst.height());
    if (x0 >= x1 || y0 >= y1) return true;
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

    // Zooming in repeats source rows. An opaque row already drawn is copied; a
    // blended one too when what it is blended over is the same as before
    // (true of plain backgrounds and within a checkerboard band).
    std::vector<QRgb> kept(opaque || under ? 0 : n);
    bool underKept = false;
    int prevRow = -1;
    const QRgb* prevOut = nullptr;
    const QRgb* prevUnder = nullptr;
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
            continue;
        }
        const QRgb* b = under ? under->Row(int(ty)) + x0 : d;
        const bool sameUnder = under ? b == prevUnder : underKept && std::memcmp(d, kept.data(), n * 4) == 0;
        if (sy == prevRow && sameUnder) {
            std::memcpy(d, prevOut, n * 4);
            prevOut = d;
            continue;
        }
        const int nextRow = ty + 1 < y1 ? Sample(ty + 1 - y, sh, h) : -1;
        // Without a backdrop, what lies under is kept only when the next row
        // shows the same source row.
        underKept = !under && nextRow == sy;
        if (underKept) std::memcpy(kept.data(), d, n * 4);
        // Rows of a big picture lie pages apart, beyond what the processor
        // fetches ahead by itself: ask for the next one's span now. Read in
        // strides, every line of it; read in order, the start of each page (the
        // processor follows on from there).
        if (nextRow > sy) {
            const uchar* next = sbits + sbpl * nextRow;
            const uchar* first = next + 4 * size_t(straight ? firstCol : cols[0]);
            const uchar* last = next + 4 * size_t(straight ? firstCol + int(n) - 1 : cols[n - 1]);
            const size_t step = straight ? 4096 : 64;
            for (const uchar* p = first; p <= last; p += step) __builtin_prefetch(p);
        }
        if (straight)
            BlendRow<false>(d, b, s + firstCol, nullptr, n);
        else
            BlendRow<true>(d, b, s, cols.data(), n);
        prevRow = sy;
        prevOut = d;
        prevUnder = b;
    }
    return true;
}

}  // namespace

void DrawZoomed(QImage& dst, const QImage& src, int x, int y, int w, int h) { Draw(dst, src, x, y, w, h, nullptr); }

void Compose(QImage& dst, const Backdrop& under, const QImage& src, int x, int y, int w, int h) {
    if (dst.isNull()) return;
    if (under.Width() < dst.width()) {  // not the canvas's backdrop: the slow way
        under.Fill(dst);
        DrawZoomed(dst, src, x, y, w, h);
        return;
    }
    // The part the picture covers is written once, by the blend.
    const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t(x) + std::max(w, 0), dst.width());
    const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t(y) + std::max(h, 0), dst.height());
    const QRect covered = x0 < x1 && y0 < y1 ? QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0)) : QRect();
    under.Fill(dst, covered);
    if (!Draw(dst, src, x, y, w, h, &under) && !covered.isEmpty()) under.Fill(dst);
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
