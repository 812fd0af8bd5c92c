// The picture view's display side: initial state, layout arithmetic, the
// display picture's pixels, the working picture and the queries.
#include "PicViewProbe.h"

#include "package/AppPictures.h"
#include "platform/FolderItem.h"

#include <QPainter>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// Reads the display picture, so mDic must already exist; every caller sets a picture first.
QRgb At(const PicViewProbe& v, int x, int y) { return v.mDic->Image().pixel(x, y); }

// Bounding box of the pixels of colour c in the display picture.
QRect Find(const PicViewProbe& v, QRgb c) {
    const QImage& img = v.mDic->Image();
    // A default QRect is null, and uniting a null rect with another gives the other one, so the
    // first match becomes the box and a colour that never occurs yields QRect(), which several
    // tests compare against.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == c) box |= QRect(x, y, 1, 1);
    return box;
}

// Opaque red with alpha 0xff, so it compares equal to qRgb(255, 0, 0).
constexpr QRgb kRed = 0xffff0000u;

}  // namespace

// A view built without ShownView is 415 x 415, with a 400 x 400 canvas at the origin and 16-pixel
// bars along the canvas's right and bottom edges, both ranging 0 to 100 with page step 20 as
// built.
TEST(PicCCState, InitialValuesAndChildren) {
    PicViewProbe v;
    EXPECT_EQ(v.size(), QSize(415, 415));
    EXPECT_EQ(v.cv()->geometry(), QRect(0, 0, 400, 400));
    EXPECT_EQ(v.vb()->geometry(), QRect(400, 0, 16, 400));
    EXPECT_EQ(v.hb()->geometry(), QRect(0, 400, 400, 16));
    for (QScrollBar* bar : {v.vb(), v.hb()}) {
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(bar->singleStep(), 1);
        EXPECT_EQ(bar->pageStep(), 20);
        EXPECT_TRUE(bar->hasTracking());
        EXPECT_NE(bar->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(v.vb()->orientation(), Qt::Vertical);
    EXPECT_EQ(v.hb()->orientation(), Qt::Horizontal);
    EXPECT_EQ(v.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(v.cv()->focusPolicy(), Qt::NoFocus);

    // The working state starts neutral: ratio 1, all three channel gains 1, no grey filter, a
    // zero-sized layout at the origin, no picture of any kind and no file.
    EXPECT_EQ(v.Ratio(), 1.0);
    EXPECT_EQ(v.mRGB, (std::array<double, 3>{1.0, 1.0, 1.0}));
    EXPECT_FALSE(v.mGray);
    EXPECT_EQ(v.mWidth, 0.0);
    EXPECT_EQ(v.mHeight, 0.0);
    EXPECT_EQ(v.mLeft, 0.0);
    EXPECT_EQ(v.mTop, 0.0);
    EXPECT_FALSE(v.mScrollSetting);
    // Background type 0 with a light yellow plain colour and #CCCCCC as blank colour; later tests
    // show type 1 fills with the blank colour and type 2 with mBackColor.
    EXPECT_EQ(v.mBackType, 0);
    EXPECT_EQ(v.mBackColor, QColor(0xFC, 0xFC, 0xD8));
    EXPECT_EQ(v.mBackBlankColor, QColor(0xCC, 0xCC, 0xCC));
    EXPECT_TRUE(v.mName.isEmpty());
    EXPECT_EQ(v.mPic, nullptr);
    EXPECT_EQ(v.mDic, nullptr);
    EXPECT_EQ(v.mOrg, nullptr);
    EXPECT_EQ(v.mPrevMousePosX, 0);
    EXPECT_EQ(v.mPrevMousePosY, 0);
    EXPECT_EQ(v.File(), nullptr);
}

TEST(PicCCState, ZoomListThirdEntryIsComputed) {
    // The third entry is the double 0.33299999999999996, not the literal 0.333; it is the same
    // value that 33.3 / 100 gives in the layout table below, and the menu text "33.3%" must map to
    // it bit for bit.
    const std::vector<double> list = PicCC::ZoomList();
    const std::vector<double> expected = {0.125, 0.25, 0.33299999999999996, 0.5, 0.667, 1.0,
                                          1.2,   1.5,  2.0,                 3.0, 4.0};
    EXPECT_EQ(list, expected);
    EXPECT_NE(list[2], 0.333);
    // A fresh view holds the same list in mRatioList.
    EXPECT_EQ(PicViewProbe().mRatioList, expected);
}

TEST(PicCCLayout, ChildrenKeepTheirEdges) {
    // ShownView(w, h) gives a canvas of exactly w x h at the origin, with the bars placed just
    // outside it.
    ShownView s(485, 285);
    EXPECT_EQ(s.view->cv()->geometry(), QRect(0, 0, 485, 285));
    EXPECT_EQ(s.view->vb()->geometry(), QRect(485, 0, 16, 285));
    EXPECT_EQ(s.view->hb()->geometry(), QRect(0, 285, 485, 16));
    // The view keeps a 15-pixel margin for the bars (615 x 415 gives a 600 x 400 canvas later);
    // below that the canvas size stops at zero instead of going negative.
    s.view->resize(10, 10);  // smaller than the gap: an empty canvas, no crash
    EXPECT_EQ(s.view->cv()->size(), QSize(0, 0));
}

TEST(PicCCLayout, EmptyViewPaintsGreyAndResetsTheBars) {
    ShownView s(100, 60);
    PicViewProbe& v = *s.view;
    // Before the first paint the bars still hold their initial range of 100.
    EXPECT_EQ(v.hb()->maximum(), 100);
    // Grabbing paints the canvas; with no picture that paint fills it with #AAAAAA and sets both
    // bars to a zero range.
    const QImage shot = v.cv()->grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0xAA, 0xAA, 0xAA));
    EXPECT_EQ(shot.pixel(99, 59), qRgb(0xAA, 0xAA, 0xAA));
    for (QScrollBar* bar : {v.vb(), v.hb()}) {
        EXPECT_EQ(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), 0);
    }
    // A background change before any picture changes nothing.
    v.mBackType = 2;
    // Laying out again without a picture builds no display picture, so the background change has
    // nothing to show.
    v.ResizePicture();
    EXPECT_EQ(v.mDic, nullptr);
    EXPECT_EQ(v.cv()->grab().toImage().pixel(5, 5), qRgb(0xAA, 0xAA, 0xAA));
    // The wheel and the menu change the ratio and the bars only.
    v.ChooseMenuItem(QStringLiteral("200%"));
    EXPECT_EQ(v.Ratio(), 2.0);
    EXPECT_TRUE(v.Event_MouseWheel(0, 0, 5, 5));
    EXPECT_EQ(v.mDic, nullptr);
}

