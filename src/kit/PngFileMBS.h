// PNG files on disk and POSIX paths, for the repair-tool decoding path.
#pragma once

#include "kit/PictureWithMask.h"
#include "platform/FolderItem.h"
#include "platform/Picture.h"

#include <cstdint>
#include <string>

// The file's path in POSIX form (what an outside program is given).
std::string UnixpathMBS(const FolderItem& file);

// Reads a standard PNG file: nil when the file cannot be read, is larger than
// kMaxPngFileBytes or is no PNG; otherwise Pict and Mask (Mask nil without
// transparency). gamma 0.0 means none; allowDamaged has no effect.
PictureWithMaskPtr OpenAsPNGMBS(const FolderItem& file, double gamma, bool allowDamaged);

// Writes pic as a PNG file, mask giving its transparency (nil: the picture's
// own mask, if any). False when there is nothing to encode or the write fails;
// the old file is then left as it was.
bool SaveAsPNGMBS(const FolderItem& file, const PicturePtr& pic, const PicturePtr& mask, double gamma);

// Largest PNG file OpenAsPNGMBS reads.
inline constexpr std::uint64_t kMaxPngFileBytes = 256ull * 1024 * 1024;
