#include "preview/DisplayCompose.h"

#include <gtest/gtest.h>

using namespace DisplayCompose;

namespace {

QImage Canvas(int w, int h, QRgb fill = 0xff000000u) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

QImage Coded(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x, y, 7));
    return img;
}

}  // namespace

TEST(WholePart, DropsTheFractionTowardZero) {
    struct Case { double in; int32_t out; } cases[] = {
        {126.5, 126}, {-126.5, -126}, {18.980999999999998, 18}, {0.999, 0}, {-0.999, 0},
        {-0.0, 0}, {3e10, INT32_MAX}, {-3e10, INT32_MIN}, {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(WholePart(c.in), c.out) << c.in;
}

TEST(Checkerboard, SixteenPixelSquaresFromTheTopLeft) {
    QImage img = Canvas(70, 40);
    FillCheckerboard(img);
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
    for (int d = 0; d < 5; ++d) EXPECT_EQ(half.pixel(d, d), qRgb(2 * d + 1, 2 * d + 1, 7)) << d;
    // An odd size: 57 drawn as 18.
    const QImage wide = Coded(57, 1);
    QImage small = Canvas(18, 1);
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

TEST(Reduced, DrawsTheSamePixelsAsDirectSampling) {
    const QImage src = Coded(200, 150);
    struct Case { int w, h, x, y; } cases[] = {{25, 18, 0, 0}, {66, 50, -7, 3}, {100, 75, 5, -20}};
    for (const auto& c : cases) {
        QImage direct = Canvas(40, 30), viaCopy = Canvas(40, 30);
        DrawZoomed(direct, src, c.x, c.y, c.w, c.h);
        const QImage r = Reduced(src, c.w, c.h);
        ASSERT_EQ(r.size(), QSize(c.w, c.h));
        DrawZoomed(viaCopy, r, c.x, c.y, c.w, c.h);
        EXPECT_EQ(direct, viaCopy) << c.w;
    }
}