// Layout arithmetic on a 353 x 505 canvas (the main window's picture view).
TEST(PicCCLayout, ScrollRangesOffsetsAndDrawnRectangle) {
    // pw x ph is the picture and ratio the zoom. A bar's maximum is the whole zoomed excess over
    // the canvas: 1000 - 353 = 647 and 800 - 505 = 295 at 1.0, while 530 * 0.667 = 353.51 exceeds
    // 353 by under a pixel, giving 0. Where the zoomed picture is narrower, left is minus half the
    // gap, (353 - 100) / 2 = 126.5, and drawing starts at pixel 126; otherwise left is the bar
    // value.
    struct Case {
        int pw, ph;
        double ratio;
        int hbBefore, vbBefore;
        int hbMax, vbMax, hbValue, vbValue;
        double left, top;
        QRect drawn;  // the picture's pixels in the display picture, clipped
    } cases[] = {
        {100, 80, 1.0, 0, 0, 0, 0, 0, 0, -126.5, -212.5, {126, 212, 100, 80}},
        {1000, 800, 1.0, 100, 0, 647, 295, 100, 0, 100, 0, {0, 0, 353, 505}},
        {1000, 800, 0.5, 400, 0, 147, 0, 147, 0, 147, -52.5, {0, 52, 353, 400}},
        {354, 10, 1.0, 0, 0, 1, 0, 0, 0, 0, -247.5, {0, 247, 353, 10}},
        {57, 57, 33.3 / 100, 0, 0, 0, 0, 0, 0, -167.0095, -243.0095, {167, 243, 18, 18}},
        // Wider than the canvas by less than a pixel: no range, drawn from 0.
        {530, 2, 0.667, 0, 0, 0, 0, 0, 0, 0, -251.833, {0, 251, 353, 1}},
        // Zoomed in and scrolled to the far corner.
        {400, 600, 4.0, 40, 90, 1247, 1895, 40, 90, 40, 90, {0, 0, 353, 505}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " @" << c.ratio);
        ShownView s;
        PicViewProbe& v = *s.view;
        v.mBackType = 1;
        v.SetPicture(SolidPicture(c.pw, c.ph, kRed), nullptr, nullptr);
        // Set before the ratio changes so the test sees how SetRatio clamps old values: at 0.5 the
        // 1000 x 800 picture is 500 x 400, so 400 drops to 147 and the vertical bar loses its
        // range.
        v.hb()->setValue(c.hbBefore);
        v.vb()->setValue(c.vbBefore);
        v.SetRatio(c.ratio);
        EXPECT_EQ(v.hb()->maximum(), c.hbMax);
        EXPECT_EQ(v.vb()->maximum(), c.vbMax);
        EXPECT_EQ(v.hb()->value(), c.hbValue);
        EXPECT_EQ(v.vb()->value(), c.vbValue);
        EXPECT_NEAR(v.mLeft, c.left, 1e-3);
        EXPECT_NEAR(v.mTop, c.top, 1e-3);
        // The zoomed width is kept as the exact product, not rounded.
        EXPECT_EQ(v.mWidth, c.pw * c.ratio);
        // The display picture always has the canvas's size, whatever the picture's size or zoom.
        EXPECT_EQ(v.mDic->Image().size(), QSize(353, 505));
        EXPECT_EQ(Find(v, kRed), c.drawn);
        // The flag for bar changes made by the layout itself is clear again once SetRatio returns.
        EXPECT_FALSE(v.mScrollSetting);
    }
}

