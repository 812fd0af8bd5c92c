/*
 * Creates, converts and draws Picture objects, keeping colours as opaque RGB32 and masks as
 * Grayscale8 in which black is opaque. FromPacked makes a picture and its mask two views of one
 * Packed ARGB32 image. Pixel, Composite, ToARGB and HeldBlock read that image in place, while
 * Image() and every writer call Unshare, which splits the image once for all views and then takes
 * this view's part. Each writer calls Invalidate to drop the cached composite, and Composite also
 * compares the mask's cache key to notice a mask changed through its own object. The per-pixel
 * loops of Split and Composite run in row bands across threads through ForRowBands.
 */
#include "platform/Picture.h"

#include <QPainter>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The area is multiplied in 64 bits: 32768 × 32768 passes both side checks but gives 2^30 pixels,
// over kMaxPixels (2^28), and would overflow an int product.
bool SizeAllowed(int w, int h) {
    return w > 0 && h > 0 && w <= Picture::kMaxSide && h <= Picture::kMaxSide &&
           qint64(w) * h <= Picture::kMaxPixels;
}

// Alpha from a grey mask byte: black (0) is opaque.
inline uchar AlphaOf(uchar grey) { return uchar(255 - grey); }

// c * a / 255 rounded to nearest, without a division.
inline uint MulDiv255(uint c, uint a) {
    // Adding t >> 8 stands in for the division by 255. For c = a = 255: t = 65153, 65153 + 254 =
    // 65407, >> 8 = 255. For c = a = 128: t = 16512, giving 64, which is 16384 / 255 rounded.
    const uint t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Colour p (its alpha byte ignored) at alpha a, premultiplied.
inline QRgb Premultiplied(QRgb p, uint a) {
    // The two ends skip the arithmetic: opaque keeps the colour exactly, and fully transparent is
    // all zero.
    if (a == 255) return p | 0xff000000u;
    if (a == 0) return 0;
    return qRgba(int(MulDiv255(uint(qRed(p)), a)), int(MulDiv255(uint(qGreen(p)), a)),
                 int(MulDiv255(uint(qBlue(p)), a)), int(a));
}

// Runs fn(firstRow, endRow) over the rows, split across threads for big
// pictures: showing a huge picture builds its composite once, and that must
// not keep the user waiting.
template <class Fn>
void ForRowBands(int height, qint64 pixels, const Fn& fn) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Below 2^20 pixels one band is used; otherwise at most one band per core, at most 8, and no
    // more bands than rows.
    const unsigned bands = pixels < (qint64(1) << 20) ? 1u : std::min({cores, 8u, unsigned(height)});
    const int step = int((unsigned(height) + bands - 1) / bands);
    std::vector<std::thread> workers;
    // Reserved first: a reallocation failing with threads running would end the program.
    workers.reserve(bands);
    int next = step;
    try {
        // Workers take every band but the first. For height 3000 on 4 cores, step is 750 and
        // workers get rows 750–1500, 1500–2250 and 2250–3000.
        for (; next < height; next += step) workers.emplace_back(fn, next, std::min(height, next + step));
    } catch (const std::system_error&) {
        // next is not advanced when emplace_back throws, so the band whose thread failed is done
        // here together with all later ones.
        fn(next, height);  // no more threads to be had: do the rest here
    }
    // The calling thread always does the first band itself, and only then waits for the workers.
    // fn is captured by reference, which holds because every worker is joined before return.
    fn(0, std::min(height, step));
    for (auto& w : workers) w.join();
}

}  // namespace

PicturePtr Picture::Create(int width, int height, int depth) {
    if (!SizeAllowed(width, height)) return nullptr;
    QImage img(width, height, depth == 8 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (img.isNull()) return nullptr;
    // White fills a grey picture with 255, so a mask made here starts fully transparent, unlike
    // Mask(true), which starts black.
    img.fill(Qt::white);
    return std::make_shared<Picture>(std::move(img));
}

PicturePtr Picture::FromImage(const QImage& image) {
    if (image.isNull() || !SizeAllowed(image.width(), image.height())) return nullptr;
    if (image.format() == QImage::Format_Grayscale8) return std::make_shared<Picture>(image);
    if (image.format() == QImage::Format_RGB32) return std::make_shared<Picture>(image);
    QImage rgb = image.hasAlphaChannel()
                     ? image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32)
                     : image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) return nullptr;
    return std::make_shared<Picture>(std::move(rgb));
}

