// PNGReaderMBS over arbitrary bytes: open, options, read, touch the result.
#include "kit/PNGReaderMBS.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PNGReaderMBS reader;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!reader.OpenSpecialData(bytes)) return 0;
    if (!reader.ApplyOptions(0.0)) return 0;
    if (!reader.ReadPicture()) return 0;
    if (reader.Pict) {
        // Read the corners so that a wrongly sized picture shows up.
        const int w = reader.Pict->Width(), h = reader.Pict->Height();
        volatile QRgb sink = reader.Pict->Pixel(0, 0) ^ reader.Pict->Pixel(w - 1, h - 1);
        if (reader.Mask) sink = sink ^ reader.Mask->Pixel(w - 1, h - 1);
        (void)sink;
    }
    return 0;
}
