// Fills a string of a known size without writing every byte twice: the
// bytes are not zeroed before fill writes them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace UninitializedString {

// Makes out hold the first k of n bytes that fill writes at the given
// address, where k is what fill returns (at most n).
void Fill(std::string& out, std::size_t n, const std::function<std::size_t(char*, std::size_t)>& fill);

}  // namespace UninitializedString
