// Guessing which Japanese text encoding a byte string (typically a file name
// taken from an archive) is written in, and converting it to UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace JapaneseText {

// One of "UTF-8", "Shift_JIS", "EUC-JP" and "ISO-2022-JP", or empty when the
// bytes fit none of them. Valid UTF-8 (plain ASCII included) is "UTF-8".
std::string GuessEncoding(std::string_view bytes);

// bytes read in encoding, as UTF-8; nothing when encoding is unknown or the
// bytes are not valid in it.
std::optional<std::string> ToUTF8(std::string_view bytes, const std::string& encoding);

// The guess and conversion together: bytes as UTF-8 when a non-UTF-8 guess
// converts cleanly, otherwise bytes unchanged.
std::string NameToUTF8(std::string_view bytes);

}  // namespace JapaneseText
