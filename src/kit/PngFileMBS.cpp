/*
 * Connects FolderItem files to the in-memory PNG string functions: a read loads the whole file, up
 * to kMaxPngFileBytes, before decoding, and a write encodes the whole picture before the file is
 * touched.
 */
#include "kit/PngFileMBS.h"

#include "kit/PictureDecoders.h"

std::string UnixpathMBS(const FolderItem& file) { return file.Path().generic_string(); }

PictureWithMaskPtr OpenAsPNGMBS(const FolderItem& file, double gamma, bool allowDamaged) {
    const std::optional<std::string> bytes = file.ReadAll(kMaxPngFileBytes);
    if (!bytes) return nullptr;
    return PNGStringToPNGPictureMBS(*bytes, gamma, allowDamaged);
}

bool SaveAsPNGMBS(const FolderItem& file, const PicturePtr& pic, const PicturePtr& mask, double gamma) {
    if (!pic) return false;
    // An empty encoding counts as failure, so WriteAll is never called for it.
    const std::string png = mask ? PictureToPNGStringMBS(pic, mask, gamma) : PictureToPNGStringMBS(pic, gamma);
    return !png.empty() && file.WriteAll(png);
}
