// Text conversions of the binary property-list reader.
#pragma once

#include <string>
#include <string_view>

namespace BplistModule {
// Big-endian UTF-16 bytes to UTF-8. A stray last byte (odd length) is
// dropped; an unpaired surrogate becomes U+FFFD.
std::string UTF16BEto8(std::string_view bytes);
// Seconds since 2001-01-01 00:00:00 as "YYYY-MM-DD HH:MM:SS", plain calendar
// arithmetic without time zones, the fraction of a second dropped (rounded
// toward the past). Empty for NaN, infinities and years outside 1 to 9999.
std::string DateText(double seconds);
}  // namespace BplistModule
