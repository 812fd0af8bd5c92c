// Pixel work behind the picture view's display picture: the checkerboard and
// the zoomed, clipped drawing of the working picture. Kept apart from the widget
// so that it can be measured and tested on plain images.
#pragma once

#include <QImage>
#include <cstdint>

class Backdrop;

namespace DisplayCompose {

// A Double's whole part as Int32: the fraction is dropped (toward zero).
// Out-of-range values saturate and NaN gives 0, so odd ratios cannot overflow.
inline int32_t WholePart(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// 16-pixel squares fixed to the image's top-left corner: #CCCCCC where the
// square's column plus row is even, #DDDDDD where it is odd.
void FillCheckerboard(QImage& dst);

// Draws src scaled into the rectangle (x, y, w, h) of dst, clipped to dst, by
// nearest-neighbour sampling at pixel centres; only the visible part is read.
// dst must be RGB32. src is RGB32 (opaque) or ARGB32_Premultiplied (blended
// over what dst holds). Sizes up to Int32 range are safe.
void DrawZoomed(QImage& dst, const QImage& src, int x, int y, int w, int h);

// The backdrop over all of dst (RGB32, canvas-wide backdrop) with src drawn
// as DrawZoomed draws it; the pixels that the picture covers are written once.
void Compose(QImage& dst, const Backdrop& under, const QImage& src, int x, int y, int w, int h);

// src reduced to w x h with the same sampling as DrawZoomed, so drawing the
// result 1:1 gives the same pixels as drawing src at that size.
QImage Reduced(const QImage& src, int w, int h);

}  // namespace DisplayCompose
