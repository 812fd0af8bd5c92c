// Built as C++23 (see src/CMakeLists.txt) for resize_and_overwrite; the
// string's layout is the same in every mode.
#include "kit/UninitializedString.h"

#include <algorithm>

namespace UninitializedString {

void Fill(std::string& out, std::size_t n, const std::function<std::size_t(char*, std::size_t)>& fill)
{
#ifdef __cpp_lib_string_resize_and_overwrite
    out.resize_and_overwrite(n, [&](char* p, std::size_t size) { return std::min(fill(p, size), size); });
#else
    out.resize(n);
    out.resize(std::min(fill(out.data(), n), n));
#endif
}

}  // namespace UninitializedString
