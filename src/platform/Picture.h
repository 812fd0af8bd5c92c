// A bitmap picture with an optional mask, as the viewer passes pictures around.
//
// Colour pixels are kept opaque (QImage::Format_RGB32). The mask is a picture of
// the same size in which black is opaque, white transparent and grey partly
// transparent; masks are kept as QImage::Format_Grayscale8. A decoded picture
// with transparency may instead hold its colours and alpha in one ARGB32 image
// shared with its mask (FromPacked). Showing, copying or exporting the picture
// as it is reads that image directly; the first time either side's own pixels
// are asked for, the image is split once for every picture sharing it: the
// mask is made and the colours take the image's own memory. Pictures travel as
// PicturePtr: nil is "no picture", and identity matters (a cached picture comes
// back as the same object). QImage is implicitly shared, so Clone() is cheap
// until either side is written.
#pragma once

#include <QColor>
#include <QImage>
#include <initializer_list>
#include <memory>

class Picture;
using PicturePtr = std::shared_ptr<Picture>;

class Picture {
public:
    // Largest side and area accepted for a new picture: beyond that creation fails.
    static constexpr int kMaxSide = 32768;
    static constexpr qint64 kMaxPixels = qint64(1) << 28;

    // A new white picture; nil when the size is not positive or too large, or
    // the memory cannot be had. Depth 8 makes a grey picture (a mask), any other
    // depth an opaque colour picture.
    static PicturePtr Create(int width, int height, int depth = 24);
    // Wraps an image: grey formats stay grey, everything else becomes opaque
    // RGB32 (alpha is dropped, see FromImageSplitAlpha). Nil for a null image.
    static PicturePtr FromImage(const QImage& image);
    // Colour picture plus a mask made from the alpha channel; the mask is nil
    // when the image has no alpha channel or every pixel is opaque.
    static PicturePtr FromImageSplitAlpha(const QImage& image);
    // The same picture and mask as FromImageSplitAlpha gives for an ARGB32
    // (not premultiplied) image with some transparency, both holding that
    // image until their own pixels are asked for. Nil for a null image or
    // another format.
    static PicturePtr FromPacked(QImage argb);

    explicit Picture(QImage image);  // image must be RGB32 or Grayscale8

    int Width() const { return Held().width(); }
    int Height() const { return Held().height(); }
    bool IsGrey() const { return mShared == Shared::Mask || mImage.format() == QImage::Format_Grayscale8; }

    // The colours (RGB32) or grey levels; on first use the shared image is split.
    const QImage& Image() const {
        if (mShared != Shared::No) Unshare();
        return mImage;
    }
    // For writing pixels directly; drops the cached composite.
    QImage& MutableImage();

    // The pixel memory this picture holds now, without making any: a picture
    // and its mask sharing one image give the same block.
    const void* HeldBlock() const { return Held().constBits(); }
    qint64 HeldBytes() const { return Held().sizeInBytes(); }
    // What the given pictures hold together, each block counted once; nils are skipped.
    static qint64 HeldBytesOf(std::initializer_list<const Picture*> pictures);

    QRgb Pixel(int x, int y) const;  // opaque colour; black outside
    void SetPixel(int x, int y, QRgb colour);

    // The mask, or nil. With create true a missing mask is made, all black
    // (fully opaque), so drawing looks the same as before.
    PicturePtr Mask(bool create = false);
    PicturePtr Mask() const { return mMask; }
    void SetMask(PicturePtr mask);

    void FillRect(int x, int y, int w, int h, const QColor& colour);
    // Draws src at (x, y) through src's mask, unscaled.
    void DrawPicture(const Picture& src, int x, int y);
    // Draws the source rectangle (sx, sy, sw, sh) of src scaled into (x, y, w, h)
    // through src's mask. smooth selects bilinear filtering.
    void DrawPicture(const Picture& src, int x, int y, int w, int h, int sx, int sy, int sw,
                     int sh, bool smooth = false);

    // An independent copy, mask included (CloneMBS).
    PicturePtr Clone() const;
    // The stored colours alone: an opaque colour picture without any mask (a
    // grey picture gives its grey levels). Whoever composites applies the one
    // mask that travels with the picture, so no pixel is made transparent twice.
    // Shares the pixels until either side is written; nil when memory runs out.
    PicturePtr Colours() const;

    // The picture with its mask as premultiplied alpha: what drawing uses.
    // Cached until either the picture or its mask is written.
    QImage Composite() const;
    // The picture with the mask as (non-premultiplied) alpha, for encoders.
    QImage ToARGB() const;

private:
    // One ARGB32 image and, once split, the colours and mask made from it,
    // shared by every picture that views it.
    struct Packed {
        QImage argb;  // colours with alpha; null once split
        QImage colours, mask;
        bool Split();  // false when memory runs out: nothing changes then
        const QImage& Part(bool wantMask) const;
    };
    // Which part of mPacked stands in for mImage until Unshare takes it.
    enum class Shared : unsigned char { No, Colours, Mask };

    // A new picture viewing part of packed.
    static PicturePtr ViewOf(std::shared_ptr<Packed> packed, Shared part);
    void Invalidate();
    const QImage& Held() const { return mShared == Shared::No ? mImage : mPacked->Part(mShared == Shared::Mask); }
    // Takes this picture's part of the split image and lets go of the rest.
    // Not for several threads at once.
    void Unshare() const;
    // Whether this picture and its mask are still both views of one unsplit image.
    bool PackedWithMask() const;
    qint64 PixelsKey() const { return Held().cacheKey(); }

    mutable QImage mImage;
    mutable std::shared_ptr<Packed> mPacked;  // set while mShared is not No
    mutable Shared mShared = Shared::No;
    PicturePtr mMask;
    mutable QImage mComposite;
    mutable qint64 mCompositeMaskKey = -1;
};
