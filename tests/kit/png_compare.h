// Comparing a decoded picture and mask with a reference image.
#pragma once

#include "kit/PngDecoder.h"

#include <QImage>
#include <string>

namespace pngfix {

// How far colour may be from the reference where 0 < alpha < 255.
enum class Tolerance {
    Exact,          // alpha exactly, colour exactly where alpha is not 0
    Premultiplied,  // opaque exact, alpha exact, partial within un-premultiply rounding, alpha 0 colour ignored
    Premultiplied16,  // the same, alpha within 1 and colour one level more (16-bit sources cut to 8 bits first)
};

// Empty when colour (RGB32) with mask (Grayscale8, 0 opaque, or null for all
// opaque) matches reference; otherwise a description of the first mismatch.
std::string Compare(const QImage& colour, const QImage& mask, const QImage& reference, Tolerance tolerance);

// A decoded image's opaque colours (RGB32) and its mask (Grayscale8, null when
// every pixel is opaque), as the picture made of it gives them.
QImage ColoursOf(const PngImage& img);
QImage MaskOf(const PngImage& img);

}  // namespace pngfix
