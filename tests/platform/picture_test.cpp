/*
 * Checks Picture, an RGB or 8-bit grey image with an optional grey mask in which black is opaque
 * and white is transparent. Cases cover size limits, splitting alpha into a mask, drawing through
 * a mask, and premultiplied compositing checked for every alpha and colour value. They also cover
 * independent copies. The PictureFromPacked cases build a picture from one straight ARGB32 image
 * that the picture, its mask, clones and Colours all share. Whatever the order of reads and
 * writes, each result must match the one FromImageSplitAlpha gives, and the shared memory is split
 * only when one side needs its own pixels.
 */
#include "platform/Picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

// Each side must be positive and at most kMaxSide, and 30000×30000 fails on a total pixel cap even
// though each side passes. A new picture is white and has no mask.
TEST(Picture, CreateRejectsBadSizes) {
    EXPECT_EQ(Picture::Create(0, 10), nullptr);
    EXPECT_EQ(Picture::Create(10, -1), nullptr);
    EXPECT_EQ(Picture::Create(Picture::kMaxSide + 1, 1), nullptr);
    EXPECT_EQ(Picture::Create(30000, 30000), nullptr);  // over the pixel cap
    auto p = Picture::Create(3, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Pixel(2, 1), qRgb(255, 255, 255));
    EXPECT_EQ(p->Mask(), nullptr);
}

