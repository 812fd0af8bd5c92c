// A JPEG importer object: set Data (and AllowDamaged), call Import, read Picture.
#pragma once

#include "platform/Picture.h"

#include <string>

class JPEGImporterMBS {
public:
    std::string Data;
    bool AllowDamaged = false;
    void Import();
    PicturePtr Picture;  // nil until a successful Import
};
