// Reads a PNG held in memory, standard or iPhone-optimised, into a picture and
// a mask. Call OpenSpecialData, ApplyOptions, then ReadPicture; each gives
// true on success.
#pragma once

#include "kit/PngDecoder.h"
#include "platform/Picture.h"

#include <string>

class PNGReaderMBS {
public:
    // Checks the signature and header chunks and decodes the image then and
    // there, so the reader never holds a copy of the bytes; a fault in the
    // image data shows only in ReadPicture.
    bool OpenSpecialData(const std::string& data);
    // Gamma 0 means none. Other values are accepted and not applied.
    bool ApplyOptions(double gamma);
    // On success Pict is the opaque colour picture (carrying the mask) and
    // Mask the mask, or nil when every pixel is opaque.
    bool ReadPicture();

    PicturePtr Pict;
    PicturePtr Mask;

    // Why the last step failed (PngError::None after success).
    PngError LastError() const { return mError; }

private:
    PngImage mImage;
    bool mOpen = false;
    double mGamma = 0.0;
    PngError mError = PngError::None;
};