// Alpha 255 becomes a black mask pixel and alpha 0 becomes white, while the colours keep their RGB
// values.
TEST(Picture, SplitAlphaMakesMaskWithBlackOpaque) {
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(10, 20, 30, 255));
    img.setPixel(1, 0, qRgba(40, 50, 60, 0));
    auto p = Picture::FromImageSplitAlpha(img);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->Mask(), nullptr);
    EXPECT_EQ(p->Pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(p->Mask()->Pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(p->Mask()->Pixel(1, 0), qRgb(255, 255, 255));

    img.setPixel(1, 0, qRgba(40, 50, 60, 255));
    // When every pixel is opaque, no mask is made at all.
    EXPECT_EQ(Picture::FromImageSplitAlpha(img)->Mask(), nullptr);  // all opaque: no mask
}

// Mask(true) makes an opaque black mask when none exists. Drawing white over black through it
// gives white where the mask is opaque and black where it is white. A mask value of 128 means
// alpha 127, so the red channel comes out near 127.
TEST(Picture, DrawThroughMaskBlends) {
    auto dst = Picture::Create(3, 1);
    dst->FillRect(0, 0, 3, 1, QColor(0, 0, 0));
    auto src = Picture::Create(3, 1);
    src->FillRect(0, 0, 3, 1, QColor(255, 255, 255));
    auto m = src->Mask(true);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Pixel(0, 0), qRgb(0, 0, 0));  // a new mask is opaque
    m->SetPixel(1, 0, qRgb(255, 255, 255));     // transparent
    m->SetPixel(2, 0, qRgb(128, 128, 128));     // half
    dst->DrawPicture(*src, 0, 0);
    EXPECT_EQ(dst->Pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(dst->Pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_NEAR(qRed(dst->Pixel(2, 0)), 127, 1);
}

// Composite reflects a mask change made after an earlier Composite call.
TEST(Picture, CompositeFollowsMaskChanges) {
    auto src = Picture::Create(1, 1);
    auto m = src->Mask(true);
    EXPECT_EQ(qAlpha(src->Composite().pixel(0, 0)), 255);
    m->SetPixel(0, 0, qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(src->Composite().pixel(0, 0)), 0);
}

// Colours gives a masked RGB picture or a grey one back as unmasked RGB with the stored values.
// Writing to the result never reaches the source, and the source keeps its own mask.
TEST(Picture, ColoursAreTheStoredPixelsWithoutAnyMask) {
    auto colour = Picture::Create(2, 1);
    colour->SetPixel(1, 0, qRgb(0, 0, 255));
    colour->Mask(true)->SetPixel(1, 0, qRgb(255, 255, 255));  // carries a mask: blue transparent
    auto grey = Picture::Create(2, 1, 8);
    grey->SetPixel(1, 0, qRgb(77, 77, 77));
    struct Case { PicturePtr pic; QRgb right; } cases[] = {{colour, qRgb(0, 0, 255)}, {grey, qRgb(77, 77, 77)}};
    for (const Case& c : cases) {
        const PicturePtr out = c.pic->Colours();
        ASSERT_NE(out, nullptr);
        EXPECT_FALSE(out->IsGrey());
        EXPECT_EQ(out->Mask(), nullptr);
        EXPECT_EQ(out->Pixel(1, 0), c.right);
        // Drawn, the colours come out as stored; writing them leaves the source alone.
        auto dst = Picture::Create(2, 1);
        dst->DrawPicture(*out, 0, 0);
        EXPECT_EQ(dst->Pixel(1, 0), c.right);
        out->SetPixel(1, 0, qRgb(1, 2, 3));
        EXPECT_EQ(c.pic->Pixel(1, 0), c.right);
    }
    EXPECT_NE(colour->Mask(), nullptr);
}

// Clone copies the mask as well, so writes to the clone's pixels or mask leave the original white
// and opaque.
TEST(Picture, CloneIsIndependent) {
    auto p = Picture::Create(2, 2);
    p->Mask(true);
    auto c = p->Clone();
    c->SetPixel(0, 0, qRgb(1, 2, 3));
    c->Mask()->SetPixel(0, 0, qRgb(255, 255, 255));
    EXPECT_EQ(p->Pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(p->Mask()->Pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_NE(c->Mask(), p->Mask());
}

// A third argument of 8 makes a grey picture. A 1×1 source scaled onto 4×4 fills the far corner,
// and the target stays grey.
TEST(Picture, ScaledDrawIntoGreyTarget) {
    auto mask = Picture::Create(4, 4, 8);
    auto src = Picture::Create(1, 1);
    src->SetPixel(0, 0, qRgb(0, 0, 0));
    mask->DrawPicture(*src, 0, 0, 4, 4, 0, 0, 1, 1);
    EXPECT_TRUE(mask->IsGrey());
    EXPECT_EQ(mask->Pixel(3, 3), qRgb(0, 0, 0));
}

// Rows run through alpha 0–255, set by a mask of 255−a, and columns run through colour values
// 0–255. Each channel must equal round(c·a/255); for example c=100, a=128 gives 50.196, which
// rounds to 50.
TEST(Picture, CompositePremultipliesWithExactRounding) {
    auto pic = Picture::Create(256, 256);
    auto mask = Picture::Create(256, 256, 8);
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            pic->SetPixel(c, a, qRgb(c, 255 - c, c / 2));
            mask->SetPixel(c, a, qRgb(255 - a, 255 - a, 255 - a));
        }
    pic->SetMask(mask);
    const QImage comp = pic->Composite();
    ASSERT_EQ(comp.format(), QImage::Format_ARGB32_Premultiplied);
    auto premul = [](int c, int a) { return int(std::lround(c * a / 255.0)); };
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            // The raw scanline is read because pixel() on a premultiplied image would convert the
            // values back and hide the rounding.
            const QRgb raw = reinterpret_cast<const QRgb*>(comp.constScanLine(a))[c];
            ASSERT_EQ(qAlpha(raw), a);
            ASSERT_EQ(qRed(raw), premul(c, a)) << c << "," << a;
            ASSERT_EQ(qGreen(raw), premul(255 - c, a)) << c << "," << a;
            ASSERT_EQ(qBlue(raw), premul(c / 2, a)) << c << "," << a;
        }
}

// 1031×1117 is 1,151,627 pixels. Checking three columns of every row catches a band that was
// skipped or shifted.
TEST(Picture, CompositeOfABigPictureCoversEveryRow) {
    // Over a million pixels the composite is built in bands: every row must be there.
    const int w = 1031, h = 1117;
    QImage img(w, h, QImage::Format_RGB32);
    QImage mask(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            img.setPixel(x, y, qRgb(x & 255, y & 255, (x + y) & 255));
            mask.scanLine(y)[x] = uchar((x * 3 + y) & 255);
        }
    auto pic = std::make_shared<Picture>(img);
    pic->SetMask(std::make_shared<Picture>(mask));
    const QImage comp = pic->Composite();
    for (int y = 0; y < h; ++y)
        for (int x : {0, w / 2, w - 1}) {
            const QRgb raw = reinterpret_cast<const QRgb*>(comp.constScanLine(y))[x];
            // A mask value v gives alpha 255−v, and green is y&255 premultiplied by that alpha.
            const int a = 255 - ((x * 3 + y) & 255);
            ASSERT_EQ(qAlpha(raw), a) << x << "," << y;
            ASSERT_EQ(qGreen(raw), int(std::lround((y & 255) * a / 255.0))) << x << "," << y;
        }
}

// ---- A picture and its mask sharing one ARGB32 image ----

namespace {

// Along the diagonals, alpha cycles through 0, 1, 128, 254, 255, 255 and 77, so fully transparent,
// fully opaque and edge values all occur.
QImage PackedTestImage(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    const int alphas[] = {0, 1, 128, 254, 255, 255, 77};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 7) & 255, (y * 13) & 255, (x + y) & 255, alphas[(x + y) % 7]));
    return img;
}

