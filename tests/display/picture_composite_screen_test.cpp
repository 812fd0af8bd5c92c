// On a real X display: the picture view paints partly transparent pixels
// composited once, and Edit > Copy puts the same composite on the clipboard
// that another program reads.
#include <gtest/gtest.h>

#include <QWidget>

#include "ClipboardClient.h"
#include "DisplayTestApp.h"
#include "entrylist/MyIPAListBox.h"
#include "kit/PNGReaderMBS.h"
#include "preview/MaskedPictures.h"
#include "preview/PicCC.h"

namespace {

// A shown window holding a picture view with a canvas of the given size.
struct ShownOnScreen {
    QWidget host;
    PicCC* view;
    bool shown;
    explicit ShownOnScreen(QSize canvas) : view(new PicCC(&host)) {
        view->resize(canvas + QSize(15, 15));
        shown = ShowAt(host, QRect(QPoint(100, 100), canvas + QSize(40, 40)));
    }
    // The canvas as the server shows it, once pixel (x, y) has turned to c
    // (what was shown last has reached the server).
    QImage CanvasWhen(int x, int y, QRgb c) {
        QImage shot;
        WaitFor([&] {
            shot = ScreenShot(*view->cv());
            return !shot.isNull() && shot.pixel(x, y) == c;
        });
        return shot;
    }
};

}  // namespace

TEST(PictureViewOnScreen, PartlyTransparentPixelsAreBlendedOnceAndTheImageViewShowsStoredColours) {
    REQUIRE_DISPLAY();
    for (const masked::ViewCase& c : masked::kViewCases) {
        SCOPED_TRACE(c.name);
        ShownOnScreen s(masked::kCanvas);
        ASSERT_TRUE(s.shown);
        s.view->mBackType = c.backType;
        const masked::Decoded d = masked::RowAsDecoded();
        s.view->SetPicture(d.pict, nullptr, c.maskBeside ? d.mask : nullptr);
        s.view->SetRatio(masked::kRatio);
        // The opaque red pixel ends the row.
        const int redX = masked::kLeft + masked::kRatio * (masked::kRowLength - 1);
        const QImage shot = s.CanvasWhen(redX, masked::kTop, qRgb(255, 0, 0));
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(masked::RowMismatch(shot, c), "");
    }
}

TEST(PictureViewOnScreen, RealIPhoneIconMatchesItsReferenceOverTheBackground) {
    REQUIRE_DISPLAY();
    PNGReaderMBS reader;
    ASSERT_TRUE(reader.OpenSpecialData(masked::ReadBytes(masked::CorpusIcon())));
    ASSERT_TRUE(reader.ApplyOptions(0.0) && reader.ReadPicture());
    ShownOnScreen s(QSize(64, 64));  // the icon at (16, 16)
    ASSERT_TRUE(s.shown);
    s.view->mBackType = 1;
    s.view->SetPicture(reader.Pict, nullptr, reader.Mask);
    // The icon's corner is transparent; its first row holds opaque pixels.
    const QImage ref = masked::CorpusReference();
    int opaqueX = 0;
    while (opaqueX < 31 && qAlpha(ref.pixel(opaqueX, 0)) != 255) ++opaqueX;
    ASSERT_EQ(qAlpha(ref.pixel(opaqueX, 0)), 255);
    const QImage shot = s.CanvasWhen(16 + opaqueX, 16, ref.pixel(opaqueX, 0) | 0xff000000u);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(masked::CorpusMisses(shot, 16, 16, qRgb(0xCC, 0xCC, 0xCC)), 0);
}

TEST(CopyOnScreen, AnotherClientReadsTheCompositeOnWhiteTheColoursOrTheMask) {
    REQUIRE_DISPLAY();
    struct Case { int32_t viewType; const char* name; } cases[] = {{0, "preview"}, {1, "image"}, {2, "mask"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyIPAListBox lb;
        const masked::Decoded d = masked::RowAsDecoded();
        lb.mFixPic = d.pict;
        lb.mFixMsk = d.mask;
        lb.mViewType = c.viewType;
        ASSERT_TRUE(lb._EditCopy_Action());
        const QImage got = ClipboardOfAnotherClient();
        ASSERT_EQ(got.size(), QSize(masked::kRowLength, 1));
        for (int x = 0; x < masked::kRowLength; ++x) {
            const masked::Pixel& p = masked::kRow[x];
            const int level = 255 - p.alpha;
            const QRgb want = c.viewType == 0   ? masked::Over(p.colour, p.alpha, qRgb(255, 255, 255))
                              : c.viewType == 1 ? p.colour
                                                : qRgb(level, level, level);
            // (39, 255, 92) at alpha 119 on white is (154, 255, 179).
            EXPECT_LE(masked::Distance(got.pixel(x, 0), want), c.viewType == 0 ? 1 : 0)
                << x << ": #" << std::hex << (got.pixel(x, 0) & 0xffffffu);
        }
    }
}
