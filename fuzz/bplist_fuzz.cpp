// Binary property-list reader on arbitrary bytes: construction, rendering
// with and without numbers, and the queries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plist/BplistClass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BplistClass b(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)b.GetText();
    b.mNumbering = false;
    (void)b.GetText();
    (void)b.GetKeyValue("CFBundleName");
    (void)b.CountItems("item 1");
    (void)b.NthItem("a", 1);
    return 0;
}