// A packed picture counts as matching the reference when its colours are stored as RGB32 and its
// mask is grey and equal. Its composite and ToARGB must also equal the reference's.
void ExpectSamePixels(const PicturePtr& pic, const PicturePtr& ref) {
    ASSERT_NE(pic, nullptr);
    ASSERT_NE(pic->Mask(), nullptr);
    EXPECT_EQ(pic->Image(), ref->Image());
    EXPECT_EQ(pic->Image().format(), QImage::Format_RGB32);
    EXPECT_TRUE(pic->Mask()->IsGrey());
    EXPECT_EQ(pic->Mask()->Image(), ref->Mask()->Image());
    EXPECT_EQ(pic->Composite(), ref->Composite());
    EXPECT_EQ(pic->ToARGB(), ref->ToARGB());
}

}  // namespace

// For each first call, everything read afterwards must match the split reference. The source
// QImage, which is shared by value, must stay unchanged.
TEST(PictureFromPacked, EveryOrderOfUseGivesTheSplitPictureAndMask) {
    // The small size is made in one pass, the large in bands on several threads.
    for (const QSize size : {QSize(37, 5), QSize(1100, 1000)}) {
        const QImage argb = PackedTestImage(size.width(), size.height());
        const PicturePtr ref = Picture::FromImageSplitAlpha(argb);
        struct Case {
            const char* name;
            std::function<void(const PicturePtr&)> first;
        } cases[] = {
            {"nothing asked first", [](const PicturePtr&) {}},
            {"colours first", [](const PicturePtr& p) { (void)p->Image(); }},
            {"mask first", [](const PicturePtr& p) { (void)p->Mask()->Image(); }},
            {"composite first", [](const PicturePtr& p) { (void)p->Composite(); }},
            {"pixels read first", [](const PicturePtr& p) { (void)p->Pixel(3, 2); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.width()));
            const PicturePtr pic = Picture::FromPacked(argb);
            c.first(pic);
            ExpectSamePixels(pic, ref);
            EXPECT_EQ(argb, PackedTestImage(size.width(), size.height()));  // the source is left alone
        }
    }
}

// Only reads are made here, so no split happens. The picture, its mask, the clone, the clone's
// mask and Colours all still hold the source's own block at its full byte size, and ToARGB gives
// the source back.
TEST(PictureFromPacked, ReadingLeavesThePixelsShared) {
    const QImage argb = PackedTestImage(37, 5);
    const PicturePtr ref = Picture::FromImageSplitAlpha(argb);
    const PicturePtr pic = Picture::FromPacked(argb);
    const PicturePtr clone = pic->Clone();
    const PicturePtr colours = pic->Colours();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x) {
            ASSERT_EQ(pic->Pixel(x, y), ref->Pixel(x, y));
            ASSERT_EQ(pic->Mask()->Pixel(x, y), ref->Mask()->Pixel(x, y));
        }
    EXPECT_EQ(pic->Composite(), ref->Composite());
    EXPECT_EQ(pic->ToARGB(), argb);
    EXPECT_EQ(clone->Composite(), ref->Composite());
    // Nothing above needed the colours or the mask on their own: one block,
    // the picture's size, for all of them.
    for (const PicturePtr& p : {pic, pic->Mask(), clone, clone->Mask(), colours}) {
        EXPECT_EQ(p->HeldBlock(), argb.constBits());
        EXPECT_EQ(p->HeldBytes(), argb.sizeInBytes());
    }
    EXPECT_EQ(colours->Mask(), nullptr);
    EXPECT_EQ(colours->Image(), ref->Colours()->Image());
}

