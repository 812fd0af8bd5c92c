// Entry bytes made by the tests: pictures through Qt's writers, an
// iPhone-optimised PNG, a small binary property list.
#pragma once

#include <QImage>
#include <string>

namespace entryfix {

// The image in Qt's writer format ("jpg", "png", "tiff"); empty on failure.
std::string Encode(const QImage& img, const char* format);

// 2x2: opaque red, fully transparent, green at alpha 128, opaque blue.
QImage AlphaImage();
// Opaque: top half red, bottom half blue (survives JPEG).
QImage TwoBandImage(int w = 16, int h = 16);

// An iPhone-optimised PNG of an ARGB image: a CgBI chunk before IHDR, BGRA
// with premultiplied colour, a raw deflate stream (no zlib header).
std::string EncodeCgBI(const QImage& img);

// Binary property list of one dictionary {key: value} (ASCII strings).
std::string BinaryPlist(const std::string& key, const std::string& value);

}  // namespace entryfix
