// Built as C++23 (see src/CMakeLists.txt) for resize_and_overwrite; the
// string's layout is the same in every mode.
#include "kit/UninitializedString.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace UninitializedString {

namespace {

// Maps the whole pages of a fresh buffer in one call instead of one fault per
// page. Nothing happens where the kernel does not know the request.
void Populate(char* p, std::size_t size)
{
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(page - 1);
    if (end > begin + 16 * page) {
        if (end - begin >= (std::uintptr_t{64} << 20))
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    }
#else
    (void)p;
    (void)size;
#endif
}

}  // namespace

void Fill(std::string& out, std::size_t n, const std::function<std::size_t(char*, std::size_t)>& fill)
{
#ifdef __cpp_lib_string_resize_and_overwrite
    out.resize_and_overwrite(n, [&](char* p, std::size_t size) {
        Populate(p, size);
        return std::min(fill(p, size), size);
    });
#else
    out.resize(n);
    out.resize(std::min(fill(out.data(), n), n));
#endif
}

}  // namespace UninitializedString
