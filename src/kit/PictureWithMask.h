// A decoded picture with its mask kept apart, as the PNG and TIFF decoders
// hand them back: Pict may be nil, Mask is nil when the image had no
// transparency (black opaque, white transparent, grey partial).
#pragma once

#include "platform/Picture.h"

#include <memory>

struct PictureWithMask {
    PicturePtr Pict;
    PicturePtr Mask;
};
using PictureWithMaskPtr = std::shared_ptr<PictureWithMask>;