PicturePtr Picture::FromImageSplitAlpha(const QImage& image) {
    if (image.isNull() || !SizeAllowed(image.width(), image.height())) return nullptr;
    if (!image.hasAlphaChannel()) return FromImage(image);
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) return nullptr;
    const int w = argb.width(), h = argb.height();
    QImage colour(w, h, QImage::Format_RGB32);
    QImage mask(w, h, QImage::Format_Grayscale8);
    if (colour.isNull() || mask.isNull()) return nullptr;
    // Stays false when every pixel has alpha 255; then no mask is set.
    bool translucent = false;
    for (int y = 0; y < h; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(colour.scanLine(y));
        uchar* m = mask.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const QRgb p = src[x];
            dst[x] = p | 0xff000000u;
            const uchar a = uchar(qAlpha(p));
            // Alpha is inverted into the mask: alpha 255 gives 0 (black, opaque), and alpha 64
            // gives 191.
            m[x] = uchar(255 - a);
            translucent |= a != 255;
        }
    }
    auto pic = std::make_shared<Picture>(std::move(colour));
    if (translucent) pic->SetMask(std::make_shared<Picture>(std::move(mask)));
    return pic;
}

PicturePtr Picture::FromPacked(QImage argb) {
    if (argb.isNull() || argb.format() != QImage::Format_ARGB32 || !SizeAllowed(argb.width(), argb.height()))
        return nullptr;
    auto packed = std::make_shared<Packed>();
    packed->argb = std::move(argb);
    PicturePtr pic = ViewOf(packed, Shared::Colours);
    // Both views hold the same Packed: the first copies the pointer and the mask takes it over.
    pic->mMask = ViewOf(std::move(packed), Shared::Mask);
    return pic;
}

PicturePtr Picture::ViewOf(std::shared_ptr<Packed> packed, Shared part) {
    // A view holds a null QImage; its size and pixels come through Held() from mPacked.
    auto view = std::make_shared<Picture>(QImage());
    view->mPacked = std::move(packed);
    view->mShared = part;
    return view;
}

qint64 Picture::HeldBytesOf(std::initializer_list<const Picture*> pictures) {
    qint64 n = 0;
    std::vector<const void*> counted;
    counted.reserve(pictures.size());
    for (const Picture* p : pictures) {
        // A picture and its mask that still share one image give the same HeldBlock, so those
        // bytes are added only once.
        if (!p || std::find(counted.begin(), counted.end(), p->HeldBlock()) != counted.end()) continue;
        n += p->HeldBytes();
        counted.push_back(p->HeldBlock());
    }
    return n;
}

Picture::Picture(QImage image) : mImage(std::move(image)) {
    // Converting any other format keeps the two-format rule that IsGrey and the pixel loops rely
    // on. A null image stays null, as ViewOf needs.
    if (!mImage.isNull() && mImage.format() != QImage::Format_RGB32 && mImage.format() != QImage::Format_Grayscale8)
        mImage = mImage.convertToFormat(QImage::Format_RGB32);
}

const QImage& Picture::Packed::Part(bool wantMask) const {
    // While unsplit, both views see the one ARGB32 image.
    if (!argb.isNull()) return argb;
    return wantMask ? mask : colours;
}

bool Picture::Packed::Split() {
    if (argb.isNull()) return true;
    const int w = argb.width(), h = argb.height();
    // The mask is allocated before argb is touched, so a failure here returns with nothing
    // changed.
    QImage grey(w, h, QImage::Format_Grayscale8);
    if (grey.isNull()) return false;
    // The colours take the image's own memory, unless someone else holds it
    // too (a copy handed out by ToARGB, say): then they start from a copy.
    QImage rgb = argb.isDetached() ? std::exchange(argb, QImage()) : argb.copy();
    if (rgb.isNull()) return false;
    uchar* const rgbBits = rgb.bits();
    const qsizetype rgbStride = rgb.bytesPerLine();
    uchar* const greyBits = grey.bits();
    const qsizetype greyStride = grey.bytesPerLine();
    // Each pixel's alpha is read into the mask before the same pixel is forced opaque.
    ForRowBands(h, qint64(w) * h, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(rgbBits + y * rgbStride);
            uchar* m = greyBits + y * greyStride;
            for (int x = 0; x < w; ++x) {
                m[x] = uchar(255 - qAlpha(row[x]));
                row[x] |= 0xff000000u;
            }
        }
    });
    // This relabels the pixels in place without a copy; every alpha byte is already 255, as RGB32
    // expects.
    rgb.reinterpretAsFormat(QImage::Format_RGB32);
    colours = std::move(rgb);
    mask = std::move(grey);
    // Once argb is null, Part hands every view its split part, so later Split calls return true at
    // once.
    argb = QImage();
    return true;
}

