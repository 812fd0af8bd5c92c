// Package metadata record on arbitrary "iTunesMetadata.plist" bytes. The
// first byte picks the form so both the XML and the binary path get input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "package/ipaInfoClass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: bytes = "<?xml version=" + bytes; break;
    case 1: bytes = "bplist00" + bytes; break;
    default: break;
    }
    static const FolderItemPtr file = FolderItem::At("/nonexistent-brisquel/Fuzz 1.0.ipa");
    ipaInfoClass info(file);
    info.SetInfo(bytes);
    return 0;
}
