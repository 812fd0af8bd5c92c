// What the text pane shows of a text or a property list's rendering: a text
// of many megabytes (a one-line text of 200 MB packs into a small package)
// would take the text area minutes and gigabytes to lay out, so only its
// beginning is shown, with a last line saying how much is left out. Exports
// still write every byte; this is the pane's view only.
#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

namespace PaneText {

// Bytes of text the pane shows at most.
constexpr std::size_t kShownBytes = std::size_t(512) << 10;

// The longest beginning of utf8 of at most limit bytes that does not end
// inside a UTF-8 sequence (bytes that are no UTF-8 are cut anywhere).
std::size_t PrefixLength(std::string_view utf8, std::size_t limit);

// utf8 as the pane shows it: all of it when it fits in limit bytes, else its
// beginning and a line with kRestNotShown.
QString ForPane(std::string_view utf8, std::size_t limit = kShownBytes);

// The last line of a text that is not shown whole; %1 is the number of bytes left out.
QString kRestNotShown();

}  // namespace PaneText
