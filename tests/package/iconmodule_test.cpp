/*
 * Exercises icon building. ShinningAppIcon blends a gloss picture into a picture in place.
 * MakeAppIconFromPicture stretches a source to the requested size, attaches a mask made from the
 * outline picture and, when asked, applies the gloss. Gloss and outline come from the resources
 * folder through the AppPictures loaders, which cache what they load, so each test clears that
 * cache at its start and end. Tests that need their own pictures write BMP files into a private
 * folder and point the loaders at it.
 */
#include "package/AppPictures.h"
#include "package/ipaIconModule.h"
#include "platform/PrivateTemp.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Saved as 32-bit RGB BMP, because the loaders read the ".bmp" resource names as BMP only.
std::string Bmp(const QImage& img) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.convertToFormat(QImage::Format_RGB32).save(&buf, "BMP");
    return out.toStdString();
}

// A picture of four solid quadrants.
PicturePtr Quadrants(int w, int h) {
    PicturePtr p = Picture::Create(w, h, 24);
    p->FillRect(0, 0, w / 2, h / 2, qRgb(200, 10, 10));
    // The right and bottom quadrants take w - w / 2 and h - h / 2, so an odd size leaves no column
    // or row unfilled: a width of 5 splits into 2 and 3.
    p->FillRect(w / 2, 0, w - w / 2, h / 2, qRgb(10, 200, 10));
    p->FillRect(0, h / 2, w / 2, h - h / 2, qRgb(10, 10, 200));
    p->FillRect(w / 2, h / 2, w - w / 2, h - h / 2, qRgb(90, 90, 90));
    return p;
}

class IconTest : public ::testing::Test {
protected:
    void SetUp() override { ClearAppPicturesForTesting(); }
    void TearDown() override {
        SetResourcesFolderForTesting(nullptr);
        ClearAppPicturesForTesting();
        if (dir) dir->DeleteTree();
    }
    // A resources folder of our own with the given gloss and outline (null: absent).
    void UseFolder(const QImage& shine, const QImage& outline) {
        // A null image writes no file, so that loader finds nothing and returns null; the folder
        // is installed after both files are written.
        dir = PrivateTemp::MakeUniqueFolder("icon-test");
        ASSERT_TRUE(dir);
        if (!shine.isNull()) {
            ASSERT_TRUE(dir->Child("ShinIcon.bmp")->WriteAll(Bmp(shine)));
        }
        if (!outline.isNull()) {
            ASSERT_TRUE(dir->Child("IconBackMsk128.bmp")->WriteAll(Bmp(outline)));
        }
        SetResourcesFolderForTesting(dir);
    }
    FolderItemPtr dir;
};

}  // namespace

// Each table row is {picture value, gloss value, expected result}, so pairs such as 10 with 128
// giving 134, or 0 with 0 giving 1, pin the blend down value by value.
TEST_F(IconTest, BlendTable) {
    // Column i of the picture holds source channel values, column i of the gloss
    // the gloss values; the gloss has the picture's size so nothing is scaled.
    const int table[][3] = {{10, 128, 134}, {200, 128, 228}, {255, 128, 255}, {128, 128, 192},
                            {0, 255, 255},  {255, 0, 255},   {0, 0, 1}};
    const int n = int(std::size(table));
    QImage gloss(n, 1, QImage::Format_RGB32);
    PicturePtr pic = Picture::Create(n, 1, 24);
    for (int i = 0; i < n; ++i) {
        // Red, green and blue each take a different row of the table.
        const int* r = table[i];
        // Rotating the rows over the channels puts each row once in red, once in green and once in
        // blue. Column 0 takes red from row 0, green from row 1 and blue from row 2, and column 6
        // wraps round to rows 6, 0 and 1.
        const int* g = table[(i + 1) % n];
        const int* b = table[(i + 2) % n];
        pic->SetPixel(i, 0, qRgb(r[0], g[0], b[0]));
        gloss.setPixel(i, 0, qRgb(r[1], g[1], b[1]));
    }
    UseFolder(gloss, QImage());
    PicturePtr same = ipaIconModule::ShinningAppIcon(pic);
    EXPECT_EQ(same.get(), pic.get()) << "blended in place";
    for (int i = 0; i < n; ++i) {
        const QRgb out = pic->Pixel(i, 0);
        EXPECT_EQ(qRed(out), table[i][2]) << i;
        EXPECT_EQ(qGreen(out), table[(i + 1) % n][2]) << i;
        EXPECT_EQ(qBlue(out), table[(i + 2) % n][2]) << i;
    }
    EXPECT_FALSE(ipaIconModule::ShinningAppIcon(nullptr));
}

