#include "kit/PNGReaderMBS.h"

#include "png_compare.h"
#include "png_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using pngfix::Compare;
using pngfix::Tolerance;

QImage MaskImage(const PNGReaderMBS& r) { return r.Mask ? r.Mask->Image() : QImage(); }

TEST(PNGReaderMBS, ReadsCgbiIntoPictureAndMask) {
    const QImage src = pngfix::TestPicture(30, 20, true);
    PNGReaderMBS r;
    ASSERT_TRUE(r.OpenSpecialData(pngfix::EncodeCgbi(src)));
    ASSERT_TRUE(r.ApplyOptions(0.0));
    ASSERT_TRUE(r.ReadPicture());
    ASSERT_NE(r.Pict, nullptr);
    ASSERT_NE(r.Mask, nullptr);
    EXPECT_EQ(r.Pict->Width(), 30);
    EXPECT_EQ(r.Pict->Height(), 20);
    EXPECT_TRUE(r.Mask->IsGrey());
    EXPECT_EQ(r.Pict->Mask(), r.Mask);  // the picture carries its mask for drawing
    // One image, colours and alpha, until either is asked for on its own.
    EXPECT_EQ(r.Pict->HeldBlock(), r.Mask->HeldBlock());
    EXPECT_EQ(r.Pict->HeldBytes(), qint64(30) * 20 * 4);
    EXPECT_EQ(Compare(r.Pict->Image(), MaskImage(r), src, Tolerance::Premultiplied), "");
    // Black is opaque, white transparent.
    EXPECT_EQ(r.Mask->Pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(r.Mask->Pixel(29, 0), qRgb(0, 0, 0));
}

TEST(PNGReaderMBS, OpaqueImageHasNoMask) {
    // Colour type 6 whose alpha is 255 everywhere: no transparency, so no mask.
    PNGReaderMBS r;
    ASSERT_TRUE(r.OpenSpecialData(pngfix::EncodeCgbi(pngfix::TestPicture(16, 16, false))));
    ASSERT_TRUE(r.ApplyOptions(0.0));
    ASSERT_TRUE(r.ReadPicture());
    ASSERT_NE(r.Pict, nullptr);
    EXPECT_EQ(r.Mask, nullptr);
    EXPECT_EQ(r.Pict->Mask(), nullptr);
}

TEST(PNGReaderMBS, RefusesBadDataAtTheRightStep) {
    PNGReaderMBS r;
    EXPECT_FALSE(r.ApplyOptions(0.0));  // nothing open
    EXPECT_FALSE(r.ReadPicture());
    EXPECT_FALSE(r.OpenSpecialData("not a png"));
    EXPECT_EQ(r.LastError(), PngError::Signature);
    EXPECT_FALSE(r.ReadPicture());

    // Header fine, data corrupt: opens, then fails to read.
    std::string png = pngfix::EncodeCgbi(pngfix::TestPicture(8, 8, true));
    const size_t idat = png.find("IDAT") + 4;
    for (size_t i = idat; i < idat + 6; ++i) png[i] = '\xff';
    ASSERT_TRUE(r.OpenSpecialData(png));
    EXPECT_TRUE(r.ApplyOptions(0.0));
    EXPECT_FALSE(r.ApplyOptions(-1.0));
    EXPECT_FALSE(r.ReadPicture());
    EXPECT_EQ(r.Pict, nullptr);
    EXPECT_EQ(r.Mask, nullptr);
}

TEST(PNGReaderMBS, ReopeningForgetsThePreviousPicture) {
    PNGReaderMBS r;
    ASSERT_TRUE(r.OpenSpecialData(pngfix::EncodeCgbi(pngfix::TestPicture(8, 8, true))));
    ASSERT_TRUE(r.ReadPicture());
    const PicturePtr first = r.Pict;
    EXPECT_FALSE(r.OpenSpecialData(std::string("\x89PNG\r\n\x1a\n", 8)));
    EXPECT_EQ(r.Pict, nullptr);
    EXPECT_FALSE(r.ReadPicture());
    EXPECT_EQ(first->Width(), 8);  // the caller's reference stays valid
}

// ---- Real iPhone-optimised files.

QString CorpusPng() { return QStringLiteral(BRISQUEL_CORPUS_DIR) + "/png"; }

std::string ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
}

struct Decoded {
    bool ok = false;
    QImage colour, mask;
};

Decoded ReadWithReader(const std::string& bytes) {
    PNGReaderMBS r;
    Decoded d;
    d.ok = r.OpenSpecialData(bytes) && r.ApplyOptions(0.0) && r.ReadPicture() && r.Pict;
    if (d.ok) {
        d.colour = r.Pict->Image();
        d.mask = MaskImage(r);
    }
    return d;
}

