// Partly transparent pixels are composited once: the picture view applies the
// mask that comes with the picture, not also the one the picture carries.
#include "MaskedPictures.h"
#include "PicViewProbe.h"

#include "kit/PNGReaderMBS.h"

#include <gtest/gtest.h>

#include <string>

using masked::Distance;

TEST(PicCCComposite, PartlyTransparentPixelsAreBlendedOnceAndTheImageViewShowsStoredColours) {
    for (const bool packed : {false, true})
    for (const masked::ViewCase& c : masked::kViewCases) {
        SCOPED_TRACE(std::string(c.name) + (packed ? ", colours and alpha in one image" : ""));
        ShownView s(masked::kCanvas.width(), masked::kCanvas.height());
        PicViewProbe& v = *s.view;
        v.mBackType = c.backType;
        const masked::Decoded d = packed ? masked::RowAsPacked() : masked::RowAsDecoded();
        v.SetPicture(d.pict, nullptr, c.maskBeside ? d.mask : nullptr);
        v.SetRatio(masked::kRatio);
        EXPECT_EQ(masked::RowMismatch(v.mDic->Image(), c), "");
        EXPECT_EQ(masked::RowMismatch(v.cv()->grab().toImage().convertToFormat(QImage::Format_RGB32), c), "");
        if (c.maskBeside && c.backType == 0) {  // green at alpha 128 over #DDDDDD
            EXPECT_LE(Distance(v.mDic->Image().pixel(masked::kLeft, masked::kTop), qRgb(0x6E, 0xEE, 0x6E)), 1);
        }
        // Showing the picture as it is makes neither its colours nor its mask apart.
        if (packed && c.maskBeside) {
            EXPECT_EQ(d.pict->HeldBlock(), d.mask->HeldBlock());
        }
    }
}

TEST(PicCCComposite, RealIPhoneIconMatchesItsReferenceOverTheBackground) {
    PNGReaderMBS reader;
    ASSERT_TRUE(reader.OpenSpecialData(masked::ReadBytes(masked::CorpusIcon())));
    ASSERT_TRUE(reader.ApplyOptions(0.0));
    ASSERT_TRUE(reader.ReadPicture());
    ASSERT_EQ(masked::CorpusReference().size(), QSize(32, 32));

    ShownView s(64, 64);  // the icon at (16, 16)
    PicViewProbe& v = *s.view;
    v.mBackType = 1;
    v.SetPicture(reader.Pict, nullptr, reader.Mask);
    const QImage shot = v.cv()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb blank = qRgb(0xCC, 0xCC, 0xCC);
    // The pixel a user reported: #65E663 in the reference, not #A4E6A3.
    EXPECT_LE(Distance(shot.pixel(32, 32), qRgb(0x65, 0xE6, 0x63)), masked::kCorpusTolerance);
    EXPECT_EQ(masked::CorpusMisses(v.mDic->Image(), 16, 16, blank), 0);
    EXPECT_EQ(masked::CorpusMisses(shot, 16, 16, blank), 0);
}