// There is no UseFolder call here, so the shipped resources are used, and the loop checks the icon
// both without and with gloss. The source is checked afterwards to show the icon is built from a
// copy: the same width, the same corner pixel, and still no mask.
TEST_F(IconTest, EightyByEightyWithShippedPictures) {
    for (bool shine : {false, true}) {
        PicturePtr src = Quadrants(300, 120);
        PicturePtr icon = ipaIconModule::MakeAppIconFromPicture(src, shine, 80, 80);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->Width(), 80);
        EXPECT_EQ(icon->Height(), 80);
        ASSERT_TRUE(icon->Mask());
        EXPECT_EQ(icon->Mask()->Width(), 80);
        EXPECT_EQ(icon->Mask()->Height(), 80);
        EXPECT_EQ(qGray(icon->Mask()->Pixel(0, 0)), 255) << "rounded corner transparent";
        EXPECT_EQ(qGray(icon->Mask()->Pixel(40, 40)), 0);
        EXPECT_EQ(src->Width(), 300);
        EXPECT_EQ(src->Pixel(299, 119), qRgb(90, 90, 90)) << "source unchanged";
        EXPECT_FALSE(src->Mask());
    }
}

TEST_F(IconTest, WithoutGlossThePixelsAreTheScaledSource) {
    UseFolder(QImage(), QImage());  // no gloss, no outline available
    // A 30 x 200 source is stretched to 80 x 60 without keeping its proportions, so each quadrant
    // becomes 40 x 30: pixel (39, 29) is still in the red quadrant and (40, 30) is already in the
    // grey one.
    PicturePtr icon = ipaIconModule::MakeAppIconFromPicture(Quadrants(30, 200), false, 80, 60);
    ASSERT_TRUE(icon);
    // The whole 80 x 60 is filled, whatever the source's aspect ratio.
    EXPECT_EQ(icon->Pixel(0, 0), qRgb(200, 10, 10));
    EXPECT_EQ(icon->Pixel(79, 0), qRgb(10, 200, 10));
    EXPECT_EQ(icon->Pixel(0, 59), qRgb(10, 10, 200));
    EXPECT_EQ(icon->Pixel(79, 59), qRgb(90, 90, 90));
    EXPECT_EQ(icon->Pixel(39, 29), qRgb(200, 10, 10));
    EXPECT_EQ(icon->Pixel(40, 30), qRgb(90, 90, 90));
    // Without an outline picture the mask is there and fully opaque.
    ASSERT_TRUE(icon->Mask());
    EXPECT_EQ(qGray(icon->Mask()->Pixel(0, 0)), 0);
    // A requested gloss that cannot be loaded leaves the pixels alone.
    PicturePtr glossless = ipaIconModule::MakeAppIconFromPicture(Quadrants(30, 200), true, 80, 60);
    ASSERT_TRUE(glossless);
    EXPECT_EQ(glossless->Pixel(79, 59), qRgb(90, 90, 90));
}

// The 2 x 2 outline stretched to 64 x 40 gives each of its pixels a 32 x 20 block, so (5, 5), (60,
// 5), (5, 35) and (60, 35) fall in the four blocks and read 0, 255, 128 and 0. The 5 x 5 grey
// gloss stretches to a uniform 128, and blending 10, 200, 255 with 128 gives 134, 228, 255, the
// first three rows of the blend table.
TEST_F(IconTest, MaskIsTheStretchedOutlineAndGlossCoversHiddenPixels) {
    QImage outline(2, 2, QImage::Format_RGB32);
    outline.setPixel(0, 0, qRgb(0, 0, 0));
    outline.setPixel(1, 0, qRgb(255, 255, 255));
    outline.setPixel(0, 1, qRgb(128, 128, 128));
    outline.setPixel(1, 1, qRgb(0, 0, 0));
    QImage shine(5, 5, QImage::Format_RGB32);
    shine.fill(qRgb(128, 128, 128));
    UseFolder(shine, outline);
    PicturePtr src = Picture::Create(4, 4, 24);
    src->FillRect(0, 0, 4, 4, qRgb(10, 200, 255));
    PicturePtr icon = ipaIconModule::MakeAppIconFromPicture(src, true, 64, 40);
    ASSERT_TRUE(icon);
    const PicturePtr mask = icon->Mask();
    ASSERT_TRUE(mask);
    EXPECT_EQ(qGray(mask->Pixel(5, 5)), 0);
    EXPECT_EQ(qGray(mask->Pixel(60, 5)), 255);
    EXPECT_EQ(qGray(mask->Pixel(5, 35)), 128);
    EXPECT_EQ(qGray(mask->Pixel(60, 35)), 0);
    // Every pixel glossed, also where the mask hides it.
    for (QPoint p : {QPoint(5, 5), QPoint(60, 5), QPoint(33, 20)})
        EXPECT_EQ(icon->Pixel(p.x(), p.y()), qRgb(134, 228, 255)) << p.x() << "," << p.y();
}

// A width of zero, a height below zero or a side above Picture::kMaxSide gives null, with or
// without gloss.
TEST_F(IconTest, PictureThatCannotBeMadeGivesNil) {
    PicturePtr src = Quadrants(8, 8);
    EXPECT_FALSE(ipaIconModule::MakeAppIconFromPicture(src, false, 0, 80));
    EXPECT_FALSE(ipaIconModule::MakeAppIconFromPicture(src, true, 80, -1));
    EXPECT_FALSE(ipaIconModule::MakeAppIconFromPicture(src, false, Picture::kMaxSide + 1, 1));
}
