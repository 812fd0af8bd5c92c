#include "kit/PNGReaderMBS.h"

#include <cmath>

bool PNGReaderMBS::OpenSpecialData(const std::string& data) {
    Pict = nullptr;
    Mask = nullptr;
    mOpen = false;
    mData.clear();
    PngInfo info;
    mError = PngDecoder::ReadInfo(data, info);
    if (mError != PngError::None) return false;
    mData = data;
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
    PngImage image = PngDecoder::Decode(mData);
    mError = image.error;
    if (mError != PngError::None) return false;
    Pict = std::make_shared<Picture>(std::move(image.colour));
    if (!image.mask.isNull()) {
        Mask = std::make_shared<Picture>(std::move(image.mask));
        Pict->SetMask(Mask);
    }
    return true;
}
