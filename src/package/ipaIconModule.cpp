/*
 * Builds application icons from pictures: MakeAppIconFromPicture stretches the source into a new
 * 24-bit picture, optionally runs ShinningAppIcon on it, then draws the outline into its mask.
 * ShinningAppIcon screen-blends a stretched gloss layer into the picture channel by channel, and
 * NeedsShine turns a metadata value into the shine flag.
 */
#include "package/ipaIconModule.h"

#include "package/AppPictures.h"

namespace ipaIconModule {

PicturePtr MakeAppIconFromPicture(const PicturePtr& src, bool shine, int w, int h) {
    if (!src) return nullptr;
    PicturePtr icon = Picture::Create(w, h, 24);
    if (!icon) return nullptr;
    // The whole source is drawn into the whole w x h target, so the aspect ratio is not kept.
    icon->DrawPicture(*src, 0, 0, w, h, 0, 0, src->Width(), src->Height());
    if (shine) ShinningAppIcon(icon);
    PicturePtr mask = icon->Mask(true);
    if (!mask) return nullptr;
    // Without the outline picture the icon stays square (the new mask is all opaque).
    if (PicturePtr outline = IconBackMsk128())
        mask->DrawPicture(*outline, 0, 0, w, h, 0, 0, outline->Width(), outline->Height());
    return icon;
}

PicturePtr ShinningAppIcon(const PicturePtr& pic) {
    if (!pic) return nullptr;
    const int w = pic->Width(), h = pic->Height();
    PicturePtr shine = ShinIcon();
    // Without the gloss picture there is nothing to blend: a white layer would
    // wipe the icon out.
    if (!shine) return pic;
    PicturePtr layer = Picture::Create(w, h, 24);
    if (!layer) return pic;
    // Stretching the gloss onto a layer the size of pic lets both scanlines be indexed with the
    // same x.
    layer->DrawPicture(*shine, 0, 0, w, h, 0, 0, shine->Width(), shine->Height());
    const QImage& gloss = layer->Image();
    QImage& img = pic->MutableImage();
    // RGB32 makes each scanline an array of 4-byte QRgb values, which the loop below casts it to.
    if (img.format() != QImage::Format_RGB32) img = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* a = reinterpret_cast<QRgb*>(img.scanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(gloss.constScanLine(y));
        // Example: channels 128 and 128 give 255 - ((127 * 127) >> 8) = 255 - 63 = 192, never
        // darker than either input.
        for (int x = 0; x < w; ++x)
            a[x] = qRgb(ScreenChannel(qRed(a[x]), qRed(b[x])), ScreenChannel(qGreen(a[x]), qGreen(b[x])),
                        ScreenChannel(qBlue(a[x]), qBlue(b[x])));
    }
    return pic;
}

bool NeedsShine(std::string_view value) {
    // "Yes" or "TRUE" count; "1" or an empty value do not.
    const QString s = QString::fromUtf8(value.data(), qsizetype(value.size()));
    return s.compare(u"true", Qt::CaseInsensitive) == 0 || s.compare(u"YES", Qt::CaseInsensitive) == 0;
}

}  // namespace ipaIconModule
