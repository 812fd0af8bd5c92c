// Turns any picture into an application icon: scaled to the requested size,
// optionally glossed (ShinIcon) and given the icon outline (IconBackMsk128) as
// its mask.
#pragma once

#include "platform/Picture.h"

#include <string_view>

namespace ipaIconModule {

// A new w x h opaque picture of src, scaled without keeping the aspect ratio,
// with the outline stretched to w x h as its mask. Nil when the picture cannot
// be made. src is not changed.
PicturePtr MakeAppIconFromPicture(const PicturePtr& src, bool shine, int w, int h);

// Screen-blends the gloss into pic in place (integer blend, divided by 256)
// and returns pic; nil for nil.
PicturePtr ShinningAppIcon(const PicturePtr& pic);

// Whether a store-metadata "softwareIconNeedsShine" value asks for the gloss:
// "true" or "YES", in any letter case.
bool NeedsShine(std::string_view value);

// The blend of one channel: 255 - (((255 - a) * (255 - b)) >> 8).
constexpr int ScreenChannel(int a, int b) { return 255 - (((255 - a) * (255 - b)) >> 8); }

}  // namespace ipaIconModule
