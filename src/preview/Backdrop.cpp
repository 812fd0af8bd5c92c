/*
 * Keeps one or two ready-made rows of backdrop pixels and copies them into an image, optionally
 * leaving a rectangle untouched.
 */
#include "preview/Backdrop.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr QRgb kLight = 0xffccccccu;
constexpr QRgb kDark = 0xffddddddu;

}  // namespace

Backdrop::Backdrop(int width, bool checker) : mWidth(std::max(0, width)), mChecker(checker) {}

Backdrop Backdrop::Plain(QRgb colour, int width) {
    Backdrop b(width, false);
    // Alpha is forced to opaque, and a plain backdrop uses only the first row.
    b.mRows[0].assign(size_t(b.mWidth), colour | 0xff000000u);
    return b;
}

Backdrop Backdrop::Checkerboard(int width) {
    Backdrop b(width, true);
    for (auto& row : b.mRows) row.resize(size_t(b.mWidth));
    for (int x = 0; x < b.mWidth; ++x) {
        // The first row starts light and the second dark, and Row picks the second for odd
        // 16-pixel bands: pixel (20, 20) gets #CCCCCC from it.
        const bool light = ((x / 16) % 2) == 0;
        b.mRows[0][size_t(x)] = light ? kLight : kDark;
        b.mRows[1][size_t(x)] = light ? kDark : kLight;
    }
    return b;
}

void Backdrop::Fill(QImage& dst, const QRect& skip) const {
    if (dst.isNull() || dst.depth() != 32) return;
    const int w = std::min(dst.width(), mWidth);
    const QRect hole = skip.intersected(QRect(0, 0, w, dst.height()));
    uchar* bits = dst.bits();
    const qsizetype bpl = dst.bytesPerLine();
    for (int y = 0; y < dst.height(); ++y) {
        QRgb* d = reinterpret_cast<QRgb*>(bits + bpl * y);
        const QRgb* row = Row(y);
        if (hole.isEmpty() || y < hole.top() || y > hole.bottom()) {
            std::memcpy(d, row, size_t(w) * 4);
            continue;
        }
        // QRect's right() is its last column, hence the +1: a hole from column 10 to 19 in a
        // 30-wide row copies 10 pixels, then 10 more from column 20.
        std::memcpy(d, row, size_t(hole.left()) * 4);
        std::memcpy(d + hole.right() + 1, row + hole.right() + 1, size_t(w - hole.right() - 1) * 4);
    }
}