TEST(PicCCLayout, ThirdZoomEntryOfA57PixelPicture) {
    ShownView s;
    s.view->SetPicture(SolidPicture(57, 57, kRed), nullptr, nullptr);
    // mRatioList[2] times 57 gives 18.980999999999998, where 57 * 0.333 would give 18.981.
    s.view->SetRatio(s.view->mRatioList[2]);
    EXPECT_EQ(s.view->mWidth, 18.980999999999998);
}

TEST(PicCCLayout, ScrollValuesMovePictureByWholeZoomedPixels) {
    ShownView s;
    PicViewProbe& v = *s.view;
    // CodedPicture's pixel at (x, y) is checked against Code(x, y), so each display pixel tells
    // which picture pixel it came from.
    v.SetPicture(CodedPicture(1000, 800), nullptr, nullptr);
    EXPECT_EQ(At(v, 0, 0), Code(0, 0));
    // The value change lays out again at once, so mLeft follows it before the next line.
    v.hb()->setValue(100);  // as a user's drag would
    EXPECT_EQ(v.mLeft, 100.0);
    EXPECT_EQ(At(v, 0, 0), Code(100, 0));
    v.vb()->setValue(7);
    // With the picture larger than the canvas the offsets are the bar values, so display (3, 2)
    // shows picture (100 + 3, 7 + 2).
    EXPECT_EQ(At(v, 3, 2), Code(103, 9));
    // Zoom 2: a bar value of v shows the zoomed picture from its pixel v on.
    v.SetRatio(2.0);
    EXPECT_EQ(v.hb()->value(), 100);
    EXPECT_EQ(At(v, 0, 0), Code(50, 3));
    EXPECT_EQ(At(v, 1, 0), Code(50, 3));
    EXPECT_EQ(At(v, 2, 0), Code(51, 3));
    // The same ratio again lays out anew and keeps the values.
    const int before = v.layouts;
    v.SetRatio(2.0);
    EXPECT_EQ(v.layouts, before + 1);
    EXPECT_EQ(v.hb()->value(), 100);
    EXPECT_EQ(v.vb()->value(), 7);
}

TEST(PicCCLayout, SmallRatiosDrawTheSamplesOfTheCurrentPicture) {
    ShownView s;
    PicViewProbe& v = *s.view;
    v.SetPicture(CodedPicture(1000, 800), nullptr, nullptr);
    // The last zoomed column, 124, samples picture column 124 * 8 + 4 = 996, and the top edge (505
    // - 100) / 2 = 202.5 puts the first row at 202.
    v.SetRatio(0.125);  // 125 x 100 at (114, 202); each pixel samples the centre of 8 x 8
    EXPECT_EQ(At(v, 114, 202), Code(4, 4));
    EXPECT_EQ(At(v, 115, 203), Code(12, 12));
    EXPECT_EQ(At(v, 238, 301), Code(996, 796));
    // The sampled colour occurs at exactly one display pixel.
    EXPECT_EQ(Find(v, Code(4, 4)), QRect(114, 202, 1, 1));
    // A new picture at the same ratio is not drawn from the previous one's reduction.
    v.SetPicture(SolidPicture(1000, 800, kRed), nullptr, nullptr);
    EXPECT_EQ(Find(v, kRed), QRect(114, 202, 125, 100));
    // Turning red off leaves black, so no red pixel remains after the filter.
    v.ChangeColor(false, true, true, false);
    EXPECT_EQ(Find(v, kRed), QRect());
}

