/*
 * Judges a decoded picture against a reference image. Compare first checks formats and sizes, then
 * walks each pixel. It checks alpha taken from the mask and opacity of the colour image, and then
 * colour within a limit chosen by Tolerance. It returns the first mismatch as text, or an empty
 * string. ColoursOf and MaskOf pass ARGB32 decoder output through Picture::FromPacked, so that
 * tests see the colour and mask a Picture actually holds.
 */
#include "png_compare.h"

#include "platform/Picture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace pngfix {

std::string Compare(const QImage& colour, const QImage& mask, const QImage& reference, Tolerance tolerance) {
    if (colour.isNull()) return "no picture";
    if (colour.format() != QImage::Format_RGB32) return "picture is not RGB32";
    if (!mask.isNull() && mask.format() != QImage::Format_Grayscale8) return "mask is not Grayscale8";
    const QImage ref = reference.convertToFormat(QImage::Format_ARGB32);
    if (ref.size() != colour.size()) return "size differs";
    if (!mask.isNull() && mask.size() != colour.size()) return "mask size differs";
    bool anyTransparent = false;
    for (int y = 0; y < ref.height(); ++y) {
        for (int x = 0; x < ref.width(); ++x) {
            const QRgb want = ref.pixel(x, y);
            const QRgb got = colour.pixel(x, y);
            // The mask stores transparency: 0 is opaque and 255 is clear. A null mask counts as
            // fully opaque.
            const int alpha = mask.isNull() ? 255 : 255 - mask.constScanLine(y)[x];
            const int wantAlpha = qAlpha(want);
            anyTransparent |= wantAlpha != 255;
            auto where = [&] { return " at " + std::to_string(x) + "," + std::to_string(y); };
            // A 16-bit alpha cut to 8 bits may round either way.
            const int alphaSlack = tolerance == Tolerance::Premultiplied16 ? 1 : 0;
            if (std::abs(alpha - wantAlpha) > alphaSlack)
                return "alpha " + std::to_string(alpha) + " want " + std::to_string(wantAlpha) + where();
            if (qAlpha(got) != 255) return "picture not opaque" + where();
            if (wantAlpha == 0) continue;  // colour under full transparency is not kept
            int limit = 0;
            if (tolerance != Tolerance::Exact) {
                // Premultiplied colour keeps only about alpha levels per channel;
                // taking it back can be off by up to a step of 255/alpha.
                if (wantAlpha < 255) limit = 255 / wantAlpha + (tolerance == Tolerance::Premultiplied16 ? 2 : 1);
            }
            const int d = std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                                    std::abs(qBlue(got) - qBlue(want))});
            if (d > limit) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "colour %08x want %08x (alpha %d)", got, want, wantAlpha);
                return buf + where();
            }
        }
    }
    // Any reference pixel below 255 permits a mask, but a mask over an entirely opaque reference
    // is reported as a mismatch.
    if (!anyTransparent && !mask.isNull()) return "mask present for an opaque image";
    return {};
}

QImage ColoursOf(const PngImage& img) {
    // Non-ARGB32 decoder output is returned as is, and MaskOf gives a null mask for it.
    if (img.pixels.format() != QImage::Format_ARGB32) return img.pixels;
    const PicturePtr pic = Picture::FromPacked(img.pixels);
    return pic ? pic->Image() : QImage();
}

QImage MaskOf(const PngImage& img) {
    if (img.pixels.format() != QImage::Format_ARGB32) return {};
    const PicturePtr pic = Picture::FromPacked(img.pixels);
    return pic ? pic->Mask()->Image() : QImage();
}

}  // namespace pngfix
