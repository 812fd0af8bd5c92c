/*
 * Reverses the five PNG scanline filters on one row in place. Each byte is rebuilt from its left
 * neighbour a (bpp bytes back), the byte above b and the byte above-left c, all mod 256.
 * UnfilterRow dispatches on the filter type. With SSE2 and bpp 4, it hands Sub, Average and Paeth
 * to vector helpers that carry the previous reconstructed pixel in a register; otherwise scalar
 * loops run.
 */
#include "kit/PngFilters.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Picks whichever of a, b or c is closest to p = a + b - c, and pa, pb and pc are those distances
// with p cancelled out. For example, with a=10, b=20 and c=15: pa=5, pb=5 and pc=0, so c is
// returned.
inline uint8_t Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

#if defined(__SSE2__)
// Each pixel depends on the one to its left, so these work one 4-byte pixel
// at a time, with the channels side by side.
inline __m128i Load4(const uint8_t* p) {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
inline void Store4(uint8_t* p, __m128i v) {
    const int x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}

void Sub4(uint8_t* cur, size_t n) {
    __m128i a = _mm_setzero_si128();
    // Bytes past the last whole 4-byte group are left untouched.
    for (size_t i = 0; i + 4 <= n; i += 4) {
        // a holds the last reconstructed pixel, so adding each raw pixel to it gives Sub's running
        // sum, each byte wrapping mod 256.
        a = _mm_add_epi8(a, Load4(cur + i));
        Store4(cur + i, a);
    }
}

void Avg4(uint8_t* cur, const uint8_t* prev, size_t n) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i + 4 <= n; i += 4) {
        const __m128i b = Load4(prev + i);
        // floor((a + b) / 2): the rounded-up average less the odd bit.
        const __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(Load4(cur + i), avg);
        Store4(cur + i, a);
    }
}

// Computes max(x, -x) per 16-bit lane; inputs stay within ±510, so the negation cannot overflow.
inline __m128i Abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }
inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

void Paeth4(uint8_t* cur, const uint8_t* prev, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, c = zero;  // 16-bit lanes
    for (size_t i = 0; i + 4 <= n; i += 4) {
        // Bytes are widened to 16-bit lanes so that a + b - 2c and its absolute value, which
        // exceed a byte, stay exact.
        const __m128i b = _mm_unpacklo_epi8(Load4(prev + i), zero);
        const __m128i pa0 = _mm_sub_epi16(b, c);  // p - a
        const __m128i pb0 = _mm_sub_epi16(a, c);  // p - b
        const __m128i pa = Abs16(pa0), pb = Abs16(pb0), pc = Abs16(_mm_add_epi16(pa0, pb0));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        // Ties prefer a, then b, then c.
        __m128i pred = Select(_mm_cmpeq_epi16(pb, smallest), b, c);
        pred = Select(_mm_cmpeq_epi16(pa, smallest), a, pred);
        // packus narrows the prediction back to bytes; each lane already holds a, b or c, so
        // nothing is clamped.
        const __m128i d = _mm_add_epi8(Load4(cur + i), _mm_packus_epi16(pred, pred));
        Store4(cur + i, d);
        // The finished pixel becomes a for the next step, and this pixel's byte above becomes c.
        a = _mm_unpacklo_epi8(d, zero);
        c = b;
    }
}
#endif

}  // namespace

namespace PngFilters {

bool UnfilterRow(uint8_t filter, uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp) {
    switch (filter) {
    case 0: return true;
    case 1:
#if defined(__SSE2__)
        if (bpp == 4) {
            Sub4(cur, n);
            return true;
        }
#endif
        // Starting at bpp skips the first pixel, whose left neighbour counts as zero and so leaves
        // it unchanged.
        for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + cur[i - bpp]);
        return true;
    case 2:
        for (size_t i = 0; i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
        return true;
    case 3:
#if defined(__SSE2__)
        if (bpp == 4) {
            Avg4(cur, prev, n);
            return true;
        }
#endif
        // The first pixel has no left neighbour, so its average is just half the byte above.
        for (size_t i = 0; i < bpp && i < n; ++i) cur[i] = uint8_t(cur[i] + (prev[i] >> 1));
        // The sum is taken in int, so 255 + 255 does not wrap before halving.
        for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + ((cur[i - bpp] + prev[i]) >> 1));
        return true;
    case 4:
#if defined(__SSE2__)
        if (bpp == 4) {
            Paeth4(cur, prev, n);
            return true;
        }
#endif
        // With a and c zero, Paeth always returns b, so the first pixel just adds the byte above.
        for (size_t i = 0; i < bpp && i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
        for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + Paeth(cur[i - bpp], prev[i], prev[i - bpp]));
        return true;
    // A filter type above 4 reports false and leaves the row as it was.
    default: return false;
    }
}

}  // namespace PngFilters