TEST(PicCCLayout, LoweringABarValueLaysOutOnce) {
    ShownView s;
    PicViewProbe& v = *s.view;
    v.SetPicture(CodedPicture(1000, 800), nullptr, nullptr);
    v.hb()->setValue(400);
    v.vb()->setValue(200);
    const int before = v.layouts;
    // At 0.5 the ranges become 147 and 0, so both values drop; those drops happen inside the
    // layout and trigger no further layouts, leaving the count at one.
    v.SetRatio(0.5);
    EXPECT_EQ(v.hb()->value(), 147);
    EXPECT_EQ(v.vb()->value(), 0);
    EXPECT_EQ(v.layouts, before + 1);
}

TEST(PicCCBackground, CheckerboardIsFixedToTheCanvas) {
    ShownView s(100, 100);
    PicViewProbe& v = *s.view;
    // A transparent picture larger than the canvas, scrolled: only background shows.
    v.SetPicture(SolidPicture(300, 300, kRed), nullptr, GreyMask(300, 300, 255));
    v.hb()->setValue(5);
    v.vb()->setValue(9);
    // Squares are 16 pixels, #CCCCCC where x / 16 + y / 16 is even and #DDDDDD where odd: (15, 31)
    // is square (0, 1) and (95, 96) is (5, 6), both odd.
    struct Case { int x, y; QRgb c; } cases[] = {
        {0, 0, 0xffccccccu}, {16, 0, 0xffddddddu}, {0, 16, 0xffddddddu}, {16, 16, 0xffccccccu},
        {15, 31, 0xffddddddu}, {99, 99, 0xffccccccu}, {95, 96, 0xffddddddu}, {95, 95, 0xffccccccu},
    };
    for (const auto& c : cases) EXPECT_EQ(At(v, c.x, c.y), c.c) << c.x << "," << c.y;
}

TEST(PicCCBackground, PlainColoursAndTheirRedraw) {
    ShownView s(40, 40);
    PicViewProbe& v = *s.view;
    v.SetPicture(SolidPicture(10, 10, kRed), nullptr, nullptr);
    v.mBackType = 1;
    // Each background field is read when ResizePicture redraws, so every change here is followed
    // by one.
    v.ResizePicture();
    EXPECT_EQ(At(v, 0, 0), qRgb(0xCC, 0xCC, 0xCC));
    v.mBackType = 2;
    v.ResizePicture();
    EXPECT_EQ(At(v, 0, 0), qRgb(0xFC, 0xFC, 0xD8));
    v.mBackColor = QColor(1, 2, 3);
    v.ResizePicture();
    EXPECT_EQ(At(v, 39, 39), qRgb(1, 2, 3));
    // The 10 x 10 picture sits centred at (15, 15) on the 40 x 40 canvas, untouched by the
    // background colour.
    EXPECT_EQ(At(v, 15, 15), kRed);
    // What is painted is the display picture.
    const QImage shot = v.cv()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(shot.pixel(15, 15), kRed);
}