// Pairs of an optimised file and the original it was made from.
TEST(PNGReaderMBS, CorpusCgbiMatchesReferences) {
    const QDir dir(CorpusPng());
    if (!dir.exists()) GTEST_SKIP() << "corpus not present";
    const std::pair<const char*, const char*> pairs[] = {{"swift-png-iOS/", "swift-png-ref/"},
                                                         {"stb-iphone/iphone_", "stb-iphone-ref/"}};
    int compared = 0;
    for (const auto& [cgbiPrefix, refPrefix] : pairs) {
        const QString cgbiDir = dir.filePath(QString(cgbiPrefix).section('/', 0, 0));
        const QString namePrefix = QString(cgbiPrefix).section('/', 1);
        for (const QFileInfo& fi : QDir(cgbiDir).entryInfoList({namePrefix + "*.png"}, QDir::Files)) {
            const QString base = fi.fileName().mid(namePrefix.size());
            const QString refPath = dir.filePath(QString(refPrefix) + base);
            SCOPED_TRACE(fi.fileName().toStdString());
            const std::string bytes = ReadFile(fi.filePath());
            PngInfo info;
            ASSERT_EQ(PngDecoder::ReadInfo(bytes, info), PngError::None);
            EXPECT_TRUE(info.cgbi);
            const Decoded d = ReadWithReader(bytes);
            ASSERT_TRUE(d.ok);
            const QImage ref(refPath);
            ASSERT_FALSE(ref.isNull()) << refPath.toStdString();
            // 16-bit originals were cut to 8 bits before premultiplying: one more rounding.
            const auto tolerance = base.contains("16") ? Tolerance::Premultiplied16 : Tolerance::Premultiplied;
            EXPECT_EQ(Compare(d.colour, d.mask, ref, tolerance), "");
            ++compared;
        }
    }
    EXPECT_EQ(compared, 39);
}

// Every other CgBI file in the corpus decodes. Two have references written by
// a converter (alpha dropped): one exact, one colour-managed through its iCCP
// profile, so off by a few levels. go-png-cgbi's 026026565.png shows a
// different icon ("Link Live" where the source reads "Link Show"), so it is no
// reference.
TEST(PNGReaderMBS, CorpusLooseFilesDecode) {
    const QDir dir(CorpusPng());
    if (!dir.exists()) GTEST_SKIP() << "corpus not present";
    struct Loose {
        const char* name;
        const char* ref;
        int worst;     // largest colour difference allowed on opaque pixels
        int minExact;  // percentage of opaque pixels that must match exactly
    };
    const Loose files[] = {
        {"async-cgbi-to-png__cgbi.png", "async-cgbi-to-png__png.png", 0, 100},
        {"async-cgbi-to-png__cgbi2.png", "async-cgbi-to-png__png2.png", 24, 60},
        {"go-png-cgbi__AppIcon60x60@3x.png", nullptr, 0, 0},
        {"rust-pngdefry__iphone.png", nullptr, 0, 0},
        {"swift-png__iPhoneOptimized.png", nullptr, 0, 0},
    };
    for (const Loose& f : files) {
        SCOPED_TRACE(f.name);
        const std::string bytes = ReadFile(dir.filePath(f.name));
        ASSERT_FALSE(bytes.empty());
        const Decoded d = ReadWithReader(bytes);
        ASSERT_TRUE(d.ok);
        if (!f.ref) continue;
        const QImage ref = QImage(dir.filePath(f.ref)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(ref.size(), d.colour.size());
        int checked = 0, exact = 0, worst = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x) {
                const int alpha = d.mask.isNull() ? 255 : 255 - d.mask.constScanLine(y)[x];
                if (alpha != 255) continue;
                const QRgb want = ref.pixel(x, y), got = d.colour.pixel(x, y);
                const int diff = std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                                           std::abs(qBlue(got) - qBlue(want))});
                worst = std::max(worst, diff);
                exact += diff == 0;
                ++checked;
            }
        ASSERT_GT(checked, 0);
        EXPECT_LE(worst, f.worst);
        EXPECT_GE(exact * 100 / checked, f.minExact);
    }
}

// The originals themselves are standard PNGs of many kinds: they must decode
// exactly as Qt decodes them.
TEST(PNGReaderMBS, CorpusStandardReferencesMatchQt) {
    const QDir dir(CorpusPng());
    if (!dir.exists()) GTEST_SKIP() << "corpus not present";
    int compared = 0;
    for (const char* sub : {"swift-png-ref", "stb-iphone-ref"}) {
        for (const QFileInfo& fi : QDir(dir.filePath(sub)).entryInfoList({"*.png"}, QDir::Files)) {
            SCOPED_TRACE(fi.filePath().toStdString());
            const std::string bytes = ReadFile(fi.filePath());
            const Decoded d = ReadWithReader(bytes);
            ASSERT_TRUE(d.ok);
            EXPECT_EQ(Compare(d.colour, d.mask, QImage(fi.filePath()), Tolerance::Exact), "");
            ++compared;
        }
    }
    EXPECT_GE(compared, 30);
}

}  // namespace
