/*
 * Tests the DisplayCompose helpers: WholePart's truncation and clamping, the 16-pixel checkerboard
 * fill, DrawZoomed's centre sampling, clipping and blending of premultiplied sources, and that
 * Compose and Reduced give the same pixels as filling a backdrop and drawing directly. Test images
 * come from Canvas, a plain opaque fill, or Coded, whose red and green hold each pixel's x and y.
 * A sampled destination pixel therefore shows which source pixel it was read from.
 */
#include "preview/DisplayCompose.h"

#include "preview/Backdrop.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DisplayCompose;

namespace {

// Opaque RGB32 image filled with fill, black unless another colour is given.
QImage Canvas(int w, int h, QRgb fill = 0xff000000u) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// Red is x and green is y, so sizes under 256 keep every pixel distinct; blue is a fixed 7.
QImage Coded(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x, y, 7));
    return img;
}

}  // namespace

TEST(WholePart, DropsTheFractionTowardZero) {
    // Truncation toward zero, saturation to the int32 range when too large, and 0 for NaN;
    // 18.980999999999998 gives 18, not 19.
    struct Case { double in; int32_t out; } cases[] = {
        {126.5, 126}, {-126.5, -126}, {18.980999999999998, 18}, {0.999, 0}, {-0.999, 0},
        {-0.0, 0}, {3e10, INT32_MAX}, {-3e10, INT32_MIN}, {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(WholePart(c.in), c.out) << c.in;
}

TEST(Checkerboard, SixteenPixelSquaresFromTheTopLeft) {
    QImage img = Canvas(70, 40);
    FillCheckerboard(img);
    // Squares alternate every 16 pixels, starting with #CCCCCC at the origin: (16,0) gives 1 + 0 =
    // 1, odd, so #DDDDDD; (63,32) gives 3 + 2 = 5, also #DDDDDD; (64,32) gives 4 + 2 = 6, so
    // #CCCCCC.
    struct Case { int x, y; QRgb c; } cases[] = {
        {0, 0, 0xffccccccu},  {15, 15, 0xffccccccu}, {16, 0, 0xffddddddu}, {0, 16, 0xffddddddu},
        {16, 16, 0xffccccccu}, {31, 0, 0xffddddddu}, {32, 0, 0xffccccccu},  {48, 17, 0xffccccccu},
        {69, 39, 0xffccccccu}, {64, 32, 0xffccccccu}, {63, 32, 0xffddddddu},
    };
    for (const auto& c : cases) EXPECT_EQ(img.pixel(c.x, c.y), c.c) << c.x << "," << c.y;
}

TEST(DrawZoomed, ScaleOneCopiesAtTheOffsetAndClips) {
    const QImage src = Coded(50, 40);
    QImage dst = Canvas(30, 20, 0xff112233u);
    // Drawn at x -10 at natural size, destination x 0 shows source x 10 and row 5 shows source row
    // 0, so (29,19) comes from source (39,14).
    DrawZoomed(dst, src, -10, 5, 50, 40);
    EXPECT_EQ(dst.pixel(0, 5), qRgb(10, 0, 7));
    EXPECT_EQ(dst.pixel(29, 19), qRgb(39, 14, 7));
    EXPECT_EQ(dst.pixel(0, 4), 0xff112233u);  // above the picture
}

TEST(DrawZoomed, SamplesThePixelUnderEachCentre) {
    const QImage src = Coded(10, 10);
    // Zoom 4: each source pixel covers four destination pixels.
    QImage big = Canvas(40, 40);
    DrawZoomed(big, src, 0, 0, 40, 40);
    for (int x : {0, 3, 4, 7, 39}) EXPECT_EQ(qRed(big.pixel(x, 0)), x / 4) << x;
    for (int y : {0, 3, 4, 39}) EXPECT_EQ(qGreen(big.pixel(0, y)), y / 4) << y;
    // Half size: destination pixel d shows source pixel 2d + 1.
    QImage half = Canvas(5, 5);
    DrawZoomed(half, src, 0, 0, 5, 5);
    // Ten pixels into five: the centre of destination d lands on source 2d + 1, the right-hand
    // pixel of each pair.
    for (int d = 0; d < 5; ++d) EXPECT_EQ(half.pixel(d, d), qRgb(2 * d + 1, 2 * d + 1, 7)) << d;
    // An odd size: 57 drawn as 18.
    const QImage wide = Coded(57, 1);
    QImage small = Canvas(18, 1);
    // The centre of pixel d maps to (2d + 1) * 57 / 36, floored.
    DrawZoomed(small, wide, 0, 0, 18, 1);
    EXPECT_EQ(qRed(small.pixel(0, 0)), 1);    // (1 * 57) / 36
    EXPECT_EQ(qRed(small.pixel(17, 0)), 55);  // (35 * 57) / 36
}

TEST(DrawZoomed, ScrolledFarIntoAHugeZoomReadsTheRightPixels) {
    const QImage src = Coded(200, 1);
    QImage dst = Canvas(10, 1);
    // Zoom 4 scrolled by 401 zoomed pixels: the first column is source x 100.
    DrawZoomed(dst, src, -401, 0, 800, 4);
    EXPECT_EQ(qRed(dst.pixel(0, 0)), 100);
    EXPECT_EQ(qRed(dst.pixel(3, 0)), 101);
    // Far beyond: nothing drawn, nothing read.
    QImage untouched = Canvas(10, 1, 0xff010203u);
    // Offset far to the left, offset past the right edge and zero width must each leave the
    // destination untouched.
    DrawZoomed(untouched, src, -5000, 0, 800, 4);
    DrawZoomed(untouched, src, 10, 0, 800, 4);
    DrawZoomed(untouched, src, 0, 0, 0, 4);
    EXPECT_EQ(untouched.pixel(0, 0), 0xff010203u);
    EXPECT_EQ(untouched.pixel(9, 0), 0xff010203u);
}

TEST(DrawZoomed, PremultipliedSourceBlendsOverTheDestination) {
    QImage src(3, 1, QImage::Format_ARGB32_Premultiplied);
    src.setPixel(0, 0, qPremultiply(qRgba(255, 0, 0, 255)));
    src.setPixel(1, 0, qPremultiply(qRgba(255, 0, 0, 0)));
    src.setPixel(2, 0, qPremultiply(qRgba(255, 0, 0, 127)));
    // Run unscaled and stretched twice over, so blending holds on both drawing paths.
    for (const bool scaled : {false, true}) {
        QImage dst = Canvas(scaled ? 6 : 3, 1, 0xffccccccu);
        DrawZoomed(dst, src, 0, 0, dst.width(), 1);
        const int step = scaled ? 2 : 1;
        EXPECT_EQ(dst.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(dst.pixel(step, 0), 0xffccccccu);
        const QRgb half = dst.pixel(2 * step, 0);
        // 255 * 127/255 + 204 * 128/255 and 204 * 128/255.
        EXPECT_NEAR(qRed(half), 229.4, 1.0);
        EXPECT_NEAR(qGreen(half), 102.4, 1.0);
        EXPECT_EQ(qAlpha(half), 255);
    }
}

TEST(DrawZoomed, EveryAlphaBlendsToTheExactCompositeWithinOneStep) {
    // 256 pixels, one per alpha, each colour premultiplied; drawn at scale 1 and
    // 3, at an offset that is no multiple of four and cut by the right edge
    // after a number of pixels that is none either, over a background that varies.
    QImage src(256, 1, QImage::Format_ARGB32_Premultiplied);
    for (int a = 0; a < 256; ++a) src.setPixel(a, 0, qPremultiply(qRgba(a, 255 - a, (a * 37) & 255, a)));
    for (const int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        QImage dst(256 * scale + 2, 2, QImage::Format_RGB32);
        for (int x = 0; x < dst.width(); ++x)
            for (int y = 0; y < 2; ++y) dst.setPixel(x, y, qRgb((x * 5) & 255, y * 200, 255 - (x & 255)));
        // The background before drawing, kept to compute each exact composite.
        const QImage under = dst;
        DrawZoomed(dst, src, 5, 0, 256 * scale, 2);
        int misses = 0;
        for (int y = 0; y < 2; ++y)
            for (int x = 5; x < dst.width(); ++x) {
                // Destination x from 5 maps back to source (x - 5) / scale; the wanted value is
                // the straight colour over the background at its alpha, and the result must stay
                // opaque.
                const QRgb s = qUnpremultiply(src.pixel((x - 5) / scale, 0)), b = under.pixel(x, y), got = dst.pixel(x, y);
                const int a = qAlpha(s);
                auto want = [a](int c, int d) { return (c * a + d * (255 - a)) / 255.0; };
                const bool near = std::abs(qRed(got) - want(qRed(s), qRed(b))) <= 1.0 &&
                                  std::abs(qGreen(got) - want(qGreen(s), qGreen(b))) <= 1.0 &&
                                  std::abs(qBlue(got) - want(qBlue(s), qBlue(b))) <= 1.0;
                if (!near || qAlpha(got) != 255) ++misses;
            }
        EXPECT_EQ(misses, 0);
        // Pixel 4 lies left of the offset, so it must keep its old colour.
        EXPECT_EQ(dst.pixel(4, 0), under.pixel(4, 0));  // outside the drawn span
    }
}

TEST(DrawZoomed, ARepeatedSourceRowIsBlendedOverWhatEachDestinationRowHolds) {
    // One half-transparent row zoomed 16 times from y = 8 spans the boundary of
    // two checkerboard bands: the rows below it must not copy those above.
    QImage src(2, 1, QImage::Format_ARGB32_Premultiplied);
    src.fill(qPremultiply(qRgba(255, 0, 0, 128)));
    QImage dst(32, 32, QImage::Format_RGB32);
    FillCheckerboard(dst);
    // Destination rows 8 to 23 all show the one source row, while the checkerboard band changes at
    // y = 16.
    DrawZoomed(dst, src, 0, 8, 32, 16);
    EXPECT_EQ(dst.pixel(0, 15), dst.pixel(0, 8));
    EXPECT_EQ(dst.pixel(0, 23), dst.pixel(0, 16));
    EXPECT_NE(dst.pixel(0, 15), dst.pixel(0, 16));  // over #CCCCCC, then over #DDDDDD
    EXPECT_EQ(dst.pixel(0, 16), dst.pixel(16, 15));
    // Green is 0 in the source, so only the #DDDDDD background contributes, scaled by 255 - 128
    // over 255.
    EXPECT_NEAR(qGreen(dst.pixel(0, 16)), 0xDD * 127 / 255.0, 1.0);
}

TEST(Compose, GivesWhatDrawingOverTheFilledBackdropGives) {
    QImage translucent(40, 30, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) translucent.setPixel(x, y, qPremultiply(qRgba(x * 6, y * 8, 90, (x * 13 + y * 7) & 255)));
    const QImage opaque = Coded(40, 30);
    const QImage* const sources[] = {&translucent, &opaque};
    const Backdrop backdrops[] = {Backdrop::Checkerboard(70), Backdrop::Plain(qRgb(0xFC, 0xFC, 0xD8), 70)};
    struct Case { int x, y, w, h; } cases[] = {
        {5, 3, 40, 30},      // scale 1, inside
        {-9, -20, 160, 120},  // zoomed in, clipped on all sides
        {17, 33, 13, 10},     // zoomed out
        {80, 0, 40, 30},      // off the canvas
        {0, 0, 0, 30},        // nothing to draw
    };
    for (const Backdrop& under : backdrops)
        for (const QImage* src : sources)
            for (const Case& c : cases) {
                // Five placements over two backdrops and two sources give twenty comparisons.
                SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
                QImage want = Canvas(70, 50);
                under.Fill(want);
                DrawZoomed(want, *src, c.x, c.y, c.w, c.h);
                // The buffer starts in a foreign colour, so Compose must write every canvas pixel
                // itself rather than rely on a previous fill.
                QImage got = Canvas(70, 50, 0xff123456u);  // whatever the buffer held before
                Compose(got, under, *src, c.x, c.y, c.w, c.h);
                // Compose must match, pixel for pixel, filling the backdrop first and then calling
                // DrawZoomed.
                EXPECT_EQ(got, want);
            }
}

TEST(Reduced, DrawsTheSamePixelsAsDirectSampling) {
    const QImage src = Coded(200, 150);
    struct Case { int w, h, x, y; } cases[] = {{25, 18, 0, 0}, {66, 50, -7, 3}, {100, 75, 5, -20}};
    for (const auto& c : cases) {
        QImage direct = Canvas(40, 30), viaCopy = Canvas(40, 30);
        DrawZoomed(direct, src, c.x, c.y, c.w, c.h);
        // Reduced must produce exactly the drawn size, so drawing it at scale 1 must equal
        // sampling the full source at that size.
        const QImage r = Reduced(src, c.w, c.h);
        ASSERT_EQ(r.size(), QSize(c.w, c.h));
        DrawZoomed(viaCopy, r, c.x, c.y, c.w, c.h);
        EXPECT_EQ(direct, viaCopy) << c.w;
    }
}