// Asking one sharer for its own colours or mask image splits the data once for all of them. The
// colours stay in the moved-in image's memory, and a separate grey mask is made. Its rows are 37
// bytes padded to 40, so 40×5 bytes in all.
TEST(PictureFromPacked, TakenApartTheColoursKeepTheImagesMemory) {
    // Asking for either side's own pixels splits the image once, for every
    // picture sharing it: the colours in the image's own memory, plus a mask.
    // Showing the colours alone (the Image view) then costs a picture and a
    // mask, as it did before pictures were shared.
    for (const bool coloursFirst : {true, false}) {
        QImage argb = PackedTestImage(37, 5);
        const PicturePtr ref = Picture::FromImageSplitAlpha(argb);
        const void* const memory = argb.constBits();
        const PicturePtr pic = Picture::FromPacked(std::move(argb));
        const PicturePtr clone = pic->Clone(), colours = pic->Colours();
        if (coloursFirst)
            (void)colours->Image();
        else
            (void)clone->Mask()->Image();
        for (const PicturePtr& p : {pic, clone, colours}) {
            EXPECT_EQ(p->HeldBlock(), memory) << coloursFirst;
            EXPECT_EQ(p->Image(), ref->Image()) << coloursFirst;
        }
        EXPECT_EQ(pic->Mask()->HeldBlock(), clone->Mask()->HeldBlock());
        EXPECT_EQ(pic->Mask()->HeldBytes(), qint64(40) * 5);  // rows padded to 4 bytes
        EXPECT_EQ(pic->Mask()->Image(), ref->Mask()->Image());
        EXPECT_EQ(pic->Composite(), ref->Composite());
        // Still copies on write.
        colours->SetPixel(0, 0, qRgb(1, 2, 3));
        EXPECT_EQ(pic->Pixel(0, 0), ref->Pixel(0, 0));
    }
}

// Writing one side of a packed picture leaves the other side and any clone alone.
TEST(PictureFromPacked, WritingOneSideLeavesTheOthers) {
    const QImage argb = PackedTestImage(37, 5);
    const PicturePtr ref = Picture::FromImageSplitAlpha(argb);
    {
        const PicturePtr pic = Picture::FromPacked(argb);
        const PicturePtr clone = pic->Clone();
        pic->SetPixel(3, 0, qRgb(1, 2, 3));
        EXPECT_EQ(pic->Pixel(3, 0), qRgb(1, 2, 3));
        EXPECT_EQ(pic->Mask()->Image(), ref->Mask()->Image());
        ExpectSamePixels(clone, ref);
    }
    {
        const PicturePtr pic = Picture::FromPacked(argb);
        pic->Mask()->SetPixel(4, 0, qRgb(0, 0, 0));  // made opaque
        // Setting the mask pixel to black makes the composite opaque there, and ToARGB gives the
        // source pixel with its alpha forced to ff.
        EXPECT_EQ(qAlpha(pic->Composite().pixel(4, 0)), 255);
        EXPECT_EQ(pic->Image(), ref->Image());
        EXPECT_EQ(pic->ToARGB().pixel(4, 0), argb.pixel(4, 0) | 0xff000000u);
    }
    {
        const PicturePtr pic = Picture::FromPacked(argb);
        pic->FillRect(0, 0, 37, 5, Qt::red);
        EXPECT_EQ(pic->Pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(pic->Mask()->Image(), ref->Mask()->Image());
        // Pixel (0,0) has alpha 0 in the packed image, so after a red fill its composite alpha is
        // still 0.
        EXPECT_EQ(qAlpha(pic->Composite().pixel(0, 0)), 0);  // the mask still applies
    }
}

// FromPacked accepts only straight ARGB32: a null image, premultiplied ARGB and RGB32 all give
// null.
TEST(PictureFromPacked, RefusesWhatIsNotStraightARGB) {
    EXPECT_EQ(Picture::FromPacked(QImage()), nullptr);
    EXPECT_EQ(Picture::FromPacked(PackedTestImage(4, 4).convertToFormat(QImage::Format_ARGB32_Premultiplied)),
              nullptr);
    EXPECT_EQ(Picture::FromPacked(QImage(4, 4, QImage::Format_RGB32)), nullptr);
}
