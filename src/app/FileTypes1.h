// The program's four file types: "zipipa" (zip;ipa, the open dialog's filter),
// "pngf" (png), "jpgf" (jpg) and "plist" (plist). They are created once at
// start-up and found by name afterwards; Release() drops them at exit.
#pragma once

#include "app/FileType.h"

namespace FileTypes1 {

// Creates (or creates anew) the four types, in the order zipipa, pngf, jpgf, plist.
void _Initialize();
// Drops the types; ByName() gives nothing afterwards.
void Release();

// The type "zipipa". Initialises the types when that has not happened.
const FileType& Zipipa();
// A registered type by name ("pngf", "plist"; letter case ignored), or nullptr.
const FileType* ByName(const QString& name);
// The registered type whose extensions include the file name's, or nullptr.
const FileType* ForFileName(const QString& fileName);

}  // namespace FileTypes1
