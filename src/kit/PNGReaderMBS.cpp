#include "kit/PNGReaderMBS.h"

#include <cmath>

bool PNGReaderMBS::OpenSpecialData(const std::string& data) {
    Pict = nullptr;
    Mask = nullptr;
    mOpen = false;
    mImage = PngImage();
    PngInfo info;
    mError = PngDecoder::ReadInfo(data, info);
    if (mError != PngError::None) return false;
    mImage = PngDecoder::Decode(data);
    mOpen = true;
    return true;
}

bool PNGReaderMBS::ApplyOptions(double gamma) {
    if (!mOpen || !std::isfinite(gamma) || gamma < 0.0) return false;
    mGamma = gamma;
    return true;
}

bool PNGReaderMBS::ReadPicture() {
    Pict = nullptr;
    Mask = nullptr;
    if (!mOpen) return false;
    mError = mImage.error;
    if (mError != PngError::None) return false;
    // Shared with the reader's copy until either side is written. With
    // transparency, the picture and its mask are two views of one image.
    if (mImage.pixels.format() == QImage::Format_ARGB32) {
        Pict = Picture::FromPacked(mImage.pixels);
        if (!Pict) return false;
        Mask = Pict->Mask();
    } else {
        Pict = std::make_shared<Picture>(mImage.pixels);
    }
    return true;
}
