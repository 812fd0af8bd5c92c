// Pictures with partly transparent pixels as the decoders hand them over (the
// colour picture carries its mask, and the same mask travels beside it), the
// look a pixel must have when composited once, and a real iPhone-optimised
// icon with its reference decode.
#pragma once

#include "platform/Picture.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace masked {

// One row of stored colours and their alpha (0 transparent, 255 opaque).
struct Pixel {
    QRgb colour;
    int alpha;
};
inline constexpr Pixel kRow[] = {
    {qRgb(0, 255, 0), 128},    // half-transparent green
    {qRgb(0, 0, 255), 0},      // fully transparent blue
    {qRgb(39, 255, 92), 119},  // partly transparent
    {qRgb(255, 0, 0), 255},    // opaque red
};
inline constexpr int kRowLength = int(std::size(kRow));

// The colour picture and its mask (black opaque, white transparent).
struct Decoded {
    PicturePtr pict;
    PicturePtr mask;
};

// kRow as a decoder gives it: the picture carries the mask that also comes beside it.
inline Decoded RowAsDecoded() {
    QImage colour(kRowLength, 1, QImage::Format_RGB32);
    QImage mask(kRowLength, 1, QImage::Format_Grayscale8);
    for (int x = 0; x < kRowLength; ++x) {
        colour.setPixel(x, 0, kRow[x].colour);
        mask.bits()[x] = uchar(255 - kRow[x].alpha);
    }
    Decoded d{std::make_shared<Picture>(std::move(colour)), std::make_shared<Picture>(std::move(mask))};
    d.pict->SetMask(d.mask);
    return d;
}

// kRow as the PNG reader gives it: colours and alpha in one image that the
// picture and its mask share until either is asked for on its own.
inline Decoded RowAsPacked() {
    QImage argb(kRowLength, 1, QImage::Format_ARGB32);
    for (int x = 0; x < kRowLength; ++x) argb.setPixel(x, 0, (kRow[x].colour & 0xffffffu) | (uint(kRow[x].alpha) << 24));
    PicturePtr pict = Picture::FromPacked(std::move(argb));
    return {pict, pict->Mask()};
}

// Straight colour c at alpha a over the opaque b, exactly.
inline QRgb Over(QRgb c, int a, QRgb b) {
    auto ch = [a](int s, int d) { return int(std::lround((s * a + d * (255 - a)) / 255.0)); };
    return qRgb(ch(qRed(c), qRed(b)), ch(qGreen(c), qGreen(b)), ch(qBlue(c), qBlue(b)));
}

inline int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The view's checkerboard colour at canvas pixel (x, y).
inline QRgb Checker(int x, int y) { return ((x / 16 + y / 16) % 2 == 0) ? qRgb(0xCC, 0xCC, 0xCC) : qRgb(0xDD, 0xDD, 0xDD); }

inline std::string ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
}

// A real iPhone-optimised icon (32 x 32, soft alpha) and the original it was made from.
inline QString CorpusIcon() { return QStringLiteral(BRISQUEL_CORPUS_DIR "/png/swift-png-iOS/basn6a08.png"); }
inline QImage CorpusReference() {
    return QImage(QStringLiteral(BRISQUEL_CORPUS_DIR "/png/swift-png-ref/basn6a08.png"))
        .convertToFormat(QImage::Format_ARGB32);
}

// Where the view must show ref's pixel (x, y) over the opaque bg. Premultiplied
// storage loses up to 255 / alpha per channel, which compositing scales back
// down to about one step; one more for rounding.
inline constexpr int kCorpusTolerance = 2;
inline QRgb CorpusOver(const QImage& ref, int x, int y, QRgb bg) {
    const QRgb p = ref.pixel(x, y);
    return Over(p, qAlpha(p), bg);
}

// The view cases: kRow at ratio kRatio on a kCanvas canvas lies at
// (kLeft, kTop), its first pixel over a #DDDDDD square of the checkerboard,
// the others over #CCCCCC.
inline constexpr int kRatio = 8, kLeft = 16, kTop = 4;
inline const QSize kCanvas(64, 16);

struct ViewCase {
    const char* name;
    bool maskBeside;  // Preview view: the mask is handed over; Image view: none
    int32_t backType;
    QRgb background;  // of the plain backgrounds
};
inline constexpr ViewCase kViewCases[] = {
    {"preview on checkerboard", true, 0, 0},
    {"preview on blank", true, 1, qRgb(0xCC, 0xCC, 0xCC)},
    {"preview on colour", true, 2, qRgb(0xFC, 0xFC, 0xD8)},
    {"image view on checkerboard", false, 0, 0},
    {"image view on colour", false, 2, qRgb(0xFC, 0xFC, 0xD8)},
};

// The first pixel of the zoomed row in shot (a canvas image) that is more than
// one step off what the case must show; empty when all match.
inline std::string RowMismatch(const QImage& shot, const ViewCase& c) {
    for (int y = kTop; y < kTop + kRatio; ++y)
        for (int x = kLeft; x < kLeft + kRatio * kRowLength; ++x) {
            const Pixel& p = kRow[(x - kLeft) / kRatio];
            const QRgb bg = c.backType == 0 ? Checker(x, y) : c.background;
            const QRgb want = c.maskBeside ? Over(p.colour, p.alpha, bg) : p.colour;
            const QRgb got = shot.pixel(x, y);
            if (Distance(got, want) > 1)
                return QString::asprintf("(%d,%d) is #%06X, not #%06X", x, y, got & 0xffffffu, want & 0xffffffu)
                    .toStdString();
        }
    return {};
}

// The corpus icon shown at (left, top) over the opaque bg: the number of its
// pixels in shot beyond the tolerance of the reference composite.
inline int CorpusMisses(const QImage& shot, int left, int top, QRgb bg) {
    const QImage ref = CorpusReference();
    int misses = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x)
            if (Distance(shot.pixel(left + x, top + y), CorpusOver(ref, x, y, bg)) > kCorpusTolerance) ++misses;
    return misses;
}

}  // namespace masked
