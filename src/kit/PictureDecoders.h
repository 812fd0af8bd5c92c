// Picture decoders from bytes held in memory, over Qt's image readers.
//
// Each format-named decoder accepts only its own format: the bytes must carry
// that format's signature and Qt is told the format with content detection
// off, so PNG bytes never come back from the GIF decoder and so on. Sizes are
// checked against Picture::kMaxSide / kMaxPixels before any pixel memory is
// allocated. Every decoder gives nil (or an empty result) for bytes it cannot
// read; none throws.
//
// Pictures returned as PicturePtr carry their transparency as their own mask
// (Picture::Mask()); the PictureWithMask forms keep picture and mask apart.
#pragma once

#include "kit/PictureWithMask.h"
#include "platform/FolderItem.h"
#include "platform/Picture.h"

#include <QByteArray>
#include <string>

// JPEG. With allowDamaged a truncated stream gives the rows that decoded (the
// rest grey, as libjpeg fills them); without it a stream with no end marker
// after its scan data is refused.
PicturePtr JPEGStringToPictureMBS(const std::string& data, bool allowDamaged);

// Standard PNG only: iPhone-optimised ("CgBI") data is refused here and left
// to PNGReaderMBS. gamma 0.0 means none; allowDamaged has no effect (a PNG
// that fails its checks is refused).
PicturePtr PNGStringToPictureMBS(const std::string& data, double gamma, bool allowDamaged);
PictureWithMaskPtr PNGStringToPNGPictureMBS(const std::string& data, double gamma, bool allowDamaged);

// TIFF (first image of the file), classic or BigTIFF, either byte order.
PictureWithMaskPtr TIFFStringToTiffPictureMBS(const std::string& data);
PicturePtr TIFFStringToPictureMBS(const std::string& data);

PicturePtr GifStringToPictureMBS(const std::string& data);  // first frame
PicturePtr BMPStringtoPictureMBS(const std::string& data);

// By four-character type code: "JPEG", "PNGf", "TIFF", "GIFf", "BMPf".
// Anything else ("8BPS" included, "" too) gives nil.
PicturePtr StringtoPictureByOSTypeMBS(const std::string& data, const std::string& typeCode);

QByteArray StringToMemoryBlockMBS(const std::string& data);
PicturePtr CloneMBS(const PicturePtr& pic);

// PNG file bytes of the picture; the mask (or, in the first form, the
// picture's own mask) becomes the alpha channel. A mask of another size than
// the picture is ignored. Empty without a picture or when encoding fails.
std::string PictureToPNGStringMBS(const PicturePtr& pic, double gamma);
std::string PictureToPNGStringMBS(const PicturePtr& pic, const PicturePtr& mask, double gamma);

// Whether the file is a picture this program can read (by content, not name).
bool IsPictureFileMBS(const FolderItem& file);
// Whether the file looks like a sound or movie container the media library
// opens: a cheap probe of the first bytes, no decoding.
bool IsMovieFileMBS(const FolderItem& file);
// The system's picture-file reader: any format Qt can read, found by content.
PicturePtr OpenAsPicture(const FolderItem& file);

// Decodes bytes of any format Qt knows, found by content (the chain's
// "system decoding" step). Same size caps as the decoders above.
PicturePtr PictureFromAnyImageData(const std::string& data);

// Test hook: a lower area cap than Picture::kMaxPixels for every decoder here
// (0 restores the platform's). Fuzzing uses it to spend its time on parsing
// rather than on filling gigabyte pictures that headers may declare.
void SetPixelLimitForTesting(qint64 maxPixels);