TEST(PicCCMask, BlendsThroughTheMask) {
    ShownView s(30, 10);
    PicViewProbe& v = *s.view;
    v.mBackType = 1;
    // Mask values count transparency: 0 keeps the picture's colour, 255 shows the background, and
    // values between mix the two.
    QImage m(3, 1, QImage::Format_Grayscale8);
    m.bits()[0] = 0;    // opaque
    m.bits()[1] = 255;  // transparent
    m.bits()[2] = 128;  // partly
    v.SetPicture(SolidPicture(3, 1, kRed), nullptr, std::make_shared<Picture>(m));
    v.SetRatio(4.0);  // 12 x 4 at (9, 3)
    // Each mask pixel covers four display columns: pixel 0 x 9 to 12, pixel 1 x 13 to 16, pixel 2
    // x 17 to 20.
    EXPECT_EQ(At(v, 9, 3), kRed);
    EXPECT_EQ(At(v, 12, 3), kRed);
    EXPECT_EQ(At(v, 13, 3), qRgb(0xCC, 0xCC, 0xCC));
    const QRgb half = At(v, 17, 6);
    EXPECT_NEAR(qRed(half), 229.4, 1.0);   // 255 * 127/255 + 204 * 128/255
    // Red picture has no green, so green is the background's share alone, 204 * 128 / 255.
    EXPECT_NEAR(qGreen(half), 102.4, 1.0);
    // x 8 lies just left of the picture and shows plain background.
    EXPECT_EQ(At(v, 8, 3), qRgb(0xCC, 0xCC, 0xCC));
}

