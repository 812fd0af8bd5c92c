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
        // Small pictures also through every way their pixels are taken apart
        // or together, which must all agree on the size.
        if (qint64(w) * h <= (qint64(1) << 16)) {
            const QImage composite = reader.Pict->Composite(), argb = reader.Pict->ToARGB();
            PicturePtr colours = reader.Pict->Colours();
            if (composite.size() != QSize(w, h) || argb.size() != QSize(w, h) || !colours ||
                colours->Image().size() != QSize(w, h))
                __builtin_trap();
            if (reader.Mask && reader.Mask->Image().size() != QSize(w, h)) __builtin_trap();
            if (reader.Pict->Image().size() != QSize(w, h)) __builtin_trap();
        }
    }
    return 0;
}
