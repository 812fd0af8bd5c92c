/*
 * Decodes Data as JPEG into Picture, allowing damage when AllowDamaged.
 */
#include "kit/JPEGImporterMBS.h"

#include "kit/PictureDecoders.h"

void JPEGImporterMBS::Import() { Picture = JPEGStringToPictureMBS(Data, AllowDamaged); }
