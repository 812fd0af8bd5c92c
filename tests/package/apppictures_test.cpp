#include "package/AppPictures.h"
#include "platform/PrivateTemp.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

std::string Png(const QImage& img) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out.toStdString();
}

class AppPicturesTest : public ::testing::Test {
protected:
    void SetUp() override { ClearAppPicturesForTesting(); }
    void TearDown() override {
        SetResourcesFolderForTesting(nullptr);
        ClearAppPicturesForTesting();
        if (dir) dir->DeleteTree();
    }
    FolderItemPtr dir;
};

}  // namespace

TEST_F(AppPicturesTest, BuildTreeFolderIsFound) {
    FolderItemPtr f = ResourcesFolder();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Path(), std::filesystem::path(BRISQUEL_RESOURCE_BUILD_DIR));
}

TEST_F(AppPicturesTest, ShippedPicturesLoadWithTheirRoles) {
    const struct {
        PicturePtr (*get)();
        int w, h;
        bool hasMask;
    } cases[] = {
        {icn_Brisquel_128, 128, 128, true}, {SoundImage160, 160, 160, true}, {ShinIcon, 128, 128, false},
        {IconBackMsk128, 128, 128, false},  {errorpic, 64, 64, false},       {errormsk, 64, 64, false},
    };
    for (const auto& c : cases) {
        PicturePtr p = c.get();
        ASSERT_TRUE(p) << c.w;
        EXPECT_EQ(p->Width(), c.w);
        EXPECT_EQ(p->Height(), c.h);
        EXPECT_EQ(p->Mask() != nullptr, c.hasMask) << c.w;
        EXPECT_EQ(c.get().get(), p.get()) << "the same object on the second call";
    }
    // The outline: white (transparent) in the corners, black in the middle.
    EXPECT_EQ(IconBackMsk128()->Pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(IconBackMsk128()->Pixel(64, 64), qRgb(0, 0, 0));
    EXPECT_EQ(IconBackMsk128()->Pixel(64, 0), qRgb(0, 0, 0)) << "the straight edge reaches the border";
    // The gloss is black below its arc, bright at the top.
    EXPECT_EQ(ShinIcon()->Pixel(64, 120), qRgb(0, 0, 0));
    EXPECT_GT(qRed(ShinIcon()->Pixel(64, 4)), 100);
    // The error mask shows the picture's frame and hides its margin.
    EXPECT_EQ(qGray(errormsk()->Pixel(0, 0)), 255);
    EXPECT_EQ(qGray(errormsk()->Pixel(12, 40)), 0);
    // The program icon has transparent rounded corners.
    EXPECT_EQ(qGray(icn_Brisquel_128()->Mask()->Pixel(0, 0)), 255);
    EXPECT_EQ(qGray(icn_Brisquel_128()->Mask()->Pixel(64, 64)), 0);
}

TEST_F(AppPicturesTest, FailedLoadIsNotCached) {
    dir = PrivateTemp::MakeUniqueFolder("apppictures-test");
    ASSERT_TRUE(dir);
    SetResourcesFolderForTesting(dir);
    EXPECT_FALSE(errorpic()) << "file absent";
    ASSERT_TRUE(dir->Child("errorpic.png")->WriteAll("not a png"));
    EXPECT_FALSE(errorpic()) << "file unreadable";
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(qRgb(9, 8, 7));
    ASSERT_TRUE(dir->Child("errorpic.png")->WriteAll(Png(img)));
    PicturePtr p = errorpic();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Width(), 3);
    EXPECT_EQ(p->Pixel(2, 1), qRgb(9, 8, 7));
    // Loaded once: later changes to the file are not seen.
    ASSERT_TRUE(dir->Child("errorpic.png")->Delete());
    EXPECT_EQ(errorpic().get(), p.get());
    // A ".bmp" picture is read as BMP only.
    ASSERT_TRUE(dir->Child("ShinIcon.bmp")->WriteAll(Png(img)));
    EXPECT_FALSE(ShinIcon());
}