TEST(PicCCMask, PictureWithoutMaskIsOpaqueAndMaskOfOtherSizeIsDrawnAtTheCorner) {
    ShownView s(20, 20);
    PicViewProbe& v = *s.view;
    v.mBackType = 1;
    // Without any mask every picture pixel is opaque.
    v.SetPicture(SolidPicture(20, 20, kRed), nullptr, nullptr);
    EXPECT_EQ(Find(v, kRed), QRect(0, 0, 20, 20));
    // A 10 x 10 transparent mask covers the top-left quarter only.
    v.SetPicture(SolidPicture(20, 20, kRed), nullptr, GreyMask(10, 10, 255));
    EXPECT_EQ(At(v, 0, 0), qRgb(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(At(v, 9, 9), qRgb(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(At(v, 10, 0), kRed);
    EXPECT_EQ(At(v, 19, 19), kRed);
    // A colour picture as mask: white is transparent.
    v.SetPicture(SolidPicture(20, 20, kRed), nullptr, SolidPicture(20, 20, qRgb(255, 255, 255)));
    EXPECT_EQ(Find(v, kRed), QRect());
}

TEST(PicCCPicture, SizeRuleKeepsTenThousandAndReplacesMore) {
    // Sides up to 10000 are shown as given; 10001 on either side makes OrgWidth and OrgHeight
    // report 8 x 8, and nothing of the picture is drawn.
    struct Case { int w, h; int orgW, orgH; bool shown; } cases[] = {
        {10000, 2, 10000, 2, true}, {2, 10000, 2, 10000, true},
        {10001, 1, 8, 8, false},    {1, 10001, 8, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ShownView s(50, 50);
        PicViewProbe& v = *s.view;
        v.mBackType = 1;
        const PicturePtr given = SolidPicture(c.w, c.h, kRed);
        v.SetPicture(given, nullptr, nullptr);
        EXPECT_EQ(v.OrgWidth(), c.orgW);
        EXPECT_EQ(v.OrgHeight(), c.orgH);
        EXPECT_EQ(Find(v, kRed).isEmpty(), !c.shown);
        if (!c.shown) {
            EXPECT_EQ(Find(v, qRgb(0xCC, 0xCC, 0xCC)), QRect(0, 0, 50, 50));  // background only
            EXPECT_EQ(v.mOrgSF, given);  // the mouse still reads the given picture
        }
    }
}

TEST(PicCCPicture, NoPictureShowsTheErrorPictureWithItsOwnMask) {
    // errorpic() and errormsk() supply the picture and mask shown when SetPicture gets no picture.
    const PicturePtr err = errorpic(), errm = errormsk();
    ASSERT_NE(err, nullptr);
    ASSERT_NE(errm, nullptr);
    ShownView s;
    PicViewProbe& v = *s.view;
    // The given 3 x 3 mask is dropped in favour of the error picture's own mask.
    v.SetPicture(nullptr, nullptr, GreyMask(3, 3, 255));
    ASSERT_NE(v.mOrg, nullptr);
    EXPECT_NE(v.mOrg, err);  // a copy
    EXPECT_EQ(v.mOrg->Image(), err->Image());
    ASSERT_NE(v.mOrgM, nullptr);
    EXPECT_EQ(v.mOrgM->Image(), errm->Image());
    EXPECT_EQ(v.OrgWidth(), err->Width());
}

// ChangeColor and the overlay work on a separate working picture, so the given picture, its empty
// mask slot and the given mask keep their contents, and mOrg and mOrgM still point at them.
TEST(PicCCPicture, GivenPictureIsNeverChanged) {
    ShownView s(40, 40);
    PicViewProbe& v = *s.view;
    const PicturePtr given = SolidPicture(4, 4, qRgb(200, 100, 50));
    const PicturePtr mask = GreyMask(4, 4, 0);
    v.mSpp = SolidPicture(2, 2, qRgb(0, 0, 255));
    v.SetPicture(given, nullptr, mask);
    v.ChangeColor(true, false, false, false);
    EXPECT_EQ(given->Pixel(0, 0), qRgb(200, 100, 50));
    EXPECT_EQ(given->Mask(), nullptr);
    EXPECT_EQ(mask->Pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(v.mOrg, given);
    EXPECT_EQ(v.mOrgM, mask);
}

TEST(PicCCPicture, FilterTable) {
    // With grey on, a single channel is shown as its own value in grey (200 for red, 50 for blue);
    // several channels combine into one grey, 124 for all three and 119 without blue. White stays
    // white, and with no channel at all the result is black with or without grey.
    struct Case { bool r, g, b, gray; QRgb in, out; } cases[] = {
        {true, true, true, false, qRgb(200, 100, 50), qRgb(200, 100, 50)},  // neutral
        {true, false, false, true, qRgb(200, 100, 50), qRgb(200, 200, 200)},
        {false, false, true, true, qRgb(200, 100, 50), qRgb(50, 50, 50)},
        {true, true, true, true, qRgb(200, 100, 50), qRgb(124, 124, 124)},
        {true, true, true, true, qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {true, true, false, true, qRgb(200, 100, 50), qRgb(119, 119, 119)},
        {false, false, false, true, qRgb(200, 100, 50), qRgb(0, 0, 0)},
        {false, true, true, false, qRgb(200, 100, 50), qRgb(0, 100, 50)},
        {false, false, false, false, qRgb(200, 100, 50), qRgb(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << c.g << c.b << c.gray << " " << std::hex << c.in);
        ShownView s(20, 20);
        PicViewProbe& v = *s.view;
        // Mask value 77 lets the test check that the mask passes through the filter unchanged.
        v.SetPicture(SolidPicture(2, 2, c.in), nullptr, GreyMask(2, 2, 77));
        v.ChangeColor(c.r, c.g, c.b, c.gray);
        EXPECT_EQ(v.mPic->Pixel(1, 1), c.out);
        EXPECT_EQ(v.mPic->Mask()->Pixel(1, 1), qRgb(77, 77, 77));  // the mask is not filtered
    }
}

TEST(PicCCPicture, OverlayIsDrawnThroughItsMask) {
    ShownView s(20, 20);
    PicViewProbe& v = *s.view;
    // The overlay is drawn over the working picture from its top-left corner, its mask following
    // the same rule of 0 opaque and 255 transparent, so columns 0 and 2 turn blue while 1 and 3
    // keep the red.
    v.mSpp = SolidPicture(4, 1, qRgb(0, 0, 255));
    QImage m(4, 1, QImage::Format_Grayscale8);
    m.bits()[0] = 0;
    m.bits()[1] = 255;
    m.bits()[2] = 0;
    m.bits()[3] = 255;
    v.mSpm = std::make_shared<Picture>(m);
    v.SetPicture(SolidPicture(6, 2, kRed), nullptr, nullptr);
    EXPECT_EQ(v.mPic->Pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(v.mPic->Pixel(1, 0), kRed);
    EXPECT_EQ(v.mPic->Pixel(2, 0), qRgb(0, 0, 255));
    // Column 4 and row 1 lie outside the 4 x 1 overlay.
    EXPECT_EQ(v.mPic->Pixel(4, 0), kRed);
    EXPECT_EQ(v.mPic->Pixel(0, 1), kRed);
    EXPECT_EQ(v.mSpp->Mask(), nullptr);  // the overlay itself is not changed
    // Without an overlay mask the overlay is opaque.
    v.mSpm = nullptr;
    // ColorPicture rebuilds the working picture with the current overlay settings.
    v.ColorPicture();
    EXPECT_EQ(v.mPic->Pixel(1, 0), qRgb(0, 0, 255));
}

TEST(PicCCPicture, GreyPictureBecomesColourWorkingPicture) {
    ShownView s(20, 20);
    PicViewProbe& v = *s.view;
    v.mBackType = 2;
    // The grey working picture is converted to colour, and value 0 draws black at the centre of
    // the 20 x 20 canvas.
    v.SetPicture(GreyMask(4, 4, 0), nullptr, nullptr);  // a mask shown as picture
    EXPECT_FALSE(v.mPic->IsGrey());
    EXPECT_EQ(At(v, 10, 10), qRgb(0, 0, 0));
}

TEST(PicCCPicture, NameFileAndBarReset) {
    ShownView s;
    PicViewProbe& v = *s.view;
    auto file = FolderItem::At("/tmp/Icon@2x.app.png");
    v.SetPicture(CodedPicture(1000, 800), file, nullptr);
    EXPECT_EQ(v.mName, QStringLiteral("Icon@2x"));
    EXPECT_EQ(v.File(), file);
    v.SetPicture(CodedPicture(1000, 800), FolderItem::At("/tmp/plain"), nullptr);
    EXPECT_EQ(v.mName, QStringLiteral("plain"));
    v.SetPicture(CodedPicture(1000, 800), nullptr, nullptr);
    EXPECT_EQ(v.mName, QStringLiteral("plain"));  // kept without a file
    EXPECT_EQ(v.File(), nullptr);

    v.hb()->setValue(100);
    v.vb()->setValue(50);
    const int before = v.layouts;
    // The new 900 x 900 picture resets both bar values to 0 before drawing; its horizontal range
    // is 900 - 353 = 547.
    v.SetPicture(CodedPicture(900, 900), nullptr, nullptr);
    EXPECT_EQ(v.hb()->value(), 0);
    EXPECT_EQ(v.vb()->value(), 0);
    EXPECT_EQ(v.layouts, before + 3);  // each bar's reset, then the new picture
    EXPECT_EQ(At(v, 0, 0), Code(0, 0));
    EXPECT_EQ(v.hb()->maximum(), 547);
}

TEST(PicCCPicture, QueriesOnTheGivenPicture) {
    ShownView s;
    PicViewProbe& v = *s.view;
    // With no picture every query reports nothing: width 0 and null pictures.
    EXPECT_EQ(v.OrgWidth(), 0);
    EXPECT_EQ(v.ClonePicture(), nullptr);
    EXPECT_EQ(v.PickUpPicture(1, 1, 4), nullptr);
    const PicturePtr given = CodedPicture(10, 10);
    v.SetPicture(given, nullptr, nullptr);
    EXPECT_EQ(v.OrgWidth(), 10);
    EXPECT_EQ(v.OrgHeight(), 10);
    const PicturePtr clone = v.ClonePicture();
    ASSERT_NE(clone, nullptr);
    // ClonePicture returns a new picture with the same pixels.
    EXPECT_NE(clone, given);
    EXPECT_EQ(clone->Image(), given->Image());

    // PickUpPicture cuts a square whose side is size rounded down and whose corner is (x - size /
    // 2, y - size / 2) rounded down: (5, 5, 4) starts at (3, 3), (9.5, 1, 1) at (9, 0), and pixels
    // outside the picture come out white.
    struct Case { double x, y, size; int side; QPoint at; QRgb c; } cases[] = {
        {5, 5, 4, 4, {0, 0}, Code(3, 3)},
        {5, 5, 4, 4, {3, 3}, Code(6, 6)},
        {5, 5, 4.9, 4, {0, 0}, Code(2, 2)},   // 5 - 2.45 drops to 2
        {0, 0, 4, 4, {2, 2}, Code(0, 0)},     // partly outside
        {0, 0, 4, 4, {0, 0}, qRgb(255, 255, 255)},
        {9.5, 1, 1, 1, {0, 0}, Code(9, 0)},
    };
    for (const auto& c : cases) {
        const PicturePtr cut = v.PickUpPicture(c.x, c.y, c.size);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(cut->Width(), c.side);
        EXPECT_EQ(cut->Height(), c.side);
        EXPECT_EQ(cut->Pixel(c.at.x(), c.at.y()), c.c) << c.x << "," << c.y << "," << c.size;
    }
    // A side below 1, including any negative size, gives no picture.
    EXPECT_EQ(v.PickUpPicture(5, 5, 0.9), nullptr);
    EXPECT_EQ(v.PickUpPicture(5, 5, -3), nullptr);
}