void Picture::Unshare() const {
    if (!mPacked->Split()) return;  // no memory: stays shared, and Image() is null
    // The part is shared with Packed through QImage's implicit sharing. Dropping mPacked frees the
    // Packed when the last view has unshared.
    mImage = mPacked->Part(mShared == Shared::Mask);
    mPacked.reset();
    mShared = Shared::No;
}

bool Picture::PackedWithMask() const {
    return mShared == Shared::Colours && mMask && mMask->mShared == Shared::Mask && mMask->mPacked == mPacked &&
           !mPacked->argb.isNull();
}

QImage& Picture::MutableImage() {
    // Unsharing before writing keeps the write from reaching the other view's pixels.
    if (mShared != Shared::No) Unshare();
    Invalidate();
    return mImage;
}

QRgb Picture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return qRgb(0, 0, 0);
    // Reads the unsplit image without splitting it. A mask view turns the alpha into a grey level,
    // e.g. alpha 64 into grey 191.
    if (mShared != Shared::No && !mPacked->argb.isNull()) {
        const QRgb p = reinterpret_cast<const QRgb*>(mPacked->argb.constScanLine(y))[x];
        if (mShared == Shared::Colours) return p | 0xff000000u;
        const int g = 255 - qAlpha(p);
        return qRgb(g, g, g);
    }
    const QImage& image = Held();
    if (IsGrey()) {
        const uchar g = image.constScanLine(y)[x];
        return qRgb(g, g, g);
    }
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] | 0xff000000u;
}

void Picture::SetPixel(int x, int y, QRgb colour) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    if (mShared != Shared::No) Unshare();
    Invalidate();
    if (IsGrey())
        mImage.scanLine(y)[x] = uchar(qGray(colour));
    else
        reinterpret_cast<QRgb*>(mImage.scanLine(y))[x] = colour | 0xff000000u;
}

PicturePtr Picture::Mask(bool create) {
    if (!mMask && create) {
        QImage m(Width(), Height(), QImage::Format_Grayscale8);
        if (m.isNull()) return nullptr;
        // 0 is black, fully opaque, so Composite looks as before until the mask is drawn on.
        m.fill(0);
        mMask = std::make_shared<Picture>(std::move(m));
        Invalidate();
    }
    return mMask;
}

void Picture::SetMask(PicturePtr mask) {
    mMask = std::move(mask);
    Invalidate();
}

void Picture::FillRect(int x, int y, int w, int h, const QColor& colour) {
    if (mShared != Shared::No) Unshare();
    Invalidate();
    if (IsGrey()) {
        // Clipping to the image keeps memset inside the rows. A rectangle fully outside gives an
        // empty intersection and no rows.
        const QRect r = QRect(x, y, w, h).intersected(mImage.rect());
        const uchar g = uchar(qGray(colour.rgb()));
        for (int yy = r.top(); yy <= r.bottom(); ++yy)
            memset(mImage.scanLine(yy) + r.left(), g, size_t(r.width()));
        return;
    }
    QPainter p(&mImage);
    p.fillRect(x, y, w, h, colour);
}

void Picture::DrawPicture(const Picture& src, int x, int y) {
    DrawPicture(src, x, y, src.Width(), src.Height(), 0, 0, src.Width(), src.Height());
}

void Picture::DrawPicture(const Picture& src, int x, int y, int w, int h, int sx, int sy, int sw,
                          int sh, bool smooth) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    if (mShared != Shared::No) Unshare();
    Invalidate();
    // A grey target (a mask being built) takes the source's grey levels as they are.
    if (IsGrey()) {
        // The source's mask plays no part here. Drawing happens on an RGB32 copy, and the result
        // replaces mImage as a new grey image.
        QImage grey = src.IsGrey() ? src.Image() : src.Image().convertToFormat(QImage::Format_Grayscale8);
        QImage target = mImage.convertToFormat(QImage::Format_RGB32);
        {
            QPainter p(&target);
            p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            p.drawImage(QRect(x, y, w, h), grey.convertToFormat(QImage::Format_RGB32), QRect(sx, sy, sw, sh));
        }
        mImage = target.convertToFormat(QImage::Format_Grayscale8);
        return;
    }
    QPainter p(&mImage);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // A masked source is drawn from its premultiplied composite so its mask blends into the
    // target.
    const QImage& img = src.Mask() ? src.Composite() : src.Image();
    p.drawImage(QRect(x, y, w, h), img, QRect(sx, sy, sw, sh));
}

