// A real iPhone-optimised icon exported from the entry list: a standard PNG
// whose straight-alpha pixels are the original's, up to what premultiplied
// storage loses.
#include <gtest/gtest.h>

#include <cmath>

#include "TestApp.h"
#include "entrylist/MyIPAListBox.h"
#include "preview/MaskedPictures.h"

TEST(ExportRealIPhoneIcon, WritesTheOriginalsStraightAlphaPixels) {
    EnsureTestApp();
    MyIPAListBox lb;
    const std::string bytes = masked::ReadBytes(masked::CorpusIcon());
    ASSERT_FALSE(bytes.empty());
    const int r = lb.AddEntryRow("basn6a08.png", "png", QString::number(bytes.size()), "0", "",
                                 "Payload/Demo.app/basn6a08.png", bytes);
    lb.SetCurrentRow(r);
    lb.GetIPAPicture(r);
    ASSERT_NE(lb.mFixMsk, nullptr);
    const FolderItemPtr item = FolderItem::At(NewTestFolder() / "basn6a08.png");
    ASSERT_EQ(lb.DoSavePNG(item), MyIPAListBox::SaveResult::Written);

    const QImage back = QImage(QString::fromStdString(item->Path().string())).convertToFormat(QImage::Format_ARGB32);
    const QImage ref = masked::CorpusReference();
    ASSERT_EQ(back.size(), ref.size());
    int misses = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x) {
            const QRgb want = ref.pixel(x, y), got = back.pixel(x, y);
            const int a = qAlpha(want);
            // Alpha 0 keeps no colour; elsewhere un-premultiplying rounds by up to 255 / alpha.
            const int tolerance = a == 0 ? 255 : int(std::ceil(255.0 / a));
            if (qAlpha(got) != a || masked::Distance(got, want) > tolerance) ++misses;
        }
    EXPECT_EQ(misses, 0);
}
