// Undoing PNG scanline filters, with SSE2 paths for 4-byte pixels (RGBA, the
// iPhone-optimised layout) where the processor has them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace PngFilters {

// Undoes filter type `filter` on the n bytes of cur, given prev, the row above
// (all zero for the first row of a pass), and bpp, the bytes per complete
// pixel (at least 1). False for a filter type above 4.
bool UnfilterRow(uint8_t filter, uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp);

}  // namespace PngFilters