PicturePtr Picture::Clone() const {
    // Copies share their pixels, packed or not, until either side is written.
    auto copyOf = [](const Picture& p) {
        // Views stay views of the same Packed, so a split caused through either copy splits it for
        // both.
        return p.mShared != Shared::No ? ViewOf(p.mPacked, p.mShared) : std::make_shared<Picture>(p.mImage);
    };
    auto copy = copyOf(*this);
    if (mMask) copy->mMask = copyOf(*mMask);
    return copy;
}

PicturePtr Picture::Colours() const {
    if (mShared == Shared::Colours) return ViewOf(mPacked, Shared::Colours);
    QImage img = IsGrey() ? Image().convertToFormat(QImage::Format_RGB32) : mImage;
    if (img.isNull()) return nullptr;
    return std::make_shared<Picture>(std::move(img));
}

QImage Picture::Composite() const {
    if (!mMask) return Image();
    // The key follows the mask's current pixels, so edits made through the mask object itself also
    // rebuild the cache.
    const qint64 key = mMask->PixelsKey();
    if (!mComposite.isNull() && mCompositeMaskKey == key) return mComposite;
    QImage out(Width(), Height(), QImage::Format_ARGB32_Premultiplied);
    // When memory runs out the unmasked colours are returned, and nothing is cached.
    if (out.isNull()) return Image();
    uchar* const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    const int w = Width();
    if (PackedWithMask()) {
        // Straight from the shared image: the same pixels as below, with
        // neither the colours nor the mask made on their own.
        const uchar* const srcBits = mPacked->argb.constBits();
        const qsizetype srcStride = mPacked->argb.bytesPerLine();
        ForRowBands(Height(), qint64(w) * Height(), [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                const QRgb* src = reinterpret_cast<const QRgb*>(srcBits + y * srcStride);
                QRgb* dst = reinterpret_cast<QRgb*>(outBits + y * outStride);
                // The alpha comes straight from the shared pixel, the same value the split mask
                // would give back.
                for (int x = 0; x < w; ++x) dst[x] = Premultiplied(src[x], uint(qAlpha(src[x])));
            }
        });
        mComposite = std::move(out);
        mCompositeMaskKey = key;
        return mComposite;
    }
    const QImage& colours = Image();
    const QImage grey = mMask->IsGrey() ? mMask->Image() : mMask->Image().convertToFormat(QImage::Format_Grayscale8);
    // A mask of another size is ignored: every pixel is drawn opaque.
    const bool sameSize = grey.size() == colours.size();
    // Raw row pointers: scanLine() on a shared QImage is not for several threads.
    ForRowBands(Height(), qint64(w) * Height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(colours.constScanLine(y));
            const uchar* m = sameSize ? grey.constScanLine(y) : nullptr;
            QRgb* dst = reinterpret_cast<QRgb*>(outBits + y * outStride);
            for (int x = 0; x < w; ++x) dst[x] = Premultiplied(src[x], m ? AlphaOf(m[x]) : 255u);
        }
    });
    mComposite = std::move(out);
    mCompositeMaskKey = key;
    return mComposite;
}

QImage Picture::ToARGB() const {
    // This hands out the shared image, which is why Split copies it instead of reusing its memory
    // when it is not detached.
    if (PackedWithMask()) return mPacked->argb;
    QImage out = Image().convertToFormat(QImage::Format_ARGB32);
    if (!mMask || out.isNull()) return out;
    const QImage grey = mMask->IsGrey() ? mMask->Image() : mMask->Image().convertToFormat(QImage::Format_Grayscale8);
    // A mask of another size leaves the output opaque.
    if (grey.size() != out.size()) return out;
    for (int y = 0; y < Height(); ++y) {
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* m = grey.constScanLine(y);
        // The alpha byte becomes the inverted grey level: grey 191 gives alpha 64, and black gives
        // 255.
        for (int x = 0; x < Width(); ++x) d[x] = (d[x] & 0x00ffffffu) | (uint(AlphaOf(m[x])) << 24);
    }
    return out;
}

void Picture::Invalidate() {
    mComposite = QImage();
    mCompositeMaskKey = -1;
}
